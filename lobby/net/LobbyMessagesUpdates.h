#pragma once
#include "core/Exception.h"
#include "lobby/net/LobbyMessagesBase.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The lobby messages of the updates and the operator's file upload.
namespace LobbyMessages {

namespace In {

// A part of an update file. The first part of a file also carries the file's size: set
// WithFileSize before reading when no file is being received. Length and FileSize must be
// numbers; reading raises otherwise.
struct GetNewVersion {
    static constexpr std::uint8_t kCode = Code::GetNewVersion;
    bool WithFileSize = false;
    std::int64_t FileSize = 0;
    std::string Data{};
    static void Fields(auto& m, auto& f) {
        std::int64_t length = static_cast<std::int64_t>(m.Data.size());
        f.Number(length, "GetNewVersion length");
        if (m.WithFileSize) f.Number(m.FileSize, "GetNewVersion file size");
        if constexpr (detail::kReads<decltype(f)>) {
            // A piece shorter than its length would be taken as the whole piece and the
            // file would end up shifted.
            if (length < 0 || static_cast<std::uint64_t>(length) > f.Unread().size())
                throw Exception("Data error in GetNewVersion: length " + std::to_string(length) + " with " +
                                std::to_string(f.Unread().size()) + " bytes present");
        }
        f.Raw(m.Data, length);
    }
    bool operator==(const GetNewVersion&) const = default;
};

// The operator's upload may send its next part.
struct Getfile {
    static constexpr std::uint8_t kCode = Code::Getfile;
    static void Fields(auto&, auto&) {}
    bool operator==(const Getfile&) const = default;
};

// The server asks for a component's version.
struct CompareVersion {
    static constexpr std::uint8_t kCode = Code::CompareVersion;
    std::string Component{};
    static void Fields(auto& m, auto& f) { f.Text(m.Component); }
    bool operator==(const CompareVersion&) const = default;
};

struct CompareDone {
    static constexpr std::uint8_t kCode = Code::CompareDone;
    static void Fields(auto&, auto&) {}
    bool operator==(const CompareDone&) const = default;
};

// An update entry.
struct GetVersion {
    static constexpr std::uint8_t kCode = Code::GetVersion;
    std::string Entry{};
    static void Fields(auto& m, auto& f) { f.Text(m.Entry); }
    bool operator==(const GetVersion&) const = default;
};

}  // namespace In

namespace Out {

// Ask for an update file from Offset on (0 for the first request).
struct GetNewVersion {
    static constexpr std::uint8_t kCode = Code::GetNewVersion;
    std::string FileName{};
    std::int64_t Offset = 0;
    static void Fields(auto& m, auto& f) {
        f.Text(m.FileName);
        f.Decimal(m.Offset);
    }
    bool operator==(const GetNewVersion&) const = default;
};

// Start of the operator's upload: a backslash, the file name and its size.
struct Getfile {
    static constexpr std::uint8_t kCode = Code::Getfile;
    std::string FileName{};
    std::int64_t FileSize = 0;
    static void Fields(auto& m, auto& f) {
        detail::LiteralByte(f, '\\');
        f.Text(m.FileName);
        f.Decimal(m.FileSize);
    }
    bool operator==(const Getfile&) const = default;
};

// The next part of the operator's upload (at most 25000 bytes).
struct Getfiledata {
    static constexpr std::uint8_t kCode = Code::Getfiledata;
    static constexpr std::size_t kMaxPart = 25000;
    std::string Data{};
    static void Fields(auto& m, auto& f) { detail::LengthAndBytes(f, m.Data, 0); }
    bool operator==(const Getfiledata&) const = default;
};

struct CompareVersion {
    static constexpr std::uint8_t kCode = Code::CompareVersion;
    static constexpr bool kFlushAtOnce = true;
    std::string Component{}, Version{};
    static void Fields(auto& m, auto& f) {
        f.Text(m.Component);
        f.Text(m.Version);
    }
    bool operator==(const CompareVersion&) const = default;
};

}  // namespace Out

}  // namespace LobbyMessages
