/*
 * Helpers for a GL view whose context is already current: they read what the context is, judge it
 * against the OpenGL 3.3 core minimum, and copy a framebuffer's pixels into a PixelImage.
 * ReadCurrentContext leaves no GL error pending, so the caller's later error checks start clean,
 * and ReadPixels turns GL's bottom-first rows into top-first ones.
 */
#include "platform/GlContext.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace platform::gl_detail {

GlContextInfo ReadCurrentContext() {
    GlContextInfo info;
    // epoxy_gl_version answers for any context, also a legacy one that lacks GL_MAJOR_VERSION.
    const int version = epoxy_gl_version();
    // epoxy gives the version as major times ten plus minor: 33 becomes 3 and 3, 46 becomes 4 and
    // 6.
    info.major = version / 10;
    info.minor = version % 10;
    // The profile mask exists only in desktop GL from 3.2 on; below that, or on GLES, core stays
    // false.
    if (epoxy_is_desktop_gl() && version >= 32) {
        GLint mask = 0;
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
        info.core = (mask & GL_CONTEXT_CORE_PROFILE_BIT) != 0;
    }
    if (const GLubyte* renderer = glGetString(GL_RENDERER)) info.renderer = reinterpret_cast<const char*>(renderer);
    GLint framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    // Framebuffer 0 is the default one, whose attachments are not named GL_DEPTH_ATTACHMENT, and
    // these queries need GL 3.0; otherwise the bit sizes stay 0.
    if (framebuffer != 0 && version >= 30) {
        GLint type = GL_NONE;
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
        // The size is asked for only when something is attached; with nothing attached, the size
        // stays 0.
        if (type != GL_NONE)
            glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                                  GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &info.depthBits);
        type = GL_NONE;
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_STENCIL_ATTACHMENT,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
        if (type != GL_NONE)
            glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_STENCIL_ATTACHMENT,
                                                  GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &info.stencilBits);
    }
    // Drains every pending error, including any raised by the queries above, so none is blamed on
    // the caller's next GL call.
    while (glGetError() != GL_NO_ERROR) {
    }
    return info;
}

std::string CheckContext(const GlContextInfo& info) {
    // A context asked for 3.3 may silently come as an older legacy one: only what it is counts.
    if (info.major * 10 + info.minor >= 33 && info.core) return {};
    return "an OpenGL " + std::to_string(info.major) + "." + std::to_string(info.minor) +
           (info.core ? " core" : " legacy") + " context (" + info.renderer + "), 3.3 core wanted";
}

void ReadPixels(int width, int height, PixelImage& out) {
    out.width = width;
    out.height = height;
    // The image is sized and zeroed first, so a zero size yields an empty image of the right size
    // without any GL call.
    out.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    if (width <= 0 || height <= 0) return;
    std::vector<std::uint32_t> rows(out.pixels.size());
    // Alignment 4 with row length 0 packs the rows tightly (each BGRA pixel is four bytes),
    // matching the width stride used below.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    // GL counts rows from the bottom.
    for (int y = 0; y < height; ++y) {
        // Output row y takes GL row height-1-y: with height 3, output row 0 is GL row 2.
        const std::uint32_t* src = rows.data() + static_cast<std::size_t>(height - 1 - y) * width;
        std::uint32_t* dst = out.pixels.data() + static_cast<std::size_t>(y) * width;
        // The mask clears each word's top eight bits, the alpha GL wrote, so the fourth byte is
        // always 0.
        for (int x = 0; x < width; ++x) dst[x] = src[x] & 0x00FFFFFFu;
    }
}

}  // namespace platform::gl_detail
