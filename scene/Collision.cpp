#include "scene/Collision.h"

#include <algorithm>
#include <cmath>

TCollisionManager::Box TCollisionManager::BoxOf(const TMatrix& m) {
    Box b;
    b.Centre = m.TransformPoint({0, 0, 0, 1});
    for (int i = 0; i < 3; ++i) {
        const TVector c = m.Column(i);
        b.Half[i] = TVector(c.X, c.Y, c.Z) * 0.5f;
    }
    b.Reach = Length3(b.Half[0]) + Length3(b.Half[1]) + Length3(b.Half[2]);
    return b;
}

bool TCollisionManager::SeparatedAlong(const TVector& axis, const Box& a, const Box& b) {
    const float len = Length3(axis);
    // Too short an axis (from parallel edges, or a flattened box) tells nothing; the face axes
    // cover those cases.
    if (!(len > 1e-6f)) return false;
    const TVector n = axis * (1.0f / len);
    float ra = 0, rb = 0;
    for (int i = 0; i < 3; ++i) {
        ra += std::fabs(Dot3(a.Half[i], n));
        rb += std::fabs(Dot3(b.Half[i], n));
    }
    return std::fabs(Dot3(b.Centre - a.Centre, n)) > ra + rb;
}

bool TCollisionManager::Touch(const Box& a, const Box& b) {
    if (Distance3(a.Centre, b.Centre) > a.Reach + b.Reach) return false;
    // Face normals from the other two edges, so that a box flat on one axis keeps its normal.
    for (const Box* box : {&a, &b})
        for (int i = 0; i < 3; ++i)
            if (SeparatedAlong(Cross3(box->Half[(i + 1) % 3], box->Half[(i + 2) % 3]), a, b)) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (SeparatedAlong(Cross3(a.Half[i], b.Half[j]), a, b)) return false;
    return true;
}

bool TCollisionManager::BoxesTouch(const TMatrix& a, const TMatrix& b) { return Touch(BoxOf(a), BoxOf(b)); }

void TCollisionManager::Add(const TSceneNode& node) {
    for (const TNodeLink& n : nodes_)
        if (n.Get() == &node) return;
    nodes_.emplace_back(&node);
}

void TCollisionManager::Remove(const TSceneNode& node) {
    // Cleared, not erased: a handler may remove a node while the check walks the list.
    for (TNodeLink& n : nodes_)
        if (n.Get() == &node) n = TNodeLink();
}

std::size_t TCollisionManager::Count() const {
    return static_cast<std::size_t>(
        std::count_if(nodes_.begin(), nodes_.end(), [](const TNodeLink& n) { return n.Get() != nullptr; }));
}

void TCollisionManager::CheckCollisions() {
    std::erase_if(nodes_, [](const TNodeLink& n) { return n.Get() == nullptr; });
    const std::size_t count = nodes_.size();
    boxes_.resize(count);
    for (std::size_t i = 0; i < count; ++i) boxes_[i] = BoxOf(nodes_[i].Get()->AbsoluteMatrix());
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t j = i + 1; j < count; ++j) {
            if (!Touch(boxes_[i], boxes_[j])) continue;
            TSceneNode* a = nodes_[i].Get();
            TSceneNode* b = nodes_[j].Get();
            if (a && b && OnCollision) OnCollision(*a, *b);
        }
}
