// Shots of the multi-column list and scroll bar.
#include "tools/gallery/Gallery.h"

namespace gallery {

void ShotsList(Gallery&) {}

}  // namespace gallery
