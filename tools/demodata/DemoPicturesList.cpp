// The demo pictures of the multi-column list and scroll bar.
#include "tools/demodata/DemoPictures.h"

void AddListPictures(std::vector<DemoPicture>&) {}
