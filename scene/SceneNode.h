#pragma once
// The scene tree. A node owns its children, in order (the order is meaningful: a car's number is
// its place among the cars, a sky box goes first); freeing a node frees its subtree. A node is
// placed in its parent's space by position, orientation and scale.
//
// Axes of a node's own space: x right, y up, z its Direction. Things that have a front (a car, a
// wheel, a camera's subject) face -z, so "forward" is a move by a negative amount. Angles are
// degrees, turned right-handed about the node's own axes:
//   turn  about y: a positive angle turns the nose (-z) to the left (-x),
//   pitch about x: a positive angle lifts the nose,
//   roll  about z: a positive angle leans the top to the left.
// TurnAngle, PitchAngle and RollAngle are absolute: they turn the node away from its rest
// orientation (turn, then pitch, then roll), so setting one every frame never drifts. Direction,
// Up, Turn and PointTo change the orientation itself; the angles then stay as they are and the
// rest orientation follows.
//
// The kinds of node below carry plain data for the renderer; none of them draws anything itself.
#include "scene/MeshData.h"
#include "scene/SceneMaterials.h"
#include "scene/SceneMath.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TSceneNode;
class TGLStoredBitmapFont;

enum class TNodeKind { Dummy, Mesh, Proxy, HudSprite, FlatText, Camera, Light, SkyBox, Plane, WaterPlane, ShadowPlane,
                       AnimatedSprite };

// Where a node's drawing goes in a frame, in drawing order. A node under a node without depth
// test draws in the shadow pass instead of its own.
enum class TDrawPass { None, Sky, Opaque, Shadow, Transparent, Hud };

namespace scene_detail {
struct Anchor {
    TSceneNode* Node = nullptr;
    int Refs = 0;
};
}  // namespace scene_detail

// A link to a node that reads null once the node is gone: for what must not keep a node alive
// but may outlive it (a camera's target, a proxy's master, the cadencer's walk over a tree that
// changes under it). Main thread only.
class TNodeLink {
public:
    TNodeLink() = default;
    explicit TNodeLink(const TSceneNode* node);
    TNodeLink(const TNodeLink& o) : anchor_(o.anchor_) { Retain(); }
    TNodeLink(TNodeLink&& o) noexcept : anchor_(o.anchor_) { o.anchor_ = nullptr; }
    TNodeLink& operator=(const TNodeLink& o);
    TNodeLink& operator=(TNodeLink&& o) noexcept;
    ~TNodeLink() { Release(); }

    TSceneNode* Get() const { return anchor_ ? anchor_->Node : nullptr; }

private:
    void Retain() const {
        if (anchor_) ++anchor_->Refs;
    }
    void Release();
    scene_detail::Anchor* anchor_ = nullptr;
};

template <class T>
class TNodeRef {
public:
    TNodeRef() = default;
    // Made from a node as a pointer is, so a link is set by plain assignment.
    TNodeRef(T* node) : link_(node) {}
    T* Get() const { return static_cast<T*>(link_.Get()); }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }

private:
    TNodeLink link_;
};

class TSceneNode {
public:
    TSceneNode() = default;
    // Frees the children, last to first; links to the node read null from here on. The children
    // go after a derived class's destructor has run: one whose children must not outlive its own
    // members calls FreeChildren first.
    virtual ~TSceneNode();
    TSceneNode(const TSceneNode&) = delete;
    TSceneNode& operator=(const TSceneNode&) = delete;

    virtual TNodeKind Kind() const { return TNodeKind::Dummy; }

    // --- The tree ---

