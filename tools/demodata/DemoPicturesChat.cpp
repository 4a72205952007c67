// The demo pictures of the chat view.
#include "tools/demodata/DemoPictures.h"

void AddChatPictures(std::vector<DemoPicture>&) {}
