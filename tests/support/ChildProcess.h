#pragma once
#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace test {

// Starts Program with Args after its own path as argument 0, in this process's environment,
// its streams as Actions set them; the child's process id, or -1 where it did not start.
pid_t SpawnProgram(const std::string& program, const std::vector<std::string>& args,
                   const posix_spawn_file_actions_t& actions);

// Waits for the child Pid to end; its exit code, or -1 after a signal.
int WaitForExit(pid_t pid);

// The names of this process's children whose names begin with Prefix, as the system lists
// them.
std::vector<std::string> ChildrenNamed(const std::string& prefix);

}  // namespace test
