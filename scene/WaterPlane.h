#pragma once
// Flat and rippling surfaces.
//
// TPlane: a rectangle of Width x Height in the node's xy plane about its origin, facing along its
// Direction (+z), its picture repeated XTiles x YTiles times across it (the picture's top-left at
// the rectangle's top-left seen from the front). A track lays its still water so: direction up,
// 2048 units a side, 4 x 4 tiles.
//
// TWaterPlane: a square of side 1 in the node's xz plane about its origin (scaled by the node,
// 2048 for a track's water), over a height field of Resolution x Resolution points that ripples
// by the wave equation. The field steps SimulationFrequency times a second of the cadencer's
// time, whatever the frame rate, so the same time gives the same water at 30 or at 144 frames a
// second; every RainTimeInterval ms of that time a drop of RainForce falls at a place drawn from
// the plane's own random source (the race's numbers stay untouched by the weather). The edges
// stay still.
#include "scene/SceneNode.h"

#include <cstdint>
#include <vector>

class TPlane : public TSceneNode {
public:
    TNodeKind Kind() const override { return TNodeKind::Plane; }

    float Width = 1, Height = 1;
    int XTiles = 1, YTiles = 1;
    TMaterialRef Material;

    TDrawPass DrawPass() const override;
    bool LocalBounds(TVector& centre, float& radius) const override;
};

class TWaterPlane : public TSceneNode {
public:
    static constexpr int kMinResolution = 3;
    static constexpr int kMaxResolution = 512;

    TWaterPlane();
    TNodeKind Kind() const override { return TNodeKind::WaterPlane; }

    float RainForce = 100;
    int RainTimeInterval = 400;   // milliseconds of simulated time; 0: no rain
    int SimulationFrequency = 25; // steps a second; 0: the water stands still
    // The share of a wave that one step keeps: rings fade as they spread.
    float Viscosity = 0.97f;
    // The local height of one unit of the field: a fresh drop of force 100 stands a 4096th of
    // the side, half a unit on a 2048 plane.
    float WaveHeight = 1.0f / 409600;
    // Normals take the field's rise from one neighbour to the other times this, over a run of
    // 1: they tilt as if the waves were far taller than they stand, so ripples a hand high
    // still bend the reflection.
    float NormalSlope = 0.006f;
    TMaterialRef Material;

    // Points along each side, held to kMinResolution..kMaxResolution; the water goes still.
    void SetResolution(int points);
    int Resolution() const { return resolution_; }
    // Where the drops fall: the same seed, the same rain.
    void Seed(std::uint32_t seed) { random_ = seed ? seed : 1; }

    // The field at point (i, j): i along x, j along z, both 0 .. Resolution - 1 from the -x, -z
    // corner; 0 outside.
    float Wave(int i, int j) const;
    // Its local height and unit normal there.
    float Height(int i, int j) const { return Wave(i, j) * WaveHeight; }
    TVector Normal(int i, int j) const;
    const std::vector<float>& Field() const { return current_; }

    // A drop of that force round point (i, j): the surface dips in a small round hollow. A drop
    // on or beyond the edge falls on nothing, and the edge itself never moves.
    void Drop(int i, int j, float force);
    // One step of the waves (and of the rain's clock).
    void Simulate();
    // The steps that fall due in that much more time.
    void Advance(double seconds);
    std::uint64_t Steps() const { return steps_; }
    // Grows at every change of the field: a renderer uploads it again when it differs.
    std::uint64_t Revision() const { return revision_; }

    void DoProgress(double deltaTime, double newTime) override;
    TDrawPass DrawPass() const override;
    bool LocalBounds(TVector& centre, float& radius) const override;

private:
    std::uint32_t NextRandom();

    int resolution_ = 0;
    std::vector<float> current_, previous_;
    double time_ = 0;
    std::uint64_t steps_ = 0;
    std::uint64_t revision_ = 0;
    double rainMs_ = 0;
    std::uint32_t random_ = 0x2545F491u;
};
