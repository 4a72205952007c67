#pragma once
// The client starting a new copy of itself: after a language change and, when the user
// agrees, after the lobby connection was lost. The copy's switches go on its command line;
// the password never does: it reaches the copy through a private hand-over that the copy's
// start-up takes (ReadStartSwitches).
#include <string>
#include <vector>

namespace platform {
class ProcessStarter;
}

// The starter restarts go through: the start-up sets the real one, tests a recording one.
// Borrowed; none before the start-up.
extern platform::ProcessStarter* ClientStarter;

// The program file of the client: "Tavaline" in the program's folder.
std::string ClientProgramFile();

// Starts ClientProgramFile with the switches as its arguments, the program's folder as its
// working folder, and a non-empty password handed over privately. False (errno tells why)
// when the copy could not be started. The caller ends this process afterwards.
[[nodiscard]] bool RestartClient(platform::ProcessStarter& starter, const std::vector<std::string>& switches,
                                 const std::string& password);
// The same through ClientStarter; false when there is none.
[[nodiscard]] bool RestartClient(const std::vector<std::string>& switches, const std::string& password);
