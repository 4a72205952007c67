#pragma once
// Writers of the two file kinds the scene reads, for the tests and the demo data: what they write
// reads back as it went in.
#include "scene/MeshData.h"
#include "scene/Picture.h"
#include "scene/StoredBitmapFont.h"

#include <cstdint>
#include <string>
#include <vector>

// A 3DS file of one mesh object named objectName: its materials (name, diffuse colour as
// floats, texture map), positions, texture coordinates when there are any, and its triangles
// with every group that names a material. At most 65535 positions and triangles
// (std::length_error beyond).
std::vector<std::uint8_t> Write3ds(const TMeshData& mesh, const std::string& objectName = "mesh");

// An uncompressed BMP of 8 (a palette of the picture's colours, at most 256: else
// std::invalid_argument), 24 or 32 bits a pixel, bottom row first or, with topDown, top row
// first. 32 bits keep the fourth byte; the others drop it.
std::vector<std::uint8_t> WriteBmp(const TPicture& picture, int bitsPerPixel, bool topDown = false);

// A font file of the sheet: its glyphs as a 24-bit BMP, the cell, the rectangles and the 224
// widths. WidthCount is written as the number of widths unless one is given.
std::vector<std::uint8_t> WriteGlf(const TGlyphSheet& sheet, std::int32_t widthCount = TGlyphSheet::kCharCount);
