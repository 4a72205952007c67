/*
 * Implements the scene tree: children owned through unique_ptr, links that read null once their
 * node is gone, placement, and the drawing data of the node kinds. A link and its node share a
 * heap Anchor, and its count includes one reference held by the node itself. The node's destructor
 * clears the anchor's pointer, and the anchor is deleted when the last reference goes. Orientation
 * is kept twice: actual_ is rest_ turned by the three angles. Every other change of the axes goes
 * through SetActual, which recomputes rest_ so the angles stay as they are. Matrices are rebuilt
 * on each call by walking the parent chain.
 */
#include "scene/SceneNode.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

using TAxes = std::array<TVector, 3>;
using TRot = std::array<std::array<float, 3>, 3>;  // [row][col]

TRot Multiply(const TRot& a, const TRot& b) {
    TRot r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    return r;
}

// Turn about y, then pitch about the x that leaves, then roll about the z that leaves.
TRot AngleRotation(const std::array<float, 3>& angles) {
    const float t = DegToRad(angles[0]), p = DegToRad(angles[1]), r = DegToRad(angles[2]);
    const float ct = std::cos(t), st = std::sin(t), cp = std::cos(p), sp = std::sin(p), cr = std::cos(r),
                sr = std::sin(r);
    // Check for a turn of 90 degrees: the nose (0, 0, -1) maps to (-1, 0, 0), to the left. The
    // pitch matrix lifts the nose, and the roll matrix leans the top towards -x.
    const TRot turn{{{ct, 0, st}, {0, 1, 0}, {-st, 0, ct}}};
    const TRot pitch{{{1, 0, 0}, {0, cp, -sp}, {0, sp, cp}}};
    const TRot roll{{{cr, -sr, 0}, {sr, cr, 0}, {0, 0, 1}}};
    return Multiply(Multiply(turn, pitch), roll);
}

// Column j of (axes as columns) x R.
TAxes Apply(const TAxes& axes, const TRot& r, bool transposed) {
    TAxes out;
    for (int j = 0; j < 3; ++j) {
        TVector v;
        // Untransposed, out[j] is the sum of axes[k] x r[k][j]. Transposed, it uses R^T, which
        // undoes R because a rotation is orthonormal; this is why SetActual and Recompose invert
        // each other.
        for (int k = 0; k < 3; ++k) v += axes[static_cast<std::size_t>(k)] * (transposed ? r[j][k] : r[k][j]);
        out[static_cast<std::size_t>(j)] = {v.X, v.Y, v.Z, 0};
    }
    return out;
}

// A unit vector square to n (unit), as near to hint as it can be.
TVector SquareTo(const TVector& n, const TVector& hint) {
    TVector v = UnitOr(hint - n * Dot3(hint, n), TVector(0, 0, 0));
    if (v != TVector(0, 0, 0)) return v;
    // For a unit n, a |n.X| below 0.6 leaves x at least 0.8 long after projection. Otherwise |n.Y|
    // is at most 0.8, which leaves y at least 0.6 long, so the (0, 0, 1) fallback is not reached.
    const TVector axis = std::fabs(n.X) < 0.6f ? TVector(1, 0, 0) : TVector(0, 1, 0);
    return UnitOr(axis - n * Dot3(axis, n), TVector(0, 0, 1));
}

// Axes with their direction along dir (unit), up as near to upHint as it can be.
TAxes AlongDirection(const TVector& dir, const TVector& upHint, const TVector& oldRight) {
    // upHint x dir is the right axis of a right-handed frame (x = y x z). When upHint lies along
    // dir, the old right squared to dir is used instead, and dir x right is then a unit up.
    const TVector right = UnitOr(Cross3(upHint, dir), SquareTo(dir, oldRight));
    return {right, Cross3(dir, right), dir};
}

}  // namespace

// --- Links ---

TNodeLink::TNodeLink(const TSceneNode* node) {
    if (!node) return;
    // The anchor is made on the first link with Refs 1, which is the node's own reference that its
    // destructor drops. Retain then adds this link's reference.
    if (!node->anchor_) node->anchor_ = new scene_detail::Anchor{const_cast<TSceneNode*>(node), 1};
    anchor_ = node->anchor_;
    Retain();
}

TNodeLink& TNodeLink::operator=(const TNodeLink& o) {
    // Links on the same anchor, self-assignment included, leave the count unchanged.
    if (anchor_ == o.anchor_) return *this;
    o.Retain();
    Release();
    anchor_ = o.anchor_;
    return *this;
}

