#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace test {

using Bytes = std::vector<std::uint8_t>;

Bytes ToBytes(std::string_view text);

// A zlib stream of stored (level 0) blocks, written byte by byte: its bytes do not depend
// on the zlib version.
Bytes ZlibStored(std::span<const std::uint8_t> data);

// Builds pack files byte by byte. Entries go out in the order they are added; the
// directory is a stored zlib stream unless a test sets its own bytes.
class PackBuilder {
public:
    // A plain entry whose bytes are the entry itself (packed size = unpacked size).
    PackBuilder& Stored(std::string_view name, const Bytes& data);
    PackBuilder& Stored(std::string_view name, std::string_view text) { return Stored(name, ToBytes(text)); }
    // A plain entry held as a stored zlib stream.
    PackBuilder& Deflated(std::string_view name, const Bytes& data);
    // A graphic entry: width, height, then the body as a stored zlib stream.
    PackBuilder& Graphic(std::string_view name, std::uint16_t width, std::uint16_t height, const Bytes& body);
    // Any record with any data bytes, for broken packs.
    PackBuilder& Raw(std::uint8_t type, std::string_view name, std::uint32_t packed, std::uint32_t size,
                     const Bytes& data);

    // The directory records, uncompressed.
    const Bytes& Directory() const { return directory_; }
    const Bytes& DataArea() const { return data_; }
    // Header (C, U), directory stream, data area.
    Bytes File() const;
    // The same with the header fields and the directory stream given by the test.
    Bytes FileWith(std::uint32_t packedDir, std::uint32_t dirSize, const Bytes& dirStream) const;

private:
    Bytes directory_;
    Bytes data_;
};

void WriteFile(const std::string& path, std::span<const std::uint8_t> bytes);
Bytes ReadFile(const std::string& path);
// The file's bytes as text; empty where it cannot be read.
std::string ReadText(const std::string& path);

// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes. Path() ends with "/".
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& Path() const { return path_; }
    std::string operator/(std::string_view name) const { return path_ + std::string(name); }
    // Makes a sub-folder (and its parents) and returns its path with a trailing "/".
    std::string Folder(std::string_view name) const;

private:
    std::string path_;
};

}  // namespace test
