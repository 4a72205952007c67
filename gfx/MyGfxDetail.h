#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

class TMymem;
class TMyImage;
struct TShrinkRect;

// What the families of the graphics layer share among their sources: finding and reading
// the entries of named pictures and fonts, and shrinking an area into a preview image.
namespace MyGfxDetail {

std::string lowerCase(std::string s);
std::string withExtension(const std::string& name, const char* ext);

// Where a named picture or font lives: a pack entry (the packs come first) or a plain
// file; neither when both indexes are unset.
struct EntrySource {
    std::int32_t packIndex = -1;
    std::string path;
    bool found() const { return packIndex >= 0 || !path.empty(); }
};
EntrySource locate(const std::string& name);
std::span<const std::uint8_t> readBody(const EntrySource& at, TMymem& scratch, std::int32_t& width,
                                       std::int32_t& height);
// An entry's body read into the graphics layer's scratch buffer with readBody; the buffer is
// emptied again when this goes, thrown out or not.
class ScratchBody {
public:
    explicit ScratchBody(const EntrySource& at);
    ~ScratchBody();
    ScratchBody(const ScratchBody&) = delete;
    ScratchBody& operator=(const ScratchBody&) = delete;
    // The whole entry as read: with a plain file's width and height words.
    std::int64_t EntrySize() const;

    std::span<const std::uint8_t> Bytes;
    std::int32_t Width = 0, Height = 0;

private:
    TMymem& scratch_;
};
[[noreturn]] void fileNotFound(const std::string& name);
void copyPlane(std::uint8_t* plane, std::int64_t planeBytes, std::span<const std::uint8_t> from);
void shrinkInto(const std::uint8_t* sourceOrigin, std::ptrdiff_t sourceStride, std::int32_t sourceWidth,
                std::int32_t sourceHeight, TMyImage* target, const TShrinkRect& overlay);

}  // namespace MyGfxDetail
