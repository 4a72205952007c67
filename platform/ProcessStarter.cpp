#include "platform/ProcessStarter.h"

#include "platform/HandOver.h"

#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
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

// The reading end of a pipe that already holds the whole private text, its writing end
// closed, so the new program reads to the end and never waits. Both ends are close-on-exec:
// only the child that the spawn's own dup2 names gets the reading end.
class HandOverPipe {
public:
    ~HandOverPipe() {
        if (readEnd_ >= 0) ::close(readEnd_);
    }
    [[nodiscard]] bool Fill(const std::string& text) {
        if (text.size() > kHandOverLimit) {
            errno = E2BIG;
            return false;
        }
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return false;
        readEnd_ = ends[0];
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(ends[1], text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                const int e = errno;
                ::close(ends[1]);
                errno = e;
                return false;
            }
            done += static_cast<std::size_t>(n);
        }
        ::close(ends[1]);
        // The reader blocks until the end of the text like any pipe reader.
        const int flags = ::fcntl(readEnd_, F_GETFL);
        return flags >= 0 && ::fcntl(readEnd_, F_SETFL, flags & ~O_NONBLOCK) == 0;
    }
    int readEnd() const { return readEnd_; }

private:
    int readEnd_ = -1;
};

// This process's environment without any stale hand-over name, plus the one given.
std::vector<std::string> environmentWith(const std::string& entry) {
    std::vector<std::string> out;
    const std::string prefix = std::string(kHandOverVariable) + "=";
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, prefix.c_str(), prefix.size()) != 0) out.emplace_back(*e);
    if (!entry.empty()) out.push_back(entry);
    return out;
}

class SpawnProcessStarter final : public ProcessStarter {
public:
    pid_t Start(const ProcessStart& request) override {
        const std::string program = absoluteProgram(request.program);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : request.arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);

        HandOverPipe handOver;
        if (request.privateText && !handOver.Fill(*request.privateText)) return -1;
        const std::vector<std::string> env = environmentWith(
            request.privateText ? std::string(kHandOverVariable) + "=" + std::to_string(handOver.readEnd()) : "");
        std::vector<char*> envp;
        for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attr;
        if (posix_spawn_file_actions_init(&actions) != 0) return -1;
        if (posix_spawnattr_init(&attr) != 0) {
            posix_spawn_file_actions_destroy(&actions);
            return -1;
        }
        int rc = 0;
        // A dup2 onto the same number clears close-on-exec for the child alone.
        if (request.privateText)
            rc = posix_spawn_file_actions_adddup2(&actions, handOver.readEnd(), handOver.readEnd());
        if (rc == 0 && !request.workingFolder.empty())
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
        if (rc == 0) rc = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), envp.data());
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
