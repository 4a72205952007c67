/*
 * Tests the error record: the one-line tagged text built from a TMyError, the escaping of its
 * values, appending records to a log file, the machine facts taken from a platform::SystemInfo,
 * the stack of the latest raise, and the record written when the process crashes. FakeSystemInfo
 * answers with fixed fields whose expected parameters, in order, are kFakeFacts. ErrorLines is a
 * list shared by all tests, so the fixtures that touch it empty it before and after. The
 * RaiseStack fixture starts exception capture before each test and ends it after. Each crash test
 * runs in a death-test child that sets up the record and then dies of a signal, and the parent
 * reads the file that child left.
 */
#include "core/MyError.h"

#include "core/Exception.h"
#include "platform/StackCapture.h"
#include "platform/SystemInfo.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cctype>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace my_error_test {

using namespace std::string_literals;

namespace {

// A binary stream keeps CR LF as written. A file that cannot be opened gives an empty string,
// because the failed stream's iterator equals the end iterator at once.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string scratchFile(const std::string& name) {
    // Named by the test, not the process: a death test's child runs the test again.
    const std::string path = test::ScratchPath("MyErrorTest") + "-" + name;
    // Removing first keeps a file from an earlier run from passing as this run's output. Removing
    // a file that is not there just fails quietly.
    std::remove(path.c_str());
    return path;
}

// A machine that answers from fields; a query marked failing throws.
struct FakeSystemInfo : platform::SystemInfo {
    // The indexes are 0 and 2, not 0 and 1. kFakeFacts expects System.Graphicscard0 and
    // System.Graphicscard2, so the number in the name comes from the device and not from its place
    // in the list.
    std::vector<platform::GraphicsDevice> devices{{0, "Card A"}, {2, "Card <B>"}};
    platform::ScreenFacts screenFacts{1920, 1080, 2, 32};
    // Reset by the GetOSVersionText test to get its "Unknown" answer.
    std::optional<platform::KernelVersion> kernel = platform::KernelVersion{"Linux", "6.1.0-18-amd64"};
    std::string locale = "de_DE.UTF-8";
    // Expected as "German (1)", the name followed by the number in brackets.
    platform::KeyboardLayout keyboard{"German", 1};
    // 8 GiB, expected back as plain decimal text.
    std::uint64_t memory = 8589934592ULL;
    // Each flag makes its own query throw, so the tests can see how AddSystemInfo goes on after a
    // failed query.
    bool failDevices = false;
    bool failKeyboard = false;

    std::vector<platform::GraphicsDevice> graphicsDevices() const override {
        if (failDevices) throw std::runtime_error("no devices");
        return devices;
    }
    platform::ScreenFacts screen() const override { return screenFacts; }
    std::optional<platform::KernelVersion> kernelVersion() const override { return kernel; }
    std::string localeName() const override { return locale; }
    platform::KeyboardLayout keyboardLayout() const override {
        if (failKeyboard) throw std::runtime_error("no keyboard");
        return keyboard;
    }
    std::uint64_t totalMemory() const override { return memory; }
};

// Pairs names with values by index, so both lists must have the same length.
std::vector<std::pair<std::string, std::string>> parameters(const TMyError& error) {
    std::vector<std::pair<std::string, std::string>> list;
    for (std::size_t i = 0; i < error.ParameterNames().size(); ++i)
        list.emplace_back(error.ParameterNames()[i], error.ParameterValues()[i]);
    return list;
}

using Params = std::vector<std::pair<std::string, std::string>>;

// The order in which AddSystemInfo adds the fake machine's facts. Other tests slice this list by
// position: begin()+2 skips the two card entries, and the first 8 entries end at System.Language.
const Params kFakeFacts = {
    {"System.Graphicscard0", "Card A"}, {"System.Graphicscard2", "Card <B>"}, {"Screen.Width", "1920"},
    {"Screen.Height", "1080"},          {"Screen.Monitors", "2"},             {"Screen.Depth", "32"},
    {"System.OS", "Linux.6.1.0-18-amd64"}, {"System.Language", "de_DE.UTF-8"}, {"System.Keyboard", "German (1)"},
    {"System.Memory", "8589934592"},
};

