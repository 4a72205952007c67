#pragma once
// What a frame draws, in drawing order: the sky, the opaque world and the shadow layer (subtrees
// without depth test) together in tree order, so a shadow darkens what was drawn before it and
// what comes after covers it, the transparent things farthest first, then the HUD in tree order. A hidden node hides its subtree; a proxy draws its master's content where the
// proxy stands, hidden master or not. Under a node with Culling set, each thing is left out when
// its bounding sphere lies wholly outside the view; nothing else is culled. The renderer draws
// exactly this list, so the order is settled here, without GL.
#include "scene/SceneNode.h"

#include <vector>

struct TRenderItem {
    TDrawPass Pass = TDrawPass::None;
    const TSceneNode* Node = nullptr;     // placed by Matrix
    const TSceneNode* Content = nullptr;  // what it draws: Node, or what the proxy Node shows
    TMatrix Matrix;                       // Node's absolute matrix
    float Distance = 0;                   // from the eye to the centre of what it draws
};

class TRenderList {
public:
    // The scene under root as camera sees it in a view of width x height pixels.
    void Build(const TSceneNode& root, const TSceneCamera& camera, int width, int height);

    const std::vector<TRenderItem>& Items() const { return items_; }
    // Shining lights that are shown, in tree order, culled or not.
    const std::vector<const TSceneLight*>& Lights() const { return lights_; }
    const TMatrix& View() const { return view_; }
    const TMatrix& Projection() const { return projection_; }
    const TVector& Eye() const { return eye_; }

    // Whether a sphere (absolute centre and radius) reaches into the view of the last Build.
    bool SphereInView(const TVector& centre, float radius) const;

private:
    void Walk(const TSceneNode& node, const TMatrix& parent, bool shadowLayer, bool culled);

    std::vector<TRenderItem> items_;
    std::vector<const TSceneLight*> lights_;
    TMatrix view_, projection_;
    TVector eye_;
    TVector planes_[6];
};
