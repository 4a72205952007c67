#pragma once
// The BMP picture reader: uncompressed pictures of 8 bits (through the palette), 24 and 32 bits a
// pixel, stored bottom row first (a positive height) or top row first (a negative one), with an
// info header of 40 bytes or one of its longer successors. It is pure and checked: a bad
// signature, another header, compression or depth, a size of 0, a palette or pixel rows beyond
// the file, and a colour index beyond the palette raise ESceneFileError naming the file; nothing
// is allocated before the bytes it describes are there.
#include "scene/ByteCursor.h"
#include "scene/Picture.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

struct TBmpImage {
    // Top row first; the fourth byte is the file's for 32 bits, else 0.
    TPicture Picture;
    int BitsPerPixel = 0;
    // The bytes the picture takes from the start of the file up to the end of its last row,
    // padding included: data stored behind a picture starts there.
    std::size_t Consumed = 0;
};

TBmpImage ReadBmp(std::span<const std::uint8_t> bytes, const std::string& fileName);
