#include "scene/gl/SceneRenderer.h"

#include "scene/AnimatedSprite.h"
#include "scene/RenderList.h"
#include "scene/SceneMaterials.h"
#include "scene/SceneNode.h"
#include "scene/ShadowPlane.h"
#include "scene/SkyBox.h"
#include "scene/StoredBitmapFont.h"
#include "scene/WaterPlane.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// One source for the whole family: each variant is compiled with the features it uses switched
// on, so a software rasteriser never pays for a light, a texture or fog that a surface lacks.
// Light, fog and reflection are worked out at the corners and carried across the triangle, as
// fixed-function GL does: a surface that faces away from the eye (drawn from both sides) takes
// the colour its back has in the light.
const char* const kVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aTexCoord;
uniform mat4 uModel;
uniform mat4 uView;
uniform mat4 uProjection;
uniform mat3 uNormalMatrix;
uniform vec4 uTexTransform;
uniform vec4 uDiffuse;
uniform vec3 uLightDirection;
uniform vec3 uLightDiffuse;
uniform vec3 uLightAmbient;
uniform float uFogStart;
uniform float uFogEnd;
uniform vec3 uEye;
out vec4 vFront;
out vec4 vBack;
out vec2 vTexCoord;
out vec3 vReflected;
out float vFog;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vec4 eye = uView * world;
    gl_Position = uProjection * eye;
    vTexCoord = aTexCoord * uTexTransform.xy + uTexTransform.zw;
    vec3 n = normalize(uNormalMatrix * aNormal);
#if LIT
    vec3 light = normalize(uLightDirection);
    vFront = vec4(uDiffuse.rgb * clamp(uLightAmbient + uLightDiffuse * max(dot(n, light), 0.0), 0.0, 1.0), uDiffuse.a);
#if TWO_SIDED
    vBack = vec4(uDiffuse.rgb * clamp(uLightAmbient + uLightDiffuse * max(dot(-n, light), 0.0), 0.0, 1.0), uDiffuse.a);
#else
    vBack = vFront;
#endif
#else
    vFront = uDiffuse;
    vBack = uDiffuse;
#endif
#if CUBE_FIRST || SECOND_MODE != 0
    vReflected = reflect(normalize(world.xyz - uEye), n);
#else
    vReflected = vec3(0.0);
#endif
#if FOG_MODE != 0
    vFog = clamp((uFogEnd + eye.z) / max(uFogEnd - uFogStart, 1e-6), 0.0, 1.0);
#else
    vFog = 1.0;
#endif
}
)";

const char* const kFragmentShader = R"(
in vec4 vFront;
in vec4 vBack;
in vec2 vTexCoord;
in vec3 vReflected;
in float vFog;
uniform sampler2D uTexture;
uniform samplerCube uCube;
uniform samplerCube uSecondCube;
uniform vec4 uEnvColour;
uniform vec3 uFogColour;
out vec4 fragColour;

// 1 modulate, 2 replace, 3 blend towards the environment colour by the texture's brightness.
vec4 combine(int mode, vec4 c, vec4 t) {
    if (mode == 1) return c * t;
    if (mode == 2) return t;
    if (mode == 3) return vec4(mix(c.rgb, uEnvColour.rgb, t.rgb), c.a * t.a);
    return c;
}

void main() {
#if LIT && TWO_SIDED
    vec4 colour = gl_FrontFacing ? vFront : vBack;
#else
    vec4 colour = vFront;
#endif
#if TEXTURE_MODE != 0
#if CUBE_FIRST
    colour = combine(TEXTURE_MODE, colour, texture(uCube, vReflected));
#else
    colour = combine(TEXTURE_MODE, colour, texture(uTexture, vTexCoord));
#endif
#endif
#if SECOND_MODE != 0
    colour = combine(SECOND_MODE, colour, texture(uSecondCube, vReflected));
#endif
#if ALPHA_TEST
    if (colour.a < 0.5) discard;
#endif
#if FOG_MODE == 1
    colour.rgb = mix(uFogColour, colour.rgb, vFog);
#elif FOG_MODE == 2
    colour.rgb *= vFog;
#endif
    fragColour = colour;
}
)";

// What a variant of the family switches on.
struct Variant {
    bool Lit = false;
    int TextureMode = 0;  // 0 none, 1 modulate, 2 replace, 3 blend
    bool CubeFirst = false;
    int SecondMode = 0;
    bool AlphaTest = false;
    int FogMode = 0;  // 0 none, 1 towards the fog's colour, 2 towards nothing (additive)
    // Back faces can show: a lit surface then carries its back's colour too. A culled one never
    // shows its back, so it interpolates one colour less a pixel.
    bool TwoSided = false;

    std::uint32_t Key() const {
        return (Lit ? 1u : 0u) | static_cast<std::uint32_t>(TextureMode) << 1 | (CubeFirst ? 1u : 0u) << 3 |
               static_cast<std::uint32_t>(SecondMode) << 4 | (AlphaTest ? 1u : 0u) << 6 |
               static_cast<std::uint32_t>(FogMode) << 7 | (TwoSided ? 1u : 0u) << 9;
    }
    std::string Defines() const {
        return "#define LIT " + std::to_string(Lit ? 1 : 0) + "\n#define TEXTURE_MODE " + std::to_string(TextureMode) +
               "\n#define CUBE_FIRST " + std::to_string(CubeFirst ? 1 : 0) + "\n#define SECOND_MODE " +
               std::to_string(SecondMode) + "\n#define ALPHA_TEST " + std::to_string(AlphaTest ? 1 : 0) +
               "\n#define FOG_MODE " + std::to_string(FogMode) + "\n#define TWO_SIDED " +
               std::to_string(TwoSided ? 1 : 0) + "\n";
    }
};

// Position, normal, texture coordinate: eight floats a vertex.
struct Vertex {
    float P[3];
    float N[3];
    float T[2];
};

GLuint Compile(GLenum kind, const std::string& source) {
    const GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
        glDeleteShader(shader);
        throw std::runtime_error(std::string("the scene's shader does not compile (") + log + ") in realise the renderer");
    }
    return shader;
}

void SetVertexLayout() {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, P)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, N)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, T)));
}

const void* IndexOffset(GLint first) {
    return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(first) * sizeof(GLuint));
}

// The 3x3 matrix that carries normals: the inverse transpose of m's upper part.
std::array<float, 9> NormalMatrix(const TMatrix& m) {
    const TMatrix inv = AffineInverse(m);
    std::array<float, 9> n{};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) n[static_cast<std::size_t>(c * 3 + r)] = inv.At(c, r);
    return n;
}