    // A new child at the end; it is returned for the caller to set up.
    template <class T, class... Args>
    T& Add(Args&&... args) {
        return static_cast<T&>(AddChild(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    TSceneNode& AddChild(std::unique_ptr<TSceneNode> child);
    TSceneNode& InsertChild(std::size_t index, std::unique_ptr<TSceneNode> child);  // index <= Count()
    // Takes the node out of its parent; the caller owns it. A root is refused (std::logic_error).
    std::unique_ptr<TSceneNode> Detach();
    // Frees the node and its subtree. A node may free any other node during a progress event,
    // and itself only as the last thing its handler does. A root is refused (std::logic_error):
    // whoever made it owns it.
    void Free();
    void FreeChildren();

    TSceneNode* Parent() const { return parent_; }
    std::size_t Count() const { return children_.size(); }
    TSceneNode& Child(std::size_t i) const { return *children_.at(i); }
    // The place among the parent's children; 0 for a root.
    std::size_t Index() const;
    // The first child of that name (case-sensitive), or none.
    TSceneNode* FindChild(std::string_view name) const;

    std::string Name;

    // --- Placement, in the parent's space ---

    const TVector& Position() const { return position_; }
    void SetPosition(const TVector& p) { position_ = {p.X, p.Y, p.Z, 1}; }
    void SetPosition(float x, float y, float z) { position_ = {x, y, z, 1}; }
    const TVector& Scale() const { return scale_; }
    void SetScale(const TVector& s) { scale_ = {s.X, s.Y, s.Z, 0}; }
    void SetScale(float x, float y, float z) { scale_ = {x, y, z, 0}; }
    void SetScale(float uniform) { scale_ = {uniform, uniform, uniform, 0}; }

    // Unit axes of the node in its parent's space.
    const TVector& Direction() const { return actual_[2]; }
    const TVector& Up() const { return actual_[1]; }
    const TVector& Right() const { return actual_[0]; }
    // The node's z axis along d; up stays as near as it can. A d too short to have a direction
    // changes nothing.
    void SetDirection(const TVector& d);
    // The node's y axis along u; the direction stays as near as it can. Too short: nothing.
    void SetUp(const TVector& u);
    // Back to the parent's axes with all three angles 0.
    void ResetRotations();

    float TurnAngle() const { return angles_[0]; }
    float PitchAngle() const { return angles_[1]; }
    float RollAngle() const { return angles_[2]; }
    void SetTurnAngle(float deg);
    void SetPitchAngle(float deg);
    void SetRollAngle(float deg);

    // Turns by deg about the node's own up axis: positive to the left, as the turn angle.
    void Turn(float deg);
    // Moves by d along Direction (a negative d moves forward), by d along Right.
    void Move(float d) { position_ += actual_[2] * d; }
    void Slide(float d) { position_ += actual_[0] * d; }
    // Direction towards an absolute point, up as near the absolute up as it can be. A target on
    // the node keeps the direction.
    void PointTo(const TVector& target, const TVector& up);
    void PointTo(const TSceneNode& target, const TVector& up) { PointTo(target.AbsolutePosition(), up); }

    TMatrix LocalMatrix() const;
    TMatrix AbsoluteMatrix() const;
    TVector AbsolutePosition() const { return AbsoluteMatrix().TransformPoint({0, 0, 0, 1}); }
    TVector AbsoluteDirection() const;
    TVector AbsoluteUp() const;
    // The same, given in absolute terms and taken into the parent's space.
    void SetAbsolutePosition(const TVector& p);
    void SetAbsoluteDirection(const TVector& d);
    void SetAbsoluteUp(const TVector& u);

    // --- State ---

    // A hidden node is not drawn, and neither is anything under it (a proxy still draws a hidden
    // master).
    bool Visible = true;
    // Visible, and so is every node above it.
    bool Shown() const;
    std::int32_t Tag = 0;
    float TagFloat = 0;
    const void* TagObject = nullptr;
    // Each child is culled as a whole (with its subtree) when it lies outside the view.
    bool Culling = false;
    // False: this subtree draws in the shadow pass, without depth test, over what was drawn
    // before it in the tree.
    bool DepthTest = true;

    // The cadencer's time step: deltaTime seconds, newTime the cadencer's time after it.
    std::function<void(double deltaTime, double newTime)> OnProgress;
    virtual void DoProgress(double deltaTime, double newTime);

    // --- Drawing, for the render list ---

    virtual TDrawPass DrawPass() const { return TDrawPass::None; }
    // A sphere round what the node draws, in its own space; false when it draws nothing there.
    virtual bool LocalBounds(TVector& centre, float& radius) const;

private:
    friend class TNodeLink;
    void Recompose();
    void SetActual(const std::array<TVector, 3>& axes);
    void SetAngle(int which, float deg);
    std::unique_ptr<TSceneNode> Take(std::size_t index);

    TSceneNode* parent_ = nullptr;
    std::vector<std::unique_ptr<TSceneNode>> children_;
    mutable scene_detail::Anchor* anchor_ = nullptr;

    TVector position_{0, 0, 0, 1};
    TVector scale_{1, 1, 1, 0};
    // Right, up, direction: the rest orientation, and the one the angles give.
    std::array<TVector, 3> rest_{TVector(1, 0, 0), TVector(0, 1, 0), TVector(0, 0, 1)};
    std::array<TVector, 3> actual_{TVector(1, 0, 0), TVector(0, 1, 0), TVector(0, 0, 1)};
    std::array<float, 3> angles_{0, 0, 0};  // turn, pitch, roll
};

// A mesh: shared mesh data, drawn with a library material by name or with its own material.
class TMeshNode : public TSceneNode {
public:
    TNodeKind Kind() const override { return TNodeKind::Mesh; }

    // Shared: a model loaded once may be drawn by several nodes, each in its own colour.
    std::shared_ptr<const TMeshData> Mesh;
    // LibMaterialName names the material of every group; without it a group takes Own.
    TMaterialRef Material;
    // Each group takes the library material named like the model file's material of the group,
    // when the library has one; LibMaterialName still comes first.
    bool UseMeshMaterials = false;

    // The material group i draws with.
    const TSceneMaterial& GroupMaterial(std::size_t group) const;

    TDrawPass DrawPass() const override;
    bool LocalBounds(TVector& centre, float& radius) const override;
};

// Draws another node's content (a master, which may be hidden, or one of its children as an
// animation frame) with the proxy's own placement.
class TProxyNode : public TSceneNode {
public:
    TNodeKind Kind() const override { return TNodeKind::Proxy; }

    TNodeRef<TSceneNode> Master;
    // -1: the master itself; n: the master's child n (none when it has no such child).
    int Frame = -1;

    // What the proxy draws: a proxy of a proxy is followed to its end, a few steps at most.
    const TSceneNode* Shown() const;

    TDrawPass DrawPass() const override;
    bool LocalBounds(TVector& centre, float& radius) const override;
};

// A picture on the screen in pixels: its centre from the view's top-left corner (y down), its
// size, and a rotation in degrees counter-clockwise on the screen. Its placement in the tree
// plays no part, but a hidden parent hides it.
class THudSprite : public TSceneNode {
public:
    TNodeKind Kind() const override { return TNodeKind::HudSprite; }

    float X = 0, Y = 0;
    float Width = 16, Height = 16;
    float Rotation = 0;
    TVector Colour{1, 1, 1, 1};
    TMaterialRef Material;

    // Where the picture's top-left, top-right, bottom-right and bottom-left corners land on the
    // screen, in that order (W = 1).
    std::array<TVector, 4> ScreenCorners() const;

    TDrawPass DrawPass() const override { return TDrawPass::Hud; }
};

enum class THorizontalAlign { Left, Centre, Right };
enum class TVerticalAlign { Top, Centre, Bottom };

// A line of text in the node's xy plane, facing along its Direction, one font pixel being one
// unit before the node's scale.
class TFlatText : public TSceneNode {
public:
    TNodeKind Kind() const override { return TNodeKind::FlatText; }

    std::string Text;
    TGLStoredBitmapFont* Font = nullptr;  // borrowed: the engine's fonts outlive its scene
    THorizontalAlign Alignment = THorizontalAlign::Left;
    TVerticalAlign Layout = TVerticalAlign::Top;
    TVector Colour{1, 1, 1, 1};

    TDrawPass DrawPass() const override { return Text.empty() ? TDrawPass::None : TDrawPass::Transparent; }
    bool LocalBounds(TVector& centre, float& radius) const override;
};

// The eye of a view. It looks at its target when it has one, else along its Direction.
//
// Field of view: the focal length is in millimetres of a 36 mm wide film frame that spans 800
// pixels of the view, so tan(half the angle across) = 18 x (width / 800) / FocalLength. With a
// focal length of width / 800 x 50 every width sees the same 39.6 degrees across; up and down
// follow from the view's height. SceneScale below 1 shows more (the picture shrinks about its
// middle), above 1 less.
class TSceneCamera : public TSceneNode {
public:
    TNodeKind Kind() const override { return TNodeKind::Camera; }

    float FocalLength = 50;
    float DepthOfView = 2000;  // the far plane, in scene units
    float NearPlane = 0.25f;
    float SceneScale = 1;
    TNodeRef<TSceneNode> Target;

    // Tangents of half the angle across and up for a view of that many pixels.
    float TanHalfWidth(int width) const;
    float TanHalfHeight(int width, int height) const;
    TMatrix ViewMatrix() const;
    TMatrix ProjectionMatrix(int width, int height) const;
};

// A light at infinity: SpotDirection points from the scene towards it.
class TSceneLight : public TSceneNode {
public:
    TNodeKind Kind() const override { return TNodeKind::Light; }

    const TVector& SpotDirection() const { return spotDirection_; }
    // Unit length; too short a vector keeps the direction there was.
    void SetSpotDirection(const TVector& d) { spotDirection_ = UnitOr(d, spotDirection_); }
    TVector Diffuse{1, 1, 1, 1};
    TVector Ambient{0, 0, 0, 1};
    bool Shining = true;

private:
    TVector spotDirection_{0, 1, 0, 0};
};
