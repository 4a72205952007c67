/*
 * Turns a scene tree into an ordered draw list. Build takes the camera's matrices, derives the six
 * view planes, walks the tree collecting items and lights, then stable-sorts the items by pass
 * rank.
 */
#include "scene/RenderList.h"

#include <algorithm>
#include <cmath>

namespace {

// Opaque and Shadow share rank 1, so the stable sort keeps them in tree order. Items of pass None
// never reach the list, because Walk skips them.
int Rank(TDrawPass pass) {
    switch (pass) {
        case TDrawPass::Sky: return 0;
        // The shadow layer draws in its place among the opaque world: over the ground laid
        // before it, under the cars and objects that come after it.
        case TDrawPass::Opaque:
        case TDrawPass::Shadow: return 1;
        case TDrawPass::Transparent: return 3;
        case TDrawPass::Hud: return 4;
        case TDrawPass::None: break;
    }
    return 5;
}

// Takes the longest of the first three columns, so a sphere scaled by it still covers the node
// under uneven scale. Example: scale (2, 1, 3) multiplies the radius by 3.
float LargestScale(const TMatrix& m) {
    float s = 0;
    for (int c = 0; c < 3; ++c) {
        const TVector col = m.Column(c);
        s = std::max(s, Length3(TVector(col.X, col.Y, col.Z)));
    }
    return s;
}

}  // namespace

void TRenderList::Build(const TSceneNode& root, const TSceneCamera& camera, int width, int height) {
    items_.clear();
    lights_.clear();
    eye_ = camera.AbsolutePosition();
    view_ = camera.ViewMatrix();
    projection_ = camera.ProjectionMatrix(width, height);
    // The view's six planes from the rows of projection x view, each facing inwards.
    const TMatrix vp = projection_ * view_;
    const auto row = [&](int r) { return TVector(vp.At(r, 0), vp.At(r, 1), vp.At(r, 2), vp.At(r, 3)); };
    const TVector r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    const TVector raw[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (int i = 0; i < 6; ++i) {
        const float len = Length3(raw[i]);
        // A plane of zero length becomes (0, 0, 0, 1), which every sphere passes.
        planes_[i] = len > 0 ? raw[i] * (1.0f / len) : TVector(0, 0, 0, 1);
    }
    Walk(root, TMatrix::Identity(), false, false);
    std::stable_sort(items_.begin(), items_.end(), [](const TRenderItem& a, const TRenderItem& b) {
        const int ra = Rank(a.Pass), rb = Rank(b.Pass);
        if (ra != rb) return ra < rb;
        // Within one rank only transparent items reorder, farthest first; all other pairs compare
        // equal and keep tree order.
        return a.Pass == TDrawPass::Transparent && a.Distance > b.Distance;
    });
}

bool TRenderList::SphereInView(const TVector& centre, float radius) const {
    for (const TVector& p : planes_)
        if (Dot3(p, centre) + p.W < -radius) return false;
    return true;
}

void TRenderList::Walk(const TSceneNode& node, const TMatrix& parent, bool shadowLayer, bool culled) {
    if (!node.Visible) return;
    const TMatrix m = parent * node.LocalMatrix();
    // Once a node turns depth test off, its whole subtree is drawn as shadow.
    shadowLayer = shadowLayer || !node.DepthTest;
    if (node.Kind() == TNodeKind::Light) {
        const auto& light = static_cast<const TSceneLight&>(node);
        // Lights are gathered before any culling, so a light whose own sphere lies outside the
        // view still shines.
        if (light.Shining) lights_.push_back(&light);
    }
    TDrawPass pass = node.DrawPass();
    if (pass != TDrawPass::None) {
        TRenderItem item{pass, &node, &node, m, 0};
        if (node.Kind() == TNodeKind::Proxy) item.Content = static_cast<const TProxyNode&>(node).Shown();
        bool keep = true;
        if (pass != TDrawPass::Hud) {
            TVector centre(0, 0, 0, 1);
            float radius = 0;
            const bool bounded = node.LocalBounds(centre, radius);
            const TVector at = m.TransformPoint(centre);
            item.Distance = Distance3(eye_, at);
            // culled comes from ancestors only; a node's own Culling applies to its children
            // through the recursive call below. Sky is never culled or moved to the shadow pass,
            // and Hud items get no distance.
            if (culled && bounded && pass != TDrawPass::Sky) keep = SphereInView(at, radius * LargestScale(m));
            if (shadowLayer && pass != TDrawPass::Sky) item.Pass = TDrawPass::Shadow;
        }
        if (keep) items_.push_back(item);
    }
    for (std::size_t i = 0; i < node.Count(); ++i) Walk(node.Child(i), m, shadowLayer, culled || node.Culling);
}
