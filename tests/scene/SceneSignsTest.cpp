#include "scene/SceneSigns.h"

#include "tests/scene/SceneFixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace scene_signs_test {

namespace {

// One row for each line of the sign table: what a small positive formula value does to a car
// that stands at the origin with its nose along -z.
struct Sign {
    const char* what;
    std::function<void(TSceneNode&)> apply;
    std::function<bool(const TSceneNode&)> holds;
};

TVector Nose(const TSceneNode& n) { return -n.Direction(); }

const Sign kSigns[] = {
    {"a positive turn angle turns the nose left", [](TSceneNode& n) { n.SetTurnAngle(10); },
     [](const TSceneNode& n) { return Nose(n).X < -0.1f; }},
    {"a positive steer (key 2, left) as turn angle turns the wheel left", [](TSceneNode& n) { n.SetTurnAngle(30); },
     [](const TSceneNode& n) { return Nose(n).X < -0.4f; }},
    {"a negative speed moves forward", [](TSceneNode& n) { n.Move(-1.0f * 0.5f); },
     [](const TSceneNode& n) { return n.Position().Z < -0.4f; }},
    {"the car step's positive relative turn goes right", [](TSceneNode& n) { SceneSigns::TurnBy(n, 10); },
     [](const TSceneNode& n) { return Nose(n).X > 0.1f; }},
    {"the car step's positive slide goes left", [](TSceneNode& n) { SceneSigns::SlideBy(n, 1); },
     [](const TSceneNode& n) { return n.Position().X < -0.9f; }},
    {"a hit on the left side (slide by -Dt x 5) moves the car right",
     [](TSceneNode& n) { SceneSigns::SlideBy(n, -0.01f * 5); }, [](const TSceneNode& n) { return n.Position().X > 0; }},
    {"a hit on the left side (turn by Dt x 200) turns the nose right",
     [](TSceneNode& n) { SceneSigns::TurnBy(n, 0.01f * 200); }, [](const TSceneNode& n) { return Nose(n).X > 0; }},
    {"a positive pitch dips the nose", [](TSceneNode& n) { SceneSigns::SetPitch(n, 5); },
     [](const TSceneNode& n) { return Nose(n).Y < -0.05f; }},
    {"a nitro's pitch (NitroTime x -20) leans the driver back", [](TSceneNode& n) { SceneSigns::SetPitch(n, -20); },
     [](const TSceneNode& n) { return n.Up().Z > 0.3f; }},
    {"a positive roll leans the top left", [](TSceneNode& n) { SceneSigns::SetRoll(n, 5); },
     [](const TSceneNode& n) { return n.Up().X < -0.05f; }},
};

TEST(SceneSigns, EachFormulaSignMovesTheCarAsTheFormulaMeans) {
    for (const Sign& s : kSigns) {
        SCOPED_TRACE(s.what);
        TSceneNode car;
        s.apply(car);
        EXPECT_TRUE(s.holds(car));
    }
}

TEST(SceneSigns, SteeringLeftWhileDrivingForwardTurnsLeft) {
    // Step 18's turn: Dt x Steer x Speed x 0.1 with Steer > 0 (left) and Speed < 0 (forward).
    TSceneNode car;
    const float dt = 0.02f, steer = 30, speed = -20;
    SceneSigns::TurnBy(car, dt * steer * speed * 0.1f);
    EXPECT_LT(Nose(car).X, 0);
    // Drifting in that turn slides the car outwards, to the right: Dt x Drift x S, Drift > 0.
    SceneSigns::SlideBy(car, dt * 0.5f * -10);
    EXPECT_GT(car.Position().X, 0);
}

TEST(SceneSigns, SpeedingUpLiftsTheNose) {
    // PitchTarget grows with Speed - PrevSpeed, which is negative while speeding up forwards.
    TSceneNode body;
    SceneSigns::SetPitch(body, (-12.0f - -10.0f) * 15 * 0.01f);
    EXPECT_GT(Nose(body).Y, 0);
}

TEST(SceneSigns, WheelsRollForwardOnBothSides) {
    // Left wheels have up (1, 0, 0) and turn by -W, right wheels up (-1, 0, 0) and turn by W,
    // with W = Dt x Speed x WheelSpin negative when driving forward. The top of each wheel, on
    // the parent's +y, must then move forward (-z).
    const float w = 0.02f * -15 * 50.27f * 0.4f;
    struct Wheel {
        const char* side;
        TVector up;
        float turn;
    };
    for (const Wheel wheel : {Wheel{"left", {1, 0, 0}, -w}, Wheel{"right", {-1, 0, 0}, w}}) {
        SCOPED_TRACE(wheel.side);
        TSceneNode car;
        auto& node = car.Add<TSceneNode>();
        node.SetUp(wheel.up);
        // The point of the wheel's rim on top, in the wheel's own space.
        const TVector top = AffineInverse(node.LocalMatrix()).TransformPoint({0, 1, 0, 1});
        SceneSigns::TurnBy(node, wheel.turn);
        EXPECT_LT(node.LocalMatrix().TransformPoint(top).Z, -0.01f);
    }
}

TEST(SceneSigns, HeadingOfALocalDirection) {
    struct Case {
        const char* where;
        TVector direction;
        float degrees;
    };
    for (const Case c : {Case{"right", {1, 0, 0}, 90}, {"left", {-1, 0, 0}, -90}, {"behind", {0, 0, 1}, 0},
                         {"ahead and a little right", {0.01f, 0, -1}, 179.43f},
                         {"ahead and a little left", {-0.01f, 0, -1}, -179.43f}}) {
        SCOPED_TRACE(c.where);
        EXPECT_NEAR(SceneSigns::HeadingDegrees(c.direction), c.degrees, 0.01f);
    }
    EXPECT_NEAR(std::fabs(SceneSigns::HeadingDegrees({0, 0, -1})), 180, 1e-4f);
}

TEST(SceneSigns, ProbesOnLevelGroundGiveUp) {
    // A front-left, B rear-left, C rear-right of a car with its nose along -z.
    const TVector a(-1, 0, -2), b(-1, 0, 2), c(1, 0, 2);
    scenetest::ExpectNear(SceneSigns::ProbeUp(a, b, c, {0, 0, 1}), TVector(0, 1, 0));
    // Three probes in a line (a car standing on its edge) keep the last up.
    scenetest::ExpectNear(SceneSigns::ProbeUp(a, a, c, {0, 0, 1}), TVector(0, 0, 1));
    // The front lower than the rear tilts the up forward.
    EXPECT_LT(SceneSigns::ProbeUp({-1, -1, -2}, b, c, {0, 1, 0}).Z, 0);
}

}  // namespace

}  // namespace scene_signs_test
