#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A picture drawn by code for the demo data: 32-bit pixels (bytes blue, green, red,
// fourth byte; 0 transparent) and an optional alpha plane of levels 0..32.
struct DemoPicture {
    std::string entryName;  // "stdwindow.r32"
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::vector<std::uint8_t> plane;
    std::vector<std::uint8_t> Body() const;  // the pixels, then the plane
};

std::vector<DemoPicture> DrawDemoPictures();
