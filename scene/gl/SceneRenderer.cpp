#include "scene/gl/SceneRenderer.h"

#include "scene/RenderList.h"
#include "scene/SceneMaterials.h"
#include "scene/SceneNode.h"
#include "scene/StoredBitmapFont.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aTexCoord;
uniform mat4 uModel;
uniform mat4 uView;
uniform mat4 uProjection;
uniform mat3 uNormalMatrix;
uniform vec4 uTexTransform;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vTexCoord;
out float vDepth;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vec4 eye = uView * world;
    gl_Position = uProjection * eye;
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vTexCoord = aTexCoord * uTexTransform.xy + uTexTransform.zw;
    vDepth = -eye.z;
}
)";

const char* const kFragmentShader = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vTexCoord;
in float vDepth;
uniform vec4 uDiffuse;
uniform bool uLit;
uniform vec3 uLightDirection;
uniform vec3 uLightDiffuse;
uniform vec3 uLightAmbient;
uniform int uTextureMode;
uniform bool uCubeFirst;
uniform sampler2D uTexture;
uniform samplerCube uCube;
uniform int uSecondMode;
uniform samplerCube uSecondCube;
uniform vec4 uEnvColour;
uniform bool uAlphaTest;
uniform int uFogMode;
uniform float uFogStart;
uniform float uFogEnd;
uniform vec3 uFogColour;
uniform vec3 uEye;
out vec4 fragColour;

// 1 modulate, 2 replace, 3 blend towards the environment colour by the texture's brightness.
vec4 combine(int mode, vec4 c, vec4 t) {
    if (mode == 1) return c * t;
    if (mode == 2) return t;
    if (mode == 3) return vec4(mix(c.rgb, uEnvColour.rgb, t.rgb), c.a * t.a);
    return c;
}

void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec4 colour = uDiffuse;
    if (uLit)
        colour.rgb *= clamp(uLightAmbient + uLightDiffuse * max(dot(n, uLightDirection), 0.0), 0.0, 1.0);
    vec3 reflected = reflect(normalize(vWorld - uEye), n);
    if (uTextureMode != 0)
        colour = combine(uTextureMode, colour, uCubeFirst ? texture(uCube, reflected) : texture(uTexture, vTexCoord));
    if (uSecondMode != 0) colour = combine(uSecondMode, colour, texture(uSecondCube, reflected));
    if (uAlphaTest && colour.a < 0.5) discard;
    if (uFogMode != 0) {
        float f = clamp((uFogEnd - vDepth) / max(uFogEnd - uFogStart, 1e-6), 0.0, 1.0);
        colour.rgb = mix(uFogMode == 1 ? uFogColour : vec3(0.0), colour.rgb, f);
    }
    fragColour = colour;
}
)";

// Position, normal, texture coordinate: eight floats a vertex.
struct Vertex {
    float P[3];
    float N[3];
    float T[2];
};

