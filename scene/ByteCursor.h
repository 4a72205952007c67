#pragma once
// Bounds-checked little-endian reading for the model and picture readers. Every read is checked
// against what is left before it moves; a failed read throws and leaves the position alone.
#include "core/Exception.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

// A model or picture file that cannot be read; the message names the fault, the reader and the
// file.
class ESceneFileError : public Exception {
public:
    explicit ESceneFileError(const std::string& message) : Exception(message) {}
};

class TByteCursor {
public:
    TByteCursor(std::span<const std::uint8_t> bytes, std::string_view file, const char* reader)
        : bytes_(bytes), file_(file), reader_(reader) {}

    std::size_t Position() const { return pos_; }
    std::size_t Size() const { return bytes_.size(); }
    std::size_t Remaining() const { return bytes_.size() - pos_; }
    void Seek(std::size_t at, const char* what) {
        if (at > bytes_.size()) Fail("Data cut short", std::string(what) + " at offset " + std::to_string(at));
        pos_ = at;
    }

    std::span<const std::uint8_t> Take(std::size_t n, const char* what) {
        if (n > Remaining())  // not pos_ + n > size: the sum could wrap
            Fail("Data cut short", std::string(what) + " needs " + std::to_string(n) + " bytes at offset " +
                                       std::to_string(pos_) + ", " + std::to_string(Remaining()) + " left");
        const auto s = bytes_.subspan(pos_, n);
        pos_ += n;
        return s;
    }
    std::uint8_t U8(const char* what) { return Take(1, what)[0]; }
    std::uint16_t U16(const char* what) {
        const auto s = Take(2, what);
        return static_cast<std::uint16_t>(s[0] | (s[1] << 8));
    }
    std::uint32_t U32(const char* what) {
        const auto s = Take(4, what);
        return static_cast<std::uint32_t>(s[0]) | (static_cast<std::uint32_t>(s[1]) << 8) |
               (static_cast<std::uint32_t>(s[2]) << 16) | (static_cast<std::uint32_t>(s[3]) << 24);
    }
    std::int32_t I32(const char* what) { return static_cast<std::int32_t>(U32(what)); }
    float F32(const char* what) {
        const std::uint32_t bits = U32(what);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    // A text ended by a zero byte before limit (an absolute offset); the zero is consumed.
    std::string CString(std::size_t limit, const char* what) {
        const std::size_t end = limit < bytes_.size() ? limit : bytes_.size();
        for (std::size_t i = pos_; i < end; ++i)
            if (bytes_[i] == 0) {
                std::string s(reinterpret_cast<const char*>(bytes_.data() + pos_), i - pos_);
                pos_ = i + 1;
                return s;
            }
        Fail("Text without its end", std::string(what) + " at offset " + std::to_string(pos_));
    }

    [[noreturn]] void Fail(const std::string& fault, const std::string& detail) const {
        throw ESceneFileError(fault + " in " + reader_ + " (" + std::string(file_) + ": " + detail + ")");
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    std::string_view file_;
    const char* reader_;
};
