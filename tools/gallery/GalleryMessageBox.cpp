// Shots of the message boxes.
#include "tools/gallery/Gallery.h"

namespace gallery {

void ShotsMessageBox(Gallery&) {}

}  // namespace gallery
