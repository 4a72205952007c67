/*
 * Writes pack files byte for byte. Raw appends a directory record to the directory: type, name
 * length, name, then the packed and unpacked sizes as little-endian 32-bit words. It also appends
 * the entry's bytes to the data area. Stored, Deflated and Graphic only choose those fields. File
 * stores the directory as a zlib stream after an 8-byte header of its two sizes, with the data
 * area last. File helpers and a scratch folder live here too.
 */
#include "tests/support/PackBuilder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace test {
namespace {

void put32(Bytes& out, std::uint32_t v) {
    // Little-endian: 0x01020304 goes out as 04 03 02 01.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes ZlibStored(std::span<const std::uint8_t> data) {
    // zlib header for deflate with a 32 KiB window, its check bits making the pair a multiple of
    // 31.
    Bytes out{0x78, 0x01};
    std::size_t pos = 0;
    // Because this is a do-while, empty data still gets one final stored block of length 0.
    do {
        // A stored block holds at most 65535 bytes, so 70000 bytes become a block of 65535 and a
        // last one of 4465.
        const std::size_t n = std::min<std::size_t>(data.size() - pos, 65535);
        const bool last = pos + n == data.size();
        // BFINAL in bit 0 and block type 00 (stored); the remaining bits pad the header to a whole
        // byte.
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<std::uint8_t>(n));
        out.push_back(static_cast<std::uint8_t>(n >> 8));
        // LEN, then NLEN (its ones' complement), both little-endian.
        out.push_back(static_cast<std::uint8_t>(~n));
        out.push_back(static_cast<std::uint8_t>(~n >> 8));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(pos),
                   data.begin() + static_cast<std::ptrdiff_t>(pos + n));
        pos += n;
    } while (pos < data.size());
    // Adler-32 of the uncompressed data, written big-endian as the zlib trailer.
    std::uint32_t a = 1, b = 0;
    for (const std::uint8_t byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    const std::uint32_t adler = b << 16 | a;
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(adler >> (8 * i)));
    return out;
}

PackBuilder& PackBuilder::Raw(std::uint8_t type, std::string_view name, std::uint32_t packed, std::uint32_t size,
                              const Bytes& data) {
    directory_.push_back(type);
    directory_.push_back(static_cast<std::uint8_t>(name.size()));
    directory_.insert(directory_.end(), name.begin(), name.end());
    put32(directory_, packed);
    put32(directory_, size);
    data_.insert(data_.end(), data.begin(), data.end());
    return *this;
}

PackBuilder& PackBuilder::Stored(std::string_view name, const Bytes& data) {
    const auto n = static_cast<std::uint32_t>(data.size());
    return Raw(0, name, n, n, data);
}

PackBuilder& PackBuilder::Deflated(std::string_view name, const Bytes& data) {
    const Bytes z = ZlibStored(data);
    return Raw(0, name, static_cast<std::uint32_t>(z.size()), static_cast<std::uint32_t>(data.size()), z);
}

PackBuilder& PackBuilder::Graphic(std::string_view name, std::uint16_t width, std::uint16_t height,
                                  const Bytes& body) {
    Bytes bytes{static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(width >> 8),
                static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(height >> 8)};
    const Bytes z = ZlibStored(body);
    bytes.insert(bytes.end(), z.begin(), z.end());
    // The packed size counts the 4 dimension bytes plus the zlib stream, but the unpacked size
    // counts only the body.
    return Raw(1, name, static_cast<std::uint32_t>(bytes.size()), static_cast<std::uint32_t>(body.size()), bytes);
}

Bytes PackBuilder::FileWith(std::uint32_t packedDir, std::uint32_t dirSize, const Bytes& dirStream) const {
    Bytes out;
    put32(out, packedDir);
    put32(out, dirSize);
    out.insert(out.end(), dirStream.begin(), dirStream.end());
    out.insert(out.end(), data_.begin(), data_.end());
    return out;
}

Bytes PackBuilder::File() const {
    const Bytes z = ZlibStored(directory_);
    // The first header word is the stored directory's length; the second is the raw directory's.
    return FileWith(static_cast<std::uint32_t>(z.size()), static_cast<std::uint32_t>(directory_.size()), z);
}

void WriteFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

ScratchFolder::ScratchFolder() {
    std::string templ = (std::filesystem::temp_directory_path() / "tav-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in the string's own buffer and creates the folder under that
    // unique name.
    if (!::mkdtemp(templ.data())) throw std::runtime_error("cannot make a scratch folder");
    path_ = templ + "/";
}

ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

std::string ScratchFolder::Folder(std::string_view name) const {
    const std::string path = path_ + std::string(name);
    // create_directories throws on failure and does nothing when the folder already exists.
    std::filesystem::create_directories(path);
    return path + "/";
}

}  // namespace test
