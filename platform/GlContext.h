#pragma once
// What the GL views share once their context is current: reading what the context is, whether
// it will do, and the pixels of a framebuffer. Used by platform/GlView*.cpp only.
#include "platform/GlView.h"

#include <string>

namespace platform::gl_detail {

// The current context, with the depth and stencil sizes of the framebuffer bound for drawing.
GlContextInfo ReadCurrentContext();
// Empty when the context is an OpenGL 3.3 core one or better, else why it will not do.
std::string CheckContext(const GlContextInfo& info);
// The framebuffer bound for reading, width x height from its bottom-left corner, into out as
// rows top first with the fourth byte 0.
void ReadPixels(int width, int height, PixelImage& out);

}  // namespace platform::gl_detail
