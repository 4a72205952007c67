/*
 * Builds 3DS byte streams in memory from trees of Chunk and reads them with Read3ds. The tests
 * check the mesh it assembles, a round trip through Write3ds, the ESceneFileError each broken
 * stream raises, and that fuzzed streams give either a mesh or that error. Serialise turns a Chunk
 * tree into bytes depth first and records where every header and every 16-bit count lies, so the
 * fuzz test can patch lengths and counts in place. Helpers such as Vertices, Faces, Group and
 * Material each lay out one chunk's payload.
 */
#include "scene/Model3ds.h"

#include "scene/SceneWriters.h"
#include "tests/scene/SceneFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace model3ds_test {

namespace {

using Bytes = std::vector<std::uint8_t>;

// A chunk as the test builds it: payload bytes, then sub-chunks. CountsAt are offsets of 16-bit
// counts inside the payload, so that the fuzz streams can set them to their edges.
struct Chunk {
    // Chunk{id} with braces picks this constructor, giving an empty payload and no children.
    explicit Chunk(std::uint16_t id, Bytes payload = {}, std::vector<Chunk> children = {})
        : Id(id), Payload(std::move(payload)), Children(std::move(children)) {}
    std::uint16_t Id = 0;
    Bytes Payload;
    std::vector<Chunk> Children;
    // Offsets from the payload's start; Serialise turns them into file offsets.
    std::vector<std::size_t> CountsAt;
};

struct File {
    Bytes Data;
    std::vector<std::size_t> Headers;  // offset of every chunk header
    std::vector<std::size_t> Counts;   // offset of every count field
};

// Little-endian: low byte first.
void Put16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, static_cast<std::uint16_t>(v));
    Put16(b, static_cast<std::uint16_t>(v >> 16));
}
void PutFloat(Bytes& b, float f) {
    std::uint32_t u;
    // Copies the float's bit pattern, so the file holds the exact value.
    std::memcpy(&u, &f, 4);
    Put32(b, u);
}
void PutText(Bytes& b, const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
    // Texts end in a zero byte.
    b.push_back(0);
}

void Serialise(const Chunk& c, File& f) {
    const std::size_t at = f.Data.size();
    f.Headers.push_back(at);
    Put16(f.Data, c.Id);
    // A placeholder length, patched once the children are written.
    Put32(f.Data, 0);
    // A count's file offset is the chunk start, plus the 6-byte header, plus its payload offset.
    for (const std::size_t k : c.CountsAt) f.Counts.push_back(at + 6 + k);
    f.Data.insert(f.Data.end(), c.Payload.begin(), c.Payload.end());
    for (const Chunk& child : c.Children) Serialise(child, f);
    // The length covers header, payload and every sub-chunk, so an empty chunk is 6.
    const auto len = static_cast<std::uint32_t>(f.Data.size() - at);
    std::memcpy(f.Data.data() + at + 2, &len, 4);
}

File Build(const Chunk& main) {
    File f;
    Serialise(main, f);
    return f;
}

Chunk Text(std::uint16_t id, const std::string& s) {
    Chunk c{id};
    PutText(c.Payload, s);
    return c;
}

Chunk Vertices(const std::vector<TVector>& ps) {
    Chunk c{0x4110};
    c.CountsAt = {0};
    // A 16-bit count, then three floats per vertex; the count's offset is recorded for fuzzing.
    Put16(c.Payload, static_cast<std::uint16_t>(ps.size()));
    for (const TVector& p : ps) {
        PutFloat(c.Payload, p.X);
        PutFloat(c.Payload, p.Y);
        PutFloat(c.Payload, p.Z);
    }
    return c;
}

Chunk Mapping(const std::vector<TTexCoord>& ts) {
    Chunk c{0x4140};
    c.CountsAt = {0};
    Put16(c.Payload, static_cast<std::uint16_t>(ts.size()));
    for (const TTexCoord& t : ts) {
        PutFloat(c.Payload, t.U);
        PutFloat(c.Payload, t.V);
    }
    return c;
}

Chunk Group(const std::string& material, const std::vector<std::uint16_t>& faces) {
    Chunk c{0x4130};
    PutText(c.Payload, material);
    // Here the count follows the zero-ended material name, so its offset is the name's length plus
    // one.
    c.CountsAt = {c.Payload.size()};
    Put16(c.Payload, static_cast<std::uint16_t>(faces.size()));
    for (const std::uint16_t f : faces) Put16(c.Payload, f);
    return c;
}

