// The demo pictures of the glide menu.
#include "tools/demodata/DemoPictures.h"

void AddGlidePictures(std::vector<DemoPicture>&) {}
