#include "platform/ProcessStarter.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace platform {
namespace {

// The file actions run in the child before exec, so a relative program path would be
// looked up from the new working folder; make it absolute against ours first.
std::string absoluteProgram(const std::string& program) {
    if (program.empty() || program.front() == '/') return program;
    std::string cwd(4096, '\0');
    if (!::getcwd(cwd.data(), cwd.size())) return program;
    cwd.resize(cwd.find('\0'));
    return cwd + "/" + program;
}

class SpawnProcessStarter final : public ProcessStarter {
public:
    pid_t Start(const ProcessStart& request) override {
        const std::string program = absoluteProgram(request.program);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : request.arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attr;
        if (posix_spawn_file_actions_init(&actions) != 0) return -1;
        if (posix_spawnattr_init(&attr) != 0) {
            posix_spawn_file_actions_destroy(&actions);
            return -1;
        }
        int rc = 0;
        if (!request.workingFolder.empty())
            rc = posix_spawn_file_actions_addchdir_np(&actions, request.workingFolder.c_str());
        // Ignored signals (a test program ignores SIGPIPE) would otherwise pass to the child.
        sigset_t all;
        sigset_t none;
        sigfillset(&all);
        sigemptyset(&none);
        if (rc == 0) rc = posix_spawnattr_setsigdefault(&attr, &all);
        if (rc == 0) rc = posix_spawnattr_setsigmask(&attr, &none);
        if (rc == 0) rc = posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        pid_t pid = -1;
        if (rc == 0) rc = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
        posix_spawnattr_destroy(&attr);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            errno = rc;
            return -1;
        }
        return pid;
    }
};

}  // namespace

std::unique_ptr<ProcessStarter> MakeSpawnProcessStarter() { return std::make_unique<SpawnProcessStarter>(); }

}  // namespace platform
