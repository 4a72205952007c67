#pragma once
// The client's start-up: from the command line to the running message loop.
#include <cstdint>
#include <functional>
#include <string>

namespace platform {
class HttpClient;
class ProcessStarter;
}  // namespace platform

// Reads the switches of the command line (argv[1] to argv[argc - 1]) into DebugStart,
// StartUserName and StartPassword: "/debug", "username=" and "password=" matched without
// regard to case, the values kept as typed, a later switch of a kind replacing an earlier
// one, anything else ignored. The bytes of a password value are wiped from the argument
// memory at once, so the process's command line never shows them afterwards. A password
// handed over privately by the copy that started this one replaces the switch's.
void ReadStartSwitches(int argc, char** argv);

// What the start-up is given by the program's main, which has started the modules (the
// graphics layer on its window system, the game registry) before. All borrowed.
struct TClientStart {
    // The web requests of the logon and the server dialog.
    platform::HttpClient* Http = nullptr;
    // Starts the new copy at a restart (ClientStarter).
    platform::ProcessStarter* Starter = nullptr;
    // Renders the card game's pictures of pack Number into its card-image cache; the first
    // start calls it for pack 8. Left empty, no cache is made.
    std::function<void(std::int32_t number)> BuildCardList;
    // Called once every form exists, before the loop: what the other modules hook to the
    // forms (the dispatcher's events on the logon window).
    std::function<void()> FormsCreated;
};

// The application's title, shown by the window system and on the display question.
inline constexpr const char* ClientTitle = "Halvorstrand";
// The progress maximum while the card-image cache is built.
inline constexpr std::int32_t CardCacheProgress = 9742;

// The start-up up to the message loop: the switches, data.pac of the program folder,
// Options.ini beside the program, the layout and language files from the pack, the advent
// calendar, the display question on screens below 1024 x 768, the splash with its progress,
// the card-image cache on the first run, the forms (the logon window first), and the splash
// count for the next start. A missing or broken data.pac, or a pack without the layout or
// language file, ends the program through the fatal exit with a message naming the file.
void StartClient(int argc, char** argv, const TClientStart& start);

// The dispatcher's links to the dialogs the start-up makes: player information, the
// server's questions, the result after a game and the options window's switches.
void InstallDispatcherDialogs();

// Shows the logon window and serves the message loop until the application ends; then the
// display mode goes back when the start-up changed it, and after 500 ms the process ends
// (through the before-exit step) with code 0.
void RunClient();

// StartClient then RunClient: the whole life of the client.
void TavalineMain(int argc, char** argv, const TClientStart& start);

// Whether the start-up switched the display mode.
bool DisplayModeChanged();

// Undoes StartClient for tests and tools: frees the forms, the calendar, the ini files and
// the splash, closes the packs it opened. The client itself never calls it.
void ShutDownClient();
