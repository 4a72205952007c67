// demolobby: a lobby server on 127.0.0.1 for trying the client without a game hall of one's
// own. It logs on any name with a password, except the one it is told to refuse, shows
// rooms, users and chat, lists a Yatzy table, a watched table and a tournament, and runs a
// table or a hall of every game type with the user and the demo's users or computer seats
// (kDemoGames in DemoLobby.cpp). Its web host answers the pages the lobby opens (the hall's
// help, Top 100 and rating), and its logon reply names that host. docs/demo-lobby.md tells
// what a user meets.
//
//   demolobby [--port N (default 9999, 0: any free port)] [--web-port N (default: the port less one; any free one with port 0)] [--options FILE] [--refuse NAME] [--pace MS] [--seed N] [--updates FOLDER] [--log FILE] [--keep FILE]
//
// The handshake constant (and any scrambling keys) come from the [Connection] section of the
// options file, the client's Options.ini. One line for each event of note: "listening on PORT,
// web pages on PORT", "logon NAME accepted", "chat ROOM NAME: LINE", "game started: ...", "game over: won"; on
// standard output, or into the file --log names (made anew at each start), so that a client
// started from the same terminal keeps it to itself. What each user set in the options window
// that a server keeps (the switches and the face) is sent back at the next logon; --keep names
// the file that keeps it for the next run too.
#include "tools/demolobby/DemoLobby.h"
#include "tools/demolobby/DemoWebHost.h"
#include "tools/demolobby/DemoWebPages.h"
#include "tools/lobbyserver/LobbyServer.h"

#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: demolobby [--port N] [--web-port N] [--options FILE] [--refuse NAME] [--pace MS] [--seed N] [--updates FOLDER] "
    "[--log FILE] [--keep FILE]\n";
constexpr std::uint16_t kDefaultPort = 9999;
constexpr const char* kDefaultOptions = "Options.ini";

template <class T>
std::optional<T> number(std::string_view text) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::mutex outputMutex;
// Where the event lines go: standard output unless a log file is named.
std::FILE* output = stdout;

void printLine(const std::string& line) {
    std::lock_guard lock(outputMutex);
    std::fputs((line + "\n").c_str(), output);
    std::fflush(output);
}

}  // namespace

int main(int argc, char** argv) {
    std::uint16_t port = kDefaultPort;
    // Beside the lobby's port: the client keeps the web host the logon reply names, so the
    // same port keeps its options the same from one run to the next.
    std::optional<std::uint16_t> webPort;
    std::string options = kDefaultOptions;
    demolobby::Settings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--port" && hasValue) {
            const auto value = number<std::uint16_t>(argv[++i]);
            if (!value) {
                std::fputs("demolobby: the port must be a number from 0 (any free port) to 65535\n", stderr);
                return 2;
            }
            port = *value;
        } else if (arg == "--web-port" && hasValue) {
            const auto value = number<std::uint16_t>(argv[++i]);
            if (!value) {
                std::fputs("demolobby: the web port must be a number from 0 (any free port) to 65535\n", stderr);
                return 2;
            }
            webPort = *value;
        } else if (arg == "--options" && hasValue) {
            options = argv[++i];
        } else if (arg == "--refuse" && hasValue) {
            settings.refusedName = argv[++i];
        } else if (arg == "--pace" && hasValue) {
            const auto value = number<std::int32_t>(argv[++i]);
            if (!value || *value < 0) {
                std::fputs("demolobby: the pace is a number of milliseconds\n", stderr);
                return 2;
            }
            settings.paceMs = *value;
        } else if (arg == "--updates" && hasValue) {
            // Every update pack of the folder, in name order, as one mandatory update.
            std::error_code error;
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::directory_iterator(argv[++i], error))
                if (entry.is_regular_file() && entry.path().extension() == ".upz") files.push_back(entry.path());
            if (error || files.empty()) {
                std::fputs("demolobby: the updates folder holds no update packs (*.upz)\n", stderr);
                return 2;
            }
            std::sort(files.begin(), files.end());
            for (const auto& file : files) {
                std::ifstream in(file, std::ios::binary);
                std::ostringstream bytes;
                bytes << in.rdbuf();
                if (!in && !in.eof()) {
                    std::fprintf(stderr, "demolobby: cannot read %s\n", file.c_str());
                    return 2;
                }
                settings.updatePacks.emplace_back(file.filename().string(), bytes.str());
            }
        } else if (arg == "--log" && hasValue) {
            std::FILE* log = std::fopen(argv[++i], "w");
            if (!log) {
                std::fprintf(stderr, "demolobby: cannot write the log file %s\n", argv[i]);
                return 2;
            }
            if (output != stdout) std::fclose(output);
            output = log;
        } else if (arg == "--keep" && hasValue) {
            settings.keptFile = argv[++i];
        } else if (arg == "--seed" && hasValue) {
            const auto value = number<std::uint32_t>(argv[++i]);
            if (!value) {
                std::fputs("demolobby: the seed is a number\n", stderr);
                return 2;
            }
            settings.seed = *value;
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }

    // The signals that end the server are taken by sigwait below, on this thread only; the
    // server's threads start after this and inherit the mask.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    try {
        const lobbyserver::ConnectionSettings connection = lobbyserver::ReadConnectionSettings(options);
        const demolobby::DemoWebHost web(webPort.value_or(port == 0 ? 0 : port - 1), demolobby::DemoWebPage);
        settings.webHost = web.Address();
        demolobby::DemoLobby lobby(settings, printLine);
        lobbyserver::LobbyServer::Options serverOptions;
        serverOptions.port = port;
        serverOptions.record = false;
        serverOptions.systemClock = true;
        {
            lobbyserver::LobbyServer server(connection, serverOptions, &lobby);
            printLine("listening on " + std::to_string(server.Port()) + ", web pages on " + std::to_string(web.Port()));
            int signal = 0;
            sigwait(&ending, &signal);
            lobby.Stop();
        }
        printLine("stopped");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "demolobby: %s\n", e.what());
        return 1;
    }
    return 0;
}
