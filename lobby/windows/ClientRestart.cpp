/*
 * Fills a process-start request for a new client copy and passes it to a process starter. The
 * second overload uses the global ClientStarter, and while that is unset it fails at once with
 * errno set to ENOSYS.
 */
#include "lobby/windows/ClientRestart.h"

#include "core/MyStrings.h"
#include "platform/ProcessStarter.h"

#include <cerrno>

platform::ProcessStarter* ClientStarter = nullptr;

std::string ClientProgramFile() { return ExeFolder() + "Tavaline"; }

bool RestartClient(platform::ProcessStarter& starter, const std::vector<std::string>& switches,
                   const std::string& password) {
    platform::ProcessStart request;
    request.program = ClientProgramFile();
    request.arguments = switches;
    request.workingFolder = ExeFolder();
    if (!password.empty()) request.privateText = password;
    // Start must return more than zero to count as success, so both zero and a negative result
    // report failure to the caller.
    return starter.Start(request) > 0;
}

bool RestartClient(const std::vector<std::string>& switches, const std::string& password) {
    if (!ClientStarter) {
        errno = ENOSYS;
        return false;
    }
    return RestartClient(*ClientStarter, switches, password);
}
