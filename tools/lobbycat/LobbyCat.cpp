// lobbycat: a console for talking to a lobby server by hand. It connects the way the logon
// does (acknowledged, the lobby's framing, resume after a drop), prints one line per event and
// sends each line of its input as one lobby message.
//
//   lobbycat [--handshake-key HEX] HOST PORT
//
// Output lines: "connected", "disconnected", "reconnecting", "error TEXT", and for each message
// "< CODE NAME BODY". Input lines: "CODE BODY". BODY is the message after its code byte, with
// printable ASCII as it is and a backslash and every other byte as \xHH.
#include "core/MyIni.h"
#include "core/MyObject.h"
#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "lobby/net/Client.h"
#include "lobby/net/LobbyMessages.h"
#include "platform/EventLoop.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <unistd.h>

namespace {

constexpr const char* kUsage = "usage: lobbycat [--handshake-key HEX] HOST PORT\n";
// The setting beside the program that holds the constant the server shares with its clients.
constexpr const char* kSettingsFile = "Options.ini";
constexpr const char* kSettingsSection = "Connection";
constexpr const char* kHandshakeKey = "HandshakeConstant";
// The logon's batching of outgoing messages.
constexpr std::int32_t kSendDelay = 100;
constexpr std::uint8_t kLobbyVariant = 2;
// After the end of input, how long unsent bytes may take to leave.
constexpr std::int64_t kFlushTimeout = 10000;

void printLine(const std::string& line) {
    std::string out = line;
    out.push_back('\n');
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}

std::string escape(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        if (b >= 0x20 && b <= 0x7E && b != '\\')
            out.push_back(c);
        else
            out.append("\\x").append(ByteToHex(b));
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The bytes of an escaped body; none when an escape is broken.
std::optional<std::string> unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out.push_back(text[i]);
            continue;
        }
        if (i + 3 >= text.size() || text[i + 1] != 'x') return std::nullopt;
        const int high = hexDigit(text[i + 2]);
        const int low = hexDigit(text[i + 3]);
        if (high < 0 || low < 0) return std::nullopt;
        out.push_back(static_cast<char>(high * 16 + low));
        i += 3;
    }
    return out;
}

