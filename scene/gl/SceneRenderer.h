#pragma once
// Draws a scene with OpenGL 3.3 core, exactly what TRenderList lists and in its order: the sky
// without depth writes, unlit and unfogged, always round the eye and behind everything; the
// opaque world with the shadow layer among it in tree order, without depth test; the
// transparent things farthest first with blending and without depth writes, then the HUD in
// pixels. The picture is the one that order paints, but a software rasteriser is spared the
// pixels that are painted only to be covered: the sky goes in after the opaque world at the
// far depth, filling only what that left (and before the shadow layer, which blends over it).
// Consecutive sprites of one material go out in one draw.
//
// Rippling water is a grid of its field's points whose corners are sent again only when the
// field has changed, its normals the field's, so a reflecting material bends the sky in the
// rings; only its cells in view are drawn. A shadow plane marks its rectangle in the stencil and draws its casters flattened
// along the light in its colour, each marked pixel once. Animated sprites are quads of their
// frame facing the eye, turned by their rotation as seen and unlit. One shader family serves everything: a directional light (the first shining light
// of the scene; without one, or for a material without lighting, surfaces show their diffuse
// colour as it is), linear fog by depth from the eye, the three texture modes, the alpha test
// at one half, cube reflection as the first or as a second texture, and no light at all. Each
// member of the family is the one source compiled with only what a surface uses, made the
// first time a surface needs it.
//
// GPU objects (meshes, textures, cube maps) are made from the scene's data when first drawn
// and belong to the context they were made in: Unrealize drops them all, and after the next
// Realize they are made again. Data that is gone (a mesh or picture nobody holds any more)
// loses its objects at the next frame. Textures are RGBA8; how the driver stores them is its
// own affair, so a 16-bit or compressed format asked of a material and a colour depth of 16
// change nothing.
//
// Reflections are taken in the world's space: the view direction mirrored about the
// surface's normal picks the cube's face, so the reflected sky stays put as the camera turns.
// The fog is the depth along the camera's line of sight, start to end; an additive surface
// fades to nothing in it instead of adding the fog's colour. The camera's angle of view is
// its own (TSceneCamera: focal length and width, zoomed by its scene scale).
#include "scene/SceneMath.h"

#include <memory>

class TSceneNode;
class TSceneCamera;
class TRenderList;

struct TFogEnvironment {
    bool Enabled = false;
    float Start = 0, End = 1;
    TVector Colour{0.5f, 0.5f, 0.5f, 1};
};

// What the viewer's buffer holds besides the picture.
struct TViewerBuffer {
    TVector BackgroundColour{0.5f, 0.5f, 0.5f, 1};
    TFogEnvironment Fog;
    // 0 = the desktop's. Kept as asked; the driver chooses the format itself.
    int ColourDepth = 0;
};

class TSceneRenderer {
public:
    TSceneRenderer();
    ~TSceneRenderer();
    TSceneRenderer(const TSceneRenderer&) = delete;
    TSceneRenderer& operator=(const TSceneRenderer&) = delete;

    // With the context current: makes the shaders. Throws std::runtime_error with the
    // compiler's words when they cannot be made.
    void Realize();
    // With the context current: frees every GPU object made in it.
    void Unrealize();
    bool Realized() const;

    // With the context current: draws root as camera sees it into framebuffer, a picture of
    // width x height pixels. Without Realize only the background is cleared.
    void Render(const TSceneNode& root, const TSceneCamera& camera, const TViewerBuffer& buffer,
                unsigned framebuffer, int width, int height);
    // The background alone.
    void Clear(const TViewerBuffer& buffer, unsigned framebuffer, int width, int height);

    // The list the last frame drew.
    const TRenderList& List() const;

    // How much GPU work the scene's data has cost since the renderer was made.
    struct TCounts {
        int Realizes = 0;
        int MeshUploads = 0;
        int TextureUploads = 0;  // pictures, glyph sheets and cube maps
        int DrawCalls = 0;       // in the last frame
    };
    const TCounts& Counts() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
