#include "scene/Cadencer.h"

#include "platform/Clock.h"

#include <algorithm>
#include <cmath>

TCadencer::TCadencer(const platform::Clock& clock, TSceneNode& root) : clock_(clock), root_(&root) {}

void TCadencer::SetEnabled(bool on) {
    if (on && !enabled_) last_ = clock_.Counter();
    enabled_ = on;
}

double TCadencer::Progress() {
    if (!enabled_) return 0;
    const std::int64_t now = clock_.Counter();
    const double gap = static_cast<double>(now - last_) / static_cast<double>(clock_.Frequency());
    last_ = now;
    if (!(gap > 0)) return 0;
    const double frame = std::min(gap, kMaxFrame);
    // Equal slices: a 0.12 s frame is three of 0.04 s, not two and a sliver. The small allowance
    // keeps 0.25 s at five slices however the division rounds.
    const int slices = std::max(1, static_cast<int>(std::ceil(frame / kMaxSlice - 1e-9)));
    const double dt = frame / slices;
    for (int i = 0; i < slices; ++i) Slice(dt);
    return frame;
}

void TCadencer::Slice(double dt) {
    TSceneNode* root = root_.Get();
    if (!root) return;
    time_ += dt;
    // The walk is taken first, as links: a handler may free any node or add new ones, and the
    // rest of the walk skips what went.
    walk_.clear();
    stack_.assign(1, root);
    while (!stack_.empty()) {
        const TSceneNode* n = stack_.back();
        stack_.pop_back();
        walk_.emplace_back(n);
        for (std::size_t i = n->Count(); i-- > 0;) stack_.push_back(&n->Child(i));
    }
    for (const TNodeLink& link : walk_)
        if (TSceneNode* n = link.Get()) n->DoProgress(dt, time_);
}
