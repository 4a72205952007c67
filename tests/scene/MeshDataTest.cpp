/*
 * Tests TMeshData built with the Grid fixture. Finish checks indices, groups and texture
 * coordinates, normalises the groups and takes the bounds, with an optional octree depth.
 * RayCastDown then finds the highest surface at or below a start point, straight down, and its
 * octree answers must match RayCastDownEveryTriangle. CornerNormals gives one normal per triangle
 * corner, smoothed on gentle slopes and kept apart at sharp creases.
 */
#include "scene/MeshData.h"

#include "tests/scene/SceneFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <stdexcept>

namespace mesh_data_test {

using scenetest::ExpectNear;
using scenetest::Grid;

namespace {

// Two squares of 10 x 10 side by side; the right one rises along x.
TMeshData Ramp(int octreeDepth) {
    // Height is 0 up to x = 10, then rises by 0.5 per unit: 2.5 at x = 15 and 5 at the far edge x
    // = 20.
    TMeshData m = Grid(2, 20, [](float x, float) { return x > 10 ? (x - 10) * 0.5f : 0.0f; });
    m.Finish(octreeDepth);
    return m;
}

// Smooth terrain with heights between -8 and 8, for the random ray test.
float Hills(float x, float z) { return 6 * std::sin(x * 0.05f) * std::cos(z * 0.07f) + 2 * std::sin(x * 0.31f + z * 0.23f); }

TEST(TMeshData, FinishGivesEveryTriangleOneGroupAndTakesTheBounds) {
    TMeshData m = Grid(2, 20, [](float, float) { return 0.0f; });  // 8 triangles
    // Face 1 is named twice in road and once in grass, group empty lists nothing, and faces 3 to 7
    // are in no group.
    m.Groups = {{"road", {0, 1, 1}}, {"grass", {1, 2}}, {"empty", {}}};
    m.Finish();
    // The empty group is dropped and an unnamed group of left-over faces takes its place, so three
    // remain.
    ASSERT_EQ(m.Groups.size(), 3u);
    EXPECT_EQ(m.Groups[0], (TMeshGroup{"road", {0, 1}}));   // a face named twice counts once
    EXPECT_EQ(m.Groups[1], (TMeshGroup{"grass", {2}}));     // the first group keeps it
    EXPECT_EQ(m.Groups[2], (TMeshGroup{"", {3, 4, 5, 6, 7}}));  // the rest: no material
    ExpectNear(m.BoundsMin(), TVector(0, 0, 0));
    ExpectNear(m.BoundsMax(), TVector(20, 0, 20));
    // The radius runs from the box centre (10, 0, 10) to a corner: √(10² + 10²) = √200.
    EXPECT_NEAR(m.BoundsRadius(), std::sqrt(200.0f), 1e-4f);

    // Each spoiler breaks one rule: a vertex index past the end, a group naming face 8 when faces
    // run 0 to 7, and one texture coordinate fewer than positions.
    const std::vector<std::function<void(TMeshData&)>> spoil = {
        [](TMeshData& d) { d.Triangles[0][1] = 99; },
        [](TMeshData& d) { d.Groups = {{"x", {8}}}; },
        [](TMeshData& d) { d.TexCoords.pop_back(); },
    };
    for (const auto& bad : spoil) {
        TMeshData d = Grid(2, 20, [](float, float) { return 0.0f; });
        bad(d);
        EXPECT_THROW(d.Finish(), std::invalid_argument);
    }
}

TEST(TMeshData, RayCastDownHitsEdgesAndCornersAndMissesBesideAndBelow) {
    struct Case {
        const char* what;
        float x, yFrom, z;
        bool hit;
        float y;
    };
    // Points on shared edges, inner corners and the mesh border all count as hits. A start below
    // the surface misses, since the ray only goes down, while a start exactly on the surface hits.
    const Case cases[] = {
        {"inside the flat square", 4, 10, 3, true, 0},
        {"on the slope", 15, 10, 5, true, 2.5f},
        {"on a diagonal shared by two triangles", 5, 10, 5, true, 0},
        {"on the edge between the squares", 10, 10, 7, true, 0},
        {"on an inner corner", 10, 10, 10, true, 0},
        {"on the mesh's outer edge", 20, 10, 13, true, 5},
        {"on the far corner", 20, 10, 20, true, 5},
        {"on the outer corner", 0, 10, 0, true, 0},
        {"just outside", 20.001f, 10, 5, false, 0},
        {"beside the mesh", -3, 10, 5, false, 0},
        {"from below the surface", 15, 2, 5, false, 0},
        {"from the surface itself", 15, 2.5f, 5, true, 2.5f},
    };
    // Depth 0 and deeper octrees must give the same answers.
    for (const int depth : {0, 1, 3}) {
        const TMeshData m = Ramp(depth);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", octree depth " << depth);
            const auto hit = m.RayCastDown(c.x, c.yFrom, c.z);
            ASSERT_EQ(hit.has_value(), c.hit);
            if (!hit) continue;
            ExpectNear(hit->Point, TVector(c.x, c.y, c.z));
            EXPECT_NEAR(Length3(hit->Normal), 1, 1e-5f);
            EXPECT_GT(hit->Normal.Y, 0);  // towards where the ray came from
        }
    }
    const auto slope = Ramp(3).RayCastDown(15, 10, 5);
    // The slope y = 0.5·(x - 10) has a normal along (-0.5, 1, 0).
    ExpectNear(slope->Normal, UnitOr(TVector(-0.5f, 1, 0), {}));
}

