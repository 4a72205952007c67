#include "scene/WaterPlane.h"

#include <algorithm>
#include <cmath>

TDrawPass TPlane::DrawPass() const {
    if (!(Width > 0) || !(Height > 0)) return TDrawPass::None;
    return Material.Resolve().Blends() ? TDrawPass::Transparent : TDrawPass::Opaque;
}

bool TPlane::LocalBounds(TVector& centre, float& radius) const {
    centre = TVector(0, 0, 0, 1);
    radius = 0.5f * std::sqrt(Width * Width + Height * Height);
    return true;
}

TWaterPlane::TWaterPlane() { SetResolution(128); }

void TWaterPlane::SetResolution(int points) {
    resolution_ = std::clamp(points, kMinResolution, kMaxResolution);
    const auto n = static_cast<std::size_t>(resolution_) * static_cast<std::size_t>(resolution_);
    current_.assign(n, 0.0f);
    previous_.assign(n, 0.0f);
    ++revision_;
}

float TWaterPlane::Wave(int i, int j) const {
    if (i < 0 || j < 0 || i >= resolution_ || j >= resolution_) return 0;
    return current_[static_cast<std::size_t>(j) * static_cast<std::size_t>(resolution_) + static_cast<std::size_t>(i)];
}

TVector TWaterPlane::Normal(int i, int j) const {
    const int last = resolution_ - 1;
    const int i0 = std::max(i - 1, 0), i1 = std::min(i + 1, last);
    const int j0 = std::max(j - 1, 0), j1 = std::min(j + 1, last);
    const float dx = (Wave(i1, j) - Wave(i0, j)) * NormalSlope;
    const float dz = (Wave(i, j1) - Wave(i, j0)) * NormalSlope;
    return UnitOr(TVector(-dx, 1, -dz), TVector(0, 1, 0));
}

void TWaterPlane::Drop(int i, int j, float force) {
    constexpr int kReach = 2;
    constexpr float kRadius = 2.5f;
    if (i <= 0 || j <= 0 || i >= resolution_ - 1 || j >= resolution_ - 1) return;
    for (int dj = -kReach; dj <= kReach; ++dj)
        for (int di = -kReach; di <= kReach; ++di) {
            const int x = i + di, z = j + dj;
            if (x <= 0 || z <= 0 || x >= resolution_ - 1 || z >= resolution_ - 1) continue;
            const float d = std::sqrt(static_cast<float>(di * di + dj * dj));
            if (d >= kRadius) continue;
            // A smooth hollow: full depth in the middle, nothing at its rim.
            const float depth = 0.5f * (std::cos(d / kRadius * 3.14159265f) + 1);
            current_[static_cast<std::size_t>(z) * static_cast<std::size_t>(resolution_) + static_cast<std::size_t>(x)] -=
                force * depth;
        }
    ++revision_;
}

void TWaterPlane::Simulate() {
    const int n = resolution_;
    const float keep = Viscosity;
    // The next field into the one before last, point by point (each reads only its own old
    // value there), then the two change places.
    for (int j = 1; j < n - 1; ++j) {
        const float* up = current_.data() + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(n);
        const float* row = up + n;
        const float* down = row + n;
        float* out = previous_.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(n);
        for (int i = 1; i < n - 1; ++i)
            out[i] = ((row[i - 1] + row[i + 1] + up[i] + down[i]) * 0.5f - out[i]) * keep;
    }
    current_.swap(previous_);
    ++steps_;
    ++revision_;
    if (RainTimeInterval > 0 && SimulationFrequency > 0) {
        rainMs_ += 1000.0 / SimulationFrequency;
        while (rainMs_ >= RainTimeInterval) {
            rainMs_ -= RainTimeInterval;
            const auto inner = static_cast<std::uint32_t>(n - 2);
            const int i = 1 + static_cast<int>(NextRandom() % inner);
            const int j = 1 + static_cast<int>(NextRandom() % inner);
            Drop(i, j, RainForce);
        }
    }
}

void TWaterPlane::Advance(double seconds) {
    if (!(seconds > 0) || SimulationFrequency <= 0) return;
    time_ += seconds;
    // Counted from the time given so far, not step by step, so frames of any length add up to
    // the same steps; the small allowance keeps 2 s at 50 steps however the sum rounds.
    const auto due = static_cast<std::uint64_t>(std::floor(time_ * SimulationFrequency + 1e-6));
    // A stall catches up at most a second; the rest of it is let go.
    if (due > steps_ + static_cast<std::uint64_t>(SimulationFrequency))
        steps_ = due - static_cast<std::uint64_t>(SimulationFrequency);
    while (steps_ < due) Simulate();
}

void TWaterPlane::DoProgress(double deltaTime, double newTime) {
    Advance(deltaTime);
    TSceneNode::DoProgress(deltaTime, newTime);
}

TDrawPass TWaterPlane::DrawPass() const {
    return Material.Resolve().Blends() ? TDrawPass::Transparent : TDrawPass::Opaque;
}

bool TWaterPlane::LocalBounds(TVector& centre, float& radius) const {
    centre = TVector(0, 0, 0, 1);
    radius = 0.7072f;  // half the square's diagonal, and a little
    return true;
}

std::uint32_t TWaterPlane::NextRandom() {
    // xorshift32: small, and the same on every machine.
    std::uint32_t x = random_;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    random_ = x;
    return x;
}
