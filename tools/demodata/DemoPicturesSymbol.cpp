// The demo pictures of the symbol chooser.
#include "tools/demodata/DemoPictures.h"

void AddSymbolPictures(std::vector<DemoPicture>&) {}