GLuint Compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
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
        GLint Model, View, Projection, NormalMatrix, TexTransform, Diffuse, Lit, LightDirection, LightDiffuse,
            LightAmbient, TextureMode, CubeFirst, Texture, Cube, SecondMode, SecondCube, EnvColour, AlphaTest,
            FogMode, FogStart, FogEnd, FogColour, Eye;
    };
    struct MeshGpu {
        std::weak_ptr<const TMeshData> Data;
        GLuint Vao = 0, Vbo = 0;
        std::vector<std::pair<GLint, GLsizei>> Groups;  // first vertex, vertex count
    };
    struct TextureGpu {
        std::weak_ptr<const TPicture> Picture;
        GLuint Name = 0;
    };
    struct CubeGpu {
        std::array<std::weak_ptr<const TImageRGBA>, 6> Faces;
        GLuint Name = 0;
    };
    // What a draw takes from its material and its node.
    struct Look {
        const TSceneMaterial* Material = nullptr;
        TVector Colour{1, 1, 1, 1};  // multiplies the material's diffuse colour
        bool ForceUnlit = false;
        bool NoFog = false;
    };

    GLuint Program = 0;
    Uniforms U{};
    GLuint Samplers[2] = {0, 0};  // repeating, clamped to the edge
    GLuint StreamVao = 0, StreamVbo = 0;
    std::map<const TMeshData*, MeshGpu> Meshes;
    std::map<std::pair<const TPicture*, TImageAlpha>, TextureGpu> Textures;
    std::map<std::array<const TImageRGBA*, 6>, CubeGpu> Cubes;
    TRenderList List;
    TCounts Counts;
    std::vector<Vertex> Scratch;

    // Per frame.
    TMatrix View, Projection;
    TVector Eye;
    const TViewerBuffer* Buffer = nullptr;
    bool HaveLight = false;

    void Realize();
    void Unrealize();
    void Forget();
    void Purge();
    void Frame(const TSceneNode& root, const TSceneCamera& camera, const TViewerBuffer& buffer, GLuint framebuffer,
               int width, int height);
    void Draw(const TRenderItem& item, int width, int height);
    void DrawMesh(const TMeshNode& mesh, const TMatrix& matrix, TDrawPass pass);
    void DrawText(const TFlatText& text, const TMatrix& matrix);
    void DrawHud(const THudSprite& sprite, int width, int height);
    void Apply(const Look& look, TDrawPass pass);
    void SetMatrices(const TMatrix& model, const TMatrix& view, const TMatrix& projection);
    void Stream(const std::vector<Vertex>& vertices);
    GLuint MeshOf(const std::shared_ptr<const TMeshData>& data, MeshGpu*& out);
    GLuint TextureOf(const std::shared_ptr<const TPicture>& picture, TImageAlpha alpha);
    GLuint CubeOf(const TCubeFaces& faces);
};

TSceneRenderer::TSceneRenderer() : impl_(std::make_unique<Impl>()) {}
TSceneRenderer::~TSceneRenderer() = default;

void TSceneRenderer::Realize() { impl_->Realize(); }
void TSceneRenderer::Unrealize() { impl_->Unrealize(); }
bool TSceneRenderer::Realized() const { return impl_->Program != 0; }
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

