#pragma once
// A triangle mesh as a model file holds it: positions, texture coordinates, triangles in
// material groups, and the file's materials. Meshes are shared (several nodes may draw one), so
// after Finish they are only read.
#include "scene/Octree.h"
#include "scene/SceneMath.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TTexCoord {
    float U = 0, V = 0;
    bool operator==(const TTexCoord&) const = default;
};

// A material as the model file describes it; the scene's own materials live in a library.
struct TMeshMaterial {
    std::string Name;
    TVector Diffuse{1, 1, 1, 1};
    std::string TextureMap;  // the picture's file name as the modeller stored it
    bool operator==(const TMeshMaterial&) const = default;
};

struct TMeshGroup {
    std::string MaterialName;  // empty: the node's own material
    std::vector<std::uint32_t> Faces;
    bool operator==(const TMeshGroup&) const = default;
};

struct TRayHit {
    TVector Point;   // W = 1
    TVector Normal;  // unit, turned towards where the ray came from
};

class TMeshData {
public:
    std::vector<TVector> Positions;  // W = 1
    // Empty, or one per position; v = 0 is the bottom row of the picture, as model files count.
    std::vector<TTexCoord> TexCoords;
    std::vector<std::array<std::uint32_t, 3>> Triangles;
    std::vector<TMeshGroup> Groups;
    std::vector<TMeshMaterial> Materials;

    // Makes the mesh ready to share: checks every index (std::invalid_argument), gives each
    // triangle exactly one group (the first that names it; the rest join a last group without a
    // material), takes the bounds and, with a depth above 0, builds the octree.
    void Finish(int octreeDepth = 0);

    const TVector& BoundsMin() const { return min_; }
    const TVector& BoundsMax() const { return max_; }
    // A sphere around every position, about the box's middle.
    const TVector& BoundsCentre() const { return centre_; }
    float BoundsRadius() const { return radius_; }
    const TOctree& Octree() const { return octree_; }

    // The highest point of the mesh at (x, z) at or below yFrom, seen straight down, through the
    // octree when there is one. A point on an edge or corner belongs to every triangle that
    // shares it, so a cast never slips between two.
    std::optional<TRayHit> RayCastDown(float x, float yFrom, float z) const;
    // The same by testing every triangle: the reference the octree is measured against.
    std::optional<TRayHit> RayCastDownEveryTriangle(float x, float yFrom, float z) const;

    // Three normals per triangle, in triangle order: each corner averages the faces round its
    // vertex that stand within creaseDegrees of its own face, so a box keeps its edges and a
    // hill stays smooth.
    std::vector<TVector> CornerNormals(float creaseDegrees = 60) const;

    // The file's content; bounds and octree follow from it.
    bool operator==(const TMeshData& o) const {
        return Positions == o.Positions && TexCoords == o.TexCoords && Triangles == o.Triangles &&
               Groups == o.Groups && Materials == o.Materials;
    }

private:
    bool TestDown(std::uint32_t triangle, float x, float yFrom, float z, float& bestY, std::uint32_t& best) const;
    TRayHit HitOf(std::uint32_t triangle, float x, float y, float z) const;

    TVector min_, max_, centre_;
    float radius_ = 0;
    TOctree octree_;
};

// The triangles of a grid of (Cells + 1) x (Cells + 1) positions, laid row by row from the
// mesh's first position: two to a square, both facing up where x runs along a row and z from
// row to row.
void AddGridTriangles(TMeshData& mesh, int cells);
// The twelve triangles of a box whose eight corners are the mesh's first positions, corner i
// at the high side of x, y and z as bits 1, 2 and 4 of i say; every face turned outwards.
void AddBoxTriangles(TMeshData& mesh);
