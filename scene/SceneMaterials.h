#pragma once
// Materials: how a surface is coloured, textured and blended, kept by name in a library that the
// meshes, sprites and planes of a scene share. Plain data; the renderer reads it as it stands.
#include "scene/Picture.h"
#include "scene/SceneMath.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum class TBlendingMode {
    Opaque,
    Transparency,  // source alpha over what is behind, drawn after the opaque world
    Additive,      // adds its colour (weighted by its alpha) to what is behind
    AlphaTest50,   // opaque where alpha is at least one half, nothing elsewhere
};

enum class TTextureMode {
    Modulate,  // texture x lit diffuse colour
    Replace,   // the texture alone, light and colour ignored
    Blend,     // the texture's brightness mixes the diffuse colour towards EnvColour
};

// How a picture's pixels get their alpha when it becomes a texture.
enum class TImageAlpha {
    None,                   // every pixel opaque
    SuperBlackTransparent,  // pure black (0, 0, 0) transparent, everything else opaque
    Luminance,              // alpha = brightness, so black vanishes and white stays
};

enum class TTextureMapping {
    Uv,              // the mesh's texture coordinates into Picture
    CubeReflection,  // the view reflected about the surface normal into the cube's faces
};

// RGBA8: four bytes a pixel, red, green, blue, alpha; top row first.
struct TImageRGBA {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Pixels;
};

// The picture's pixels as RGBA8 with the alpha rule. Luminance is (77 R + 150 G + 29 B) / 256,
// rounded, so white stays 255.
TImageRGBA MakeTextureImage(const TPicture& picture, TImageAlpha alpha);

// The six faces of a cube map in OpenGL's order: +x, -x, +y, -y, +z, -z. Faces are shared: one
// set of reflection pictures serves every material that reflects the same sky.
using TCubeFaces = std::array<std::shared_ptr<const TImageRGBA>, 6>;

class TSceneMaterial {
public:
    explicit TSceneMaterial(std::string name = {}) : Name(std::move(name)) {}

    std::string Name;
    TBlendingMode Blending = TBlendingMode::Opaque;
    TVector Diffuse{1, 1, 1, 1};
    bool NoLighting = false;
    bool NoCull = false;  // both faces drawn
    bool Wrap = true;     // texture coordinates repeat; without it they stop at the edge pixels

    // The first texture: Picture through the texture coordinates, or the cube by reflection.
    TTextureMapping Mapping = TTextureMapping::Uv;
    TTextureMode TextureMode = TTextureMode::Modulate;
    TVector EnvColour{0, 0, 0, 1};            // the colour Blend mixes towards
    TVector TextureScale{1, 1, 1, 0};         // texture coordinates x scale + offset
    TVector TextureOffset{0, 0, 0, 0};        // moved every frame by whoever animates it
    TCubeFaces Cube;                          // for CubeReflection

    // A second texture over the first: the cube reflection, combined by SecondMode.
    bool SecondCubeReflection = false;
    TTextureMode SecondMode = TTextureMode::Modulate;
    TCubeFaces SecondCube;

    // The picture is kept in the program's pixel form and turned into RGBA8 only when asked
    // for, so the alpha rule may be set before or after it.
    void SetPicture(std::shared_ptr<const TPicture> picture);
    const std::shared_ptr<const TPicture>& Picture() const { return picture_; }
    void SetImageAlpha(TImageAlpha alpha);
    TImageAlpha ImageAlpha() const { return imageAlpha_; }
    // Picture as RGBA8 by the alpha rule; none without a picture. Made again after a change.
    const TImageRGBA* TextureImage() const;
    // Grows at every change of picture or alpha rule: a renderer uploads again when it differs.
    std::uint32_t Revision() const { return revision_; }

    // Drawn in the transparent pass, sorted by distance.
    bool Blends() const { return Blending == TBlendingMode::Transparency || Blending == TBlendingMode::Additive; }
    // A picture for Uv, all six faces for CubeReflection.
    bool HasTexture() const;

private:
    std::shared_ptr<const TPicture> picture_;
    TImageAlpha imageAlpha_ = TImageAlpha::None;
    std::uint32_t revision_ = 0;
    mutable std::shared_ptr<const TImageRGBA> image_;
    mutable std::uint32_t imageRevision_ = ~0u;
};

// Materials by name (case-sensitive), in the order they were added. Materials keep their address
// until Clear.
class TMaterialLibrary {
public:
    TSceneMaterial* Find(std::string_view name);
    const TSceneMaterial* Find(std::string_view name) const;
    // A new material of that name; when one exists already, that one, unchanged.
    TSceneMaterial& Add(std::string name);
    void Clear() { materials_.clear(); }
    std::size_t Count() const { return materials_.size(); }
    TSceneMaterial& At(std::size_t i) const { return *materials_.at(i); }

private:
    std::vector<std::unique_ptr<TSceneMaterial>> materials_;
};

// Where a drawn node takes its look from: the library material it names when the library has
// it, else its own. The library is borrowed and outlives the nodes that name it.
struct TMaterialRef {
    TSceneMaterial Own;
    TMaterialLibrary* Library = nullptr;
    std::string LibMaterialName;

    const TSceneMaterial& Resolve() const;
};
