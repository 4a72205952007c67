#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <sys/types.h>

namespace platform {

// One program start: the program file, its arguments (after the program name itself)
// and the folder it starts in; a private text (a password) goes to the new program through
// an inherited pipe that the environment names, never on its command line (HandOver.h).
struct ProcessStart {
    std::string program;
    std::vector<std::string> arguments;
    std::string workingFolder;
    std::optional<std::string> privateText = std::nullopt;
};

// Starts other programs. The real starter never goes through a shell, so nothing in a
// path or an argument is ever interpreted.
class ProcessStarter {
public:
    virtual ~ProcessStarter() = default;
    // The new process id, or -1 when the program could not be started (errno tells why).
    [[nodiscard]] virtual pid_t Start(const ProcessStart& request) = 0;
};

// posix_spawn with an argument vector and a working folder; the child gets default signal
// dispositions and an empty signal mask. The caller need not wait for the child.
std::unique_ptr<ProcessStarter> MakeSpawnProcessStarter();

}  // namespace platform
