#include "scene/SceneNode.h"

#include "tests/scene/SceneFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace scene_node_test {

using scenetest::ExpectNear;

namespace {

// The nose of a node, the way a car has it, in absolute terms.
TVector Nose(const TSceneNode& n) { return -n.AbsoluteDirection(); }

void ExpectOrthonormal(const TSceneNode& n) {
    EXPECT_NEAR(Length3(n.Direction()), 1, 1e-5f);
    EXPECT_NEAR(Length3(n.Up()), 1, 1e-5f);
    EXPECT_NEAR(Length3(n.Right()), 1, 1e-5f);
    EXPECT_NEAR(Dot3(n.Direction(), n.Up()), 0, 1e-5f);
    EXPECT_NEAR(Dot3(n.Right(), n.Up()), 0, 1e-5f);
    // Right-handed: right x up = direction.
    ExpectNear(Cross3(n.Right(), n.Up()), n.Direction(), 1e-5f);
}

TEST(SceneMath, AffineInverseUndoesTurnsScalesAndMoves) {
    TSceneNode n;
    n.SetPosition(3, -2, 7);
    n.SetScale(2, 0.5f, 4);
    n.SetTurnAngle(33);
    n.SetPitchAngle(-12);
    n.SetRollAngle(71);
    const TMatrix m = n.LocalMatrix();
    const TMatrix both = AffineInverse(m) * m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(both.At(r, c), r == c ? 1 : 0, 1e-5f) << r << "," << c;
    // A flattened matrix has no inverse: the identity comes back instead of NaN.
    n.SetScale(1, 0, 1);
    EXPECT_EQ(AffineInverse(n.LocalMatrix()), TMatrix::Identity());
}

TEST(SceneMath, ShortVectorsKeepTheLastGoodDirection) {
    const TVector last(0, 0, 1);
    for (const TVector v : {TVector(0, 0, 0), TVector(1e-7f, 0, 0), TVector(NAN, 0, 0)}) {
        SCOPED_TRACE(testing::Message() << v.X);
        EXPECT_EQ(UnitOr(v, last), last);
    }
    ExpectNear(UnitOr(TVector(2, 10, 2), last), TVector(0.19245f, 0.96225f, 0.19245f));
}

TEST(TSceneNode, NestedTurnsAndScalesGiveAbsolutePositions) {
    TSceneNode root;
    auto& a = root.Add<TSceneNode>();
    a.SetPosition(10, 0, 0);
    a.SetTurnAngle(90);  // nose from -z to -x
    a.SetScale(2);
    auto& b = a.Add<TSceneNode>();
    b.SetPosition(0, 0, -2);  // two units ahead of a, doubled by a's scale
    b.SetTurnAngle(90);       // a further quarter: the nose now faces +z
    auto& c = b.Add<TSceneNode>();
    c.SetPosition(1, 0, 0);   // one unit to b's right
    auto& d = c.Add<TSceneNode>();
    d.SetPosition(0, 3, 0);
    d.SetPitchAngle(90);      // the nose up

    ExpectNear(b.AbsolutePosition(), TVector(6, 0, 0));
    ExpectNear(c.AbsolutePosition(), TVector(4, 0, 0));
    ExpectNear(d.AbsolutePosition(), TVector(4, 6, 0));
    ExpectNear(Nose(a), TVector(-1, 0, 0));
    ExpectNear(Nose(c), TVector(0, 0, 1));
    ExpectNear(Nose(d), TVector(0, 1, 0));
    ExpectNear(d.AbsoluteUp(), TVector(0, 0, -1));
}

TEST(TSceneNode, AnglesAreAbsoluteAndNeverDrift) {
    TSceneNode once;
    once.SetTurnAngle(30);
    once.SetPitchAngle(20);
    once.SetRollAngle(-15);
    TSceneNode often;
    for (int i = 0; i < 1000; ++i) {  // set every frame, in changing order, as the car step does
        often.SetRollAngle(static_cast<float>(i % 7) * 3);
        often.SetPitchAngle(static_cast<float>(i % 5) * -4);
        often.SetTurnAngle(static_cast<float>(i % 3) * 11);
    }
    often.SetTurnAngle(30);
    often.SetPitchAngle(20);
    often.SetRollAngle(-15);
    ExpectNear(often.Direction(), once.Direction(), 1e-5f);
    ExpectNear(often.Up(), once.Up(), 1e-5f);
    EXPECT_FLOAT_EQ(often.TurnAngle(), 30);

    // A direct change of orientation keeps the angle: the node turns about its own rest from
    // there, as a start point turned by 90 and then pointed elsewhere would.
    TSceneNode n;
    n.SetDirection({1, 0, 0});
    n.SetTurnAngle(90);
    ExpectNear(n.Direction(), TVector(0, 0, -1));
    n.SetTurnAngle(0);
    ExpectNear(n.Direction(), TVector(1, 0, 0));
    n.ResetRotations();
    EXPECT_EQ(n.TurnAngle(), 0);
    ExpectNear(n.Direction(), TVector(0, 0, 1));
}

TEST(TSceneNode, RelativeMovesFollowTheNodesAxes) {
    TSceneNode root;
    auto& car = root.Add<TSceneNode>();
    car.SetTurnAngle(90);  // nose to -x, right to -z
    car.Move(-5);          // a negative move goes forward
    ExpectNear(car.Position(), TVector(-5, 0, 0));
    car.Slide(2);
    ExpectNear(car.Position(), TVector(-5, 0, -2));
    car.Turn(90);  // a positive turn goes left, as the angle: the nose now faces +z
    ExpectNear(Nose(car), TVector(0, 0, 1));
    EXPECT_FLOAT_EQ(car.TurnAngle(), 90);
    car.Move(-1);
    ExpectNear(car.Position(), TVector(-5, 0, -1));
    ExpectOrthonormal(car);
}

TEST(TSceneNode, PointToAimsTheDirectionAtAnAbsolutePoint) {
    TSceneNode root;
    auto& parent = root.Add<TSceneNode>();
    parent.SetPosition(100, 5, 100);
    parent.SetTurnAngle(-40);
    parent.SetScale(1, 2, 1);
    auto& eye = parent.Add<TSceneNode>();
    eye.SetPosition(3, 1, -2);
    const TVector target(90, 20, 130);
    eye.PointTo(target, {0, 1, 0});
    ExpectNear(eye.AbsoluteDirection(), UnitOr(target - eye.AbsolutePosition(), {}), 1e-4f);
    EXPECT_GT(eye.AbsoluteUp().Y, 0.5f);  // up stays as near the given up as it can
    ExpectOrthonormal(eye);

    // A node facing another node: a label turned to the camera has its face (+z) towards it.
    auto& camera = root.Add<TSceneNode>();
    camera.SetPosition(0, 10, 0);
    eye.PointTo(camera, {0, 1, 0});
    ExpectNear(eye.AbsoluteDirection(), UnitOr(camera.AbsolutePosition() - eye.AbsolutePosition(), {}), 1e-4f);

    // A target on the node itself has no direction: nothing changes.
    const TVector before = eye.Direction();
    eye.PointTo(eye.AbsolutePosition(), {0, 1, 0});
    ExpectNear(eye.Direction(), before, 1e-5f);
}

TEST(TSceneNode, DirectionAndUpStaySquareAndIgnoreVectorsWithoutDirection) {
    TSceneNode n;
    n.SetDirection({0, 0, 0});
    ExpectNear(n.Direction(), TVector(0, 0, 1));
    n.SetDirection({1, 0, 1});
    ExpectNear(n.Direction(), TVector(0.70711f, 0, 0.70711f));
    ExpectNear(n.Up(), TVector(0, 1, 0));
    n.SetUp({0, 1, 1});  // a slope: the heading stays as near as it can
    ExpectOrthonormal(n);
    ExpectNear(n.Up(), UnitOr(TVector(0, 1, 1), {}));
    EXPECT_GT(n.Direction().X, 0.6f);
    n.SetUp({1e-9f, 0, 0});
    ExpectNear(n.Up(), UnitOr(TVector(0, 1, 1), {}));
    // A direction along the up: the old right decides the new up, and nothing is NaN.
    n.SetDirection(n.Up());
    ExpectOrthonormal(n);
    // The wheels' set-up: up along x lays the node's y axis along the parent's x.
    TSceneNode wheel;
    wheel.SetUp({1, 0, 0});
    ExpectNear(wheel.Direction(), TVector(0, 0, 1));
    ExpectNear(wheel.Right(), TVector(0, -1, 0));
}

TEST(TSceneNode, AbsoluteSettersGoThroughTheParent) {
    TSceneNode root;
    auto& parent = root.Add<TSceneNode>();
    parent.SetPosition(7, 1, -3);
    parent.SetTurnAngle(63);
    parent.SetScale(2, 3, 0.5f);
    auto& n = parent.Add<TSceneNode>();
    n.SetAbsolutePosition({1, 2, 3});
    ExpectNear(n.AbsolutePosition(), TVector(1, 2, 3));
    n.SetAbsoluteDirection({0, 0, -1});
    ExpectNear(n.AbsoluteDirection(), TVector(0, 0, -1));
    n.SetAbsoluteUp({0, 1, 0});
    ExpectNear(n.AbsoluteUp(), TVector(0, 1, 0));
}

struct Recorder : TSceneNode {
    Recorder(std::vector<std::string>& log, std::string name) : log_(log) { Name = std::move(name); }
    ~Recorder() override { log_.push_back(Name); }
    std::vector<std::string>& log_;
};

TEST(TSceneNode, ChildrenKeepTheirOrderAndGoWithTheirParent) {
    std::vector<std::string> freed;
    auto root = std::make_unique<TSceneNode>();
    auto& cars = root->Add<TSceneNode>();
    for (const char* name : {"car0", "car1", "car2"}) cars.Add<Recorder>(freed, name);
    cars.InsertChild(0, std::make_unique<Recorder>(freed, "sky"));
    ASSERT_EQ(cars.Count(), 4u);
    EXPECT_EQ(cars.Child(0).Name, "sky");
    EXPECT_EQ(cars.Child(2).Index(), 2u);
    EXPECT_EQ(cars.FindChild("car1"), &cars.Child(2));
    EXPECT_EQ(cars.FindChild("none"), nullptr);
    EXPECT_THROW(cars.InsertChild(9, std::make_unique<TSceneNode>()), std::out_of_range);

    TNodeRef<TSceneNode> car1(&cars.Child(2));
    TNodeRef<TSceneNode> grandchild(&cars.Child(2).Add<Recorder>(freed, "wheel"));
    cars.Child(2).Free();
    EXPECT_EQ(freed, (std::vector<std::string>{"car1", "wheel"}));  // the node, then its subtree
    EXPECT_FALSE(car1);
    EXPECT_FALSE(grandchild);
    EXPECT_EQ(cars.Child(2).Name, "car2");

    std::unique_ptr<TSceneNode> taken = cars.Child(0).Detach();
    EXPECT_EQ(taken->Parent(), nullptr);
    EXPECT_EQ(cars.Count(), 2u);
    EXPECT_THROW(root->Free(), std::logic_error);  // a root belongs to whoever made it

    freed.clear();
    root.reset();
    EXPECT_EQ(freed, (std::vector<std::string>{"car2", "car0"}));  // last to first
}

TEST(TSceneNode, LinksReadNullOnceTheirNodeIsGone) {
    auto node = std::make_unique<TSceneNode>();
    TNodeLink a(node.get());
    TNodeLink b = a;
    TNodeLink c;
    c = b;
    TNodeLink moved = std::move(b);
    EXPECT_EQ(a.Get(), node.get());
    EXPECT_EQ(moved.Get(), node.get());
    node.reset();
    EXPECT_EQ(a.Get(), nullptr);
    EXPECT_EQ(c.Get(), nullptr);
    EXPECT_EQ(moved.Get(), nullptr);
    c = a;  // copying a dead link is still safe
    EXPECT_EQ(c.Get(), nullptr);
}

TEST(TSceneNode, AHiddenParentHidesTheSubtree) {
    TSceneNode root;
    auto& holder = root.Add<TSceneNode>();
    auto& leaf = holder.Add<TSceneNode>();
    EXPECT_TRUE(leaf.Shown());
    holder.Visible = false;
    EXPECT_TRUE(leaf.Visible);
    EXPECT_FALSE(leaf.Shown());
}

TEST(TProxyNode, ShowsItsMasterOrAFrameEvenWhenTheMasterIsHidden) {
    TSceneNode root;
    auto& master = root.Add<TSceneNode>();
    master.Visible = false;
    auto& frame0 = master.Add<TMeshNode>();
    auto& frame1 = master.Add<TMeshNode>();
    auto& proxy = root.Add<TProxyNode>();
    EXPECT_EQ(proxy.Shown(), nullptr);
    proxy.Master = &master;
    EXPECT_EQ(proxy.Shown(), &master);
    proxy.Frame = 1;
    EXPECT_EQ(proxy.Shown(), &frame1);
    proxy.Frame = 2;
    EXPECT_EQ(proxy.Shown(), nullptr);  // no such frame
    proxy.Frame = 0;
    auto& ofProxy = root.Add<TProxyNode>();
    ofProxy.Master = &proxy;
    EXPECT_EQ(ofProxy.Shown(), &frame0);  // followed to the end
    auto& loop = root.Add<TProxyNode>();
    loop.Master = &loop;
    EXPECT_EQ(loop.Shown(), nullptr);
    master.Free();
    EXPECT_EQ(proxy.Shown(), nullptr);
    EXPECT_EQ(ofProxy.Shown(), nullptr);
}

TEST(THudSprite, RotatesCounterClockwiseOnTheScreen) {
    THudSprite s;
    s.X = 42;
    s.Y = 42;
    s.Width = 64;
    s.Height = 32;
    struct Case {
        float rotation;
        TVector topLeft;  // where the picture's top-left corner lands (y down)
    };
    for (const Case c : {Case{0, {10, 26, 0, 1}}, {90, {26, 74, 0, 1}}, {180, {74, 58, 0, 1}}, {270, {58, 10, 0, 1}}}) {
        SCOPED_TRACE(c.rotation);
        s.Rotation = c.rotation;
        ExpectNear(s.ScreenCorners()[0], c.topLeft, 1e-3f);
    }
    // At 270 the picture's up (top edge's middle minus centre) points right on the screen.
    s.Rotation = 270;
    const auto k = s.ScreenCorners();
    const TVector topMiddle = (k[0] + k[1]) * 0.5f;
    EXPECT_NEAR(topMiddle.X - s.X, 16, 1e-3f);
    EXPECT_NEAR(topMiddle.Y - s.Y, 0, 1e-3f);
}

TEST(TSceneCamera, EveryWidthSeesTheSameAngleAndSceneScaleZooms) {
    TSceneCamera camera;
    for (const int width : {320, 640, 800, 950, 1024, 1600}) {
        SCOPED_TRACE(width);
        camera.FocalLength = static_cast<float>(width) / 800.0f * 50.0f;
        EXPECT_NEAR(camera.TanHalfWidth(width), 0.36f, 1e-6f);
        EXPECT_NEAR(camera.TanHalfHeight(width, width * 3 / 4), 0.27f, 1e-3f);
    }
    camera.SceneScale = 0.5f;
    EXPECT_NEAR(camera.TanHalfWidth(1600), 0.72f, 1e-6f);  // more to see
    camera.FocalLength = 0;
    camera.SceneScale = 0;
    EXPECT_TRUE(std::isfinite(camera.TanHalfWidth(800)));
}

TEST(TSceneCamera, LooksAtItsTargetOrAlongItsDirection) {
    TSceneNode root;
    auto& target = root.Add<TSceneNode>();
    target.SetPosition(10, 0, 10);
    auto& camera = root.Add<TSceneCamera>();
    camera.SetPosition(10, 4, 16);
    camera.Target = &target;
    const TVector seen = camera.ViewMatrix().TransformPoint(target.AbsolutePosition());
    EXPECT_NEAR(seen.X, 0, 1e-4f);
    EXPECT_NEAR(seen.Y, 0, 1e-4f);
    EXPECT_NEAR(seen.Z, -std::sqrt(52.0f), 1e-4f);  // in front of the eye, along -z
    target.Free();
    const TVector ahead = camera.ViewMatrix().TransformPoint(camera.AbsolutePosition() + camera.AbsoluteDirection());
    ExpectNear(ahead, TVector(0, 0, -1));
}

TEST(TSceneLight, SpotDirectionIsUnitAndKeptWhenGivenNone) {
    TSceneLight sun;
    sun.SetSpotDirection(TVector(356, 100, 256) - TVector(256, 0, 256));
    ExpectNear(sun.SpotDirection(), TVector(0.70711f, 0.70711f, 0));
    sun.SetSpotDirection(TVector(256, 0, 256) - TVector(256, 0, 256));  // a sun over the middle
    ExpectNear(sun.SpotDirection(), TVector(0.70711f, 0.70711f, 0));
}

}  // namespace

}  // namespace scene_node_test
