// The demo pictures of the tab bar.
#include "tools/demodata/DemoPictures.h"

void AddTabPictures(std::vector<DemoPicture>&) {}
