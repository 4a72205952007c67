#pragma once
// The scene's clock: each Progress gives the time since the last one to every node of a tree, as
// its progress event, parent before children and children in order (a track steps before its
// cars). A long frame never reaches the nodes as one long step: it is cut into equal slices of
// at most MaxSlice, and a frame counts at most MaxFrame; the rest of a longer gap is dropped,
// so a stalled window cannot throw a camera away or turn a car's speed round.
#include "scene/SceneNode.h"

#include <cstdint>
#include <vector>

namespace platform {
class Clock;
}

class TCadencer {
public:
    static constexpr double kMaxSlice = 0.05;
    static constexpr double kMaxFrame = 0.25;

    // Off until enabled. The clock and the tree's root are borrowed; the root may go first.
    TCadencer(const platform::Clock& clock, TSceneNode& root);

    bool Enabled() const { return enabled_; }
    // Switching on starts the count from now: time spent switched off is never given.
    void SetEnabled(bool on);

    // Steps the tree by the time since the last call (or since it was switched on); nothing while
    // it is off. Nodes added meanwhile get their first step in the next slice, freed nodes none.
    // Returns the seconds given.
    double Progress();

    // The seconds given so far.
    double CurrentTime() const { return time_; }

private:
    void Slice(double dt);

    const platform::Clock& clock_;
    TNodeLink root_;
    bool enabled_ = false;
    std::int64_t last_ = 0;
    double time_ = 0;
    // Kept between slices, so that a slice allocates nothing once they have grown.
    std::vector<TNodeLink> walk_;
    std::vector<const TSceneNode*> stack_;
};
