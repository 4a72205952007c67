// Shots of the symbol chooser.
#include "tools/gallery/Gallery.h"

namespace gallery {

void ShotsSymbols(Gallery&) {}

}  // namespace gallery
