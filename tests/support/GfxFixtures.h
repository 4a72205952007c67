#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace test {

// The bytes of a picture file: width and height words, the pixels, then the optional
// alpha plane exactly as given (it may be short or hold values above 32 on purpose).
std::vector<std::uint8_t> R32File(int width, int height, const std::vector<std::uint32_t>& pixels,
                                  const std::vector<std::uint8_t>& plane = {});

// A font body (what follows the width and height words): reserved word, space advance,
// the 223 advances of the characters 33..255 (missing ones 0), the strip pixels, then
// the optional plane as given.
std::vector<std::uint8_t> F32Body(int spaceAdvance, const std::map<unsigned char, int>& advances,
                                  const std::vector<std::uint32_t>& pixels, const std::vector<std::uint8_t>& plane = {});
// The same as a plain font file, with the strip width and height in front.
std::vector<std::uint8_t> F32File(int width, int height, const std::vector<std::uint8_t>& body);

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

// A fresh empty folder that is the current folder while the object lives.
class WorkFolder {
public:
    WorkFolder();
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string previous_;
};

}  // namespace test