TMatrix OrthoPixels(int width, int height) {
    TMatrix m;
    m.At(0, 0) = 2.0f / static_cast<float>(width);
    m.At(1, 1) = -2.0f / static_cast<float>(height);
    m.At(2, 2) = -1;
    m.At(0, 3) = -1;
    m.At(1, 3) = 1;
    return m;
}

// Whether the bound draw framebuffer has depth to test against.
bool HasDepthBuffer(GLuint framebuffer) {
    const GLenum attachment = framebuffer ? GL_DEPTH_ATTACHMENT : GL_DEPTH;
    GLint type = GL_NONE;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    if (type == GL_NONE) return false;
    GLint bits = 0;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &bits);
    return bits > 0;
}

// The most texels a pixel shows below which a draw counts as magnified. The first mip level
// is the nearest up to about 1.41; the margin covers a driver's rougher estimate of the rate.
constexpr float kMagnifiedTexels = 0.9f;

int ModeNumber(TTextureMode mode) {
    switch (mode) {
        case TTextureMode::Modulate: return 1;
        case TTextureMode::Replace: return 2;
        case TTextureMode::Blend: return 3;
    }
    return 1;
}

}  // namespace

struct TSceneRenderer::Impl {
    struct Uniforms {
        GLint Model, View, Projection, NormalMatrix, TexTransform, Diffuse, LightDirection, LightDiffuse, LightAmbient,
            EnvColour, FogStart, FogEnd, FogColour, Eye;
    };
    struct ProgramGpu {
        GLuint Name = 0;
        Uniforms U{};
        std::uint64_t Frame = 0;  // the frame its per-frame values were set for
    };
    struct MeshGpu {
        std::weak_ptr<const TMeshData> Data;
        GLuint Vao = 0, Vbo = 0, Ibo = 0;
        std::vector<std::pair<GLint, GLsizei>> Groups;  // first index, index count
    };
    struct TextureGpu {
        std::weak_ptr<const TPicture> Picture;
        GLuint Name = 0;
    };
    struct CubeGpu {
        std::array<std::weak_ptr<const TImageRGBA>, 6> Faces;
        GLuint Name = 0;
    };
    // A rippling plane's grid: the corners change with its field, the triangles never do.
    struct WaterGpu {
        TNodeLink Node;
        GLuint Vao = 0, Vbo = 0, Ibo = 0;
        int Resolution = 0;
        std::uint64_t Revision = ~0ull;
        std::vector<float> Heights;        // each corner's, as last sent
        std::vector<std::uint8_t> Outside;  // per corner, the view's planes it lies beyond
        std::vector<GLuint> Indices;        // the cells in view, as last sent
        bool IndicesSent = false;
    };
    // What a draw takes from its material and its node.
    struct Look {
        const TSceneMaterial* Material = nullptr;
        TVector Colour{1, 1, 1, 1};  // multiplies the material's diffuse colour
        bool ForceUnlit = false;
        bool NoFog = false;
        bool NoCull = false;
        // Every pixel of the draw is known to show less than one texel of its picture across:
        // a sampler without mip levels gives the same picture, and a software rasteriser fills
        // it much faster.
        bool Magnified = false;
    };

    bool Ready = false;
    std::map<std::uint32_t, ProgramGpu> Programs;
    const ProgramGpu* Current = nullptr;
    // Repeating, clamped to the edge; then the same two without mip levels, for magnified draws.
    GLuint Samplers[4] = {0, 0, 0, 0};
    GLuint StreamVao = 0, StreamVbo = 0;
    std::map<const TMeshData*, MeshGpu> Meshes;
    std::map<std::pair<const TPicture*, TImageAlpha>, TextureGpu> Textures;
    std::map<std::array<const TImageRGBA*, 6>, CubeGpu> Cubes;
    std::map<const TWaterPlane*, WaterGpu> Waters;
    TRenderList List;
    TCounts Counts;
    std::vector<Vertex> Scratch;
    // Consecutive sprites of one material go out in one draw, in their order.
    struct SpriteBatch {
        const TSceneMaterial* Material = nullptr;
        TDrawPass Pass = TDrawPass::None;
        bool Magnified = false;
        std::vector<Vertex> Vertices;
    };
    SpriteBatch Sprites;
    std::vector<GLuint> IndexScratch;
    std::vector<const TRenderItem*> SkyItems;

    // Per frame.
    std::uint64_t FrameNumber = 0;
    TMatrix View, Projection;
    TVector Eye;
    float SkyRadius = 1;
    // Pixels a scene unit at unit depth, the smaller of across and up.
    float FocalPixels = 1;
    // The sky goes in after the opaque world, only where that left the far depth.
    bool SkyBehind = false;
    const TViewerBuffer* Buffer = nullptr;
    bool HaveLight = false;
    TVector LightDirection, LightDiffuse, LightAmbient;

    void Realize();
    void Unrealize();
    void Forget();
    void Purge();
    ProgramGpu& ProgramFor(const Variant& v);
    void Frame(const TSceneNode& root, const TSceneCamera& camera, const TViewerBuffer& buffer, GLuint framebuffer,
               int width, int height);
    void Draw(const TRenderItem& item, int width, int height);
    void DrawMesh(const TMeshNode& mesh, const TMatrix& matrix, TDrawPass pass);
    void DrawText(const TFlatText& text, const TMatrix& matrix);
    void DrawHud(const THudSprite& sprite, int width, int height);
    void DrawSky(const TSkyBox& sky, const TMatrix& matrix);
    void DrawPlane(const TPlane& plane, const TMatrix& matrix, TDrawPass pass);
    void DrawWater(const TWaterPlane& water, const TMatrix& matrix, TDrawPass pass);
    void DrawShadow(const TShadowPlane& plane, const TMatrix& matrix);
    void DrawSprite(const TAnimatedSprite& sprite, const TMatrix& matrix, TDrawPass pass);
    void FlushSprites();
    void DrawSkies(int width, int height);
    void FreeWater(WaterGpu& w);
    void FreeMesh(MeshGpu& m);
    // Sets the state, the variant and its uniforms for one draw placed by model.
    void Apply(const Look& look, TDrawPass pass, const TMatrix& model, const TMatrix& view, const TMatrix& projection);
    void Stream(const std::vector<Vertex>& vertices);
    GLuint MeshOf(const std::shared_ptr<const TMeshData>& data, MeshGpu*& out);
    GLuint TextureOf(const std::shared_ptr<const TPicture>& picture, TImageAlpha alpha);
    GLuint CubeOf(const TCubeFaces& faces);
};

