/*
 * Checks the crash handler in child processes that really crash, by way of gtest death tests. Each
 * child installs a reporter that writes the signal name, fault address and first stack entry to a
 * file through the signal-safe writer. The parent reads that file after the child has died.
 * Scratch file names depend only on the test, so both the parent and the child work with the same
 * file.
 */
#include "platform/CrashHandler.h"

#include "platform/StackCapture.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace crash_handler_test {

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Named by the test and the run: a death test's child runs the test again and must find the same file.
std::string scratchFile(const std::string& name) {
    // Removes any file left by an earlier run, so what is read afterwards comes only from this
    // run's child.
    const std::string path = test::ScratchPath("CrashHandlerTest") + "-" + name;
    std::remove(path.c_str());
    return path;
}

// Filled before the handler is installed. The reporter then reads a plain char array and builds no
// std::string while the program is crashing.
char gReportPath[512];

// "SIGSEGV 1234 <first stack entry>" per crash.
void reportToFile(const platform::CrashFacts& facts) {
    platform::SignalSafeWriter out(gReportPath);
    out.append(facts.signalName);
    out.append(' ');
    out.appendDecimal(facts.faultAddress);
    out.append(' ');
    out.appendDecimal(facts.stackCount > 0 ? facts.stack[0] : 0);
    out.append('\n');
}

void reportThenCrashAgain(const platform::CrashFacts& facts) {
    // Writes its line, then faults at address 16. The handler must end the program rather than
    // report again or loop.
    reportToFile(facts);
    volatile std::uintptr_t where = 16;
    *reinterpret_cast<volatile int*>(where) = 1;
}

void install(const std::string& path, platform::CrashReporter reporter) {
    rlimit none{0, 0};
    // With a core size limit of 0, the dying child writes no core file.
    setrlimit(RLIMIT_CORE, &none);
    // A path longer than 511 characters is cut off, because snprintf always ends the array.
    std::snprintf(gReportPath, sizeof gReportPath, "%s", path.c_str());
    platform::InstallCrashHandler(reporter);
}

[[gnu::noinline]] void wildWrite() {
    // 4096 + 12 = 4108, the fault address the test expects in the report.
    volatile std::uintptr_t where = 4096 + 12;
    *reinterpret_cast<volatile int*>(where) = 1;
}

// Each call holds a 512-byte frame. The addition after the recursive call keeps every frame alive,
// so the stack runs out, and the report must then be written on a separate signal stack.
[[gnu::noinline]] int overflowStack(int depth) {
    volatile char block[512];
    block[0] = static_cast<char>(depth);
    if (depth < 0) return 0;  // never: the stack runs out first
    return overflowStack(depth + 1) + block[0];
}

TEST(SignalSafeWriter, AppendsTextAndNumbersAndCreatesTheFile) {
    const std::string path = scratchFile("writer.txt");
    {
        platform::SignalSafeWriter out(path.c_str());
        ASSERT_TRUE(out.ok());
        out.append("a=");
        out.appendDecimal(0);
        out.append(',');
        // The largest 64-bit value, checking that every digit is written.
        out.appendDecimal(18446744073709551615ULL);
    }
    const std::string big(10000, 'x');  // more than the writer's buffer
    {
        platform::SignalSafeWriter out(path.c_str());
        out.append(big);
    }
    // The second writer adds to the file rather than replacing it, so both writes appear in order.
    EXPECT_EQ(readFile(path), "a=0,18446744073709551615" + big);
    // A path inside a folder that does not exist cannot be opened, and ok() reports that.
    EXPECT_FALSE(platform::SignalSafeWriter((path + "-missing/x").c_str()).ok());
    std::remove(path.c_str());
}

TEST(CrashHandler, FaultIsReportedWithItsAddressAndTheFailingCode) {
    // In this style the child runs the test again in a new process, which is why gReportPath is
    // set inside the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string path = scratchFile("fault.txt");
    EXPECT_EXIT(
        {
            install(path, reportToFile);
            wildWrite();
        },
        testing::KilledBySignal(SIGSEGV), "");
    const std::string text = readFile(path);
    ASSERT_EQ(text.rfind("SIGSEGV 4108 ", 0), 0u) << text;
    // "SIGSEGV 4108 " is 13 characters, so the first stack entry starts at index 13.
    const std::uintptr_t first = std::stoull(text.substr(13));
    const std::uintptr_t start = platform::ProgramAddress(reinterpret_cast<std::uintptr_t>(&wildWrite));
    EXPECT_GE(first, start);
    // The first stack entry must fall within the first 4096 bytes after wildWrite's start, as
    // ProgramAddress maps it.
    EXPECT_LT(first, start + 4096);
    std::remove(path.c_str());
}

TEST(CrashHandler, StackOverflowIsReportedOnTheSpareStack) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string path = scratchFile("overflow.txt");
    EXPECT_EXIT(
        {
            install(path, reportToFile);
            (void)overflowStack(0);
        },
        testing::KilledBySignal(SIGSEGV), "");
    EXPECT_EQ(readFile(path).rfind("SIGSEGV ", 0), 0u);
    std::remove(path.c_str());
}

TEST(CrashHandler, CrashInsideTheReporterEndsTheProgramInsteadOfHanging) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string path = scratchFile("again.txt");
    EXPECT_EXIT(
        {
            install(path, reportThenCrashAgain);
            std::abort();
        },
        testing::KilledBySignal(SIGSEGV), "");
    const std::string text = readFile(path);
    // abort reports fault address 0. The second fault, in the reporter, adds no line, and the
    // child dies by SIGSEGV.
    EXPECT_EQ(text.rfind("SIGABRT 0 ", 0), 0u) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;  // reported once
    std::remove(path.c_str());
}

}  // namespace

}  // namespace crash_handler_test
