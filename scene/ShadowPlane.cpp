/*
 * Flattens a subtree onto this plane. ShadowMatrix gives the projection along the light, while
 * CollectCasters walks the subtree through Collect and pairs each drawable mesh with its absolute
 * matrix.
 */
#include "scene/ShadowPlane.h"

#include <cmath>

namespace {

void Collect(const TSceneNode& node, const TMatrix& parent, std::vector<TShadowPlane::TCaster>& out) {
    // A hidden node returns before reaching its children, so it hides its whole branch.
    if (!node.Visible) return;
    const TMatrix m = parent * node.LocalMatrix();
    const TSceneNode* content = &node;
    // A proxy adds the node it shows but keeps its own matrix, and the proxy's own children are
    // still walked.
    if (node.Kind() == TNodeKind::Proxy) content = static_cast<const TProxyNode&>(node).Shown();
    if (content && content->Kind() == TNodeKind::Mesh) {
        const auto& mesh = static_cast<const TMeshNode&>(*content);
        if (mesh.Mesh && !mesh.Mesh->Triangles.empty()) out.push_back({&mesh, m});
    }
    for (std::size_t i = 0; i < node.Count(); ++i) Collect(node.Child(i), m, out);
}

}  // namespace

bool TShadowPlane::ShadowMatrix(TMatrix& out) const {
    const TSceneLight* light = Light.Get();
    if (!light || !light->Shining || !light->Shown()) return false;
    const TVector l = UnitOr(light->AbsoluteMatrix().TransformDirection(light->SpotDirection()), TVector());
    const TVector n = UnitOr(AbsoluteDirection(), TVector());
    const float along = Dot3(n, l);
    // A light grazing the plane would throw the shadow out to infinity.
    if (!(along > 1e-3f)) return false;
    const TVector p0 = AbsolutePosition();
    const float plane[4] = {n.X, n.Y, n.Z, -Dot3(n, p0)};
    const float dir[3] = {l.X, l.Y, l.Z};
    // x' = x - l (n.x - d) / (n.l): each point slides along the light until it lies on the plane.
    TMatrix m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) m.At(r, c) = (r == c ? 1.0f : 0.0f) - dir[r] * plane[c] / along;
    out = m;
    return true;
}

void TShadowPlane::CollectCasters(std::vector<TCaster>& out) const {
    out.clear();
    const TSceneNode* root = Casters.Get();
    if (!root || !root->Shown()) return;
    // Starting from the parent's absolute matrix lets Collect apply the root's own local matrix
    // exactly once.
    const TMatrix parent = root->Parent() ? root->Parent()->AbsoluteMatrix() : TMatrix::Identity();
    Collect(*root, parent, out);
}

TDrawPass TShadowPlane::DrawPass() const {
    return Casters && Light && Width > 0 && Height > 0 ? TDrawPass::Shadow : TDrawPass::None;
}

bool TShadowPlane::LocalBounds(TVector& centre, float& radius) const {
    centre = TVector(0, 0, 0, 1);
    // Half the diagonal: a 128 × 128 plane gives about 90.5.
    radius = 0.5f * std::sqrt(Width * Width + Height * Height);
    return true;
}