TNodeLink& TNodeLink::operator=(TNodeLink&& o) noexcept {
    if (this == &o) return *this;
    Release();
    anchor_ = o.anchor_;
    o.anchor_ = nullptr;
    return *this;
}

void TNodeLink::Release() {
    // A live node holds one reference, so the count reaches 0 only after the node is gone and this
    // was its last link.
    if (anchor_ && --anchor_->Refs == 0) delete anchor_;
    anchor_ = nullptr;
}

// --- The tree ---

TSceneNode::~TSceneNode() {
    // The children go first. Then the anchor is cleared so every link reads null; the anchor
    // itself stays while links still count on it.
    FreeChildren();
    if (anchor_) {
        anchor_->Node = nullptr;
        if (--anchor_->Refs == 0) delete anchor_;
    }
}

TSceneNode& TSceneNode::AddChild(std::unique_ptr<TSceneNode> child) {
    return InsertChild(children_.size(), std::move(child));
}

TSceneNode& TSceneNode::InsertChild(std::size_t index, std::unique_ptr<TSceneNode> child) {
    if (!child) throw std::invalid_argument("no node in TSceneNode::InsertChild");
    if (index > children_.size()) throw std::out_of_range("index beyond the children in TSceneNode::InsertChild");
    child->parent_ = this;
    TSceneNode& added = *child;
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
    return added;
}

std::unique_ptr<TSceneNode> TSceneNode::Take(std::size_t index) {
    std::unique_ptr<TSceneNode> node = std::move(children_[index]);
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    node->parent_ = nullptr;
    return node;
}

std::unique_ptr<TSceneNode> TSceneNode::Detach() {
    if (!parent_) throw std::logic_error("a root in TSceneNode::Detach (" + Name + ")");
    return parent_->Take(Index());
}

void TSceneNode::Free() {
    // Out of the tree first: while it goes, its old siblings see a consistent list.
    std::unique_ptr<TSceneNode> self = Detach();
    self.reset();
}

void TSceneNode::FreeChildren() {
    while (!children_.empty()) {
        // Each child is moved out and popped before it is destroyed at the end of the iteration.
        // During its destructor this list no longer holds it, and it sees itself as a root.
        std::unique_ptr<TSceneNode> last = std::move(children_.back());
        children_.pop_back();
        last->parent_ = nullptr;
    }
}

std::size_t TSceneNode::Index() const {
    if (!parent_) return 0;
    const auto& siblings = parent_->children_;
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this) return i;
    return 0;
}

TSceneNode* TSceneNode::FindChild(std::string_view name) const {
    for (const auto& c : children_)
        if (c->Name == name) return c.get();
    return nullptr;
}

// --- Placement ---

void TSceneNode::Recompose() { actual_ = Apply(rest_, AngleRotation(angles_), false); }

void TSceneNode::SetActual(const std::array<TVector, 3>& axes) {
    actual_ = axes;
    // rest_ becomes actual_ x R^T, so a later Recompose with the same angles gives back these
    // axes. Example: with a turn angle of 30, setting the world axes leaves rest_ turned by -30.
    rest_ = Apply(actual_, AngleRotation(angles_), true);
}

void TSceneNode::SetDirection(const TVector& d) {
    const TVector dir = UnitOr(d, TVector(0, 0, 0));
    if (dir == TVector(0, 0, 0)) return;
    // The current up guides the new right. The current right is the fallback when up lies along
    // the new direction.
    SetActual(AlongDirection(dir, actual_[1], actual_[0]));
}

void TSceneNode::SetUp(const TVector& u) {
    const TVector up = UnitOr(u, TVector(0, 0, 0));
    if (up == TVector(0, 0, 0)) return;
    // up x direction gives right, and right x up is then the old direction with its part along up
    // removed.
    const TVector right = UnitOr(Cross3(up, actual_[2]), SquareTo(up, actual_[0]));
    SetActual({right, up, Cross3(right, up)});
}

void TSceneNode::ResetRotations() {
    angles_ = {0, 0, 0};
    rest_ = actual_ = {TVector(1, 0, 0), TVector(0, 1, 0), TVector(0, 0, 1)};
}

void TSceneNode::SetAngle(int which, float deg) {
    // which must be 0, 1 or 2 and is not checked. actual_ is rebuilt from rest_, so setting the
    // same angle twice changes nothing.
    angles_[static_cast<std::size_t>(which)] = deg;
    Recompose();
}

