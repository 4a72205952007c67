// Shots of the tab bar.
#include "tools/gallery/Gallery.h"

namespace gallery {

void ShotsTabs(Gallery&) {}

}  // namespace gallery