void TSceneRenderer::Impl::Realize() {
    if (Program) return;
    // Whatever the last context left is gone with it.
    Forget();
    const GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = 0;
    try {
        fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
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
    Program = program;
    const auto at = [&](const char* name) { return glGetUniformLocation(program, name); };
    U = {at("uModel"),       at("uView"),          at("uProjection"),   at("uNormalMatrix"), at("uTexTransform"),
         at("uDiffuse"),     at("uLit"),           at("uLightDirection"), at("uLightDiffuse"), at("uLightAmbient"),
         at("uTextureMode"), at("uCubeFirst"),     at("uTexture"),      at("uCube"),         at("uSecondMode"),
         at("uSecondCube"),  at("uEnvColour"),     at("uAlphaTest"),    at("uFogMode"),      at("uFogStart"),
         at("uFogEnd"),      at("uFogColour"),     at("uEye")};
    glUseProgram(program);
    glUniform1i(U.Texture, 0);
    glUniform1i(U.Cube, 1);
    glUniform1i(U.SecondCube, 2);
    glUseProgram(0);

    glGenSamplers(2, Samplers);
    for (int i = 0; i < 2; ++i) {
        const GLint wrap = i == 0 ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glSamplerParameteri(Samplers[i], GL_TEXTURE_WRAP_S, wrap);
        glSamplerParameteri(Samplers[i], GL_TEXTURE_WRAP_T, wrap);
        glSamplerParameteri(Samplers[i], GL_TEXTURE_WRAP_R, wrap);
        glSamplerParameteri(Samplers[i], GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glSamplerParameteri(Samplers[i], GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    glGenVertexArrays(1, &StreamVao);
    glGenBuffers(1, &StreamVbo);
    glBindVertexArray(StreamVao);
    glBindBuffer(GL_ARRAY_BUFFER, StreamVbo);
    SetVertexLayout();
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    ++Counts.Realizes;
}

void TSceneRenderer::Impl::Unrealize() {
    if (!Program) return;
    for (auto& [key, m] : Meshes) {
        glDeleteVertexArrays(1, &m.Vao);
        glDeleteBuffers(1, &m.Vbo);
    }
    for (auto& [key, t] : Textures) glDeleteTextures(1, &t.Name);
    for (auto& [key, c] : Cubes) glDeleteTextures(1, &c.Name);
    glDeleteSamplers(2, Samplers);
    glDeleteVertexArrays(1, &StreamVao);
    glDeleteBuffers(1, &StreamVbo);
    glDeleteProgram(Program);
    Forget();
}

void TSceneRenderer::Impl::Forget() {
    Meshes.clear();
    Textures.clear();
    Cubes.clear();
    Program = 0;
    Samplers[0] = Samplers[1] = 0;
    StreamVao = StreamVbo = 0;
}

void TSceneRenderer::Impl::Purge() {
    for (auto it = Meshes.begin(); it != Meshes.end();) {
        if (!it->second.Data.expired()) {
            ++it;
            continue;
        }
        glDeleteVertexArrays(1, &it->second.Vao);
        glDeleteBuffers(1, &it->second.Vbo);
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
        glDeleteVertexArrays(1, &it->second.Vao);
        glDeleteBuffers(1, &it->second.Vbo);
        Meshes.erase(it);
    }
    const TMeshData& mesh = *data;
    const std::vector<TVector> normals = mesh.CornerNormals();
    MeshGpu gpu;
    gpu.Data = data;
    std::vector<Vertex> vertices;
    vertices.reserve(mesh.Triangles.size() * 3);
    for (const TMeshGroup& group : mesh.Groups) {
        const auto first = static_cast<GLint>(vertices.size());
        for (const std::uint32_t f : group.Faces)
            for (int corner = 0; corner < 3; ++corner) {
                const std::uint32_t v = mesh.Triangles[f][static_cast<std::size_t>(corner)];
                const TVector& p = mesh.Positions[v];
                const TVector& n = normals[static_cast<std::size_t>(f) * 3 + static_cast<std::size_t>(corner)];
                // Model files count v from the picture's bottom row; textures go up top row first.
                const TTexCoord t = mesh.TexCoords.empty() ? TTexCoord{} : mesh.TexCoords[v];
                vertices.push_back({{p.X, p.Y, p.Z}, {n.X, n.Y, n.Z}, {t.U, 1.0f - t.V}});
            }
        gpu.Groups.emplace_back(first, static_cast<GLsizei>(vertices.size()) - first);
    }
    glGenVertexArrays(1, &gpu.Vao);
    glGenBuffers(1, &gpu.Vbo);
    glBindVertexArray(gpu.Vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.Vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STATIC_DRAW);
    SetVertexLayout();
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
    Counts.DrawCalls = 0;
    List.Build(root, camera, width, height);
    View = List.View();
    Projection = List.Projection();
    Eye = List.Eye();
    Buffer = &buffer;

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
    glUseProgram(Program);

    HaveLight = false;
    if (!List.Lights().empty()) {
        const TSceneLight& light = *List.Lights().front();
        const TVector d = UnitOr(light.AbsoluteMatrix().TransformDirection(light.SpotDirection()), TVector(0, 1, 0));
        glUniform3f(U.LightDirection, d.X, d.Y, d.Z);
        glUniform3f(U.LightDiffuse, light.Diffuse.X, light.Diffuse.Y, light.Diffuse.Z);
        glUniform3f(U.LightAmbient, light.Ambient.X, light.Ambient.Y, light.Ambient.Z);
        HaveLight = true;
    }
    glUniform3f(U.Eye, Eye.X, Eye.Y, Eye.Z);
    glUniform1f(U.FogStart, buffer.Fog.Start);
    glUniform1f(U.FogEnd, buffer.Fog.End);
    glUniform3f(U.FogColour, buffer.Fog.Colour.X, buffer.Fog.Colour.Y, buffer.Fog.Colour.Z);

    for (const TRenderItem& item : List.Items()) Draw(item, width, height);

    // The context may be shared with whoever shows the picture: leave it plain.
    glBindVertexArray(0);
    glUseProgram(0);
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

void TSceneRenderer::Impl::Draw(const TRenderItem& item, int width, int height) {
    const TSceneNode* content = item.Content;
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
        default: break;
    }
}

void TSceneRenderer::Impl::SetMatrices(const TMatrix& model, const TMatrix& view, const TMatrix& projection) {
    glUniformMatrix4fv(U.Model, 1, GL_FALSE, model.M);
    glUniformMatrix4fv(U.View, 1, GL_FALSE, view.M);
    glUniformMatrix4fv(U.Projection, 1, GL_FALSE, projection.M);
    const std::array<float, 9> n = NormalMatrix(model);
    glUniformMatrix3fv(U.NormalMatrix, 1, GL_FALSE, n.data());
}

void TSceneRenderer::Impl::Apply(const Look& look, TDrawPass pass) {
    const TSceneMaterial& m = *look.Material;
    // Depth: the sky and the blended things leave it alone, the shadow layer ignores it.
    if (pass == TDrawPass::Shadow || pass == TDrawPass::Hud) glDisable(GL_DEPTH_TEST);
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
    if (m.NoCull || pass == TDrawPass::Hud) glDisable(GL_CULL_FACE);
    else glEnable(GL_CULL_FACE);

    const TVector d{m.Diffuse.X * look.Colour.X, m.Diffuse.Y * look.Colour.Y, m.Diffuse.Z * look.Colour.Z,
                    m.Diffuse.W * look.Colour.W};
    glUniform4f(U.Diffuse, d.X, d.Y, d.Z, d.W);
    glUniform1i(U.Lit, HaveLight && !m.NoLighting && !look.ForceUnlit ? 1 : 0);
    glUniform4f(U.EnvColour, m.EnvColour.X, m.EnvColour.Y, m.EnvColour.Z, m.EnvColour.W);
    glUniform4f(U.TexTransform, m.TextureScale.X, m.TextureScale.Y, m.TextureOffset.X, m.TextureOffset.Y);
    glUniform1i(U.AlphaTest, m.Blending == TBlendingMode::AlphaTest50 ? 1 : 0);

    int mode = 0;
    bool cubeFirst = false;
    const GLuint sampler = m.Wrap ? Samplers[0] : Samplers[1];
    if (m.Mapping == TTextureMapping::CubeReflection) {
        if (const GLuint cube = CubeOf(m.Cube)) {
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_CUBE_MAP, cube);
            glBindSampler(1, Samplers[1]);
            mode = ModeNumber(m.TextureMode);
            cubeFirst = true;
        }
    } else if (const GLuint texture = TextureOf(m.Picture(), m.ImageAlpha())) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindSampler(0, sampler);
        mode = ModeNumber(m.TextureMode);
    }
    glUniform1i(U.TextureMode, mode);
    glUniform1i(U.CubeFirst, cubeFirst ? 1 : 0);
    int second = 0;
    if (m.SecondCubeReflection)
        if (const GLuint cube = CubeOf(m.SecondCube)) {
            glActiveTexture(GL_TEXTURE2);
            glBindTexture(GL_TEXTURE_CUBE_MAP, cube);
            glBindSampler(2, Samplers[1]);
            second = ModeNumber(m.SecondMode);
        }
    glUniform1i(U.SecondMode, second);
    glActiveTexture(GL_TEXTURE0);

    int fog = 0;
    if (Buffer && Buffer->Fog.Enabled && !look.NoFog && pass != TDrawPass::Hud)
        fog = m.Blending == TBlendingMode::Additive ? 2 : 1;
    glUniform1i(U.FogMode, fog);
}

void TSceneRenderer::Impl::DrawMesh(const TMeshNode& node, const TMatrix& matrix, TDrawPass pass) {
    MeshGpu* gpu = nullptr;
    if (!MeshOf(node.Mesh, gpu) || !gpu) return;
    SetMatrices(matrix, View, Projection);
    glBindVertexArray(gpu->Vao);
    for (std::size_t g = 0; g < gpu->Groups.size(); ++g) {
        const auto [first, count] = gpu->Groups[g];
        if (count == 0) continue;
        Look look;
        look.Material = &node.GroupMaterial(g);
        Apply(look, pass);
        glDrawArrays(GL_TRIANGLES, first, count);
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
    SetMatrices(matrix, View, Projection);
    Look look;
    look.Material = &glyphs;
    look.Colour = text.Colour;
    Apply(look, TDrawPass::Transparent);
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
    SetMatrices(TMatrix::Identity(), TMatrix::Identity(), OrthoPixels(width, height));
    Look look;
    look.Material = &sprite.Material.Resolve();
    look.Colour = sprite.Colour;
    look.NoFog = true;
    look.ForceUnlit = true;
    Apply(look, TDrawPass::Hud);
    Stream(Scratch);
}