void TSceneNode::SetTurnAngle(float deg) { SetAngle(0, deg); }
void TSceneNode::SetPitchAngle(float deg) { SetAngle(1, deg); }
void TSceneNode::SetRollAngle(float deg) { SetAngle(2, deg); }

void TSceneNode::Turn(float deg) {
    const TVector& up = actual_[1];
    // Going through SetActual shifts rest_, so the turn angle keeps its value.
    SetActual({RotateAbout(actual_[0], up, deg), up, RotateAbout(actual_[2], up, deg)});
}

void TSceneNode::PointTo(const TVector& target, const TVector& up) {
    TVector t = target, u = up;
    if (parent_) {
        // The absolute target and up are taken into the parent's space, where position_ and
        // actual_ live. A flattened parent inverts to the identity.
        const TMatrix inv = AffineInverse(parent_->AbsoluteMatrix());
        t = inv.TransformPoint(target);
        u = inv.TransformDirection(up);
    }
    // A target on the node keeps the current direction, and a zero up keeps the current up.
    const TVector dir = UnitOr(t - position_, actual_[2]);
    SetActual(AlongDirection(dir, UnitOr(u, actual_[1]), actual_[0]));
}

TMatrix TSceneNode::LocalMatrix() const {
    TMatrix m;
    // Example: with scale (2, 1, 1), the node's point (1, 0, 0) lands at position_ + 2 x Right.
    m.SetColumn(0, actual_[0] * scale_.X);
    m.SetColumn(1, actual_[1] * scale_.Y);
    m.SetColumn(2, actual_[2] * scale_.Z);
    m.SetColumn(3, {position_.X, position_.Y, position_.Z, 1});
    return m;
}

TMatrix TSceneNode::AbsoluteMatrix() const {
    // The parent's matrix is applied after the local one. It is computed afresh on each call, with
    // one product per level of the tree.
    return parent_ ? parent_->AbsoluteMatrix() * LocalMatrix() : LocalMatrix();
}

TVector TSceneNode::AbsoluteDirection() const {
    // The parent's matrix may scale the axis, so it is made unit again. A parent that flattens the
    // axis leaves the local one.
    return parent_ ? UnitOr(parent_->AbsoluteMatrix().TransformDirection(actual_[2]), actual_[2]) : actual_[2];
}

TVector TSceneNode::AbsoluteUp() const {
    return parent_ ? UnitOr(parent_->AbsoluteMatrix().TransformDirection(actual_[1]), actual_[1]) : actual_[1];
}

void TSceneNode::SetAbsolutePosition(const TVector& p) {
    SetPosition(parent_ ? AffineInverse(parent_->AbsoluteMatrix()).TransformPoint(p) : p);
}

void TSceneNode::SetAbsoluteDirection(const TVector& d) {
    SetDirection(parent_ ? AffineInverse(parent_->AbsoluteMatrix()).TransformDirection(d) : d);
}

void TSceneNode::SetAbsoluteUp(const TVector& u) {
    SetUp(parent_ ? AffineInverse(parent_->AbsoluteMatrix()).TransformDirection(u) : u);
}

bool TSceneNode::Shown() const {
    for (const TSceneNode* n = this; n; n = n->parent_)
        if (!n->Visible) return false;
    return true;
}

void TSceneNode::DoProgress(double deltaTime, double newTime) {
    if (OnProgress) OnProgress(deltaTime, newTime);
}

bool TSceneNode::LocalBounds(TVector&, float&) const { return false; }

// --- Kinds ---

const TSceneMaterial& TMeshNode::GroupMaterial(std::size_t group) const {
    // The order is LibMaterialName, then the group's own name when UseMeshMaterials is set, then
    // Own. A name the library does not find falls through to the next step.
    if (Material.Library) {
        if (!Material.LibMaterialName.empty())
            if (const TSceneMaterial* m = Material.Library->Find(Material.LibMaterialName)) return *m;
        if (UseMeshMaterials && Mesh && group < Mesh->Groups.size() && !Mesh->Groups[group].MaterialName.empty())
            if (const TSceneMaterial* m = Material.Library->Find(Mesh->Groups[group].MaterialName)) return *m;
    }
    return Material.Own;
}

TDrawPass TMeshNode::DrawPass() const {
    if (!Mesh || Mesh->Triangles.empty()) return TDrawPass::None;
    // One blending group puts the whole node in the transparent pass. A mesh with triangles but no
    // groups is opaque.
    for (std::size_t g = 0; g < Mesh->Groups.size(); ++g)
        if (GroupMaterial(g).Blends()) return TDrawPass::Transparent;
    return TDrawPass::Opaque;
}

