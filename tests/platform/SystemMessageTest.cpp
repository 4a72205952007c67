#include "platform/SystemMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace system_message_test {

// A deliberate exit writes what must be kept before the process goes: the flush runs first,
// then the exit with its code (here the test's hook, which returns instead of ending).
TEST(ExitProgram, FlushesBeforeItEndsWithTheCode) {
    std::vector<std::string> steps;
    platform::SetBeforeExit([&] { steps.push_back("flush"); });
    platform::SetExitHook([&](int code) { steps.push_back("exit " + std::to_string(code)); });
    platform::ExitProgram(0);
    platform::ExitProgram(3);
    platform::SetExitHook({});
    platform::SetBeforeExit({});
    EXPECT_EQ(steps, (std::vector<std::string>{"flush", "exit 0", "flush", "exit 3"}));
}

}  // namespace system_message_test
