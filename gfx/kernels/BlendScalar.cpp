/*
 * Scalar pixel kernels over 32-bit pixels laid out in rows with a stride. They cover a plain copy,
 * a colour-keyed copy where a source pixel of 0 is transparent, an inverted copy with a background
 * colour, and weighted blends at one fixed level or at per-pixel levels read from a byte plane.
 * Weights run 0..32 and come from the precomputed table kBlend, so a blend costs eight lookups and
 * four adds per pixel. The OntoOpaque variants also leave destination pixels of 0 untouched.
 * scalarKernels packs the functions into a KernelSet, and the SSE2 set calls this set for the
 * ragged end of each row.
 */
#include "gfx/kernels/BlendKernels.h"

#include <array>
#include <cstring>

namespace {

constexpr int kLevels = 33;

// Row a holds (a*v)>>5 for each byte v, so row 32 is the identity and row 0 is all zeros; for
// example a=16 and v=200 give 100.
constexpr std::array<std::array<std::uint8_t, 256>, kLevels> makeBlendTable() {
    std::array<std::array<std::uint8_t, 256>, kLevels> t{};
    for (int a = 0; a < kLevels; ++a)
        for (int v = 0; v < 256; ++v) t[a][v] = static_cast<std::uint8_t>((a * v) >> 5);
    return t;
}
constexpr auto kBlend = makeBlendTable();

int clampLevel(int level) { return level < 0 ? 0 : level > 32 ? 32 : level; }

// Each byte channel is the sum of a source-weight lookup and a destination-weight lookup; with ts
// and td taken from rows a and 32-a the sum is at most 255, so no channel carries into the next.
// Example: a=16, source 200 and destination 100 give 100 + 50 = 150.
inline std::uint32_t blendPixel(std::uint32_t s, std::uint32_t d, const std::uint8_t* ts, const std::uint8_t* td) {
    return static_cast<std::uint32_t>(ts[s & 0xFF] + td[d & 0xFF]) |
           static_cast<std::uint32_t>(ts[(s >> 8) & 0xFF] + td[(d >> 8) & 0xFF]) << 8 |
           static_cast<std::uint32_t>(ts[(s >> 16) & 0xFF] + td[(d >> 16) & 0xFF]) << 16 |
           static_cast<std::uint32_t>(ts[s >> 24] + td[d >> 24]) << 24;
}

void copy(PixelRows d, ConstPixelRows s, int w, int h) {
    for (int y = 0; y < h; ++y)
        // memmove: a bitmap may copy a part of itself onto itself.
        std::memmove(d.first + y * d.stride, s.first + y * s.stride, static_cast<std::size_t>(w) * 4);
}

void keyed(PixelRows d, ConstPixelRows s, int w, int h) {
    for (int y = 0; y < h; ++y) {
        std::uint32_t* dp = d.first + y * d.stride;
        const std::uint32_t* sp = s.first + y * s.stride;
        for (int x = 0; x < w; ++x)
            if (sp[x] != 0) dp[x] = sp[x];
    }
}

void keyedOntoOpaque(PixelRows d, ConstPixelRows s, int w, int h) {
    for (int y = 0; y < h; ++y) {
        std::uint32_t* dp = d.first + y * d.stride;
        const std::uint32_t* sp = s.first + y * s.stride;
        for (int x = 0; x < w; ++x)
            if (sp[x] != 0 && dp[x] != 0) dp[x] = sp[x];
    }
}

void keyedBack(PixelRows d, ConstPixelRows s, int w, int h, std::uint32_t back) {
    for (int y = 0; y < h; ++y) {
        std::uint32_t* dp = d.first + y * d.stride;
        const std::uint32_t* sp = s.first + y * s.stride;
        for (int x = 0; x < w; ++x) dp[x] = sp[x] != 0 ? ~sp[x] : back;
    }
}

void keyedBackOntoOpaque(PixelRows d, ConstPixelRows s, int w, int h, std::uint32_t back) {
    for (int y = 0; y < h; ++y) {
        std::uint32_t* dp = d.first + y * d.stride;
        const std::uint32_t* sp = s.first + y * s.stride;
        for (int x = 0; x < w; ++x) dp[x] = (sp[x] != 0 && dp[x] != 0) ? ~sp[x] : back;
    }
}

template <bool OntoOpaque>
void blendRows(PixelRows d, ConstPixelRows s, int w, int h, int level) {
    const int a = clampLevel(level);
    const std::uint8_t* ts = kBlend[a].data();
    const std::uint8_t* td = kBlend[32 - a].data();
    for (int y = 0; y < h; ++y) {
        std::uint32_t* dp = d.first + y * d.stride;
        const std::uint32_t* sp = s.first + y * s.stride;
        for (int x = 0; x < w; ++x) {
            const std::uint32_t sv = sp[x];
            // A source of 0 is transparent and skipped; in the OntoOpaque form, so is a
            // destination of 0.
            if (sv == 0 || (OntoOpaque && dp[x] == 0)) continue;
            dp[x] = blendPixel(sv, dp[x], ts, td);
        }
    }
}

template <bool OntoOpaque>
void maskRows(PixelRows d, ConstPixelRows s, LevelRows m, int w, int h) {
    for (int y = 0; y < h; ++y) {
        std::uint32_t* dp = d.first + y * d.stride;
        const std::uint32_t* sp = s.first + y * s.stride;
        const std::uint8_t* mp = m.first + y * m.stride;
        for (int x = 0; x < w; ++x) {
            const std::uint32_t sv = sp[x];
            if (sv == 0 || (OntoOpaque && dp[x] == 0)) continue;
            // Plane values above 32 weigh as 32.
            const int a = mp[x] > 32 ? 32 : mp[x];
            dp[x] = blendPixel(sv, dp[x], kBlend[a].data(), kBlend[32 - a].data());
        }
    }
}

}  // namespace

KernelSet scalarKernels() {
    return KernelSet{
        "scalar",
        copy,
        keyed,
        keyedOntoOpaque,
        keyedBack,
        keyedBackOntoOpaque,
        blendRows<false>,
        blendRows<true>,
        maskRows<false>,
        maskRows<true>,
    };
}

// Reads one table entry; the level is clamped to 0..32 and the value reduced to its low byte.
std::uint8_t BlendTableValue(int level, int value) { return kBlend[clampLevel(level)][value & 0xFF]; }

std::uint8_t MaskLevelValue(int level, int value) {
    return static_cast<std::uint8_t>((clampLevel(value) * clampLevel(level)) >> 5);
}