bool TMeshNode::LocalBounds(TVector& centre, float& radius) const {
    if (!Mesh || Mesh->Triangles.empty()) return false;
    centre = Mesh->BoundsCentre();
    radius = Mesh->BoundsRadius();
    return true;
}

const TSceneNode* TProxyNode::Shown() const {
    const TProxyNode* proxy = this;
    // Example: a proxy of a proxy of a mesh returns the mesh after two hops. A Frame beyond the
    // master's children returns nothing.
    for (int hop = 0; hop < 8; ++hop) {  // a proxy that shows itself round a loop shows nothing
        const TSceneNode* m = proxy->Master.Get();
        if (!m) return nullptr;
        if (proxy->Frame >= 0) {
            if (static_cast<std::size_t>(proxy->Frame) >= m->Count()) return nullptr;
            m = &m->Child(static_cast<std::size_t>(proxy->Frame));
        }
        if (m->Kind() != TNodeKind::Proxy) return m;
        proxy = static_cast<const TProxyNode*>(m);
    }
    return nullptr;
}

TDrawPass TProxyNode::DrawPass() const {
    const TSceneNode* shown = Shown();
    if (!shown) return TDrawPass::None;
    const TDrawPass pass = shown->DrawPass();
    // A HUD sprite is not drawn through a proxy.
    return pass == TDrawPass::Hud ? TDrawPass::None : pass;
}

bool TProxyNode::LocalBounds(TVector& centre, float& radius) const {
    const TSceneNode* shown = Shown();
    return shown && shown->LocalBounds(centre, radius);
}

std::array<TVector, 4> THudSprite::ScreenCorners() const {
    const float r = DegToRad(Rotation), c = std::cos(r), s = std::sin(r);
    const float hw = Width / 2, hh = Height / 2;
    const float offsets[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    std::array<TVector, 4> out;
    for (int i = 0; i < 4; ++i) {
        // Screen y grows downwards, so counter-clockwise on the screen is this way round.
        const float ox = offsets[i][0], oy = offsets[i][1];
        // Example at 90 degrees: a point 1 pixel right of the centre lands 1 pixel above it.
        out[static_cast<std::size_t>(i)] = {X + ox * c + oy * s, Y - ox * s + oy * c, 0, 1};
    }
    return out;
}

bool TFlatText::LocalBounds(TVector& centre, float& radius) const {
    if (Text.empty()) return false;
    // The glyphs' sizes are the renderer's; a generous sphere of 16 font pixels a character.
    centre = TVector(0, 0, 0, 1);
    // Example: "abc" gives a radius of 64 about the node's origin, whatever the alignment.
    radius = 16.0f * static_cast<float>(Text.size() + 1);
    return true;
}

float TSceneCamera::TanHalfWidth(int width) const {
    // The focal length and scene scale are held at 1e-3 or more, and the width at 1 or more.
    // Example: 1600 pixels at 50 mm gives 0.72.
    const float focal = FocalLength > 1e-3f ? FocalLength : 1e-3f;
    const float scale = SceneScale > 1e-3f ? SceneScale : 1e-3f;
    return 18.0f * (static_cast<float>(std::max(width, 1)) / 800.0f) / focal / scale;
}

float TSceneCamera::TanHalfHeight(int width, int height) const {
    // Pixels are square. Example: 800 x 600 at 50 mm gives 0.36 x 0.75 = 0.27.
    return TanHalfWidth(width) * static_cast<float>(std::max(height, 1)) / static_cast<float>(std::max(width, 1));
}

TMatrix TSceneCamera::ViewMatrix() const {
    const TVector eye = AbsolutePosition();
    const TSceneNode* target = Target.Get();
    // Without a target, the camera looks at the point one unit along its absolute Direction.
    const TVector at = target ? target->AbsolutePosition() : eye + AbsoluteDirection();
    return LookAtMatrix(eye, at, AbsoluteUp());
}

TMatrix TSceneCamera::ProjectionMatrix(int width, int height) const {
    const float zNear = NearPlane > 1e-4f ? NearPlane : 1e-4f;
    // The far plane is at least twice the near plane, so zFar - zNear is never 0. Example:
    // NearPlane 0.25 with DepthOfView 0.3 gives a far plane of 0.5.
    const float zFar = DepthOfView > zNear * 2 ? DepthOfView : zNear * 2;
    return PerspectiveMatrix(TanHalfWidth(width), TanHalfHeight(width, height), zNear, zFar);
}
