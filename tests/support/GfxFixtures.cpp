/*
 * Builds the bytes of picture and font files for graphics tests, and provides a temporary working
 * folder. Each file starts with little-endian 16-bit width and height words. Pixels follow as 4
 * bytes each, lowest byte first, and an optional plane is appended unchanged. WorkFolder creates a
 * unique folder under the system temp directory, makes it the current directory for the object's
 * lifetime, then restores the old directory and deletes the folder.
 */
#include "tests/support/GfxFixtures.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace test {
namespace {
void putWord(std::vector<std::uint8_t>& out, int v) {
    // Low byte first, and only the low 16 bits are kept: 300 gives the bytes 44, 1.
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void putPixels(std::vector<std::uint8_t>& out, const std::vector<std::uint32_t>& pixels) {
    for (const std::uint32_t p : pixels)
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(p >> (8 * i)));
}
}  // namespace

std::vector<std::uint8_t> R32File(int width, int height, const std::vector<std::uint32_t>& pixels,
                                  const std::vector<std::uint8_t>& plane) {
    std::vector<std::uint8_t> out;
    putWord(out, width);
    putWord(out, height);
    putPixels(out, pixels);
    out.insert(out.end(), plane.begin(), plane.end());
    return out;
}

std::vector<std::uint8_t> F32Body(int spaceAdvance, const std::map<unsigned char, int>& advances,
                                  const std::vector<std::uint32_t>& pixels, const std::vector<std::uint8_t>& plane) {
    std::vector<std::uint8_t> out;
    putWord(out, 0);
    // Advances are cut to one byte, so a value of 256 is written as 0.
    out.push_back(static_cast<std::uint8_t>(spaceAdvance));
    // Characters 33 through 255 give 223 entries, one per character, whether or not it is in the
    // map.
    for (int c = 33; c <= 255; ++c) {
        const auto it = advances.find(static_cast<unsigned char>(c));
        out.push_back(static_cast<std::uint8_t>(it == advances.end() ? 0 : it->second));
    }
    putPixels(out, pixels);
    out.insert(out.end(), plane.begin(), plane.end());
    return out;
}

std::vector<std::uint8_t> F32File(int width, int height, const std::vector<std::uint8_t>& body) {
    std::vector<std::uint8_t> out;
    putWord(out, width);
    putWord(out, height);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The stream's state is checked after the write, so a failed open or a failed write both
    // throw.
    if (!f) throw std::runtime_error("cannot write " + path);
}

WorkFolder::WorkFolder() {
    std::string templ = (std::filesystem::temp_directory_path() / "tavwork-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, which is why templ must be writable and becomes the
    // path.
    if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    path_ = templ;
    previous_ = std::filesystem::current_path().string();
    std::filesystem::current_path(path_);
}

WorkFolder::~WorkFolder() {
    std::error_code ec;
    // Errors are swallowed so the destructor never throws. The previous folder is restored before
    // removal, so the process is not left inside a deleted folder.
    std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(path_, ec);
}

}  // namespace test