TSceneRenderer::TSceneRenderer() : impl_(std::make_unique<Impl>()) {}
TSceneRenderer::~TSceneRenderer() = default;

void TSceneRenderer::Realize() { impl_->Realize(); }
void TSceneRenderer::Unrealize() { impl_->Unrealize(); }
bool TSceneRenderer::Realized() const { return impl_->Ready; }
const TRenderList& TSceneRenderer::List() const { return impl_->List; }
const TSceneRenderer::TCounts& TSceneRenderer::Counts() const { return impl_->Counts; }

void TSceneRenderer::Render(const TSceneNode& root, const TSceneCamera& camera, const TViewerBuffer& buffer,
                            unsigned framebuffer, int width, int height) {
    if (!Realized()) {
        Clear(buffer, framebuffer, width, height);
        return;
    }
    impl_->Frame(root, camera, buffer, framebuffer, std::max(1, width), std::max(1, height));
}

void TSceneRenderer::Clear(const TViewerBuffer& buffer, unsigned framebuffer, int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, std::max(1, width), std::max(1, height));
    const TVector& c = buffer.BackgroundColour;
    glClearColor(c.X, c.Y, c.Z, 1);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

TSceneRenderer::Impl::ProgramGpu& TSceneRenderer::Impl::ProgramFor(const Variant& v) {
    const auto it = Programs.find(v.Key());
    if (it != Programs.end()) return it->second;
    const std::string defines = v.Defines();
    const GLuint vs = Compile(GL_VERTEX_SHADER, "#version 330 core\n" + defines + kVertexShader);
    GLuint fs = 0;
    try {
        fs = Compile(GL_FRAGMENT_SHADER, "#version 330 core\n" + defines + kFragmentShader);
    } catch (...) {
        glDeleteShader(vs);
        throw;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log - 1, nullptr, log);
        glDeleteProgram(program);
        throw std::runtime_error(std::string("the scene's shaders do not link (") + log + ") in realise the renderer");
    }
    ProgramGpu gpu;
    gpu.Name = program;
    const auto at = [&](const char* name) { return glGetUniformLocation(program, name); };
    gpu.U = {at("uModel"),         at("uView"),         at("uProjection"),   at("uNormalMatrix"), at("uTexTransform"),
             at("uDiffuse"),       at("uLightDirection"), at("uLightDiffuse"), at("uLightAmbient"), at("uEnvColour"),
             at("uFogStart"),      at("uFogEnd"),       at("uFogColour"),    at("uEye")};
    GLint previous = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    glUseProgram(program);
    glUniform1i(at("uTexture"), 0);
    glUniform1i(at("uCube"), 1);
    glUniform1i(at("uSecondCube"), 2);
    glUseProgram(static_cast<GLuint>(previous));
    return Programs[v.Key()] = gpu;
}