template <class T>
std::optional<T> parseNumber(std::string_view text, int base = 10) {
    T value{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// "CODE BODY" as one message; none for a line that is not one.
std::optional<std::string> messageOfLine(std::string_view line, std::string& problem) {
    const auto blank = line.find(' ');
    const auto code = parseNumber<unsigned>(line.substr(0, blank));
    if (!code || *code > 255) {
        problem = "the code must be a number from 0 to 255";
        return std::nullopt;
    }
    const auto body = unescape(blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1));
    if (!body) {
        problem = "a backslash must begin \\xHH";
        return std::nullopt;
    }
    return std::string(1, static_cast<char>(*code)) + *body;
}

class Console {
public:
    Console(std::string host, std::uint16_t port, std::uint32_t handshake) : loop_(platform::MainLoop()) {
        net_ = new Tnet;
        net_->SetHost(host);
        net_->SetPort(port);
        net_->SetVariant(kLobbyVariant);
        net_->SetAcknowledged(true);
        net_->SetHandshakeConstant(handshake);
        net_->SetSendDelay(kSendDelay);
        net_->OnConnected = [this](TMyclientsocket*) { Connected(); };
        net_->OnDisconnected = [this](TMyclientsocket*) { Disconnected(); };
        net_->OnReconnecting = [](TMyclientsocket*) { printLine("reconnecting"); };
        // A data error's text quotes the message it could not take; escaped, it stays one line.
        net_->OnError = [](TMyclientsocket*, const std::string& text) { printLine("error " + escape(text)); };
        net_->OnDataError = [](TMyclientsocket*, const std::string& text, const std::string&) {
            printLine("error " + escape(text));
        };
        net_->OnMessage = [](TMyclientsocket*, const std::string& message) { PrintMessage(message); };
    }
    ~Console() {
        loop_.RemoveWatch(stdinWatch_);
        FreeObject(net_);
    }

    int Run() {
        net_->Open(true, true);
        loop_.Run();
        return exitCode_;
    }

private:
    static void PrintMessage(const std::string& message) {
        if (message.empty()) return;
        const auto code = static_cast<std::uint8_t>(message.front());
        const std::string_view name = LobbyMessages::CodeName(code);
        std::string line = "< " + std::to_string(code) + " " + (name.empty() ? std::to_string(code) : std::string(name));
        if (message.size() > 1) line += " " + escape(std::string_view(message).substr(1));
        printLine(line);
    }

    void Connected() {
        printLine("connected");
        // Input waits for the first connection, so a script piped in is not sent into the void.
        if (stdinWatch_ == 0 && !inputEnded_)
            stdinWatch_ = loop_.AddWatch(STDIN_FILENO, platform::IoReadable,
                                         [this](int, unsigned) { ReadInput(); });
    }

    void Disconnected() {
        printLine("disconnected");
        Finish(1);
    }

    void ReadInput() {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
        if (n <= 0) {
            EndOfInput();
            return;
        }
        pending_.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t at; (at = pending_.find('\n')) != std::string::npos;) {
            std::string line = pending_.substr(0, at);
            pending_.erase(0, at + 1);
            SendLine(line);
        }
    }

    void SendLine(std::string line) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) return;
        std::string problem;
        const auto message = messageOfLine(line, problem);
        if (!message) {
            std::fprintf(stderr, "lobbycat: not sent (%s): %s\n", problem.c_str(), line.c_str());
            return;
        }
        net_->SendText(*message);
    }

    void EndOfInput() {
        inputEnded_ = true;
        loop_.RemoveWatch(stdinWatch_);
        stdinWatch_ = 0;
        if (!pending_.empty()) SendLine(std::exchange(pending_, {}));
        net_->Close();
        // What Close could not hand to the system yet still has to leave.
        const std::int64_t until = GetMilliseconds() + kFlushTimeout;
        while (net_->UnsentBytes() > 0 && GetMilliseconds() < until) loop_.PumpOnce(true);
        Finish(0);
    }

    void Finish(int code) {
        exitCode_ = code;
        loop_.Quit();
    }

    platform::EventLoop& loop_;
    Tnet* net_ = nullptr;
    platform::EventLoop::WatchId stdinWatch_ = 0;
    std::string pending_;
    bool inputEnded_ = false;
    int exitCode_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    std::optional<std::uint32_t> handshake;
    int arg = 1;
    if (arg < argc && std::string_view(argv[arg]) == "--handshake-key") {
        std::string_view key = arg + 1 < argc ? std::string_view(argv[arg + 1]) : std::string_view();
        if (key.starts_with("0x") || key.starts_with("0X")) key.remove_prefix(2);
        if (arg + 1 >= argc || !(handshake = parseNumber<std::uint32_t>(key, 16))) {
            std::fputs("lobbycat: --handshake-key takes a hexadecimal 32-bit number\n", stderr);
            return 2;
        }
        arg += 2;
    }
    if (argc - arg != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const auto port = parseNumber<std::uint16_t>(argv[arg + 1]);
    if (!port || *port == 0) {
        std::fputs("lobbycat: PORT must be a number from 1 to 65535\n", stderr);
        return 2;
    }
    if (!handshake) {
        TInifile settings(ExeFolder() + kSettingsFile);
        handshake = parseNumber<std::uint32_t>(settings.ReadString(kSettingsSection, kHandshakeKey, ""));
        if (!handshake) {
            std::fprintf(stderr, "lobbycat: no handshake constant: give --handshake-key or set [%s] %s in %s%s\n",
                         kSettingsSection, kHandshakeKey, ExeFolder().c_str(), kSettingsFile);
            return 2;
        }
    }
    try {
        Console console(argv[arg], *port, *handshake);
        return console.Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lobbycat: %s\n", e.what());
        return 1;
    }
}