Params concat(Params a, const Params& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class ErrorLinesGuard : public testing::Test {
protected:
    // ErrorLines outlives each test, so it is emptied on both sides to keep one test's lines out
    // of the next.
    void SetUp() override { ErrorLines.clear(); }
    void TearDown() override { ErrorLines.clear(); }
};

// ---- the record line ----

TEST(ErrorRecord, DescriptionAndOneParameter) {
    TMyError error;
    error.Description = "Access violation";
    error.AddParameter("ComputerID", "123");
    EXPECT_EQ(ErrorRecord(error),
              "<Description>Access violation</Description><Parameter:ComputerID>123</Parameter:ComputerID>");
}

TEST(ErrorRecord, PartsComeInFixedOrderAndEmptyTextsAreLeftOut) {
    // The fields are set out of order here, but the record still lists them as Description,
    // Version, Data. Parameters keep the order they were added in, and a repeated name is kept
    // both times.
    TMyError error;
    error.AddParameter("B", "2");
    error.Data = "free";
    error.AddParameter("A", "1");
    error.Version = "Tavaline7.07.01";
    error.AddParameter("B", "3");  // a name may come again
    error.Description = "boom";
    EXPECT_EQ(ErrorRecord(error),
              "<Description>boom</Description><Version>Tavaline7.07.01</Version><Data>free</Data>"
              "<Parameter:B>2</Parameter:B><Parameter:A>1</Parameter:A><Parameter:B>3</Parameter:B>");

    // Only non-empty texts get a tag, so a record with nothing set is the empty string.
    TMyError empty;
    EXPECT_EQ(ErrorRecord(empty), "");
    empty.Version = "v";
    EXPECT_EQ(ErrorRecord(empty), "<Version>v</Version>");
}

TEST(ErrorRecord, AttachedEmptyStackStillGivesItsTag) {
    // With no capture running, CaptureStack still attaches a stack object, just with no entries.
    // The record then shows an empty Stack tag rather than leaving the tag out.
    DoneExceptionCapture();  // no capture running: the stack of the latest raise is empty
    TMyError error;
    error.Description = "x";
    error.CaptureStack();
    ASSERT_NE(error.Stack, nullptr);
    EXPECT_EQ(error.Stack->GetCount(), 0);
    EXPECT_EQ(ErrorRecord(error), "<Description>x</Description><Stack></Stack>");
}

TEST(ErrorRecord, EveryValueIsEscapedButParameterNamesAreNot) {
    TMyError error;
    error.Description = "a<b\r\n\0"s;
    error.Version = "1<2";
    error.Data = "line1\nline2";
    // The name "N<" appears raw in both its opening and closing tag, while its value is escaped.
    error.AddParameter("N<", "v\r");
    std::string line = "prefix:";
    // GetText appends to the string it is given, so the prefix stays in front.
    error.GetText(line);
    EXPECT_EQ(line,
              "prefix:<Description>a&lt;b&cr;&nl;&zero;</Description><Version>1&lt;2</Version>"
              "<Data>line1&nl;line2</Data><Parameter:N<>v&cr;</Parameter:N<>");
}

TEST(EscapeLogValue, ReplacesZeroLessThanCrAndLfOnly) {
    struct Case {
        std::string in, out;
    };
    // The "&lt;" case shows that '&' itself is not escaped, which is why escaped text does not
    // change on a second pass. '>' passes unchanged too.
    const Case cases[] = {
        {"a<b\r\n\0"s, "a&lt;b&cr;&nl;&zero;"},
        {"x>y&z", "x>y&z"},
        {"&lt;", "&lt;"},  // no second round of escaping
        {"", ""},
        {"\0\0"s, "&zero;&zero;"},
        {"<<", "&lt;&lt;"},
        {"\r\n\r", "&cr;&nl;&cr;"},
        {"\xE9t\xE9", "\xE9t\xE9"},  // 8-bit text passes unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        EXPECT_EQ(EscapeLogValue(c.in), c.out);
    }
}

TEST(TMyError, AddDateTimeWritesLocalDayMonthYearAndTime) {
    std::tm local{};
    local.tm_year = 2024 - 1900;
    // tm_mon counts months from zero, so 2 appears as "03" in the text.
    local.tm_mon = 2;
    local.tm_mday = 5;
    local.tm_hour = 7;
    local.tm_min = 8;
    local.tm_sec = 9;
    // -1 leaves it to mktime to decide whether daylight saving applies at that local time.
    local.tm_isdst = -1;
    // The added 999 ms are dropped, not rounded, so the seconds still read 09.
    const auto when = std::chrono::system_clock::from_time_t(std::mktime(&local)) + std::chrono::milliseconds(999);
    TMyError error;
    error.AddDateTime("Clienttime", when);
    EXPECT_EQ(parameters(error), (Params{{"Clienttime", "05.03.2024 07:08:09"}}));
}

TEST(TMyError, GetExceptionMessageTakesTheHandledException) {
    TMyError error;
    try {
        throw Exception("disk full in save options (Options.ini)");
    } catch (...) {
        // Called inside the catch block, where there is an exception being handled for it to read.
        error.GetExceptionMessage(error.Description);
    }
    EXPECT_EQ(error.Description, "disk full in save options (Options.ini)");
}

// ---- the log file ----

TEST(TMyError, AppendToFileAddsOneLinePerRecordEndedByCrLf) {
    const std::string path = scratchFile("Errorlog.txt");
    TMyError first;
    first.Description = "one\r\ntwo";
    // The CR LF inside the description is escaped, so each record stays on the single line ended
    // by the real CR LF.
    first.AppendToFile(path);  // creates the file
    TMyError second;
    second.Description = "three";
    second.AddParameter("P", "\n");
    second.AppendToFile(path);
    EXPECT_EQ(readFile(path),
              "<Description>one&cr;&nl;two</Description>\r\n"
              "<Description>three</Description><Parameter:P>&nl;</Parameter:P>\r\n");
    std::remove(path.c_str());
}

TEST(TMyError, AppendToFileInAMissingFolderRaisesAnInputOutputError) {
    // scratchFile only removes the path; it never makes a folder there, so opening the file below
    // fails with ENOENT.
    const std::string path = scratchFile("no-such-folder") + "/Errorlog.txt";
    TMyError error;
    error.Description = "x";
    try {
        error.AppendToFile(path);
        FAIL() << "no error raised";
    } catch (const EInOutError& e) {
        // The error carries the errno value, and its message contains the path.
        EXPECT_EQ(e.code, ENOENT);
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
}

// ---- system information ----

TEST_F(ErrorLinesGuard, SystemInfoTakesOverAndEmptiesErrorLines) {
    // What two failing timer handlers leave behind.
    ErrorLines = {"Ontimer event: 4231", "Timer interval: 100", "Ontimer event: 4377", "Timer interval: 3"};
    FakeSystemInfo machine;
    TMyError error;
    // The facts come first, then one Errorlog<n> parameter for each entry in ErrorLines, numbered
    // from 1. The call also empties ErrorLines.
    error.AddSystemInfo(machine);
    EXPECT_EQ(parameters(error), concat(kFakeFacts, {{"Errorlog1", "Ontimer event: 4231"},
                                                     {"Errorlog2", "Timer interval: 100"},
                                                     {"Errorlog3", "Ontimer event: 4377"},
                                                     {"Errorlog4", "Timer interval: 3"}}));
    EXPECT_TRUE(ErrorLines.empty());

    TMyError next;
    // ErrorLines is empty now, so this record gets the facts alone.
    next.AddSystemInfo(machine);
    EXPECT_EQ(parameters(next), kFakeFacts);
}

TEST_F(ErrorLinesGuard, FailedDeviceQueryIsNotedAndTheRestFollows) {
    ErrorLines = {"line"};
    FakeSystemInfo machine;
    machine.failDevices = true;
    TMyError error;
    error.AddSystemInfo(machine);
    Params expected = {{"LoggingError", "Failed to add gfx info"}};
    // A single LoggingError entry comes first, in place of both card entries, and the remaining
    // facts follow from begin()+2.
    expected.insert(expected.end(), kFakeFacts.begin() + 2, kFakeFacts.end());
    // The log lines are still taken after a failed device query.
    expected.emplace_back("Errorlog1", "line");
    EXPECT_EQ(parameters(error), expected);
}

TEST_F(ErrorLinesGuard, FailedFactEndsTheListAndKeepsErrorLines) {
    ErrorLines = {"kept"};
    FakeSystemInfo machine;
    machine.failKeyboard = true;
    TMyError error;
    error.AddSystemInfo(machine);
    // When the keyboard query fails, the facts stop after System.Language. Keyboard, memory and
    // the log lines are all left out.
    Params expected(kFakeFacts.begin(), kFakeFacts.begin() + 8);  // up to System.Language
    expected.emplace_back("LoggingError", "Failed to add system info");
    EXPECT_EQ(parameters(error), expected);
    // The lines stay in ErrorLines, so a later record can still carry them.
    EXPECT_EQ(ErrorLines.Lines(), std::vector<std::string>{"kept"});
}

TEST(GetOSVersionText, KernelNameAndReleaseOrUnknown) {
    FakeSystemInfo machine;
    EXPECT_EQ(GetOSVersionText(machine), "Linux.6.1.0-18-amd64");
    machine.kernel.reset();
    EXPECT_EQ(GetOSVersionText(machine), "Unknown");
    // The overload with no argument asks the real machine.
    EXPECT_NE(GetOSVersionText(), "Unknown");  // this machine answers uname
}

TEST_F(ErrorLinesGuard, LiveSystemInfoFillsEveryFact) {
    TMyError error;
    error.AddSystemInfo();
    const auto& names = error.ParameterNames();
    for (const char* name : {"Screen.Width", "Screen.Height", "Screen.Monitors", "Screen.Depth", "System.OS",
                             "System.Language", "System.Keyboard", "System.Memory"}) {
        SCOPED_TRACE(name);
        // Each fact must be present exactly once. The card entries are not counted here.
        EXPECT_EQ(std::count(names.begin(), names.end(), name), 1);
    }
    EXPECT_EQ(std::count(names.begin(), names.end(), "LoggingError"), 0);
}

// ---- the stack of the latest raise ----

class RaiseStack : public testing::Test {
protected:
    // The raise stack is recorded only between this call and DoneExceptionCapture.
    void SetUp() override { InitExceptionCapture(); }
    void TearDown() override { DoneExceptionCapture(); }
};

// Code of the functions below lies within this many bytes of their start.
constexpr std::uintptr_t kFunctionSpan = 4096;

template <class Function>
bool inside(std::uintptr_t address, Function* function) {
    // ProgramAddress turns the function pointer into the same form the stack entries use. A return
    // address lies after the call instruction, so it must be strictly after the start and within
    // kFunctionSpan bytes.
    const std::uintptr_t start = platform::ProgramAddress(reinterpret_cast<std::uintptr_t>(function));
    return address > start && address < start + kFunctionSpan;
}

// noinline keeps a frame of its own for each function, so its return address can show up on the
// stack.
[[gnu::noinline]] void throwFirst() { throw Exception("first"); }
[[gnu::noinline]] void throwSecond() { throw std::logic_error("second"); }
[[gnu::noinline]] void rethrowFirst() {
    try {
        throwFirst();
    } catch (...) {
        // A rethrow is not a new raise; the test below relies on the original stack staying in
        // place.
        throw;
    }
}
// vector::at throws std::out_of_range from inside the standard library, not from this function's
// own code.
[[gnu::noinline]] void outOfRange() {
    std::vector<int> none;
    (void)none.at(3);
}

// With a depth of 120, there are more frames than the 99-entry buffer can hold.
[[gnu::noinline]] int recurseAndThrow(int depth) {
    if (depth <= 1) throw Exception("deep");
    const int below = recurseAndThrow(depth - 1);
    // The empty asm with a memory clobber comes after the recursive call, so that call cannot
    // become a jump that reuses the frame.
    asm volatile("" ::: "memory");  // no tail call: every level keeps its frame
    return below + 1;
}

std::unique_ptr<TMyStack> stackAfter(void (*raise)()) {
    try {
        raise();
    } catch (const std::exception&) {
        // Read inside the handler, right after the raise it is meant to describe. It returns
        // nullptr if raise() did not throw.
        return GetRaiseStack();
    }
    return nullptr;
}

TEST_F(RaiseStack, FirstEntryIsTheThrowAndTheLatestRaiseWins) {
    const auto first = stackAfter(throwFirst);
    ASSERT_NE(first, nullptr);
    ASSERT_GE(first->GetCount(), 2);
    // Entry 0 is the throwing function itself. The next assertion checks that the second raise
    // replaced the first.
    EXPECT_TRUE(inside(first->GetItem(0), throwFirst)) << first->GetText();

    const auto second = stackAfter(throwSecond);
    ASSERT_GE(second->GetCount(), 2);
    EXPECT_TRUE(inside(second->GetItem(0), throwSecond)) << second->GetText();
    // Both were raised from the same caller, one frame further out.
    EXPECT_TRUE(inside(first->GetItem(1), stackAfter));
    EXPECT_TRUE(inside(second->GetItem(1), stackAfter));
}

TEST_F(RaiseStack, RethrowKeepsTheStackOfTheOriginalThrow) {
    const auto stack = stackAfter(rethrowFirst);
    ASSERT_GE(stack->GetCount(), 2);
    // Entry 0 is still throwFirst and entry 1 is rethrowFirst, so the rethrow did not restart the
    // stack.
    EXPECT_TRUE(inside(stack->GetItem(0), throwFirst));
    EXPECT_TRUE(inside(stack->GetItem(1), rethrowFirst));
}

TEST_F(RaiseStack, ThrowsInsideTheRunTimeLibraryAreSeen) {
    const auto stack = stackAfter(outOfRange);
    ASSERT_GE(stack->GetCount(), 2);
    bool found = false;
    // The library's own frames come first, so the test frame is searched for anywhere in the
    // stack, not just at entry 0.
    for (int i = 0; i < stack->GetCount(); ++i) found = found || inside(stack->GetItem(i), outOfRange);
    EXPECT_TRUE(found) << stack->GetText();
}

TEST_F(RaiseStack, DeepStackIsCutAtNinetyEightEntries) {
    try {
        recurseAndThrow(120);
    } catch (const Exception&) {
    }
    TStackBuffer raw = ExceptionCapture()->LastRaise();
    // The raw buffer holds 99 entries; a non-zero last entry shows the deep raise filled all of
    // them.
    EXPECT_NE(raw.back(), 0u);  // the raise filled all 99 entries
    TMyStack stack;
    stack.LoadFromLastRaise();
    // Loading keeps 98 of the 99 entries, the same addresses in the same order. Indexes outside
    // 0..97 throw.
    EXPECT_EQ(stack.GetCount(), 98);
    for (int i = 0; i < stack.GetCount(); ++i) EXPECT_EQ(stack.GetItem(i), raw[static_cast<std::size_t>(i)]);
    EXPECT_THROW((void)stack.GetItem(98), Exception);
    EXPECT_THROW((void)stack.GetItem(-1), Exception);
}

TEST_F(RaiseStack, TextFormIsTheDecimalAddressesJoinedByCommas) {
    TMyError error;
    try {
        throwFirst();
    } catch (...) {
        error.CaptureStack();
    }
    ASSERT_GE(error.Stack->GetCount(), 2);
    std::string expected;
    for (int i = 0; i < error.Stack->GetCount(); ++i)
        expected += (i ? "," : "") + std::to_string(error.Stack->GetItem(i));
    EXPECT_EQ(error.Stack->GetText(), expected);
    // A record that holds only a stack is just its Stack tag.
    EXPECT_EQ(ErrorRecord(error), "<Stack>" + expected + "</Stack>");
}

TEST_F(RaiseStack, ARaiseOnAnotherThreadIsTheLatestToo) {
    (void)stackAfter(throwFirst);
    std::thread worker([] { (void)stackAfter(throwSecond); });
    worker.join();
    // The raise on the worker thread came after the main thread's raise, and it is the one
    // reported here, even on the main thread.
    EXPECT_TRUE(inside(GetRaiseStack()->GetItem(0), throwSecond));
}

TEST_F(RaiseStack, WalkStackSkipsTheGivenNumberOfFrames) {
    TStackBuffer all;
    TStackBuffer skipped;
    [&]() __attribute__((noinline)) {
        // A skip count of 0 starts at this lambda's own frame. A skip count of 1 starts one frame
        // further out, which is why skipped[0] equals all[1].
        WalkStack(all, 0);
        WalkStack(skipped, 1);
        asm volatile("" ::: "memory");
    }();
    EXPECT_NE(all[0], 0u);
    EXPECT_NE(all[0], all[1]);
    EXPECT_EQ(skipped[0], all[1]);
    EXPECT_EQ(skipped[1], all[2]);
}

// ---- the record written at a crash ----

// Not null: the undefined-behaviour checker would report a null store before it faults.
[[gnu::noinline]] void crashByWildWrite() {
    // volatile keeps the store from being optimised away and the address at exactly 8, which the
    // record must report.
    volatile std::uintptr_t where = 8;
    *reinterpret_cast<volatile int*>(where) = 1;
}

// In the child of a death test: no core file, then the crash record set up.
void prepareCrash(const std::string& path) {
    rlimit none{0, 0};
    // A core limit of zero means a child that dies of its signal leaves no core file behind.
    setrlimit(RLIMIT_CORE, &none);
    // Static, so the object still exists after prepareCrash returns and the crash happens.
    static FakeSystemInfo machine;
    InstallCrashRecord(path, "Tavaline7.07.01", machine);
    // The '<' and the CR LF in these lines show that the crash record escapes the log lines as
    // well.
    ErrorLines = {"Ontimer event: 77", "pic<1>\r\n"};
}

TEST(CrashRecord, InvalidMemoryAccessWritesOneRecordAndDiesOfTheSignal) {
    // In the threadsafe style the child runs the test again from its start, which is why scratch
    // files are named by the test and not by the process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string path = scratchFile("crash-segv.txt");
    EXPECT_EXIT(
        {
            prepareCrash(path);
            crashByWildWrite();
        },
        testing::KilledBySignal(SIGSEGV), "");
    const std::string text = readFile(path);
    ASSERT_FALSE(text.empty());
    // The only CR LF must be the final two bytes, so the file holds exactly one record.
    ASSERT_EQ(text.find("\r\n"), text.size() - 2) << text;  // exactly one line
    const std::string head =
        "<Description>Signal SIGSEGV (invalid memory access) at address 8</Description>"
        "<Version>Tavaline7.07.01</Version><Stack>";
    ASSERT_EQ(text.compare(0, head.size(), head), 0) << text;
    const std::size_t stackEnd = text.find("</Stack>");
    const std::string stack = text.substr(head.size(), stackEnd - head.size());
    // The first stack entry is the text before the first comma, and it must lie inside the
    // faulting function.
    const std::uintptr_t first = std::stoull(stack.substr(0, stack.find(',')));
    EXPECT_TRUE(inside(first, crashByWildWrite)) << stack;

    // 8 is the length of "</Stack>", so rest begins just after that tag.
    std::string rest = text.substr(stackEnd + 8);
    const std::string stampOpen = "<Parameter:Clienttime>";
    ASSERT_EQ(rest.compare(0, stampOpen.size(), stampOpen), 0) << rest;
    // 19 characters in the form DD.MM.YYYY HH:MM:SS. In the pattern below, '0' stands for any
    // digit, and every other character must match exactly.
    const std::string stamp = rest.substr(stampOpen.size(), 19);
    for (std::size_t i = 0; i < stamp.size(); ++i) {
        SCOPED_TRACE(stamp);
        const char expected = "00.00.0000 00:00:00"[i];
        if (expected == '0') EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(stamp[i])));
        else EXPECT_EQ(stamp[i], expected);
    }
    std::string tail = "</Parameter:Clienttime>";
    for (const auto& [name, value] : kFakeFacts)
        tail += "<Parameter:" + name + ">" + EscapeLogValue(value) + "</Parameter:" + name + ">";
    tail += "<Parameter:Errorlog1>Ontimer event: 77</Parameter:Errorlog1>"
            "<Parameter:Errorlog2>pic&lt;1>&cr;&nl;</Parameter:Errorlog2>\r\n";
    EXPECT_EQ(rest.substr(stampOpen.size() + 19), tail);
    std::remove(path.c_str());
}

