/*
 * Reads a 3DS file's bytes into one TMeshData by walking its chunk tree through a TByteCursor.
 * Read checks the main chunk and hands each editor sub-chunk to Editor. Editor collects materials
 * and passes each object's triangle-mesh chunk to TriangleMesh, which reads one object into local
 * vectors, checks its indices, then appends it to mesh_ with its indices shifted past what earlier
 * objects added. Every header goes through Next and every loop through ForEach, so each read stays
 * inside its parent's range and the cursor lands at each chunk's end whatever its handler read.
 * Finish runs last, and its complaint becomes a file error.
 */
#include "scene/Model3ds.h"

#include <cstdio>

namespace {

constexpr std::uint16_t kMain = 0x4D4D;
constexpr std::uint16_t kEditor = 0x3D3D;
constexpr std::uint16_t kObject = 0x4000;
constexpr std::uint16_t kTriangleMesh = 0x4100;
constexpr std::uint16_t kVertices = 0x4110;
constexpr std::uint16_t kFaces = 0x4120;
constexpr std::uint16_t kFaceMaterial = 0x4130;
constexpr std::uint16_t kMapping = 0x4140;
constexpr std::uint16_t kMaterial = 0xAFFF;
constexpr std::uint16_t kMaterialName = 0xA000;
constexpr std::uint16_t kDiffuse = 0xA020;
constexpr std::uint16_t kTextureMap = 0xA200;
constexpr std::uint16_t kMapFile = 0xA300;
constexpr std::uint16_t kColourFloat = 0x0010;
constexpr std::uint16_t kColourBytes = 0x0011;
constexpr std::uint16_t kLinearColourBytes = 0x0012;
constexpr std::uint16_t kLinearColourFloat = 0x0013;

// Four upper-case hex digits for error messages; the buffer holds them and the terminator.
std::string Hex(std::uint16_t id) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", id);
    return buf;
}

// Start is the header's offset, Data the first byte after the six-byte header, End one past the
// chunk's last byte.
struct Chunk {
    std::uint16_t Id = 0;
    std::size_t Start = 0, Data = 0, End = 0;
};

class Reader {
public:
    Reader(std::span<const std::uint8_t> bytes, const std::string& file) : c_(bytes, file, "Read3ds") {}

    TMeshData Read() {
        // Six bytes is one header, so a file too short for that fails before anything is read.
        if (c_.Size() < 6) c_.Fail("Not a 3DS file", std::to_string(c_.Size()) + " bytes");
        // The main chunk is measured against the whole file; Next leaves the cursor at main.Data,
        // where ForEach then begins its walk.
        const Chunk main = Next(c_.Size(), true);
        if (main.Id != kMain) c_.Fail("Not a 3DS file", "first chunk " + Hex(main.Id));
        ForEach(main, [&](const Chunk& ch) {
            if (ch.Id == kEditor) ForEach(ch, [&](const Chunk& e) { Editor(e); });
        });
        try {
            // Finish checks every index across all objects and gives each triangle one group; its
            // std::invalid_argument is reported as a fault of this file.
            mesh_.Finish();
        } catch (const std::invalid_argument& e) {
            c_.Fail("Inconsistent mesh", e.what());
        }
        return std::move(mesh_);
    }

private:
    // The header at the cursor, checked against the range it must lie in.
    Chunk Next(std::size_t parentEnd, bool top = false) {
        Chunk ch;
        ch.Start = c_.Position();
        // ForEach calls Next only while the cursor is below parentEnd, so this subtraction cannot
        // wrap; six bytes are the id plus the length.
        if (parentEnd - ch.Start < 6)
            c_.Fail("Chunk header cut short", "at offset " + std::to_string(ch.Start));
        ch.Id = c_.U16("chunk id");
        const std::uint32_t length = c_.U32("chunk length");
        // The length counts the header itself, so less than 6 cannot hold it. Example: a chunk at
        // offset 10 inside a parent ending at 100 may be 6 to 90 bytes long.
        if (length < 6)
            c_.Fail("Chunk shorter than its header", "chunk " + Hex(ch.Id) + " at offset " + std::to_string(ch.Start) +
                                                         " of " + std::to_string(length) + " bytes");
        if (length > parentEnd - ch.Start)
            c_.Fail(top || parentEnd == c_.Size() ? "Chunk runs past the end of the file" : "Chunk runs past its parent",
                    "chunk " + Hex(ch.Id) + " at offset " + std::to_string(ch.Start) + " of " +
                        std::to_string(length) + " bytes, " + std::to_string(parentEnd - ch.Start) + " left");
        ch.Data = c_.Position();
        ch.End = ch.Start + length;
        return ch;
    }

