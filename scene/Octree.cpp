/*
 * Builds the octree's cells and leaf lists from a mesh's positions and triangles. The constructor
 * takes each triangle's box and the padded box around them all. Build then splits that box
 * recursively, storing cells in preorder in cells_ and each leaf's triangle indices as one run in
 * items_, which VisitDown later walks.
 */
#include "scene/Octree.h"

#include <algorithm>
#include <cmath>

namespace {

// The test is inclusive on every axis, so boxes that only share a face or corner still touch, and
// a triangle lying on a split is listed in both halves.
bool Touches(const TVector& aMin, const TVector& aMax, const TVector& bMin, const TVector& bMax) {
    return aMin.X <= bMax.X && aMax.X >= bMin.X && aMin.Y <= bMax.Y && aMax.Y >= bMin.Y && aMin.Z <= bMax.Z &&
           aMax.Z >= bMin.Z;
}

}  // namespace

TOctree::TOctree(std::span<const TVector> positions, std::span<const std::array<std::uint32_t, 3>> triangles,
                 int depth)
    : depth_(std::clamp(depth, 0, kMaxDepth)) {
    // No triangles leaves cells_ empty, so Empty() is true and VisitDown returns at once.
    if (triangles.empty()) return;
    std::vector<Box> triBoxes(triangles.size());
    Box all{positions[triangles[0][0]], positions[triangles[0][0]]};
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        Box b{positions[triangles[t][0]], positions[triangles[t][0]]};
        for (const std::uint32_t v : triangles[t]) {
            const TVector& p = positions[v];
            b.Min = {std::min(b.Min.X, p.X), std::min(b.Min.Y, p.Y), std::min(b.Min.Z, p.Z), 0};
            b.Max = {std::max(b.Max.X, p.X), std::max(b.Max.Y, p.Y), std::max(b.Max.Z, p.Z), 0};
        }
        triBoxes[t] = b;
        all.Min = {std::min(all.Min.X, b.Min.X), std::min(all.Min.Y, b.Min.Y), std::min(all.Min.Z, b.Min.Z), 0};
        all.Max = {std::max(all.Max.X, b.Max.X), std::max(all.Max.Y, b.Max.Y), std::max(all.Max.Z, b.Max.Z), 0};
    }
    // A little room around the mesh, so that a cast along its very edge still enters the root.
    const float pad = std::max({all.Max.X - all.Min.X, all.Max.Y - all.Min.Y, all.Max.Z - all.Min.Z}) * 1e-5f + 1e-5f;
    // Example: a mesh 100 units across gets pad 100 × 1e-5 + 1e-5 = 0.00101; the constant term
    // still pads a mesh of zero size.
    all.Min = all.Min - TVector(pad, pad, pad);
    all.Max = all.Max + TVector(pad, pad, pad);
    std::vector<std::uint32_t> tris(triangles.size());
    for (std::uint32_t t = 0; t < tris.size(); ++t) tris[t] = t;
    Build(all, std::move(tris), depth_, triBoxes);
}

std::int32_t TOctree::Build(const Box& box, std::vector<std::uint32_t> tris, int depth, std::span<const Box> triBoxes) {
    const auto index = static_cast<std::int32_t>(cells_.size());
    cells_.push_back(Cell{box.Min, box.Max});
    // A depth-0 cell records its run in items_. Cells are only made with at least one triangle, so
    // Count > 0 is what marks a leaf for VisitDown.
    if (depth == 0) {
        cells_[static_cast<std::size_t>(index)].First = static_cast<std::uint32_t>(items_.size());
        cells_[static_cast<std::size_t>(index)].Count = static_cast<std::uint32_t>(tris.size());
        items_.insert(items_.end(), tris.begin(), tris.end());
        return index;
    }
    const TVector mid = (box.Min + box.Max) * 0.5f;
    for (int octant = 0; octant < 8; ++octant) {
        Box child;
        // Bits 1, 2 and 4 of octant pick the high half along x, y and z, so octant 5 is high x,
        // low y, high z.
        child.Min = {(octant & 1) ? mid.X : box.Min.X, (octant & 2) ? mid.Y : box.Min.Y,
                     (octant & 4) ? mid.Z : box.Min.Z, 0};
        child.Max = {(octant & 1) ? box.Max.X : mid.X, (octant & 2) ? box.Max.Y : mid.Y,
                     (octant & 4) ? box.Max.Z : mid.Z, 0};
        std::vector<std::uint32_t> inside;
        for (const std::uint32_t t : tris)
            if (Touches(triBoxes[t].Min, triBoxes[t].Max, child.Min, child.Max)) inside.push_back(t);
        // Children with no triangles are never made and stay -1, which keeps every leaf non-empty.
        if (inside.empty()) continue;
        const std::int32_t c = Build(child, std::move(inside), depth - 1, triBoxes);
        cells_[static_cast<std::size_t>(index)].Children[octant] = c;  // cells_ may have moved
    }
    return index;
}