Chunk Faces(const std::vector<std::array<std::uint16_t, 3>>& fs, std::vector<Chunk> groups) {
    Chunk c{0x4120};
    c.CountsAt = {0};
    Put16(c.Payload, static_cast<std::uint16_t>(fs.size()));
    for (const auto& f : fs) {
        for (const std::uint16_t v : f) Put16(c.Payload, v);
        // Each face carries a fourth 16-bit word after its three indices; 7 is written for every
        // face.
        Put16(c.Payload, 7);
    }
    // Material groups follow as sub-chunks of the face chunk.
    c.Children = std::move(groups);
    return c;
}

Chunk Object(const std::string& name, std::vector<Chunk> meshParts) {
    Chunk o{0x4000};
    PutText(o.Payload, name);
    // The mesh parts sit inside one more chunk under the named object.
    o.Children = {Chunk{0x4100, {}, std::move(meshParts)}};
    return o;
}

Chunk Material(const std::string& name, Chunk colour, const std::string& map = {}) {
    Chunk m{0xAFFF};
    m.Children.push_back(Text(0xA000, name));
    // The colour chunk is wrapped in its own parent chunk; the map name chunk is added only when a
    // map is given.
    m.Children.push_back(Chunk{0xA020, {}, {std::move(colour)}});
    if (!map.empty()) m.Children.push_back(Chunk{0xA200, {}, {Text(0xA300, map)}});
    return m;
}

// Two colour encodings under the given id: three bytes or three floats.
Chunk ColourBytes(std::uint16_t id, std::uint8_t r, std::uint8_t g, std::uint8_t b) { return Chunk{id, {r, g, b}}; }
Chunk ColourFloats(std::uint16_t id, float r, float g, float b) {
    Chunk c{id};
    PutFloat(c.Payload, r);
    PutFloat(c.Payload, g);
    PutFloat(c.Payload, b);
    return c;
}

// Four payload bytes under an id the reader does not interpret, to prove it skips them.
Chunk Unknown(std::uint16_t id) { return Chunk{id, {1, 2, 3, 4}}; }

// Two objects (one mapped, in two materials; one bare), three materials, and chunks the reader
// must pass over at every level.
Chunk Fixture() {
    // An unknown chunk sits between the two groups, inside the face chunk.
    Chunk faces = Faces({{0, 1, 2}, {2, 1, 3}}, {Group("red", {0}), Unknown(0x4150), Group("blue", {1})});
    Chunk body = Object("body", {Vertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}}), Unknown(0x4160),
                                 Mapping({{0, 0}, {0, 1}, {1, 0}, {1, 1}}), std::move(faces)});
    Chunk wheel = Object("wheel", {Vertices({{5, 0, 0}, {5, 1, 0}, {6, 0, 0}}), Faces({{0, 1, 2}}, {})});
    Chunk editor{0x3D3D};
    editor.Children = {Unknown(0x3D3E),
                       Material("red", ColourBytes(0x0011, 255, 0, 0)),
                       Material("blue", ColourFloats(0x0010, 0, 0, 1), "blue.bmp"),
                       Material("dim", ColourBytes(0x0012, 51, 51, 51)),
                       std::move(body),
                       std::move(wheel)};
    Chunk main{0x4D4D};
    // The main chunk holds a four-byte chunk, the editor chunk and a trailing unknown chunk.
    main.Children = {Chunk{0x0002, {3, 0, 0, 0}}, std::move(editor), Unknown(0xB000)};
    return main;
}

TEST(Read3ds, ReadsObjectsMaterialsAndGroupsAndSkipsTheRest) {
    const TMeshData m = Read3ds(Build(Fixture()).Data, "car.3ds");
    // Four body vertices, then three wheel vertices.
    ASSERT_EQ(m.Positions.size(), 7u);
    scenetest::ExpectNear(m.Positions[5], TVector(5, 1, 0));  // y up, as stored
    ASSERT_EQ(m.TexCoords.size(), 7u);                        // the bare object gets zeros
    EXPECT_EQ(m.TexCoords[1], (TTexCoord{0, 1}));
    EXPECT_EQ(m.TexCoords[6], (TTexCoord{0, 0}));
    // The wheel's face indices are shifted by the body's four vertices, so {0,1,2} becomes
    // {4,5,6}.
    EXPECT_EQ(m.Triangles, (std::vector<std::array<std::uint32_t, 3>>{{0, 1, 2}, {2, 1, 3}, {4, 5, 6}}));
    // The wheel's face, in no group, lands in an unnamed group; face numbers run across both
    // objects, so it is face 2.
    EXPECT_EQ(m.Groups, (std::vector<TMeshGroup>{{"red", {0}}, {"blue", {1}}, {"", {2}}}));
    ASSERT_EQ(m.Materials.size(), 3u);
    // Byte colours are scaled from 0–255 to 0–1 with alpha 1, so 255 gives 1.
    EXPECT_EQ(m.Materials[0], (TMeshMaterial{"red", {1, 0, 0, 1}, ""}));
    EXPECT_EQ(m.Materials[1], (TMeshMaterial{"blue", {0, 0, 1, 1}, "blue.bmp"}));
    EXPECT_EQ(m.Materials[2].Name, "dim");
    // 51 of 255 reads as 0.2.
    EXPECT_NEAR(m.Materials[2].Diffuse.X, 0.2f, 1e-6f);  // a linear colour when there is no other
}

