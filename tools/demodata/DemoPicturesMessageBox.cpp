// The demo pictures of the message box.
#include "tools/demodata/DemoPictures.h"

void AddMessageBoxPictures(std::vector<DemoPicture>&) {}
