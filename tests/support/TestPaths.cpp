/*
 * Builds per-test scratch paths under gtest's temporary folder from a stem, a run token and the
 * current test's name.
 */
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace test {
namespace {

const char* runToken() {
    // Made once: the inherited token if set, else this process id, exported so that later child
    // processes see it.
    static const std::string token = [] {
        if (const char* inherited = std::getenv("TAV_TEST_RUN_TOKEN"); inherited && *inherited)
            return std::string(inherited);
        const std::string own = std::to_string(::getpid());
        ::setenv("TAV_TEST_RUN_TOKEN", own.c_str(), 1);
        return own;
    }();
    return token.c_str();
}

}  // namespace

std::string ScratchPath(const std::string& stem) {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string path = testing::TempDir() + stem + "-" + runToken();
    // Outside a running test, no test name is appended.
    if (info) path += std::string("-") + info->name();
    return path;
}

}  // namespace test