TEST(Read3ds, AMeshWrittenReadsBackEqual) {
    TMeshData m = scenetest::Grid(3, 6, [](float x, float z) { return x * 0.25f - z; });
    // Grid(3, 6) gives 18 triangles, split 5 and 13 between the two groups.
    m.Groups = {{"road", {0, 1, 2, 3, 4}}, {"grass", {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}}};
    m.Materials = {{"road", {0.25f, 0.25f, 0.25f, 1}, "road.bmp"}, {"grass", {0.1f, 0.8f, 0.2f, 1}, ""}};
    m.Finish();
    const TMeshData back = Read3ds(Write3ds(m), "grid.3ds");
    EXPECT_EQ(back, m);
    // Bounds are compared exactly, so the floats must survive writing unchanged.
    EXPECT_EQ(back.BoundsMax(), m.BoundsMax());
}

struct Broken {
    const char* name;
    std::function<Bytes()> bytes;
    const char* fault;
};

// Wraps the given chunks in an editor chunk inside a main chunk.
Bytes WithMain(std::vector<Chunk> editorChildren) {
    Chunk editor{0x3D3D};
    editor.Children = std::move(editorChildren);
    Chunk main{0x4D4D};
    main.Children = {std::move(editor)};
    return Build(main).Data;
}

// Takes the bytes by value and overwrites the 32-bit field at the given offset, such as a chunk
// length two bytes past its header.
Bytes Patch32(Bytes b, std::size_t at, std::uint32_t v) {
    std::memcpy(b.data() + at, &v, 4);
    return b;
}

// Each entry names a stream and a part of the message its refusal must contain. Main's length sits
// at offset 2; the editor's header follows at 6, so its length is at 8.
const Broken kBroken[] = {
    {"an empty file", [] { return Bytes{}; }, "Not a 3DS file"},
    {"a file shorter than a header", [] { return Bytes{0x4D, 0x4D, 6, 0, 0}; }, "Not a 3DS file"},
    {"another first chunk", [] { return Build(Chunk{0x1234}).Data; }, "Not a 3DS file"},
    {"a main chunk longer than the file", [] { return Patch32(WithMain({}), 2, 1000); },
     "Chunk runs past the end of the file"},
    {"a chunk longer than its parent",
     [] {
         Bytes b = WithMain({Text(0xAFFF, "x")});
         return Patch32(b, 6 + 2, 100);  // the editor, inside a main chunk that ends sooner
     },
     "Chunk runs past"},
    {"a chunk shorter than its header", [] { return Patch32(WithMain({}), 6 + 2, 3); }, "Chunk shorter than its header"},
    {"a sub-chunk header cut short",
     [] {
         Chunk main{0x4D4D};
         main.Children = {Chunk{0x3D3D, {}}};
         Bytes b = Build(main).Data;
         b.insert(b.end(), {0x01, 0x02, 0x03});  // three stray bytes inside main
         // Main's length is stretched to take in the stray bytes, too few for a 6-byte sub-chunk
         // header.
         return Patch32(b, 2, static_cast<std::uint32_t>(b.size()));
     },
     "Chunk header cut short"},
    {"a vertex count the chunk cannot hold",
     [] {
         Chunk v = Vertices({{0, 0, 0}});
         // The count becomes 0xFFFF while the chunk holds data for one vertex.
         v.Payload[0] = 0xFF;
         v.Payload[1] = 0xFF;
         return WithMain({Object("o", {v})});
     },
     "Count beyond its chunk"},
    {"a face naming a missing vertex",
     [] { return WithMain({Object("o", {Vertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}), Faces({{0, 9, 1}}, {})})}); },
     "face 0 names vertex 9 of 4"},
    {"a group naming a missing face",
     [] {
         // Group m names face 5 while the face chunk holds two faces.
         return WithMain({Object("o", {Vertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}),
                                       Faces({{0, 1, 2}, {2, 1, 0}}, {Group("m", {5})})})});
     },
     "names face 5 of 2"},
    {"texture coordinates for fewer vertices",
     [] { return WithMain({Object("o", {Vertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}), Mapping({{0, 0}})})}); },
     "Texture coordinates do not match the vertices"},
    {"a material name without its end", [] { return WithMain({Chunk{0xAFFF, {}, {Chunk{0xA000, {'r', 'e', 'd'}}}}}); },
     "Text without its end"},
    {"a colour cut short",
     [] { return WithMain({Material("m", Chunk{0x0010, {0, 0, 0x80, 0x3F}})}); }, "Data cut short"},
};

