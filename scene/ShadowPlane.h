#pragma once
// A shadow cast on a plane: the meshes of a subtree (the casters) flattened onto the plane along
// a directional light and drawn in one shadow colour. The plane is a rectangle of Width x Height
// in the node's xy plane about its origin, facing along its Direction; it shows nothing of its
// own, and the shadow shows only within it. Shadows draw without depth test, in their place in
// the tree (a track lays its shadow layer after the ground and before the cars), and each pixel
// darkens once however many casters cover it.
#include "scene/SceneNode.h"

#include <vector>

class TShadowPlane : public TSceneNode {
public:
    TNodeKind Kind() const override { return TNodeKind::ShadowPlane; }

    float Width = 128, Height = 128;
    TVector ShadowColour{0, 0, 0, 0.4f};
    // What casts the shadow (itself and everything shown under it) and the light that does.
    TNodeRef<TSceneNode> Casters;
    TNodeRef<TSceneLight> Light;

    // The matrix that carries an absolute point along the light onto the plane. False, with
    // out unchanged, when there is nothing to cast: no light, a light that is off, hidden or
    // runs along the plane or shines on it from behind.
    bool ShadowMatrix(TMatrix& out) const;

    struct TCaster {
        const TMeshNode* Mesh;  // what it draws
        TMatrix Matrix;         // where: the absolute matrix of the node (the proxy for a copy)
    };
    // The meshes the casters show, copies of masters included, in tree order. Nothing when the
    // casters are hidden.
    void CollectCasters(std::vector<TCaster>& out) const;

    TDrawPass DrawPass() const override;
    bool LocalBounds(TVector& centre, float& radius) const override;
};
