/*
 * Tests the stack and throw hooks of the platform. CaptureCallSites returns the call sites above
 * the capturing function, and ProgramAddress strips the load offset from addresses in this program
 * while leaving library addresses as they are. A throw observer must be called once per new throw,
 * on the throwing thread. The chain outer, middle, captureHere is kept out of line, so it gives
 * known frames to compare against.
 */
#include "platform/StackCapture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <thread>

namespace stack_capture_test {

namespace {

// An assumed upper bound on the size of each small test function. A site counts as inside when it
// lies strictly within 4096 bytes after the function's mapped start.
constexpr std::uintptr_t kFunctionSpan = 4096;

template <class Function>
bool inside(std::uintptr_t address, Function* function) {
    // The function start is mapped with ProgramAddress before the comparison, so captured sites
    // are expected in that mapped form.
    const std::uintptr_t start = platform::ProgramAddress(reinterpret_cast<std::uintptr_t>(function));
    return address > start && address < start + kFunctionSpan;
}

struct Capture {
    std::uintptr_t sites[64] = {};
    int count = 0;
};

[[gnu::noinline]] void captureHere(Capture& c, int skip) {
    c.count = platform::CaptureCallSites(c.sites, 64, skip);
    // The empty asm with a memory clobber after the call keeps the call from becoming a tail jump,
    // so each function keeps its own frame and call site.
    asm volatile("" ::: "memory");
}

[[gnu::noinline]] void middle(Capture& c, int skip) {
    captureHere(c, skip);
    asm volatile("" ::: "memory");
}

[[gnu::noinline]] void outer(Capture& c, int skip) {
    middle(c, skip);
    asm volatile("" ::: "memory");
}

struct Counter {
    int calls = 0;
    std::thread::id thread;
};

void countThrow(void* context) {
    auto* counter = static_cast<Counter*>(context);
    ++counter->calls;
    counter->thread = std::this_thread::get_id();
}

TEST(CaptureCallSites, StartsAtTheCallerOfTheCapturingFunctionAndSkips) {
    Capture captures[2];
    volatile int rounds = 2;  // a loop the compiler cannot unroll: one call site for both
    for (int skip = 0; skip < rounds; ++skip) outer(captures[skip], skip);
    const Capture& all = captures[0];
    const Capture& skipped = captures[1];
    ASSERT_GE(all.count, 3);
    EXPECT_TRUE(inside(all.sites[0], middle));  // middle called captureHere
    EXPECT_TRUE(inside(all.sites[1], outer));   // outer called middle
    // Skipping one frame must drop exactly the first site and shift the rest down by one.
    EXPECT_EQ(skipped.count, all.count - 1);
    for (int i = 0; i < skipped.count; ++i) EXPECT_EQ(skipped.sites[i], all.sites[i + 1]) << i;

    std::uintptr_t one[1] = {};
    // A capacity of 1 yields one site, and a capacity of 0 yields none.
    EXPECT_EQ(platform::CaptureCallSites(one, 1, 0), 1);
    EXPECT_EQ(platform::CaptureCallSites(one, 0, 0), 0);
}

TEST(ProgramAddress, ProgramCodeLosesOnlyItsLoadOffsetAndLibrariesStay) {
    const auto raw = reinterpret_cast<std::uintptr_t>(&outer);
    const std::uintptr_t mapped = platform::ProgramAddress(raw);
    EXPECT_LE(mapped, raw);
    // The offset removed must be a whole number of pages.
    EXPECT_EQ((raw - mapped) % static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE)), 0u);
    const auto library = reinterpret_cast<std::uintptr_t>(&::write);
    // write lives in the C library rather than this program, so its address comes back unchanged.
    EXPECT_EQ(platform::ProgramAddress(library), library);
}

TEST(ThrowObserver, SeesEveryThrowOnTheThrowingThreadUntilRemoved) {
    Counter counter;
    platform::SetThrowObserver(countThrow, &counter);
    try {
        throw std::runtime_error("one");
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "one");  // the exception arrives intact
    }
    EXPECT_EQ(counter.calls, 1);
    EXPECT_EQ(counter.thread, std::this_thread::get_id());

    try {
        try {
            throw 7;
        } catch (int) {
            throw;  // a rethrow is not a new raise
        }
    } catch (int value) {
        EXPECT_EQ(value, 7);
    }
    EXPECT_EQ(counter.calls, 2);

    std::thread::id worker;
    std::thread([&] {
        worker = std::this_thread::get_id();
        try {
            (void)std::string().at(1);  // raised inside the run-time library
        } catch (const std::out_of_range&) {
        }
    }).join();
    // The throw inside std::string::at on another thread is seen too, and the observer runs on
    // that thread.
    EXPECT_EQ(counter.calls, 3);
    EXPECT_EQ(counter.thread, worker);

    // Passing null removes the observer, so the next throw leaves the count at 3.
    platform::SetThrowObserver(nullptr, nullptr);
    try {
        throw std::logic_error("unseen");
    } catch (const std::logic_error&) {
    }
    EXPECT_EQ(counter.calls, 3);
}

// PrepareStackCapture must return true here.
TEST(ThrowObserver, PreparingFindsTheRunTimeThrow) { EXPECT_TRUE(platform::PrepareStackCapture()); }

}  // namespace

}  // namespace stack_capture_test