TEST(Read3ds, BrokenFilesAreRefusedNamingTheFile) {
    for (const Broken& c : kBroken) {
        SCOPED_TRACE(c.name);
        try {
            (void)Read3ds(c.bytes(), "car.3ds");
            // Reaching here means the stream was accepted, which fails the case.
            ADD_FAILURE() << "read";
        } catch (const ESceneFileError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(c.fault), std::string::npos) << what;
            // Every message must name the reader and the file it was given.
            EXPECT_NE(what.find("Read3ds (car.3ds"), std::string::npos) << what;
        }
    }
}

// A mesh or a refusal; anything else (another exception, a crash, a sanitizer report) fails.
bool Reads(const Bytes& b) {
    try {
        const TMeshData m = Read3ds(b, "fuzz.3ds");
        // An accepted mesh must still keep every triangle index inside the positions.
        for (const auto& t : m.Triangles)
            for (const std::uint32_t v : t) EXPECT_LT(v, m.Positions.size());
        return true;
    } catch (const ESceneFileError&) {
        // Any other exception is not caught and fails the test.
        return false;
    }
}

TEST(Read3dsFuzz, CutsLengthsCountsAndNoiseGiveAMeshOrAnError) {
    const File f = Build(Fixture());
    // The untouched fixture must read, so every refusal below comes from the change made.
    ASSERT_TRUE(Reads(f.Data));
    // Every prefix: the main chunk then claims more than there is.
    for (std::size_t n = 0; n < f.Data.size(); ++n) EXPECT_FALSE(Reads(Bytes(f.Data.begin(), f.Data.begin() + n))) << n;
    // Cut at every chunk boundary with the main chunk's length made to fit the cut.
    for (const std::size_t cut : f.Headers) {
        // A cut inside the first 6 bytes would leave no main length to patch.
        if (cut < 6) continue;
        // The result is not checked: a shortened but consistent stream may read or be refused, but
        // must do nothing else.
        Bytes b(f.Data.begin(), f.Data.begin() + static_cast<std::ptrdiff_t>(cut));
        (void)Reads(Patch32(b, 2, static_cast<std::uint32_t>(b.size())));
    }
    // Every chunk length at its edges.
    for (const std::size_t at : f.Headers) {
        std::uint32_t len;
        std::memcpy(&len, f.Data.data() + at + 2, 4);
        // Bytes from this header to the end of the file, so left and left + 1 test a length that
        // just fits and one that just overruns.
        const auto left = static_cast<std::uint32_t>(f.Data.size() - at);
        // Lengths below the 6-byte header, one either side of the true length, and the largest
        // 32-bit values.
        for (const std::uint32_t v : {0u, 5u, 6u, len - 1, len + 1, left, left + 1, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
            SCOPED_TRACE(testing::Message() << "chunk at " << at << " length " << v);
            (void)Reads(Patch32(f.Data, at + 2, v));
        }
    }
    // Every count at its edges.
    for (const std::size_t at : f.Counts) {
        // Reads the stored count little-endian, low byte first.
        const std::uint16_t n = static_cast<std::uint16_t>(f.Data[at] | (f.Data[at + 1] << 8));
        for (const std::uint16_t v : {std::uint16_t{0}, static_cast<std::uint16_t>(n - 1), static_cast<std::uint16_t>(n + 1),
                                      std::uint16_t{0x7FFF}, std::uint16_t{0xFFFF}}) {
            SCOPED_TRACE(testing::Message() << "count at " << at << " = " << v);
            Bytes b = f.Data;
            b[at] = static_cast<std::uint8_t>(v);
            b[at + 1] = static_cast<std::uint8_t>(v >> 8);
            (void)Reads(b);
        }
    }
    // Noise: a few bytes anywhere set to anything.
    std::mt19937 rng(3);
    // A fixed seed makes each of the 3000 rounds repeatable.
    for (int round = 0; round < 3000; ++round) {
        Bytes b = f.Data;
        // One to four bytes change per round, at random offsets, to random values.
        const int changes = 1 + static_cast<int>(rng() % 4);
        for (int k = 0; k < changes; ++k) b[rng() % b.size()] = static_cast<std::uint8_t>(rng());
        (void)Reads(b);
    }
}

}  // namespace

}  // namespace model3ds_test
