// The updater: applies the update packs found beside it, then starts the client again.
// The client starts it with no arguments after downloading the packs, and ends.
#include "platform/ProcessStarter.h"
#include "updater/UpdateInstaller.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

std::string ownProgramPath() {
    std::string path(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return {};
    path.resize(static_cast<std::size_t>(n));
    return path;
}

}  // namespace

int main() {
    const std::string folder = updater::FolderOf(ownProgramPath());
    if (folder.empty()) {
        std::fprintf(stderr, "start: cannot find its own folder\n");
        return 1;
    }
    const auto starter = platform::MakeSpawnProcessStarter();
    updater::UpdaterSetup setup;
    setup.installFolder = folder;
    setup.webAddress = updater::ReadUpdaterSettings(folder).webAddress;
    setup.starter = starter.get();
    setup.sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    const updater::UpdateOutcome outcome = updater::ApplyUpdatePacks(setup);
    if (!outcome.failure.empty()) std::fprintf(stderr, "start: %s\n", outcome.failure.c_str());
    return outcome.exitCode;
}
