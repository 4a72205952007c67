#pragma once
#include <cstdint>
#include <vector>

// A picture in the program's 32-bit pixel form (blue in bits 0..7, green 8..15, red 16..23, the
// fourth byte in 24..31), top row first, Width x Height pixels without padding.
struct TPicture {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;

    std::uint32_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
    bool operator==(const TPicture&) const = default;
};
