/*
 * Checks ReadStartSwitches, which fills the globals DebugStart, StartUserName and StartPassword
 * from the program's argument vector. Each test builds a writable vector with Arguments, calls the
 * function, compares the globals and then resets them, because the globals outlive a test. Two
 * tests also look at the argument memory afterwards and at a password handed over through
 * platform::kHandOverVariable, which wins over the one on the line and is read only once.
 */
#include "lobby/TavalineMain.h"

#include "lobby/LobbyGlobals.h"
#include "platform/HandOver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// An argument vector in writable memory, as the program gets it.
class Arguments {
public:
    // The program name is put first so the given switches start at index 1, as in a real argv.
    // Each string is copied into its own char vector with a trailing zero, so the function may
    // write into it.
    explicit Arguments(std::vector<std::string> args) {
        args.insert(args.begin(), "Tavaline");
        for (const std::string& a : args) storage_.emplace_back(a.begin(), a.end()), storage_.back().push_back('\0');
        for (auto& s : storage_) argv_.push_back(s.data());
        // The closing null follows the C argv convention, and argc() leaves it out: three switches
        // give argc 4.
        argv_.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(argv_.size()) - 1; }
    char** argv() { return argv_.data(); }
    // Keeps every byte of entry i except its terminator, zeros included, so a wiped password shows
    // as zero bytes instead of being cut off at the first one.
    std::string bytes(int i) const { return std::string(storage_[i].begin(), storage_[i].end() - 1); }

private:
    std::vector<std::vector<char>> storage_;
    std::vector<char*> argv_;
};

struct SwitchCase {
    const char* what;
    std::vector<std::string> args;
    bool debug;
    std::string user;
    std::string password;
};

}  // namespace

TEST(ReadStartSwitches, SwitchesAreMatchedWithoutCaseAndKeepTheirValues) {
    const SwitchCase kCases[] = {
        {"nothing", {}, false, "", ""},
        {"the name switch in capitals keeps the name's case", {"USERNAME=Anna"}, false, "Anna", ""},
        {"a name switch alone gives an empty name", {"username="}, false, "", ""},
        {"the debug switch in capitals", {"/DEBUG"}, true, "", ""},
        {"the debug switch with a letter more is ignored", {"/debugx"}, false, "", ""},
        {"a later switch replaces an earlier one", {"username=Bo", "Username=Cy", "password=a", "PassWord=b"}, false,
         "Cy", "b"},
        {"a later empty name replaces an earlier one", {"username=Bo", "username="}, false, "", ""},
        {"unknown and misspelt switches are ignored", {"-debug", "user=Ed", "usernam=Fi", "debug", "x"}, false, "", ""},
        {"the value may hold '=' and blanks", {"password=a=b c", "username=Anna Berg"}, false, "Anna Berg", "a=b c"},
        {"8-bit names pass as they are", {"username=S\xF8ren"}, false, "S\xF8ren", ""},
        {"all three", {"password=Pw", "/debug", "username=Anna"}, true, "Anna", "Pw"},
    };
    for (const SwitchCase& c : kCases) {
        SCOPED_TRACE(c.what);
        // Each global starts at the opposite or a stale value, so a case passes only if the
        // function writes it. The "nothing" case thus proves the name and password are cleared
        // even when no switch is given.
        DebugStart = !c.debug;
        StartUserName = "stale";
        StartPassword = "stale";
        Arguments args(c.args);
        ReadStartSwitches(args.argc(), args.argv());
        EXPECT_EQ(DebugStart, c.debug);
        EXPECT_EQ(StartUserName, c.user);
        EXPECT_EQ(StartPassword, c.password);
    }
    DebugStart = false;
    StartUserName.clear();
    StartPassword.clear();
}

TEST(ReadStartSwitches, ThePasswordIsWipedFromTheArgumentMemoryAndNothingElseIs) {
    Arguments args({"username=Anna", "Password=Sesam", "/debug"});
    ReadStartSwitches(args.argc(), args.argv());
    EXPECT_EQ(StartPassword, "Sesam");
    EXPECT_EQ(args.bytes(1), "username=Anna");
    // "Sesam" has five letters, so five zero bytes follow "Password="; the switch name keeps its
    // own case and bytes.
    EXPECT_EQ(args.bytes(2), std::string("Password=") + std::string(5, '\0'));
    EXPECT_EQ(args.bytes(3), "/debug");
    StartUserName.clear();
    StartPassword.clear();
    DebugStart = false;
}

TEST(ReadStartSwitches, AHandedOverPasswordReplacesTheSwitchAndIsTakenOnce) {
    int ends[2];
    // The read end's descriptor number goes into the hand-over variable. The write end is closed
    // after the six bytes so a reader meets end of file after them.
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::write(ends[1], "Handed", 6), 6);
    ::close(ends[1]);
    ::setenv(platform::kHandOverVariable, std::to_string(ends[0]).c_str(), 1);
    Arguments args({"username=Anna", "password=FromLine"});
    ReadStartSwitches(args.argc(), args.argv());
    EXPECT_EQ(StartUserName, "Anna");
    EXPECT_EQ(StartPassword, "Handed");
    // A second call without a password switch gives an empty password, so the handed-over one was
    // taken only by the first call.
    Arguments again({"username=Anna"});
    ReadStartSwitches(again.argc(), again.argv());
    EXPECT_EQ(StartPassword, "");
    StartUserName.clear();
}
