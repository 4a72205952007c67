/*
 * Decodes a BMP held in memory into a picture of 32-bit pixels, top row first. A byte cursor walks
 * the file and info headers field by field, and each value is checked before anything depends on
 * it. Then the palette, the pixel offset and the full size of the rows are tested against the
 * file's length before the picture is allocated. Finally each stored row is unpacked, flipped into
 * place when the file is bottom-up.
 */
#include "scene/BmpImage.h"

#include <limits>

namespace {

constexpr std::size_t kFileHeader = 14;

}  // namespace

TBmpImage ReadBmp(std::span<const std::uint8_t> bytes, const std::string& fileName) {
    TByteCursor c(bytes, fileName, "ReadBmp");
    const auto sig = c.Take(2, "signature");
    if (sig[0] != 'B' || sig[1] != 'M') c.Fail("Not a BMP file", "no \"BM\" at its start");
    (void)c.U32("file size");  // often wrong in the wild, and nothing depends on it
    (void)c.U32("reserved");
    // Where the pixel rows start; it is checked only once the end of the headers and the palette
    // is known.
    const std::uint32_t offBits = c.U32("pixel offset");
    const std::uint32_t headerSize = c.U32("header size");
    // Longer info headers are accepted; their extra fields are skipped because the palette is read
    // from the end of the whole header.
    if (headerSize < 40)
        c.Fail("Unsupported bitmap header", std::to_string(headerSize) + " bytes, 40 or more wanted");
    const std::int32_t width = c.I32("width");
    const std::int32_t height = c.I32("height");
    (void)c.U16("planes");
    const std::uint16_t bits = c.U16("bits per pixel");
    const std::uint32_t compression = c.U32("compression");
    (void)c.U32("image size");
    (void)c.I32("horizontal resolution");
    (void)c.I32("vertical resolution");
    const std::uint32_t coloursUsed = c.U32("colours used");
    if (bits != 8 && bits != 24 && bits != 32)
        c.Fail("Unsupported colour depth", std::to_string(bits) + " bits per pixel");
    if (compression != 0) c.Fail("Compressed bitmap", "method " + std::to_string(compression));
    // The smallest 32-bit height is refused because it has no positive counterpart to negate into.
    if (width <= 0 || height == 0 || height == std::numeric_limits<std::int32_t>::min())
        c.Fail("Bad picture size", std::to_string(width) + " x " + std::to_string(height));
    const bool topDown = height < 0;
    const std::size_t w = static_cast<std::size_t>(width);
    // Negated in 64 bits, so a height of -2147483647 turns into its positive row count without
    // overflow.
    const std::size_t h = static_cast<std::size_t>(topDown ? -static_cast<std::int64_t>(height) : height);

    std::uint32_t palette[256] = {};
    std::size_t paletteCount = 0;
    // Palette and pixel offsets count from the file's start; a 40-byte header ends at 54.
    const std::size_t headersEnd = kFileHeader + headerSize;
    if (headersEnd > bytes.size())
        c.Fail("Data cut short", "a header of " + std::to_string(headerSize) + " bytes in " +
                                     std::to_string(bytes.size()));
    std::size_t dataStart = headersEnd;
    if (bits == 8) {
        // A count of 0 means the full 256 entries.
        paletteCount = coloursUsed == 0 ? 256 : coloursUsed;
        if (paletteCount > 256) c.Fail("Palette too large", std::to_string(coloursUsed) + " colours");
        c.Seek(headersEnd, "palette");
        const auto entries = c.Take(paletteCount * 4, "palette");
        for (std::size_t i = 0; i < paletteCount; ++i)
            palette[i] = static_cast<std::uint32_t>(entries[i * 4]) | (static_cast<std::uint32_t>(entries[i * 4 + 1]) << 8) |
                         (static_cast<std::uint32_t>(entries[i * 4 + 2]) << 16);
        // With 256 entries after a 40-byte header, rows may start no earlier than 54 + 1024 =
        // 1078.
        dataStart += paletteCount * 4;
    }
    // A gap between the headers and the rows is allowed; an offset inside them is not.
    if (offBits < dataStart || offBits > bytes.size())
        c.Fail("Pixel data out of place", "offset " + std::to_string(offBits) + ", headers end at " +
                                              std::to_string(dataStart) + ", file of " + std::to_string(bytes.size()));
    // 64-bit arithmetic: a width near 2^31 must not wrap the row size.
    const std::uint64_t stride = (static_cast<std::uint64_t>(w) * bits + 31) / 32 * 4;
    // Each row is padded to a whole number of 4-byte words: 3 pixels at 24 bits take 12 bytes, and
    // 5 pixels at 8 bits take 8.
    const std::uint64_t dataBytes = stride * h;
    // The subtraction cannot wrap, because the offset was just held to the file's size.
    if (dataBytes > bytes.size() - offBits)
        c.Fail("Pixel rows beyond the file", std::to_string(w) + " x " + std::to_string(h) + " at " +
                                                 std::to_string(bits) + " bits need " + std::to_string(dataBytes) +
                                                 " bytes, " + std::to_string(bytes.size() - offBits) + " left");

    TBmpImage out;
    out.BitsPerPixel = bits;
    out.Consumed = offBits + static_cast<std::size_t>(dataBytes);
    out.Picture.Width = width;
    out.Picture.Height = static_cast<int>(h);
    out.Picture.Pixels.resize(w * h);
    for (std::size_t fileRow = 0; fileRow < h; ++fileRow) {
        const std::uint8_t* src = bytes.data() + offBits + fileRow * stride;
        // A bottom-up file stores the bottom row first, so file row 0 lands at y = h - 1.
        const std::size_t y = topDown ? fileRow : h - 1 - fileRow;
        std::uint32_t* dst = out.Picture.Pixels.data() + y * w;
        for (std::size_t x = 0; x < w; ++x) {
            if (bits == 8) {
                const std::uint8_t index = src[x];
                // Checked pixel by pixel, since a palette shorter than 256 leaves higher indices
                // without a colour.
                if (index >= paletteCount)
                    c.Fail("Index beyond its count", "colour " + std::to_string(index) + " of a palette of " +
                                                         std::to_string(paletteCount) + " at pixel (" +
                                                         std::to_string(x) + ", " + std::to_string(y) + ")");
                dst[x] = palette[index];
            } else {
                // 3 bytes a pixel at 24 bits, 4 at 32; only the 32-bit form fills the top byte.
                const std::uint8_t* p = src + x * (bits / 8);
                std::uint32_t v = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                  (static_cast<std::uint32_t>(p[2]) << 16);
                if (bits == 32) v |= static_cast<std::uint32_t>(p[3]) << 24;
                dst[x] = v;
            }
        }
    }
    return out;
}