TEST(CrashRecord, CrashOnAnotherThreadWhileTheLinesChangeRecordsOneStateOfThem) {
    // The crash writer used to read the list itself while the main thread went on changing
    // it: strings freed under the reader, and a record cut off by a second fault.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string path = scratchFile("crash-lines.txt");
    EXPECT_EXIT(
        {
            prepareCrash(path);
            std::atomic<int> rounds{0};
            std::thread crasher([&] {
                while (rounds.load() < 2000) std::this_thread::yield();
                // The fault comes only after 2000 rounds, while the main thread is still replacing
                // the lines.
                crashByWildWrite();
            });
            for (int round = 0;; ++round) {
                // The padding makes each line long, so a torn read would show up as a cut or mixed
                // value.
                const std::string padding(60, '.');
                ErrorLines.clear();
                ErrorLines.push_back("round " + std::to_string(round) + " first" + padding);
                ErrorLines.push_back("round " + std::to_string(round) + " second" + padding);
                // Stored only after both lines are in, so the crasher waits until the rounds are
                // well under way.
                rounds.store(round);
            }
        },
        testing::KilledBySignal(SIGSEGV), "");
    const std::string text = readFile(path);
    ASSERT_EQ(text.find("\r\n"), text.size() - 2) << text;
    // Empty, the first line alone, or both lines of one round.
    std::vector<std::string> lines;
    // Collects each Errorlog value: the text after the '>' of its opening tag and before its
    // closing tag.
    for (std::size_t at = 0; (at = text.find("<Parameter:Errorlog", at)) != std::string::npos;) {
        const std::size_t open = text.find('>', at) + 1;
        const std::size_t close = text.find("</Parameter:Errorlog", open);
        lines.push_back(text.substr(open, close - open));
        at = close + 1;
    }
    // At most two lines, and one of three states: empty (the crash came between clear and the
    // first push), the first line alone, or both lines of the same round.
    ASSERT_LE(lines.size(), 2u) << text;
    if (!lines.empty()) {
        EXPECT_NE(lines[0].find(" first."), std::string::npos) << lines[0];
        const std::string round = lines[0].substr(0, lines[0].find(" first"));
        if (lines.size() == 2) {
            EXPECT_EQ(lines[1].rfind(round + " second.", 0), 0u) << lines[1];
        }
    }
    std::remove(path.c_str());
}

TEST(CrashRecord, EveryCrashSignalIsRecordedBeforeTheDefaultAction) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        int signal;
        const char* description;
    };
    // Only SIGBUS reports a fault address; the others end their description with no address.
    const Case cases[] = {
        {SIGBUS, "<Description>Signal SIGBUS (bus error) at address "},
        {SIGFPE, "<Description>Signal SIGFPE (arithmetic error)</Description>"},
        {SIGILL, "<Description>Signal SIGILL (illegal instruction)</Description>"},
        {SIGABRT, "<Description>Signal SIGABRT (aborted)</Description>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        const std::string path = scratchFile("crash-" + std::to_string(c.signal) + ".txt");
        EXPECT_EXIT(
            {
                prepareCrash(path);
                if (c.signal == SIGABRT) std::abort();
                std::raise(c.signal);
            },
            testing::KilledBySignal(c.signal), "");
        const std::string text = readFile(path);
        EXPECT_EQ(text.rfind(c.description, 0), 0u) << text;
        // Exactly one newline in the file means one record, written before the signal's default
        // action ended the child.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        std::remove(path.c_str());
    }
}

}  // namespace

}  // namespace my_error_test
