/*
 * Tests TCollisionManager. BoxesTouch decides from two local matrices whether the unit cubes they
 * place, turn, pitch and scale overlap. CheckCollisions reports each touching pair of registered
 * nodes through OnCollision. The fixture's Box adds a named node to the tree and registers it, and
 * Check collects the reported pairs as name strings for comparison.
 */
#include "scene/Collision.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace collision_test {

namespace {

struct Placement {
    TVector position;
    TVector scale{1, 1, 1};
    float turn = 0, pitch = 0;
};

// A throwaway node turns a placement into the same local matrix a scene node would use.
TMatrix MatrixOf(const Placement& p) {
    TSceneNode n;
    n.SetPosition(p.position);
    n.SetScale(p.scale);
    n.SetTurnAngle(p.turn);
    n.SetPitchAngle(p.pitch);
    return n.LocalMatrix();
}

TEST(TCollisionManager, BoxesTouchByTheirTurnedScaledShapes) {
    struct Case {
        const char* what;
        Placement a, b;
        bool touch;
    };
    // The cases fit cubes of side 1 centred on their position: 1 apart they touch face to face. A
    // cube turned 45 degrees reaches 0.5·√2 ≈ 0.71 sideways, so with the other cube's 0.5 the
    // reach is about 1.21: touching at 1.15 but not at 1.25.
    const Case cases[] = {
        {"apart", {{0, 0, 0}}, {{1.2f, 0, 0}}, false},
        {"face to face", {{0, 0, 0}}, {{1, 0, 0}}, true},
        {"overlapping", {{0, 0, 0}}, {{0.5f, 0.5f, 0.5f}}, true},
        {"apart on the diagonal, though their boxes along the axes would overlap",
         {{0, 0, 0}, {1, 1, 1}, 45}, {{1.3f, 0, 1.3f}, {1, 1, 1}, 45}, false},
        {"turned corner into the other", {{0, 0, 0}, {1, 1, 1}, 45}, {{1.15f, 0, 0}}, true},
        {"turned corner short of the other", {{0, 0, 0}, {1, 1, 1}, 45}, {{1.25f, 0, 0}}, false},
        {"scaled long enough to reach", {{0, 0, 0}, {5, 1, 1}}, {{2.9f, 0, 0}}, true},
        {"scaled too short", {{0, 0, 0}, {5, 0.1f, 1}}, {{0, 0.6f, 0}}, false},
        {"nested: a small box inside a big one", {{0, 0, 0}, {10, 10, 10}}, {{1, 2, 3}, {0.5f, 0.5f, 0.5f}}, true},
        {"pitched into reach", {{0, 0, 0}, {1, 1, 4}, 0, 30}, {{0, 1.4f, -1.5f}}, true},
        {"flat as a sheet, crossing", {{0, 0, 0}, {4, 0, 4}}, {{1, 0, 1}, {0.2f, 3, 0.2f}}, true},
        {"flat as a sheet, above", {{0, 0, 0}, {4, 0, 4}}, {{1, 0.2f, 1}, {0.2f, 0.2f, 0.2f}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TCollisionManager::BoxesTouch(MatrixOf(c.a), MatrixOf(c.b)), c.touch);
        // The result must not depend on argument order.
        EXPECT_EQ(TCollisionManager::BoxesTouch(MatrixOf(c.b), MatrixOf(c.a)), c.touch);
    }
}

class Collisions : public testing::Test {
protected:
    TSceneNode& Box(const std::string& name, TVector at, TSceneNode* parent = nullptr) {
        auto& n = (parent ? *parent : root).Add<TSceneNode>();
        n.Name = name;
        n.SetPosition(at);
        manager.Add(n);
        return n;
    }
    std::vector<std::string> Check() {
        std::vector<std::string> pairs;
        // Rebound on every call so the lambda captures this call's vector.
        manager.OnCollision = [&](TSceneNode& a, TSceneNode& b) { pairs.push_back(a.Name + "-" + b.Name); };
        manager.CheckCollisions();
        return pairs;
    }
    TSceneNode root;
    TCollisionManager manager;
};

TEST_F(Collisions, EveryTouchingPairOnceInTheOrderTheyWereAdded) {
    Box("a", {0, 0, 0});
    Box("b", {0.5f, 0, 0});
    Box("far", {50, 0, 0});
    Box("c", {0.25f, 0.5f, 0});
    // c at (0.25, 0.5) is exactly 0.5 from a on y, so faces that just meet count; far never pairs.
    // Each pair names the earlier-added box first.
    EXPECT_EQ(Check(), (std::vector<std::string>{"a-b", "a-c", "b-c"}));
}

TEST_F(Collisions, BoxesGoThroughTheirAbsoluteMatrices) {
    auto& car = root.Add<TSceneNode>();
    car.SetPosition(100, 0, 100);
    car.SetTurnAngle(90);
    auto& front = Box("front", {0, 0, -2}, &car);  // two ahead of a car that faces -x
    Box("wall", {97.6f, 0, 100});
    // Turned 90 degrees, the front box at local z -2 lands near x 98, within 1 of the wall at
    // 97.6.
    EXPECT_EQ(Check(), (std::vector<std::string>{"front-wall"}));
    car.SetTurnAngle(0);
    // Unturned, the front box sits at (100, 0, 98), more than a box width from the wall in x.
    EXPECT_TRUE(Check().empty());
    front.SetScale(1, 1, 6);  // a long front box reaches the wall again
    car.SetTurnAngle(90);
    EXPECT_EQ(Check().size(), 1u);
}

TEST_F(Collisions, TheLastPairInOrderWritesLast) {
    // As the track's handler does: each box takes the other's tag as its tag float.
    auto& car = Box("car", {0, 0, 0});
    car.Tag = 100;
    auto& pickup = Box("pickup", {0.5f, 0, 0});
    pickup.Tag = -1;
    auto& checkpoint = Box("checkpoint", {-0.6f, 0, 0});  // clear of the pick-up
    checkpoint.Tag = 3;
    manager.OnCollision = [](TSceneNode& a, TSceneNode& b) {
        a.TagFloat = static_cast<float>(b.Tag);
        b.TagFloat = static_cast<float>(a.Tag);
    };
    // Pickup at 0.5 and checkpoint at -0.6 are 1.1 apart, so only the car's two pairs fire, and
    // the second callback overwrites the car's value from the first.
    manager.CheckCollisions();
    EXPECT_EQ(car.TagFloat, 3);  // car-pickup came first, car-checkpoint after it
    EXPECT_EQ(pickup.TagFloat, 100);
    EXPECT_EQ(checkpoint.TagFloat, 100);
}

TEST_F(Collisions, FreedAndRemovedNodesDropOutEvenInTheMiddleOfACheck) {
    auto& a = Box("a", {0, 0, 0});
    Box("b", {0.5f, 0, 0});
    auto& c = Box("c", {0.25f, 0, 0});
    manager.Add(a);  // a second time: still one entry
    // Adding an already registered node leaves the count at three.
    EXPECT_EQ(manager.Count(), 3u);
    std::vector<std::string> pairs;
    manager.OnCollision = [&](TSceneNode& x, TSceneNode& y) {
        pairs.push_back(x.Name + "-" + y.Name);
        if (y.Name == "b") root.Child(2).Free();  // c goes while the pairs are walked
    };
    manager.CheckCollisions();
    // After a-b the callback frees c, the root's third child, so a-c and b-c are never reported
    // and the manager drops c from its count.
    EXPECT_EQ(pairs, (std::vector<std::string>{"a-b"}));
    EXPECT_EQ(manager.Count(), 2u);
    (void)c;
    manager.Remove(a);
    EXPECT_EQ(manager.Count(), 1u);
    // A single remaining box has no pair to report.
    EXPECT_TRUE(Check().empty());
}

}  // namespace

}  // namespace collision_test
