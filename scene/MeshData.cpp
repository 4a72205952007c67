/*
 * Holds a triangle mesh and prepares it for use. Finish must run once the positions, triangles and
 * groups are filled in. It checks every index, gives each triangle exactly one group, computes the
 * bounds and builds the octree. RayCastDown then finds the highest surface below a point, through
 * the octree when there is one and over every triangle when there is not. Both searches share
 * TestDown's ranking, so they pick the same triangle. CornerNormals smooths normals across edges
 * flatter than a crease angle. The grid and box helpers only append triangles over positions the
 * caller supplies.
 */
#include "scene/MeshData.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// Twice the signed area of (u, v, p) in the xz plane. Both triangles that share the edge u-v
// compute it from the same end, so their values are exact opposites and a point on the edge
// is inside at least one of them.
float EdgeFunction(const TVector& u, const TVector& v, float px, float pz) {
    // Ordering the ends by x, then z, makes the order independent of the triangle's winding.
    const bool swap = v.X < u.X || (v.X == u.X && v.Z < u.Z);
    const TVector& a = swap ? v : u;
    const TVector& b = swap ? u : v;
    const float e = (b.X - a.X) * (pz - a.Z) - (b.Z - a.Z) * (px - a.X);
    return swap ? -e : e;
}

}  // namespace

void TMeshData::Finish(int octreeDepth) {
    const std::size_t nv = Positions.size();
    // Texture coordinates are either absent or given one per position.
    if (!TexCoords.empty() && TexCoords.size() != nv)
        throw std::invalid_argument("texture coordinates do not match the positions in TMeshData::Finish");
    for (const auto& t : Triangles)
        for (const std::uint32_t v : t)
            if (v >= nv) throw std::invalid_argument("triangle names a missing position in TMeshData::Finish");
    // A triangle named twice stays only at its first mention, even within one group.
    std::vector<bool> grouped(Triangles.size(), false);
    for (TMeshGroup& g : Groups) {
        std::vector<std::uint32_t> kept;
        for (const std::uint32_t f : g.Faces) {
            if (f >= Triangles.size())
                throw std::invalid_argument("group names a missing triangle in TMeshData::Finish");
            if (grouped[f]) continue;
            grouped[f] = true;
            kept.push_back(f);
        }
        g.Faces = std::move(kept);
    }
    // Groups emptied by that are removed before the leftovers are gathered.
    std::erase_if(Groups, [](const TMeshGroup& g) { return g.Faces.empty(); });
    TMeshGroup rest;
    // The triangles no group named go, in index order, into one last group.
    for (std::uint32_t f = 0; f < Triangles.size(); ++f)
        if (!grouped[f]) rest.Faces.push_back(f);
    if (!rest.Faces.empty()) Groups.push_back(std::move(rest));

    // An empty mesh gets bounds of a single point at the origin and a radius of 0.
    min_ = max_ = centre_ = TVector(0, 0, 0, 1);
    radius_ = 0;
    if (nv > 0) {
        min_ = max_ = Positions[0];
        for (const TVector& p : Positions) {
            min_ = {std::min(min_.X, p.X), std::min(min_.Y, p.Y), std::min(min_.Z, p.Z), 1};
            max_ = {std::max(max_.X, p.X), std::max(max_.Y, p.Y), std::max(max_.Z, p.Z), 1};
        }
        // The radius is measured from the box's centre: positions (0,0,0) and (2,0,0) give centre
        // (1,0,0) and radius 1.
        centre_ = (min_ + max_) * 0.5f;
        for (const TVector& p : Positions) radius_ = std::max(radius_, Distance3(p, centre_));
    }
    // A depth of 0 or less leaves the octree empty, and every ray then tests all triangles.
    octree_ = octreeDepth > 0 ? TOctree(Positions, Triangles, octreeDepth) : TOctree();
}

bool TMeshData::TestDown(std::uint32_t triangle, float x, float yFrom, float z, float& bestY,
                         std::uint32_t& best) const {
    const auto& t = Triangles[triangle];
    const TVector &a = Positions[t[0]], &b = Positions[t[1]], &c = Positions[t[2]];
    const float e0 = EdgeFunction(a, b, x, z), e1 = EdgeFunction(b, c, x, z), e2 = EdgeFunction(c, a, x, z);
    // Either winding counts, because only the three signs being the same matters.
    const bool inside = (e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0);
    const float sum = e0 + e1 + e2;
    if (!inside || sum == 0) return false;  // a wall seen edge-on has no height here
    // Each corner is weighted by the edge value opposite it, so at corner a, e1 is the whole sum
    // and y equals a.Y.
    const float y = (e1 * a.Y + e2 * b.Y + e0 * c.Y) / sum;
    // Equal heights (a shared edge) go to the lower triangle, so the octree and the full search
    // agree on the normal too.
    if (!(y <= yFrom) || y < bestY || (y == bestY && triangle > best)) return false;
    bestY = y;
    best = triangle;
    return true;
}

