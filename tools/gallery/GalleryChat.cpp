// Shots of the chat view.
#include "tools/gallery/Gallery.h"

namespace gallery {

void ShotsChat(Gallery&) {}

}  // namespace gallery
