// Shots of the glide menu.
#include "tools/gallery/Gallery.h"

namespace gallery {

void ShotsGlide(Gallery&) {}

}  // namespace gallery