TRayHit TMeshData::HitOf(std::uint32_t triangle, float x, float y, float z) const {
    const auto& t = Triangles[triangle];
    const TVector &a = Positions[t[0]], &b = Positions[t[1]], &c = Positions[t[2]];
    // A degenerate triangle falls back to straight up, and the normal is turned upward whatever
    // the winding.
    TVector n = UnitOr(Cross3(b - a, c - a), TVector(0, 1, 0));
    if (n.Y < 0) n = -n;
    return {TVector(x, y, z, 1), n};
}

std::optional<TRayHit> TMeshData::RayCastDown(float x, float yFrom, float z) const {
    if (octree_.Empty()) return RayCastDownEveryTriangle(x, yFrom, z);
    float bestY = -std::numeric_limits<float>::infinity();
    std::uint32_t best = 0;
    bool hit = false;
    // TestDown keeps the best triangle across all visits, so the order in which the octree offers
    // them does not matter.
    octree_.VisitDown(x, yFrom, z, [&](std::uint32_t t) { hit |= TestDown(t, x, yFrom, z, bestY, best); });
    if (!hit) return std::nullopt;
    return HitOf(best, x, bestY, z);
}

std::optional<TRayHit> TMeshData::RayCastDownEveryTriangle(float x, float yFrom, float z) const {
    float bestY = -std::numeric_limits<float>::infinity();
    std::uint32_t best = 0;
    bool hit = false;
    for (std::uint32_t t = 0; t < Triangles.size(); ++t) hit |= TestDown(t, x, yFrom, z, bestY, best);
    if (!hit) return std::nullopt;
    return HitOf(best, x, bestY, z);
}

std::vector<TVector> TMeshData::CornerNormals(float creaseDegrees) const {
    const std::size_t nt = Triangles.size();
    std::vector<TVector> area(nt), unit(nt);
    std::vector<std::vector<std::uint32_t>> around(Positions.size());
    for (std::uint32_t i = 0; i < nt; ++i) {
        const auto& t = Triangles[i];
        // The cross product is kept unnormalised, so larger faces weigh more in the smoothing.
        area[i] = Cross3(Positions[t[1]] - Positions[t[0]], Positions[t[2]] - Positions[t[0]]);
        unit[i] = UnitOr(area[i], TVector(0, 1, 0));
        for (const std::uint32_t v : t) around[v].push_back(i);
    }
    // A crease of 30 degrees gives a limit of about 0.866; a neighbour whose normal is farther
    // turned than that is left out.
    const float limit = std::cos(DegToRad(creaseDegrees));
    std::vector<TVector> out;
    // Three normals for each triangle, in triangle order and then corner order.
    out.reserve(nt * 3);
    for (std::uint32_t i = 0; i < nt; ++i)
        for (const std::uint32_t v : Triangles[i]) {
            TVector sum;
            for (const std::uint32_t f : around[v])
                if (Dot3(unit[f], unit[i]) >= limit) sum += area[f];
            // When the weighted sum cancels to zero, the face's own normal is used.
            out.push_back(UnitOr(sum, unit[i]));
        }
    return out;
}

void AddGridTriangles(TMeshData& mesh, int cells) {
    // Vertices go row by row with cells + 1 in a row: with 2 cells, (1, 1) is vertex 4. Finish
    // rejects the mesh unless at least (cells + 1)^2 positions exist.
    const auto at = [cells](int i, int j) { return static_cast<std::uint32_t>(j * (cells + 1) + i); };
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            // (b - a) x (c - a) points up for both.
            mesh.Triangles.push_back({at(i, j), at(i, j + 1), at(i + 1, j)});
            mesh.Triangles.push_back({at(i + 1, j), at(i, j + 1), at(i + 1, j + 1)});
        }
}

void AddBoxTriangles(TMeshData& mesh) {
    // Each face lists four of the eight corners around its edge, and is split along f[0]-f[2] into
    // two triangles, twelve in all.
    const std::uint32_t faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    for (const auto& f : faces) {
        mesh.Triangles.push_back({f[0], f[1], f[2]});
        mesh.Triangles.push_back({f[0], f[2], f[3]});
    }
}
