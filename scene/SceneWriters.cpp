/*
 * Serialises meshes, pictures and glyph sheets into byte vectors through one little-endian writer,
 * Out, which appends integers, floats and zero-terminated text and patches chunk lengths
 * afterwards. Write3ds nests chunks by closing each one after everything opened inside it.
 * WriteBmp writes the headers, an optional palette and padded rows. WriteGlf appends the font
 * tables directly after a complete 24-bit BMP from WriteBmp, which is where the font reader looks
 * for them once it has read past the BMP.
 */
#include "scene/SceneWriters.h"

#include <cstring>
#include <map>
#include <stdexcept>

namespace {

// Append-only byte buffer; every multi-byte value goes low byte first, so U32(0x11223344) adds 44
// 33 22 11.
class Out {
public:
    std::vector<std::uint8_t> Bytes;

    void U8(std::uint8_t v) { Bytes.push_back(v); }
    void U16(std::uint16_t v) {
        U8(static_cast<std::uint8_t>(v));
        U8(static_cast<std::uint8_t>(v >> 8));
    }
    void U32(std::uint32_t v) {
        U16(static_cast<std::uint16_t>(v));
        U16(static_cast<std::uint16_t>(v >> 16));
    }
    // Writes the float's raw bits, copied with memcpy rather than converted, as a 32-bit value.
    void F32(float f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        U32(bits);
    }
    // Appends the characters and then one zero byte, so an empty string still takes one byte.
    void Text(const std::string& s) {
        Bytes.insert(Bytes.end(), s.begin(), s.end());
        U8(0);
    }
    // Opens a chunk; Close fills in its length.
    std::size_t Open(std::uint16_t id) {
        // Remembers where the 6-byte header starts (2-byte id, then a zero length placeholder);
        // Close needs this offset to patch the length.
        const std::size_t at = Bytes.size();
        U16(id);
        U32(0);
        return at;
    }
    void Close(std::size_t at) {
        // The length runs from the id to the current end, header and nested chunks included: a
        // chunk holding only the text "ab" is 2 + 4 + 3 = 9. A chunk must be closed after every
        // chunk opened inside it, or its length misses their bytes.
        const auto length = static_cast<std::uint32_t>(Bytes.size() - at);
        // Overwrites the four placeholder bytes after the id, low byte first.
        for (int i = 0; i < 4; ++i) Bytes[at + 2 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * i));
    }
};

}  // namespace

std::vector<std::uint8_t> Write3ds(const TMeshData& mesh, const std::string& objectName) {
    // Counts and indices are written as 16 bits, and 65536 positions would be stored as a count of
    // 0. Larger meshes are therefore refused before anything is written.
    if (mesh.Positions.size() > 65535 || mesh.Triangles.size() > 65535)
        throw std::length_error("more than 65535 positions or triangles in Write3ds");
    Out o;
    // The outer chunks stay open until the end and are closed innermost first, so each length
    // covers everything inside it.
    const std::size_t main = o.Open(0x4D4D);
    const std::size_t version = o.Open(0x0002);
    o.U32(3);
    o.Close(version);
    const std::size_t editor = o.Open(0x3D3D);
    // Each material gets its own chunk holding its name and diffuse colour, plus the texture file
    // name only when one is set.
    for (const TMeshMaterial& m : mesh.Materials) {
        const std::size_t mat = o.Open(0xAFFF);
        const std::size_t name = o.Open(0xA000);
        o.Text(m.Name);
        o.Close(name);
        const std::size_t diffuse = o.Open(0xA020);
        const std::size_t colour = o.Open(0x0010);
        o.F32(m.Diffuse.X);
        o.F32(m.Diffuse.Y);
        o.F32(m.Diffuse.Z);
        o.Close(colour);
        o.Close(diffuse);
        if (!m.TextureMap.empty()) {
            const std::size_t map = o.Open(0xA200);
            const std::size_t file = o.Open(0xA300);
            o.Text(m.TextureMap);
            o.Close(file);
            o.Close(map);
        }
        o.Close(mat);
    }
    const std::size_t object = o.Open(0x4000);
    o.Text(objectName);
    const std::size_t trimesh = o.Open(0x4100);
    const std::size_t vertices = o.Open(0x4110);
    // Triangle indices fit in 16 bits because the position count was checked above.
    o.U16(static_cast<std::uint16_t>(mesh.Positions.size()));
    for (const TVector& p : mesh.Positions) {
        o.F32(p.X);
        o.F32(p.Y);
        o.F32(p.Z);
    }
    o.Close(vertices);
    if (!mesh.TexCoords.empty()) {
        const std::size_t mapping = o.Open(0x4140);
        // The coordinate count comes from TexCoords itself, not from the position count.
        o.U16(static_cast<std::uint16_t>(mesh.TexCoords.size()));
        for (const TTexCoord& t : mesh.TexCoords) {
            o.F32(t.U);
            o.F32(t.V);
        }
        o.Close(mapping);
    }
    const std::size_t faces = o.Open(0x4120);
    o.U16(static_cast<std::uint16_t>(mesh.Triangles.size()));
    for (const auto& t : mesh.Triangles) {
        for (const std::uint32_t v : t) o.U16(static_cast<std::uint16_t>(v));
        o.U16(7);  // all three edges visible, as modellers write it
    }
    // Group chunks sit inside the face chunk, after the face list, which is why faces is closed
    // only after this loop.
    for (const TMeshGroup& g : mesh.Groups) {
        if (g.MaterialName.empty()) continue;  // faces without a material stay out of every group
        const std::size_t group = o.Open(0x4130);
        o.Text(g.MaterialName);
        o.U16(static_cast<std::uint16_t>(g.Faces.size()));
        for (const std::uint32_t f : g.Faces) o.U16(static_cast<std::uint16_t>(f));
        o.Close(group);
    }
    o.Close(faces);
    o.Close(trimesh);
    o.Close(object);
    o.Close(editor);
    o.Close(main);
    // Moves the buffer out rather than copying it.
    return std::move(o.Bytes);
}

