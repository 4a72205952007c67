#pragma once
// Collision tests between nodes, each taken as the cube of side 1 about its origin carried through
// its absolute matrix: a box with the node's position, turn and scale (a scale of (2, 1, 4) is a
// 2 x 1 x 4 box). Boxes touch when they overlap or meet face to face; a box inside another
// touches it. The test is by separating axes, so turned boxes are exact.
//
// CheckCollisions reports every touching pair once, in a fixed order: by the earlier-added
// node of the pair, then by the later one, each call as (earlier, later). A handler that writes
// into both nodes of its pair thus leaves the value of the last pair in that order.
#include "scene/SceneNode.h"

#include <functional>
#include <vector>

class TCollisionManager {
public:
    std::function<void(TSceneNode& first, TSceneNode& second)> OnCollision;

    // Adds the node (once; a second Add changes nothing). A node that is freed drops out.
    void Add(const TSceneNode& node);
    void Remove(const TSceneNode& node);
    // The nodes still there.
    std::size_t Count() const;

    // Calls OnCollision for every touching pair, in the order above. Hidden nodes are tested as
    // well; what a hidden node means is the handler's to say. Every box is taken once, before
    // the first call, so all pairs of one check see the same moment. A handler may add, remove
    // or free nodes: pairs with a node gone are passed over, new nodes wait for the next check.
    void CheckCollisions();

    // Whether the two boxes touch.
    static bool BoxesTouch(const TMatrix& a, const TMatrix& b);

private:
    struct Box {
        TVector Centre;
        TVector Half[3];  // half edges: the matrix's columns halved, so they carry the size
        float Reach = 0;  // no point of the box lies farther from its centre
    };
    static Box BoxOf(const TMatrix& m);
    static bool Touch(const Box& a, const Box& b);
    static bool SeparatedAlong(const TVector& axis, const Box& a, const Box& b);

    std::vector<TNodeLink> nodes_;
    std::vector<Box> boxes_;  // kept between checks
};