    // Calls f for each sub-chunk from the cursor to the parent's end; the cursor ends there.
    template <class F>
    void ForEach(const Chunk& parent, F&& f) {
        // Chunks of unknown id are skipped, because the cursor is moved to each chunk's End after
        // f, whether f read none, part or all of it.
        while (c_.Position() < parent.End) {
            const Chunk ch = Next(parent.End);
            f(ch);
            c_.Seek(ch.End, "next chunk");
        }
    }

    // How many records of size each a count may claim within the chunk.
    std::uint16_t Count(const Chunk& ch, std::size_t each, const char* what) {
        const std::uint16_t n = c_.U16(what);
        // n is at most 65535, so the product cannot overflow size_t, and checking it against the
        // bytes left before any resize keeps allocation bounded by the data. Example: 1000
        // vertices need 12000 bytes, so a vertex chunk with 500 bytes left fails.
        if (static_cast<std::size_t>(n) * each > ch.End - c_.Position())
            c_.Fail("Count beyond its chunk", std::string(what) + " of " + std::to_string(n) + " needs " +
                                                  std::to_string(static_cast<std::size_t>(n) * each) + " bytes, " +
                                                  std::to_string(ch.End - c_.Position()) + " left");
        return n;
    }

    void Editor(const Chunk& ch) {
        if (ch.Id == kMaterial) {
            TMeshMaterial m;
            // The first plain colour wins; a linear one is used only when no plain one came, even
            // if the linear came first. The flags persist across several diffuse chunks of one
            // material.
            bool haveColour = false, haveLinear = false;
            TVector linear;
            ForEach(ch, [&](const Chunk& sub) {
                if (sub.Id == kMaterialName) m.Name = c_.CString(sub.End, "material name");
                if (sub.Id == kDiffuse)
                    ForEach(sub, [&](const Chunk& col) {
                        const bool plain = col.Id == kColourFloat || col.Id == kColourBytes;
                        const bool lin = col.Id == kLinearColourFloat || col.Id == kLinearColourBytes;
                        // Sub-chunks of any other id inside the diffuse chunk are left alone.
                        if (!plain && !lin) return;
                        TVector v = Colour(col);
                        if (plain && !haveColour) m.Diffuse = v, haveColour = true;
                        if (lin && !haveLinear) linear = v, haveLinear = true;
                    });
                if (sub.Id == kTextureMap)
                    ForEach(sub, [&](const Chunk& map) {
                        if (map.Id == kMapFile) m.TextureMap = c_.CString(map.End, "texture map name");
                    });
            });
            if (!haveColour && haveLinear) m.Diffuse = linear;
            mesh_.Materials.push_back(std::move(m));
        }
        if (ch.Id == kObject) {
            (void)c_.CString(ch.End, "object name");
            // The object name was read just before, so this walk starts at the object's first
            // sub-chunk.
            ForEach(ch, [&](const Chunk& sub) {
                if (sub.Id == kTriangleMesh) TriangleMesh(sub);
            });
        }
    }

    TVector Colour(const Chunk& col) {
        const bool floats = col.Id == kColourFloat || col.Id == kLinearColourFloat;
        // The length is checked before reading: 12 bytes for three floats, 3 for three bytes.
        if (col.End - col.Data < (floats ? 12u : 3u))
            c_.Fail("Data cut short", "colour chunk " + Hex(col.Id) + " at offset " + std::to_string(col.Start) +
                                          " of " + std::to_string(col.End - col.Start) + " bytes");
        if (floats) {
            const float r = c_.F32("colour"), g = c_.F32("colour"), b = c_.F32("colour");
            return {r, g, b, 1};
        }
        // Bytes map 0..255 onto 0..1, so 255 gives exactly 1.
        const float r = c_.U8("colour") / 255.0f, g = c_.U8("colour") / 255.0f, b = c_.U8("colour") / 255.0f;
        return {r, g, b, 1};
    }