void TSceneRenderer::Impl::Realize() {
    if (Ready) return;
    // Whatever the last context left is gone with it.
    Forget();
    (void)ProgramFor(Variant{});  // a compiler that fails, fails here
    glGenSamplers(4, Samplers);
    for (int i = 0; i < 4; ++i) {
        const GLint wrap = i % 2 == 0 ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glSamplerParameteri(Samplers[i], GL_TEXTURE_WRAP_S, wrap);
        glSamplerParameteri(Samplers[i], GL_TEXTURE_WRAP_T, wrap);
        glSamplerParameteri(Samplers[i], GL_TEXTURE_WRAP_R, wrap);
        // The nearest mip level, not a blend of two: a software driver draws a textured ground in
        // half the time, and the levels barely show.
        // Where a pixel shows less than about one and a half texels the nearest level is the
        // first, and then the plain linear filter of the magnified samplers picks the same.
        glSamplerParameteri(Samplers[i], GL_TEXTURE_MIN_FILTER, i < 2 ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
        glSamplerParameteri(Samplers[i], GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    glGenVertexArrays(1, &StreamVao);
    glGenBuffers(1, &StreamVbo);
    glBindVertexArray(StreamVao);
    glBindBuffer(GL_ARRAY_BUFFER, StreamVbo);
    SetVertexLayout();
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    Ready = true;
    ++Counts.Realizes;
}

void TSceneRenderer::Impl::Unrealize() {
    if (!Ready) return;
    for (auto& [key, m] : Meshes) FreeMesh(m);
    for (auto& [key, t] : Textures) glDeleteTextures(1, &t.Name);
    for (auto& [key, c] : Cubes) glDeleteTextures(1, &c.Name);
    for (auto& [key, w] : Waters) FreeWater(w);
    for (auto& [key, p] : Programs) glDeleteProgram(p.Name);
    glDeleteSamplers(4, Samplers);
    glDeleteVertexArrays(1, &StreamVao);
    glDeleteBuffers(1, &StreamVbo);
    Forget();
}

void TSceneRenderer::Impl::Forget() {
    Meshes.clear();
    Textures.clear();
    Cubes.clear();
    Waters.clear();
    Programs.clear();
    Current = nullptr;
    Ready = false;
    std::fill(std::begin(Samplers), std::end(Samplers), 0u);
    StreamVao = StreamVbo = 0;
}

void TSceneRenderer::Impl::Purge() {
    for (auto it = Meshes.begin(); it != Meshes.end();) {
        if (!it->second.Data.expired()) {
            ++it;
            continue;
        }
        FreeMesh(it->second);
        it = Meshes.erase(it);
    }
    for (auto it = Textures.begin(); it != Textures.end();) {
        if (!it->second.Picture.expired()) {
            ++it;
            continue;
        }
        glDeleteTextures(1, &it->second.Name);
        it = Textures.erase(it);
    }
    for (auto it = Cubes.begin(); it != Cubes.end();) {
        const bool gone = std::any_of(it->second.Faces.begin(), it->second.Faces.end(),
                                      [](const auto& f) { return f.expired(); });
        if (!gone) {
            ++it;
            continue;
        }
        glDeleteTextures(1, &it->second.Name);
        it = Cubes.erase(it);
    }
    for (auto it = Waters.begin(); it != Waters.end();) {
        if (it->second.Node.Get() == it->first) {
            ++it;
            continue;
        }
        FreeWater(it->second);
        it = Waters.erase(it);
    }
}

void TSceneRenderer::Impl::FreeMesh(MeshGpu& m) {
    glDeleteVertexArrays(1, &m.Vao);
    const GLuint buffers[] = {m.Vbo, m.Ibo};
    glDeleteBuffers(2, buffers);
    m.Vao = m.Vbo = m.Ibo = 0;
}

void TSceneRenderer::Impl::FreeWater(WaterGpu& w) {
    glDeleteVertexArrays(1, &w.Vao);
    const GLuint buffers[] = {w.Vbo, w.Ibo};
    glDeleteBuffers(2, buffers);
    w.Vao = w.Vbo = w.Ibo = 0;
}

GLuint TSceneRenderer::Impl::MeshOf(const std::shared_ptr<const TMeshData>& data, MeshGpu*& out) {
    out = nullptr;
    if (!data) return 0;
    auto it = Meshes.find(data.get());
    // A live entry of the same address is the same mesh: its data cannot have gone and come back.
    if (it != Meshes.end() && it->second.Data.lock() == data) {
        out = &it->second;
        return it->second.Vao;
    }
    if (it != Meshes.end()) {
        FreeMesh(it->second);
        Meshes.erase(it);
    }
    const TMeshData& mesh = *data;
    const std::vector<TVector> normals = mesh.CornerNormals();
    MeshGpu gpu;
    gpu.Data = data;
    // Corners that agree in place, normal and texture coordinate are sent once: a software
    // driver's vertex stage then runs for each of them once, not for every triangle at it.
    std::vector<Vertex> vertices;
    std::vector<GLuint> indices;
    indices.reserve(mesh.Triangles.size() * 3);
    std::unordered_map<std::string_view, GLuint> seen;
    seen.reserve(mesh.Triangles.size() * 3);
    std::vector<Vertex> corners;
    corners.reserve(mesh.Triangles.size() * 3);
    for (const TMeshGroup& group : mesh.Groups)
        for (const std::uint32_t f : group.Faces)
            for (int corner = 0; corner < 3; ++corner) {
                const std::uint32_t v = mesh.Triangles[f][static_cast<std::size_t>(corner)];
                const TVector& p = mesh.Positions[v];
                const TVector& n = normals[static_cast<std::size_t>(f) * 3 + static_cast<std::size_t>(corner)];
                // Model files count v from the picture's bottom row; textures go up top row first.
                const TTexCoord t = mesh.TexCoords.empty() ? TTexCoord{} : mesh.TexCoords[v];
                corners.push_back({{p.X, p.Y, p.Z}, {n.X, n.Y, n.Z}, {t.U, 1.0f - t.V}});
            }
    // The keys are the corners' own bytes: equal bytes, the same vertex to the driver.
    static_assert(sizeof(Vertex) == 8 * sizeof(float));
    std::size_t next = 0;
    for (const TMeshGroup& group : mesh.Groups) {
        const auto first = static_cast<GLint>(indices.size());
        for (std::size_t k = 0; k < group.Faces.size() * 3; ++k, ++next) {
            const std::string_view key(reinterpret_cast<const char*>(&corners[next]), sizeof(Vertex));
            const auto [it, added] = seen.try_emplace(key, static_cast<GLuint>(vertices.size()));
            if (added) vertices.push_back(corners[next]);
            indices.push_back(it->second);
        }
        gpu.Groups.emplace_back(first, static_cast<GLsizei>(indices.size()) - first);
    }
    glGenVertexArrays(1, &gpu.Vao);
    glGenBuffers(1, &gpu.Vbo);
    glGenBuffers(1, &gpu.Ibo);
    glBindVertexArray(gpu.Vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.Vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STATIC_DRAW);
    SetVertexLayout();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.Ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    ++Counts.MeshUploads;
    auto& slot = Meshes[data.get()];
    slot = std::move(gpu);
    out = &slot;
    return slot.Vao;
}

GLuint TSceneRenderer::Impl::TextureOf(const std::shared_ptr<const TPicture>& picture, TImageAlpha alpha) {
    if (!picture || picture->Width <= 0 || picture->Height <= 0) return 0;
    const auto key = std::make_pair(picture.get(), alpha);
    auto it = Textures.find(key);
    if (it != Textures.end() && it->second.Picture.lock() == picture) return it->second.Name;
    if (it != Textures.end()) {
        glDeleteTextures(1, &it->second.Name);
        Textures.erase(it);
    }
    const TImageRGBA image = MakeTextureImage(*picture, alpha);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Rows go up top row first, so texture coordinate 0 is the picture's top.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.Width, image.Height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.Pixels.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    ++Counts.TextureUploads;
    Textures[key] = TextureGpu{picture, name};
    return name;
}

GLuint TSceneRenderer::Impl::CubeOf(const TCubeFaces& faces) {
    std::array<const TImageRGBA*, 6> key{};
    for (std::size_t i = 0; i < 6; ++i) {
        if (!faces[i] || faces[i]->Width <= 0 || faces[i]->Width != faces[i]->Height) return 0;
        key[i] = faces[i].get();
    }
    auto it = Cubes.find(key);
    if (it != Cubes.end()) {
        bool same = true;
        for (std::size_t i = 0; i < 6; ++i) same = same && it->second.Faces[i].lock() == faces[i];
        if (same) return it->second.Name;
        glDeleteTextures(1, &it->second.Name);
        Cubes.erase(it);
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_CUBE_MAP, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    CubeGpu gpu;
    for (std::size_t i = 0; i < 6; ++i) {
        glTexImage2D(static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i), 0, GL_RGBA8, faces[i]->Width,
                     faces[i]->Height, 0, GL_RGBA, GL_UNSIGNED_BYTE, faces[i]->Pixels.data());
        gpu.Faces[i] = faces[i];
    }
    glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    ++Counts.TextureUploads;
    gpu.Name = name;
    Cubes[key] = std::move(gpu);
    return name;
}

void TSceneRenderer::Impl::Frame(const TSceneNode& root, const TSceneCamera& camera, const TViewerBuffer& buffer,
                                 GLuint framebuffer, int width, int height) {
    Purge();
    ++FrameNumber;
    Counts.DrawCalls = 0;
    List.Build(root, camera, width, height);
    View = List.View();
    Projection = List.Projection();
    Eye = List.Eye();
    SkyRadius = std::max(camera.DepthOfView * 0.5f, camera.NearPlane * 4);
    Buffer = &buffer;
    HaveLight = !List.Lights().empty();
    if (HaveLight) {
        const TSceneLight& light = *List.Lights().front();
        LightDirection = UnitOr(light.AbsoluteMatrix().TransformDirection(light.SpotDirection()), TVector(0, 1, 0));
        LightDiffuse = light.Diffuse;
        LightAmbient = light.Ambient;
    }

    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    const TVector& bg = buffer.BackgroundColour;
    glClearColor(bg.X, bg.Y, bg.Z, 1);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glDepthFunc(GL_LEQUAL);
    Current = nullptr;
    FocalPixels = std::max(1e-6f, std::min(Projection.At(0, 0) * static_cast<float>(width),
                                           Projection.At(1, 1) * static_cast<float>(height)) /
                                      2);

    // The sky fills what the opaque world leaves: drawn first without a depth test it would
    // be painted under the ground and then covered, and a software rasteriser pays for every
    // one of those pixels. Drawn after the opaque world at the far depth with the test, it
    // shows on exactly the pixels it showed on before. The shadow layer blends over what lies
    // under it, so the sky comes before that; without a depth buffer it keeps its place.
    SkyBehind = HasDepthBuffer(framebuffer);
    SkyItems.clear();
    bool skyDrawn = false;
    for (const TRenderItem& item : List.Items()) {
        if (item.Pass == TDrawPass::Sky && !skyDrawn && SkyBehind) {
            SkyItems.push_back(&item);
            continue;
        }
        if (!skyDrawn && (!SkyBehind || item.Pass != TDrawPass::Opaque)) {
            if (item.Pass != TDrawPass::Sky) {
                FlushSprites();
                DrawSkies(width, height);
                skyDrawn = true;
            }
        }
        Draw(item, width, height);
    }
    FlushSprites();
    if (!skyDrawn) DrawSkies(width, height);

    // The context may be shared with whoever shows the picture: leave it plain.
    glBindVertexArray(0);
    glUseProgram(0);
    Current = nullptr;
    for (GLuint unit = 0; unit < 3; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        glBindSampler(unit, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    Buffer = nullptr;
}

void TSceneRenderer::Impl::DrawSkies(int width, int height) {
    if (SkyItems.empty()) return;
    glDepthRange(1, 1);
    for (const TRenderItem* item : SkyItems) Draw(*item, width, height);
    glDepthRange(0, 1);
    SkyItems.clear();
}

void TSceneRenderer::Impl::Draw(const TRenderItem& item, int width, int height) {
    const TSceneNode* content = item.Content;
    if (!content || content->Kind() != TNodeKind::AnimatedSprite) FlushSprites();
    if (!content) return;
    switch (content->Kind()) {
        case TNodeKind::Mesh:
            DrawMesh(static_cast<const TMeshNode&>(*content), item.Matrix, item.Pass);
            break;
        case TNodeKind::FlatText:
            if (item.Pass != TDrawPass::Hud) DrawText(static_cast<const TFlatText&>(*content), item.Matrix);
            break;
        case TNodeKind::HudSprite:
            if (item.Pass == TDrawPass::Hud) DrawHud(static_cast<const THudSprite&>(*content), width, height);
            break;
        case TNodeKind::SkyBox:
            if (item.Pass == TDrawPass::Sky) DrawSky(static_cast<const TSkyBox&>(*content), item.Matrix);
            break;
        case TNodeKind::Plane: DrawPlane(static_cast<const TPlane&>(*content), item.Matrix, item.Pass); break;
        case TNodeKind::WaterPlane: DrawWater(static_cast<const TWaterPlane&>(*content), item.Matrix, item.Pass); break;
        case TNodeKind::ShadowPlane: DrawShadow(static_cast<const TShadowPlane&>(*content), item.Matrix); break;
        case TNodeKind::AnimatedSprite:
            DrawSprite(static_cast<const TAnimatedSprite&>(*content), item.Matrix, item.Pass);
            break;
        default: break;
    }
}

void TSceneRenderer::Impl::Apply(const Look& look, TDrawPass pass, const TMatrix& model, const TMatrix& view,
                                 const TMatrix& projection) {
    const TSceneMaterial& m = *look.Material;
    // Depth: the sky and the blended things leave it alone, the sky and the shadow layer
    // ignore it.
    if ((pass == TDrawPass::Sky && !SkyBehind) || pass == TDrawPass::Shadow || pass == TDrawPass::Hud)
        glDisable(GL_DEPTH_TEST);
    else glEnable(GL_DEPTH_TEST);
    const bool blends = m.Blends();
    glDepthMask(pass == TDrawPass::Sky || blends ? GL_FALSE : GL_TRUE);
    if (m.Blending == TBlendingMode::Transparency) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else if (m.Blending == TBlendingMode::Additive) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    } else {
        glDisable(GL_BLEND);
    }
    const bool culls = !(m.NoCull || look.NoCull || pass == TDrawPass::Hud);
    if (culls) glEnable(GL_CULL_FACE);
    else glDisable(GL_CULL_FACE);

    Variant v;
    v.Lit = HaveLight && !m.NoLighting && !look.ForceUnlit;
    v.TwoSided = v.Lit && !culls;
    v.AlphaTest = m.Blending == TBlendingMode::AlphaTest50;
    if (m.Mapping == TTextureMapping::CubeReflection) {
        if (const GLuint cube = CubeOf(m.Cube)) {
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_CUBE_MAP, cube);
            glBindSampler(1, Samplers[1]);
            v.TextureMode = ModeNumber(m.TextureMode);
            v.CubeFirst = true;
        }
    } else if (const GLuint texture = TextureOf(m.Picture(), m.ImageAlpha())) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindSampler(0, Samplers[(m.Wrap ? 0 : 1) + (look.Magnified ? 2 : 0)]);
        v.TextureMode = ModeNumber(m.TextureMode);
    }
    if (m.SecondCubeReflection)
        if (const GLuint cube = CubeOf(m.SecondCube)) {
            glActiveTexture(GL_TEXTURE2);
            glBindTexture(GL_TEXTURE_CUBE_MAP, cube);
            glBindSampler(2, Samplers[1]);
            v.SecondMode = ModeNumber(m.SecondMode);
        }
    glActiveTexture(GL_TEXTURE0);
    if (Buffer && Buffer->Fog.Enabled && !look.NoFog && pass != TDrawPass::Hud)
        v.FogMode = m.Blending == TBlendingMode::Additive ? 2 : 1;

    ProgramGpu& program = ProgramFor(v);
    if (Current != &program) {
        glUseProgram(program.Name);
        Current = &program;
    }
    const Uniforms& u = program.U;
    if (program.Frame != FrameNumber) {
        program.Frame = FrameNumber;
        glUniform3f(u.LightDirection, LightDirection.X, LightDirection.Y, LightDirection.Z);
        glUniform3f(u.LightDiffuse, LightDiffuse.X, LightDiffuse.Y, LightDiffuse.Z);
        glUniform3f(u.LightAmbient, LightAmbient.X, LightAmbient.Y, LightAmbient.Z);
        glUniform3f(u.Eye, Eye.X, Eye.Y, Eye.Z);
        if (Buffer) {
            glUniform1f(u.FogStart, Buffer->Fog.Start);
            glUniform1f(u.FogEnd, Buffer->Fog.End);
            glUniform3f(u.FogColour, Buffer->Fog.Colour.X, Buffer->Fog.Colour.Y, Buffer->Fog.Colour.Z);
        }
    }
    glUniformMatrix4fv(u.Model, 1, GL_FALSE, model.M);
    glUniformMatrix4fv(u.View, 1, GL_FALSE, view.M);
    glUniformMatrix4fv(u.Projection, 1, GL_FALSE, projection.M);
    if (v.Lit || v.CubeFirst || v.SecondMode) {
        const std::array<float, 9> n = NormalMatrix(model);
        glUniformMatrix3fv(u.NormalMatrix, 1, GL_FALSE, n.data());
    }
    const TVector d{m.Diffuse.X * look.Colour.X, m.Diffuse.Y * look.Colour.Y, m.Diffuse.Z * look.Colour.Z,
                    m.Diffuse.W * look.Colour.W};
    glUniform4f(u.Diffuse, d.X, d.Y, d.Z, d.W);
    glUniform4f(u.EnvColour, m.EnvColour.X, m.EnvColour.Y, m.EnvColour.Z, m.EnvColour.W);
    glUniform4f(u.TexTransform, m.TextureScale.X, m.TextureScale.Y, m.TextureOffset.X, m.TextureOffset.Y);
}

void TSceneRenderer::Impl::DrawMesh(const TMeshNode& node, const TMatrix& matrix, TDrawPass pass) {
    MeshGpu* gpu = nullptr;
    if (!MeshOf(node.Mesh, gpu) || !gpu) return;
    glBindVertexArray(gpu->Vao);
    for (std::size_t g = 0; g < gpu->Groups.size(); ++g) {
        const auto [first, count] = gpu->Groups[g];
        if (count == 0) continue;
        Look look;
        look.Material = &node.GroupMaterial(g);
        Apply(look, pass, matrix, View, Projection);
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, IndexOffset(first));
        ++Counts.DrawCalls;
    }
    glBindVertexArray(0);
}

void TSceneRenderer::Impl::Stream(const std::vector<Vertex>& vertices) {
    glBindVertexArray(StreamVao);
    glBindBuffer(GL_ARRAY_BUFFER, StreamVbo);
    // A fresh store each time: the driver never waits for the last draw from it.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    ++Counts.DrawCalls;
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void TSceneRenderer::Impl::DrawText(const TFlatText& text, const TMatrix& matrix) {
    const TGLStoredBitmapFont* font = text.Font;
    if (!font || text.Text.empty()) return;
    const TGlyphSheet& sheet = font->Sheet();
    if (!sheet.Glyphs) return;
    const auto total = static_cast<float>(font->TextWidth(text.Text));
    const auto h = static_cast<float>(std::max<std::int32_t>(0, sheet.CharHeight));
    float x = text.Alignment == THorizontalAlign::Centre ? -total / 2
              : text.Alignment == THorizontalAlign::Right ? -total
                                                            : 0;
    const float bottom = text.Layout == TVerticalAlign::Bottom ? 0 : text.Layout == TVerticalAlign::Centre ? -h / 2 : -h;
    Scratch.clear();
    for (const char ch : text.Text) {
        const auto c = static_cast<unsigned char>(ch);
        const auto w = static_cast<float>(font->Width(c));
        if (font->HasGlyph(c)) {
            const TCharRect& r = sheet.CharRects[static_cast<std::size_t>(c - TGlyphSheet::kFirstChar)];
            const Vertex bl{{x, bottom, 0}, {0, 0, 1}, {r.Left, r.Bottom}};
            const Vertex br{{x + w, bottom, 0}, {0, 0, 1}, {r.Right, r.Bottom}};
            const Vertex tr{{x + w, bottom + h, 0}, {0, 0, 1}, {r.Right, r.Top}};
            const Vertex tl{{x, bottom + h, 0}, {0, 0, 1}, {r.Left, r.Top}};
            Scratch.insert(Scratch.end(), {bl, br, tr, bl, tr, tl});
        }
        x += w;
    }
    if (Scratch.empty()) return;
    TSceneMaterial glyphs;
    glyphs.Blending = TBlendingMode::Transparency;
    glyphs.NoCull = true;
    glyphs.NoLighting = true;
    glyphs.Wrap = false;
    glyphs.SetPicture(sheet.Glyphs);
    // The glyphs' brightness is their cover.
    glyphs.SetImageAlpha(TImageAlpha::Luminance);
    Look look;
    look.Material = &glyphs;
    look.Colour = text.Colour;
    Apply(look, TDrawPass::Transparent, matrix, View, Projection);
    Stream(Scratch);
}

void TSceneRenderer::Impl::DrawHud(const THudSprite& sprite, int width, int height) {
    if (sprite.Width <= 0 || sprite.Height <= 0) return;
    const std::array<TVector, 4> c = sprite.ScreenCorners();  // top-left, top-right, bottom-right, bottom-left
    const Vertex tl{{c[0].X, c[0].Y, 0}, {0, 0, 1}, {0, 0}};
    const Vertex tr{{c[1].X, c[1].Y, 0}, {0, 0, 1}, {1, 0}};
    const Vertex br{{c[2].X, c[2].Y, 0}, {0, 0, 1}, {1, 1}};
    const Vertex bl{{c[3].X, c[3].Y, 0}, {0, 0, 1}, {0, 1}};
    Scratch.assign({tl, bl, br, tl, br, tr});
    Look look;
    look.Material = &sprite.Material.Resolve();
    look.Colour = sprite.Colour;
    look.NoFog = true;
    look.ForceUnlit = true;
    Apply(look, TDrawPass::Hud, TMatrix::Identity(), TMatrix::Identity(), OrthoPixels(width, height));
    Stream(Scratch);
}

void TSceneRenderer::Impl::DrawSky(const TSkyBox& sky, const TMatrix& matrix) {
    // The node's turn alone, about the eye: the sky never comes nearer, whatever the scale or
    // place of the box. Half the depth of view keeps every corner inside the far plane.
    TMatrix model;
    for (int c = 0; c < 3; ++c) model.SetColumn(c, UnitOr(matrix.Column(c), TVector()) * SkyRadius);
    model.SetColumn(3, {Eye.X, Eye.Y, Eye.Z, 1});
    for (const TSkyBox::TFaceCorners& face : TSkyBox::Faces()) {
        const TSceneMaterial* material = sky.FaceMaterial(face.Face);
        if (!material) continue;
        const auto& c = face.Corners;  // top-left, top-right, bottom-right, bottom-left as seen
        const TVector n = -(c[0] + c[2]) * 0.5f;  // towards the eye in the middle
        const auto v = [&](const TVector& p, float u, float t) { return Vertex{{p.X, p.Y, p.Z}, {n.X, n.Y, n.Z}, {u, t}}; };
        Scratch.assign({v(c[0], 0, 0), v(c[3], 0, 1), v(c[2], 1, 1), v(c[0], 0, 0), v(c[2], 1, 1), v(c[1], 1, 0)});
        Look look;
        look.Material = material;
        look.ForceUnlit = true;
        look.NoFog = true;
        look.NoCull = true;
        // Seen from the box's centre a face's picture is stretched least at its corners,
        // where the line of sight meets it at cos^2 = 1/3: a pixel there shows at most
        // 1.5 x its width over the focal length in pixels of it.
        if (const TPicture* picture = material->Picture().get()) {
            const float texels =
                std::max(std::abs(static_cast<float>(picture->Width) * material->TextureScale.X),
                         std::abs(static_cast<float>(picture->Height) * material->TextureScale.Y));
            look.Magnified = 1.5f * texels / FocalPixels < kMagnifiedTexels;
        }
        Apply(look, TDrawPass::Sky, model, View, Projection);
        Stream(Scratch);
    }
}

void TSceneRenderer::Impl::DrawPlane(const TPlane& plane, const TMatrix& matrix, TDrawPass pass) {
    const float w = plane.Width / 2, h = plane.Height / 2;
    const auto tx = static_cast<float>(plane.XTiles), ty = static_cast<float>(plane.YTiles);
    const Vertex tl{{-w, h, 0}, {0, 0, 1}, {0, 0}};
    const Vertex tr{{w, h, 0}, {0, 0, 1}, {tx, 0}};
    const Vertex br{{w, -h, 0}, {0, 0, 1}, {tx, ty}};
    const Vertex bl{{-w, -h, 0}, {0, 0, 1}, {0, ty}};
    Scratch.assign({tl, bl, br, tl, br, tr});
    Look look;
    look.Material = &plane.Material.Resolve();
    Apply(look, pass, matrix, View, Projection);
    Stream(Scratch);
}

void TSceneRenderer::Impl::DrawWater(const TWaterPlane& water, const TMatrix& matrix, TDrawPass pass) {
    const int n = water.Resolution();
    if (n < 2) return;
    const auto size = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    WaterGpu& gpu = Waters[&water];
    if (gpu.Node.Get() != &water || gpu.Resolution != n) {
        FreeWater(gpu);
        gpu = WaterGpu{};
        gpu.Node = TNodeLink(&water);
        gpu.Resolution = n;
        glGenVertexArrays(1, &gpu.Vao);
        glGenBuffers(1, &gpu.Vbo);
        glGenBuffers(1, &gpu.Ibo);
        glBindVertexArray(gpu.Vao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.Vbo);
        SetVertexLayout();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.Ibo);
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        ++Counts.MeshUploads;
    }
    if (gpu.Revision != water.Revision()) {
        gpu.Revision = water.Revision();
        Scratch.resize(size);
        gpu.Heights.resize(size);
        const float step = 1.0f / static_cast<float>(n - 1);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const TVector normal = water.Normal(i, j);
                const float u = static_cast<float>(i) * step, t = static_cast<float>(j) * step;
                const std::size_t at = static_cast<std::size_t>(j) * static_cast<std::size_t>(n) + static_cast<std::size_t>(i);
                gpu.Heights[at] = water.Height(i, j);
                Scratch[at] = Vertex{{u - 0.5f, gpu.Heights[at], t - 0.5f}, {normal.X, normal.Y, normal.Z}, {u, t}};
            }
        glBindBuffer(GL_ARRAY_BUFFER, gpu.Vbo);
        // A fresh store: a draw still reading the last one never holds this one up.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(size * sizeof(Vertex)), Scratch.data(), GL_STREAM_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }

    // A wide plane lies mostly outside the view, and a software driver would still carry each
    // of its corners through the vertex stage. Only the cells with a corner inside each of the
    // view's six planes go out, in their order: a cell wholly beyond one plane draws nothing.
    const TMatrix clip = Projection * View * matrix;
    const auto row = [&](int r) { return TVector(clip.At(r, 0), clip.At(r, 1), clip.At(r, 2), clip.At(r, 3)); };
    const TVector cx = row(0), cy = row(1), cz = row(2), cw = row(3);
    gpu.Outside.resize(size);
    const float step = 1.0f / static_cast<float>(n - 1);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const std::size_t at = static_cast<std::size_t>(j) * static_cast<std::size_t>(n) + static_cast<std::size_t>(i);
            const float x = static_cast<float>(i) * step - 0.5f, y = gpu.Heights[at], z = static_cast<float>(j) * step - 0.5f;
            const auto dot = [&](const TVector& r) { return r.X * x + r.Y * y + r.Z * z + r.W; };
            const float px = dot(cx), py = dot(cy), pz = dot(cz), pw = dot(cw);
            // A little room, so that the driver's own rounding cannot bring a left-out cell in.
            const float e = 1e-4f * std::abs(pw) + 1e-6f, lo = -pw - e, hi = pw + e;
            gpu.Outside[at] = static_cast<std::uint8_t>((px < lo ? 1 : 0) | (px > hi ? 2 : 0) | (py < lo ? 4 : 0) |
                                                        (py > hi ? 8 : 0) | (pz < lo ? 16 : 0) | (pz > hi ? 32 : 0));
        }
    IndexScratch.clear();
    // Two triangles a cell, counter-clockwise seen from above.
    const auto at = [n](int i, int j) { return static_cast<GLuint>(j * n + i); };
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            const GLuint a = at(i, j), b = at(i, j + 1), c = at(i + 1, j + 1), d = at(i + 1, j);
            if (gpu.Outside[a] & gpu.Outside[b] & gpu.Outside[c] & gpu.Outside[d]) continue;
            IndexScratch.insert(IndexScratch.end(), {a, b, c, a, c, d});
        }
    if (IndexScratch.empty()) return;
    glBindVertexArray(gpu.Vao);
    if (!gpu.IndicesSent || IndexScratch != gpu.Indices) {
        gpu.Indices = IndexScratch;
        gpu.IndicesSent = true;
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(gpu.Indices.size() * sizeof(GLuint)),
                     gpu.Indices.data(), GL_STREAM_DRAW);
    }
    glBindVertexArray(0);
    Look look;
    look.Material = &water.Material.Resolve();
    Apply(look, pass, matrix, View, Projection);
    glBindVertexArray(gpu.Vao);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(gpu.Indices.size()), GL_UNSIGNED_INT, nullptr);
    ++Counts.DrawCalls;
    glBindVertexArray(0);
}

