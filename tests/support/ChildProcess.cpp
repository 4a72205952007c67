/*
 * Starts a child program, waits for it to end, and lists this process's children by reading the
 * kernel's process table under /proc. SpawnProgram builds a null-terminated argument vector with
 * the program path first. WaitForExit blocks in waitpid until the child ends. ChildrenNamed parses
 * each /proc/<pid>/stat line for the process name and its parent id.
 */
#include "tests/support/ChildProcess.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace test {

pid_t SpawnProgram(const std::string& program, const std::vector<std::string>& args,
                   const posix_spawn_file_actions_t& actions) {
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The argument pointers borrow the buffers of all, which lives until the function returns, so
    // they stay valid through the posix_spawn call.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

int WaitForExit(pid_t pid) {
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> ChildrenNamed(const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        // Entries that are not process folders, or processes gone since the listing, have no
        // readable stat line and are skipped.
        if (!std::getline(stat, line)) continue;
        // The name sits between the first '(' and the last ')', since a name may itself hold
        // parentheses; the state letter and the parent id follow ") ". For example, "123 (a(b)) S
        // 45 ..." gives name "a(b)", state 'S' and parent 45.
        const std::size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        int parent = 0;
        rest >> state >> parent;
        const std::string name = line.substr(open + 1, close - open - 1);
        // rfind with position 0 only matches at the start, so this is a prefix test.
        if (parent == ::getpid() && name.rfind(prefix, 0) == 0) out.push_back(name);
    }
    return out;
}

}  // namespace test