    void TriangleMesh(const Chunk& ch) {
        std::vector<TVector> positions;
        std::vector<TTexCoord> mapping;
        bool haveMapping = false;
        std::vector<std::array<std::uint32_t, 3>> faces;
        std::vector<TMeshGroup> groups;
        ForEach(ch, [&](const Chunk& sub) {
            if (sub.Id == kVertices) {
                // A second vertex chunk in the same object replaces the first.
                const std::uint16_t n = Count(sub, 12, "vertex count");
                positions.resize(n);
                for (TVector& p : positions) {
                    const float x = c_.F32("vertex"), y = c_.F32("vertex"), z = c_.F32("vertex");
                    p = {x, y, z, 1};
                }
            }
            if (sub.Id == kMapping) {
                const std::uint16_t n = Count(sub, 8, "mapping count");
                mapping.resize(n);
                for (TTexCoord& t : mapping) {
                    t.U = c_.F32("mapping");
                    t.V = c_.F32("mapping");
                }
                haveMapping = true;
            }
            if (sub.Id == kFaces) {
                // Each face is three vertex indices and a flags word, 16 bits each, so 8 bytes.
                const std::uint16_t n = Count(sub, 8, "face count");
                faces.resize(n);
                for (auto& f : faces) {
                    for (std::uint32_t& v : f) v = c_.U16("face");
                    (void)c_.U16("face flags");
                }
                // Face-material chunks sit inside the faces chunk after the face records, so this
                // walk starts where the loop above left the cursor.
                ForEach(sub, [&](const Chunk& fm) {
                    if (fm.Id != kFaceMaterial) return;
                    TMeshGroup g;
                    g.MaterialName = c_.CString(fm.End, "face material name");
                    // The count follows the name, so it is read only after the name has been
                    // consumed.
                    const std::uint16_t count = Count(fm, 2, "face material count");
                    g.Faces.resize(count);
                    for (std::uint32_t& f : g.Faces) f = c_.U16("face material");
                    groups.push_back(std::move(g));
                });
            }
        });
        // Indices are checked once the whole mesh is read: the chunks may come in any order.
        const std::string where = "mesh at offset " + std::to_string(ch.Start);
        // Example: a face naming vertex 5 in an object with 5 positions fails here, with the
        // object's offset in the message.
        for (std::size_t i = 0; i < faces.size(); ++i)
            for (const std::uint32_t v : faces[i])
                if (v >= positions.size())
                    c_.Fail("Index beyond its count", where + ": face " + std::to_string(i) + " names vertex " +
                                                          std::to_string(v) + " of " + std::to_string(positions.size()));
        for (const TMeshGroup& g : groups)
            for (const std::uint32_t f : g.Faces)
                if (f >= faces.size())
                    c_.Fail("Index beyond its count", where + ": material \"" + g.MaterialName + "\" names face " +
                                                          std::to_string(f) + " of " + std::to_string(faces.size()));
        // A mapping must give one coordinate per position of this object; an object without a
        // mapping chunk passes and gets zero coordinates below.
        if (haveMapping && mapping.size() != positions.size())
            c_.Fail("Texture coordinates do not match the vertices",
                    where + ": " + std::to_string(mapping.size()) + " for " + std::to_string(positions.size()));

        const auto vertexBase = static_cast<std::uint32_t>(mesh_.Positions.size());
        const auto faceBase = static_cast<std::uint32_t>(mesh_.Triangles.size());
        // TexCoords stays empty until some object brings a mapping; from then on it holds one per
        // position, with earlier positions padded by zero coordinates. Example: an object of 4
        // positions without a mapping, then one of 3 with a mapping, gives 4 zero entries then the
        // 3 read, 7 in all.
        if (haveMapping || !mesh_.TexCoords.empty()) {
            mesh_.TexCoords.resize(mesh_.Positions.size());
            if (haveMapping) mesh_.TexCoords.insert(mesh_.TexCoords.end(), mapping.begin(), mapping.end());
            else mesh_.TexCoords.resize(mesh_.Positions.size() + positions.size());
        }
        mesh_.Positions.insert(mesh_.Positions.end(), positions.begin(), positions.end());
        // Indices are local to their object, so they are shifted by the counts already in mesh_.
        // Example: after an object of 4 positions and 2 triangles, face (0, 1, 2) becomes (4, 5,
        // 6), and group face 0 becomes 2.
        for (auto f : faces) {
            for (std::uint32_t& v : f) v += vertexBase;
            mesh_.Triangles.push_back(f);
        }
        for (TMeshGroup& g : groups) {
            for (std::uint32_t& f : g.Faces) f += faceBase;
            mesh_.Groups.push_back(std::move(g));
        }
    }

    TByteCursor c_;
    TMeshData mesh_;
};

}  // namespace

// Each call reads with its own Reader, so nothing is kept from one file to the next.
TMeshData Read3ds(std::span<const std::uint8_t> bytes, const std::string& fileName) {
    return Reader(bytes, fileName).Read();
}
