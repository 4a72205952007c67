#pragma once
// Small meshes and checks shared by the scene tests.
#include "scene/MeshData.h"
#include "scene/SceneMath.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace scenetest {

// A grid of cells x cells squares over size x size units from the origin, each square two
// triangles facing up, heights from height(x, z).
template <class Height>
TMeshData Grid(int cells, float size, Height&& height) {
    TMeshData m;
    const float step = size / static_cast<float>(cells);
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i) {
            const float x = static_cast<float>(i) * step, z = static_cast<float>(j) * step;
            m.Positions.push_back({x, height(x, z), z, 1});
            m.TexCoords.push_back({static_cast<float>(i) / static_cast<float>(cells),
                                   1.0f - static_cast<float>(j) / static_cast<float>(cells)});
        }
    AddGridTriangles(m, cells);
    return m;
}

inline void ExpectNear(const TVector& got, const TVector& want, float tolerance = 1e-4f) {
    EXPECT_NEAR(got.X, want.X, tolerance) << "x";
    EXPECT_NEAR(got.Y, want.Y, tolerance) << "y";
    EXPECT_NEAR(got.Z, want.Z, tolerance) << "z";
}

}  // namespace scenetest