TEST(TMeshData, TheHighestSurfaceBelowTheStartWins) {
    // A floor at 0 and a roof at 10 over it: from above the roof hits, from between the floor.
    TMeshData m = Grid(1, 10, [](float, float) { return 0.0f; });
    const TMeshData roof = Grid(1, 10, [](float, float) { return 10.0f; });
    // The roof's vertices follow the floor's, so its triangle indices are shifted by the floor's
    // vertex count.
    const auto base = static_cast<std::uint32_t>(m.Positions.size());
    m.Positions.insert(m.Positions.end(), roof.Positions.begin(), roof.Positions.end());
    m.TexCoords.insert(m.TexCoords.end(), roof.TexCoords.begin(), roof.TexCoords.end());
    for (auto t : roof.Triangles) m.Triangles.push_back({t[0] + base, t[1] + base, t[2] + base});
    m.Finish(3);
    EXPECT_FLOAT_EQ(m.RayCastDown(5, 20, 5)->Point.Y, 10);
    // From y = 9 the roof at 10 lies above the start and is skipped.
    EXPECT_FLOAT_EQ(m.RayCastDown(5, 9, 5)->Point.Y, 0);
}

TEST(TMeshData, TheOctreeFindsWhatEveryTriangleFinds) {
    TMeshData m = Grid(32, 512, Hills);
    m.Finish(3);
    std::mt19937 rng(4711);
    // The range runs past the 0 to 512 grid on both sides, so misses are tested too.
    std::uniform_real_distribution<float> where(-8, 520);
    const float step = 512.0f / 32;
    for (int i = 0; i < 3000; ++i) {
        float x = where(rng), z = where(rng);
        if (i % 3 == 0) x = std::round(x / step) * step;  // on grid lines and corners too
        if (i % 5 == 0) z = std::round(z / step) * step;
        // Every seventh ray starts at -2, below much of the hills, to test misses from underneath.
        const float yFrom = i % 7 == 0 ? -2.0f : 50.0f;
        SCOPED_TRACE(testing::Message() << x << ", " << yFrom << ", " << z);
        const auto fast = m.RayCastDown(x, yFrom, z);
        const auto slow = m.RayCastDownEveryTriangle(x, yFrom, z);
        ASSERT_EQ(fast.has_value(), slow.has_value());
        if (!fast) continue;
        // The octree must find the very same surface point, so the heights are compared exactly.
        EXPECT_EQ(fast->Point.Y, slow->Point.Y);
        ExpectNear(fast->Normal, slow->Normal, 1e-6f);
    }
}

TEST(TMeshData, CornerNormalsKeepCreasesAndSmoothHills) {
    // A closed cube of eight shared corners: every face keeps its own normal.
    TMeshData cube;
    // Corner i takes x, y and z from its bits 0, 1 and 2, with w = 1.
    for (int i = 0; i < 8; ++i)
        cube.Positions.push_back({static_cast<float>(i & 1), static_cast<float>((i >> 1) & 1),
                                  static_cast<float>((i >> 2) & 1), 1});
    cube.Triangles = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                      {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    cube.Finish();
    const auto normals = cube.CornerNormals();
    // Three normals per triangle, in triangle order: 12 × 3 = 36.
    ASSERT_EQ(normals.size(), 36u);
    for (std::size_t t = 0; t < 12; ++t) {
        const auto& tri = cube.Triangles[t];
        const TVector face = UnitOr(Cross3(cube.Positions[tri[1]] - cube.Positions[tri[0]],
                                           cube.Positions[tri[2]] - cube.Positions[tri[0]]),
                                    {});
        // At the cube's sharp edges nothing is smoothed: every corner keeps its face's normal.
        for (std::size_t k = 0; k < 3; ++k) ExpectNear(normals[t * 3 + k], face, 1e-5f);
    }
    // A gentle hill: the corners shared by several faces lean between them.
    TMeshData hill = Grid(4, 40, [](float x, float) { return x * x * 0.01f; });
    hill.Finish();
    const auto smooth = hill.CornerNormals();
    for (const TVector& n : smooth) {
        EXPECT_NEAR(Length3(n), 1, 1e-5f);
        // The slope 0.02·x is at most 0.8 at x = 40, so the steepest face normal has Y = 1/√1.64 ≈
        // 0.78, above 0.5.
        EXPECT_GT(n.Y, 0.5f);
    }
}

}  // namespace

}  // namespace mesh_data_test