void TSceneRenderer::Impl::DrawShadow(const TShadowPlane& plane, const TMatrix& matrix) {
    TMatrix flatten;
    if (!plane.ShadowMatrix(flatten)) return;
    std::vector<TShadowPlane::TCaster> casters;
    plane.CollectCasters(casters);
    if (casters.empty()) return;
    // The plane's rectangle marks the stencil, the flattened casters darken marked pixels and
    // unmark them as they go: a pixel under two casters darkens once, and nothing falls off
    // the plane.
    glStencilMask(0xFF);
    glClear(GL_STENCIL_BUFFER_BIT);
    glEnable(GL_STENCIL_TEST);
    TSceneMaterial ink;
    ink.Blending = TBlendingMode::Transparency;
    ink.NoLighting = true;
    ink.NoCull = true;
    ink.Diffuse = plane.ShadowColour;
    Look look;
    look.Material = &ink;
    look.NoFog = true;

    const float w = plane.Width / 2, h = plane.Height / 2;
    Scratch.assign({Vertex{{-w, h, 0}, {0, 0, 1}, {0, 0}}, Vertex{{-w, -h, 0}, {0, 0, 1}, {0, 0}},
                    Vertex{{w, -h, 0}, {0, 0, 1}, {0, 0}}, Vertex{{-w, h, 0}, {0, 0, 1}, {0, 0}},
                    Vertex{{w, -h, 0}, {0, 0, 1}, {0, 0}}, Vertex{{w, h, 0}, {0, 0, 1}, {0, 0}}});
    Apply(look, TDrawPass::Shadow, matrix, View, Projection);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    Stream(Scratch);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    glStencilFunc(GL_EQUAL, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_ZERO);
    for (const TShadowPlane::TCaster& caster : casters) {
        MeshGpu* gpu = nullptr;
        if (!MeshOf(caster.Mesh->Mesh, gpu) || !gpu) continue;
        Apply(look, TDrawPass::Shadow, flatten * caster.Matrix, View, Projection);
        glBindVertexArray(gpu->Vao);
        for (const auto& [first, count] : gpu->Groups) {
            if (count == 0) continue;
            glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, IndexOffset(first));
            ++Counts.DrawCalls;
        }
        glBindVertexArray(0);
    }
    glDisable(GL_STENCIL_TEST);
}

