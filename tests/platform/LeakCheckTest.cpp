// The leak checker must see a leak of ours wherever it is made: the suppressions of the
// system libraries' one-time allocations name their allocating functions, so a leak made
// under the main loop's dispatch frames is still reported. Each case runs in a child of
// this test program (gtest's re-executing death-test style), which leaks once and exits;
// the child's leak report at exit is what the test reads.

#include "platform/EventLoop.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>

namespace leak_check_test {

#if defined(__SANITIZE_ADDRESS__)
#define TAV_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAV_LEAK_CHECKED 1
#endif
#endif

namespace {

// Holds the block for a moment so the allocation cannot be left out by the optimiser; the
// pointer is dropped right after, which makes the block unreachable.
void* volatile gLastBlock = nullptr;

[[gnu::noinline]] void leakFromPostedCall() {
    gLastBlock = std::malloc(4321);
    gLastBlock = nullptr;
}

[[gnu::noinline]] void leakFromWatchEvent() {
    gLastBlock = std::malloc(4322);
    gLastBlock = nullptr;
}

// Leaks inside a call the main loop posts, then exits through the normal road (atexit runs
// the leak check).
void leakInPostedCallAndExit() {
    platform::EventLoop& loop = platform::MainLoop();
    bool ran = false;
    loop.Post([&ran] {
        leakFromPostedCall();
        ran = true;
    });
    (void)test::PumpUntil([&ran] { return ran; });
    std::exit(ran ? 0 : 3);
}

// Leaks inside the handler of a descriptor watch, as a socket's read event runs.
void leakInWatchEventAndExit() {
    platform::EventLoop& loop = platform::MainLoop();
    int fds[2];
    if (pipe(fds) != 0) std::exit(4);
    bool ran = false;
    const platform::EventLoop::WatchId id = loop.AddWatch(fds[0], platform::IoReadable, [&ran](int, unsigned) {
        if (!ran) leakFromWatchEvent();
        ran = true;
    });
    if (write(fds[1], "x", 1) != 1) std::exit(5);
    (void)test::PumpUntil([&ran] { return ran; });
    loop.RemoveWatch(id);
    close(fds[0]);
    close(fds[1]);
    std::exit(ran ? 0 : 3);
}

#ifdef TAV_LEAK_CHECKED
bool exitedWithLeakReport(int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }
#endif

struct LeakCase {
    const char* name;
    void (*run)();
    const char* expected;  // in the child's report: the checker's verdict and our allocating frame
};

void PrintTo(const LeakCase& leak, std::ostream* out) { *out << leak.name; }

class LeakCheck : public testing::TestWithParam<LeakCase> {};

TEST_P(LeakCheck, LeakMadeUnderTheLoopsDispatchIsReported) {
#ifndef TAV_LEAK_CHECKED
    GTEST_SKIP() << "built without the leak checker";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(GetParam().run(), exitedWithLeakReport, GetParam().expected);
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Dispatch, LeakCheck,
    testing::Values(
        LeakCase{"PostedCall", leakInPostedCallAndExit,
                 "detected memory leaks.*4321 byte.*leakFromPostedCall.*SUMMARY: AddressSanitizer"},
        LeakCase{"WatchEvent", leakInWatchEventAndExit,
                 "detected memory leaks.*4322 byte.*leakFromWatchEvent.*SUMMARY: AddressSanitizer"}),
    [](const testing::TestParamInfo<LeakCase>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace leak_check_test

#undef TAV_LEAK_CHECKED