std::vector<std::uint8_t> WriteBmp(const TPicture& picture, int bitsPerPixel, bool topDown) {
    if (bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32)
        throw std::invalid_argument("bits per pixel other than 8, 24 or 32 in WriteBmp");
    const auto w = static_cast<std::size_t>(picture.Width), h = static_cast<std::size_t>(picture.Height);
    // For 8 bits, the palette holds each distinct low-24-bit colour in the order the pixels first
    // show it. The top byte never splits colours, so 0xFF112233 and 0x00112233 share one entry.
    std::map<std::uint32_t, std::uint8_t> index;
    std::vector<std::uint32_t> palette;
    if (bitsPerPixel == 8) {
        for (const std::uint32_t p : picture.Pixels) {
            const std::uint32_t rgb = p & 0xFFFFFFu;
            if (index.count(rgb)) continue;
            if (palette.size() == 256) throw std::invalid_argument("more than 256 colours in an 8-bit WriteBmp");
            index[rgb] = static_cast<std::uint8_t>(palette.size());
            palette.push_back(rgb);
        }
    }
    // Each row is padded to a multiple of 4 bytes. For example, 3 pixels at 24 bits give (72 + 31)
    // / 32 * 4 = 12 bytes: 9 of data and 3 of padding.
    const std::size_t stride = (w * static_cast<std::size_t>(bitsPerPixel) + 31) / 32 * 4;
    // Pixels start after the 14-byte file header, the 40-byte info header and 4 bytes per palette
    // entry. That is 62 for a two-colour 8-bit picture and 54 with no palette.
    const std::size_t offBits = 14 + 40 + palette.size() * 4;
    Out o;
    o.U8('B');
    o.U8('M');
    // The whole file size, then a reserved zero and the pixel offset.
    o.U32(static_cast<std::uint32_t>(offBits + stride * h));
    o.U32(0);
    o.U32(static_cast<std::uint32_t>(offBits));
    // The info header size. Through the unsigned cast, the height after the width is stored
    // negative for top-down rows.
    o.U32(40);
    o.U32(static_cast<std::uint32_t>(picture.Width));
    o.U32(static_cast<std::uint32_t>(topDown ? -picture.Height : picture.Height));
    o.U16(1);
    o.U16(static_cast<std::uint16_t>(bitsPerPixel));
    // No compression, then the size of the pixel data.
    o.U32(0);
    o.U32(static_cast<std::uint32_t>(stride * h));
    o.U32(2835);  // 72 dots per inch
    o.U32(2835);
    // The number of palette entries (0 at 24 and 32 bits), then zero important colours.
    o.U32(static_cast<std::uint32_t>(palette.size()));
    o.U32(0);
    for (const std::uint32_t c : palette) o.U32(c);
    for (std::size_t row = 0; row < h; ++row) {
        // Without topDown the picture's last row is written first, so the file's first row is y =
        // h - 1.
        const std::size_t y = topDown ? row : h - 1 - row;
        const std::size_t start = o.Bytes.size();
        for (std::size_t x = 0; x < w; ++x) {
            const std::uint32_t p = picture.Pixels[y * w + x];
            if (bitsPerPixel == 8) {
                // Every colour was indexed in the first pass, so this lookup always finds its
                // entry.
                o.U8(index[p & 0xFFFFFFu]);
                continue;
            }
            // Lowest byte first; the fourth byte is written only at 32 bits.
            o.U8(static_cast<std::uint8_t>(p));
            o.U8(static_cast<std::uint8_t>(p >> 8));
            o.U8(static_cast<std::uint8_t>(p >> 16));
            if (bitsPerPixel == 32) o.U8(static_cast<std::uint8_t>(p >> 24));
        }
        while (o.Bytes.size() - start < stride) o.U8(0);
    }
    return std::move(o.Bytes);
}

std::vector<std::uint8_t> WriteGlf(const TGlyphSheet& sheet, std::int32_t widthCount) {
    if (!sheet.Glyphs) throw std::invalid_argument("a sheet without glyphs in WriteGlf");
    Out o;
    // The BMP fills the buffer first, and the tables are appended right after its last padded row.
    o.Bytes = WriteBmp(*sheet.Glyphs, 24);
    o.U32(static_cast<std::uint32_t>(sheet.CharWidth));
    o.U32(static_cast<std::uint32_t>(sheet.CharHeight));
    o.U32(static_cast<std::uint32_t>(sheet.CharRects.size()));
    for (const TCharRect& r : sheet.CharRects) {
        o.F32(r.Left);
        o.F32(r.Top);
        o.F32(r.Right);
        o.F32(r.Bottom);
    }
    // widthCount is written as given, but exactly kCharCount widths follow it, because CharWidths
    // is a fixed array.
    o.U32(static_cast<std::uint32_t>(widthCount));
    for (const std::int32_t w : sheet.CharWidths) o.U32(static_cast<std::uint32_t>(w));
    return std::move(o.Bytes);
}