void TSceneRenderer::Impl::DrawSprite(const TAnimatedSprite& sprite, const TMatrix& matrix, TDrawPass pass) {
    const TSceneMaterial& material = sprite.Material.Resolve();
    const auto scale = [&](int c) { return Length3(matrix.Column(c)); };
    const float w = sprite.SpriteWidth() * scale(0) / 2, h = sprite.SpriteHeight() * scale(1) / 2;
    if (!(w > 0) || !(h > 0)) return;
    // The eye's right and up in the world (the view's first two rows), turned by the sprite's
    // rotation as seen.
    const TVector right(View.At(0, 0), View.At(0, 1), View.At(0, 2));
    const TVector up(View.At(1, 0), View.At(1, 1), View.At(1, 2));
    const float r = DegToRad(sprite.Rotation), cs = std::cos(r), sn = std::sin(r);
    const TVector x = (right * cs + up * sn) * w;
    const TVector y = (up * cs - right * sn) * h;
    const TVector o = matrix.TransformPoint({0, 0, 0, 1});
    const TVector n = Cross3(right, up);
    const std::array<float, 4> f = sprite.FrameRect();  // left, top, right, bottom
    const auto v = [&](const TVector& p, float u, float t) { return Vertex{{p.X, p.Y, p.Z}, {n.X, n.Y, n.Z}, {u, t}}; };
    const Vertex tl = v(o - x + y, f[0], f[1]), tr = v(o + x + y, f[2], f[1]);
    const Vertex br = v(o + x - y, f[2], f[3]), bl = v(o - x - y, f[0], f[3]);
    // The quad lies square to the line of sight, so a texel covers the same pixels all over
    // it: its frame's texels over its size in pixels at its depth.
    bool magnified = false;
    const float depth = -View.TransformPoint(o).Z;
    if (const TPicture* picture = material.Picture().get(); picture && depth > 0) {
        const float pixels = FocalPixels / depth;
        const float across = std::abs((f[2] - f[0]) * static_cast<float>(picture->Width) * material.TextureScale.X) /
                             (2 * w * pixels);
        const float up = std::abs((f[3] - f[1]) * static_cast<float>(picture->Height) * material.TextureScale.Y) /
                         (2 * h * pixels);
        magnified = std::max(across, up) < kMagnifiedTexels;
    }
    if (!Sprites.Vertices.empty() &&
        (Sprites.Material != &material || Sprites.Pass != pass || Sprites.Magnified != magnified))
        FlushSprites();
    Sprites.Material = &material;
    Sprites.Pass = pass;
    Sprites.Magnified = magnified;
    Sprites.Vertices.insert(Sprites.Vertices.end(), {tl, bl, br, tl, br, tr});
}

void TSceneRenderer::Impl::FlushSprites() {
    if (Sprites.Vertices.empty()) return;
    Look look;
    look.Material = Sprites.Material;
    // A quad that always faces the eye has no side for the light: it shows its colours as
    // they are.
    look.ForceUnlit = true;
    look.NoCull = true;
    look.Magnified = Sprites.Magnified;
    Apply(look, Sprites.Pass, TMatrix::Identity(), View, Projection);
    Stream(Sprites.Vertices);
    Sprites.Vertices.clear();
}
