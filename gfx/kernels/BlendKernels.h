#pragma once
#include <cstddef>
#include <cstdint>

// Row kernels of the graphics layer on plain 2D views. Every kernel runs over w x h
// pixels; strides are in elements (pixels or level bytes) and may be negative for
// bottom-up buffers. Callers have clipped both rectangles already.
//
// Pixels are 32-bit values; 0 is transparent and is never written as a source pixel
// by the keyed, blend and mask kernels. Blending a byte s over a byte d at level a
// (0..32) gives ((a*s) >> 5) + (((32-a)*d) >> 5) for each of the four bytes: two
// truncations, not one, so the sum never exceeds 255.

struct PixelRows {
    std::uint32_t* first;
    std::ptrdiff_t stride;
};
struct ConstPixelRows {
    const std::uint32_t* first;
    std::ptrdiff_t stride;
};
struct LevelRows {
    const std::uint8_t* first;
    std::ptrdiff_t stride;
};

struct KernelSet {
    const char* name;
    // d := s.
    void (*copy)(PixelRows d, ConstPixelRows s, int w, int h);
    // d := s where s != 0.
    void (*keyed)(PixelRows d, ConstPixelRows s, int w, int h);
    // d := s where s != 0 and d != 0.
    void (*keyedOntoOpaque)(PixelRows d, ConstPixelRows s, int w, int h);
    // Text-background mode: d := s != 0 ? ~s : back, every pixel written.
    void (*keyedBack)(PixelRows d, ConstPixelRows s, int w, int h, std::uint32_t back);
    // d := (s != 0 and d != 0) ? ~s : back.
    void (*keyedBackOntoOpaque)(PixelRows d, ConstPixelRows s, int w, int h, std::uint32_t back);
    // Blend at one level where s != 0; levels outside 0..32 are clamped.
    void (*blend)(PixelRows d, ConstPixelRows s, int w, int h, int level);
    void (*blendOntoOpaque)(PixelRows d, ConstPixelRows s, int w, int h, int level);
    // Blend at the level of the source pixel's plane byte (values above 32 count as 32).
    void (*maskBlend)(PixelRows d, ConstPixelRows s, LevelRows m, int w, int h);
    void (*maskBlendOntoOpaque)(PixelRows d, ConstPixelRows s, LevelRows m, int w, int h);
};

// The exact results; every other kernel set must match them bit for bit.
KernelSet scalarKernels();
// AVX2 bodies with the scalar kernels for the ragged row ends. Only valid on a CPU
// that supports AVX2 (see selectKernels).
KernelSet avx2Kernels();
// SSE2 bodies, the same way; every x86-64 CPU has SSE2.
KernelSet sse2Kernels();
// The fastest set this CPU runs, or the scalar one when allowSimd is false.
KernelSet selectKernels(bool allowSimd);

// The blend table T[a][v] = (a*v) >> 5 for a in 0..32, v in 0..255, and the fade table
// M[l][v] = (v*l) >> 5 for l, v in 0..32: the arithmetic the kernels are built on.
std::uint8_t BlendTableValue(int level, int value);
std::uint8_t MaskLevelValue(int level, int value);
