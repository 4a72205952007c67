#pragma once
// An octree over a mesh's triangles for downward ray casts: the mesh's box cut in halves along
// x, y and z Depth times over. Each leaf lists every triangle whose box touches it, so a
// triangle on a boundary is found from both sides; empty cells are left out.
#include "scene/SceneMath.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

class TOctree {
public:
    TOctree() = default;
    TOctree(std::span<const TVector> positions, std::span<const std::array<std::uint32_t, 3>> triangles, int depth);

    int Depth() const { return depth_; }
    bool Empty() const { return cells_.empty(); }

    // Calls visit(triangle index) for the triangles of every leaf that the vertical line at
    // (x, z) passes through at or below yFrom. A triangle listed in several of those leaves
    // comes once per leaf.
    template <class Visit>
    void VisitDown(float x, float yFrom, float z, Visit&& visit) const {
        if (cells_.empty()) return;
        std::int32_t stack[8 * kMaxDepth + 1];
        int top = 0;
        stack[top++] = 0;
        while (top > 0) {
            const Cell& c = cells_[static_cast<std::size_t>(stack[--top])];
            if (x < c.Min.X || x > c.Max.X || z < c.Min.Z || z > c.Max.Z || yFrom < c.Min.Y) continue;
            if (c.Count > 0) {
                for (std::uint32_t i = c.First; i < c.First + c.Count; ++i) visit(items_[i]);
                continue;
            }
            for (const std::int32_t child : c.Children)
                if (child >= 0) stack[top++] = child;
        }
    }

    static constexpr int kMaxDepth = 6;

private:
    struct Cell {
        TVector Min, Max;
        std::int32_t Children[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
        std::uint32_t First = 0, Count = 0;  // the leaf's triangles in items_
    };
    struct Box {
        TVector Min, Max;
    };
    std::int32_t Build(const Box& box, std::vector<std::uint32_t> tris, int depth, std::span<const Box> triBoxes);

    int depth_ = 0;
    std::vector<Cell> cells_;
    std::vector<std::uint32_t> items_;
};
