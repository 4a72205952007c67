#pragma once
#include "lobby/net/LobbyMessagesBase.h"

#include <cstdint>
#include <string>
#include <vector>

// The lobby messages of the connection and the logon.
namespace LobbyMessages {

namespace In {

// The logon is accepted.
struct Done {
    static constexpr std::uint8_t kCode = Code::Done;
    std::string SessionName{}, WebKey{}, TitleSuffix{};
    std::int64_t ServerId = 0;
    std::uint8_t Kind = 0, Face = 0;
    std::int64_t UserId = 0;
    std::string WebHost{};
    static void Fields(auto& m, auto& f) {
        f.Text(m.SessionName);
        f.Text(m.WebKey);
        f.Text(m.TitleSuffix);
        f.Decimal(m.ServerId);
        f.Byte(m.Kind);
        f.Byte(m.Face);
        f.Decimal(m.UserId);
        f.Text(m.WebHost);
    }
    bool operator==(const Done&) const = default;
};

struct SetUTC {
    static constexpr std::uint8_t kCode = Code::SetUTC;
    std::int64_t ServerUtcOffset = 0;  // minutes
    static void Fields(auto& m, auto& f) { f.Decimal(m.ServerUtcOffset); }
    bool operator==(const SetUTC&) const = default;
};

// The server's error list, one line per item.
struct GetErrors {
    static constexpr std::uint8_t kCode = Code::GetErrors;
    std::vector<std::string> Lines{};
    static void Fields(auto& m, auto& f) {
        detail::Repeated(f, m.Lines, [](auto& f2, auto& line) { detail::LengthAndBytes(f2, line, 1); });
    }
    bool operator==(const GetErrors&) const = default;
};

// The last error report was stored.
struct ClientError {
    static constexpr std::uint8_t kCode = Code::ClientError;
    static void Fields(auto&, auto&) {}
    bool operator==(const ClientError&) const = default;
};

// Text and Caption are language keys or plain texts.
struct PrintMessage {
    static constexpr std::uint8_t kCode = Code::PrintMessage;
    std::string Text{}, Caption{};
    static void Fields(auto& m, auto& f) {
        f.Text(m.Text);
        f.Text(m.Caption);
    }
    bool operator==(const PrintMessage&) const = default;
};

// Two fields, both ignored by the client.
struct Divert {
    static constexpr std::uint8_t kCode = Code::Divert;
    std::string First{}, Second{};
    static void Fields(auto& m, auto& f) {
        f.Text(m.First);
        f.Text(m.Second);
    }
    bool operator==(const Divert&) const = default;
};

// The answer to a ping.
struct Ping {
    static constexpr std::uint8_t kCode = Code::Ping;
    static void Fields(auto&, auto&) {}
    bool operator==(const Ping&) const = default;
};

// The logon is refused. For codes 15 and 16 the values are a user id and a password.
struct LogonError {
    static constexpr std::uint8_t kCode = Code::LogonError;
    std::uint8_t ErrorCode = 0;
    std::string Value1{}, Value2{};
    static void Fields(auto& m, auto& f) {
        f.Byte(m.ErrorCode);
        f.Text(m.Value1);
        f.Text(m.Value2);
    }
    bool operator==(const LogonError&) const = default;
};

}  // namespace In

namespace Out {

// The first answer to Done: the local time-zone bias in minutes.
struct SetUTC {
    static constexpr std::uint8_t kCode = Code::SetUTC;
    std::int64_t LocalBias = 0;
    static void Fields(auto& m, auto& f) { f.Decimal(m.LocalBias); }
    bool operator==(const SetUTC&) const = default;
};

// The logon.
struct Connect {
    static constexpr std::uint8_t kCode = Code::Connect;
    static constexpr bool kFlushAtOnce = true;
    std::string Name{}, Password{};
    std::int64_t Gotfrom = 0;
    std::int64_t ComputerId = 0;  // 32-bit unsigned
    std::uint8_t FirstLogon = 0;  // 1 when no user name was stored yet
    static void Fields(auto& m, auto& f) {
        detail::LiteralText(f, "0");
        detail::LiteralText(f, "0");
        f.Text(m.Name);
        f.Text(m.Password);
        f.Decimal(m.Gotfrom);
        f.Decimal(m.ComputerId);
        f.Byte(m.FirstLogon);
    }
    bool operator==(const Connect&) const = default;
};

// One error record, the first line of the error log.
struct ClientError {
    static constexpr std::uint8_t kCode = Code::ClientError;
    std::string Report{};
    static void Fields(auto& m, auto& f) { f.Rest(m.Report); }
    bool operator==(const ClientError&) const = default;
};

struct Ping {
    static constexpr std::uint8_t kCode = Code::Ping;
    static constexpr bool kFlushAtOnce = true;
    static void Fields(auto&, auto&) {}
    bool operator==(const Ping&) const = default;
};

// The first message once the connection is up.
struct Init {
    static constexpr std::uint8_t kCode = Code::Init;
    static constexpr bool kFlushAtOnce = true;
    static void Fields(auto&, auto&) {}
    bool operator==(const Init&) const = default;
};

}  // namespace Out

}  // namespace LobbyMessages
