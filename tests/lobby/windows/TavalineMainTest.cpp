/*
 * Tests the client's start. ReadStartSwitches takes the debug, user-name and password switches
 * from the command line, or a handed-over password. StartClient builds the forms from the demo
 * data pack on a headless window system, sizes the splash bar and checks the screen size. It also
 * builds the card cache when needed and stops with a fatal error naming a pack file it cannot use.
 * ClientStartTest routes system messages, questions and exits into vectors, makes fatal exits
 * throw, and runs from a scratch copy of the demo pack. Its destructor undoes all of this and the
 * globals.
 */
#include "lobby/windows/TavalineMain.h"

#include "core/MyIni.h"
#include "core/MyPack.h"
#include "core/MyStrings.h"
#include "gfx/Components.h"
#include "gfx/MyGfx.h"
#include "lobby/calendar/Calendar.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/web/Browser.h"
#include "lobby/windows/Chatform.h"
#include "lobby/windows/Infoform.h"
#include "lobby/windows/Languageform.h"
#include "lobby/windows/LobbyDispatcher.h"
#include "lobby/windows/Logon.h"
#include "lobby/windows/Optionsform.h"
#include "lobby/windows/Questionform.h"
#include "lobby/windows/Serverform.h"
#include "lobby/windows/Splashform.h"
#include "platform/EventLoop.h"
#include "platform/FakeWebEngine.h"
#include "platform/HandOver.h"
#include "platform/HeadlessWindowBackend.h"
#include "platform/HttpRecording.h"
#include "platform/SystemMessage.h"
#include "platform/SystemQuestion.h"
#include "tests/support/Arguments.h"
#include "tests/support/PackBuilder.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/VirtualTimers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <typeinfo>
#include <unistd.h>
#include <vector>

namespace tavaline_main_test {

namespace {

using test::Arguments;

// Each case gives the arguments and the DebugStart, StartUserName and StartPassword expected after
// reading them.
struct SwitchCase {
    const char* what;
    std::vector<std::string> args;
    bool debug;
    std::string user;
    std::string password;
};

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
        // The globals are first set to the opposite value or to "stale", so a value left in place
        // rather than written fails the check.
        DebugStart = !c.debug;
        StartUserName = "stale";
        StartPassword = "stale";
        Arguments args(c.args);
        ReadStartSwitches(args.argc(), args.argv());
        EXPECT_EQ(DebugStart, c.debug);
        EXPECT_EQ(StartUserName, c.user);
        EXPECT_EQ(StartPassword, c.password);
    }
    // These globals outlive the test, so they are reset for later tests.
    DebugStart = false;
    StartUserName.clear();
    StartPassword.clear();
}

TEST(ReadStartSwitches, ThePasswordIsWipedFromTheArgumentMemoryAndNothingElseIs) {
    Arguments args({"username=Anna", "Password=Sesam", "/debug"});
    ReadStartSwitches(args.argc(), args.argv());
    EXPECT_EQ(StartPassword, "Sesam");
    EXPECT_EQ(args.bytes(1), "username=Anna");
    // Only the password's value is overwritten with zero bytes, keeping the switch name and the
    // length: five zeros for "Sesam".
    EXPECT_EQ(args.bytes(2), std::string("Password=") + std::string(5, '\0'));
    EXPECT_EQ(args.bytes(3), "/debug");
    StartUserName.clear();
    StartPassword.clear();
    DebugStart = false;
}

TEST(ReadStartSwitches, AHandedOverPasswordReplacesTheSwitchAndIsTakenOnce) {
    int ends[2];
    // The handed-over password comes through a pipe whose read end is named in the hand-over
    // variable. The write end is closed, so reading meets end of file after the six bytes.
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::write(ends[1], "Handed", 6), 6);
    ::close(ends[1]);
    ::setenv(platform::kHandOverVariable, std::to_string(ends[0]).c_str(), 1);
    Arguments args({"username=Anna", "password=FromLine"});
    ReadStartSwitches(args.argc(), args.argv());
    EXPECT_EQ(StartUserName, "Anna");
    EXPECT_EQ(StartPassword, "Handed");
    Arguments again({"username=Anna"});
    // The variable is still set, yet the second read gets an empty password, so the handed-over
    // one is taken once; with no password switch either, nothing is left.
    ReadStartSwitches(again.argc(), again.argv());
    EXPECT_EQ(StartPassword, "");
    StartUserName.clear();
}

// ---- The start-up as a whole, on headless windows and the demo pack --------------------

class ClientStartTest : public testing::Test, protected test::VirtualTimers {
protected:
    ClientStartTest() {
        // Fatal exits throw FatalExitRequested instead of ending the process, which the
        // broken-pack test catches.
        platform::SetFatalExitThrows(true);
        platform::SetSystemMessageSink([this](const std::string& c, const std::string& t) { messages.push_back(c + ": " + t); });
        platform::SetSystemQuestionSink([this](const std::string& c, const std::string& t) {
            questions.push_back(c + ": " + t);
            // Every question is answered with answerYes, which a test sets before Start.
            return answerYes;
        });
        platform::SetExitHook([this](int code) { exits.push_back(code); });
        SetExeFolder(scratch.Path());
        // The scratch folder serves as the program folder, and each test starts from a fresh copy
        // of the demo pack there.
        std::filesystem::copy_file(kDemoPack, scratch / "data.pac");
        InitGraphics(windows);
        SetWebEngine(&web);
        // LobbyLinks is saved here and put back in the destructor, so changes made during a start
        // do not reach later tests.
        savedLinks_ = LobbyLinks;
        start.Http = &http;
        start.Starter = nullptr;
    }
    ~ClientStartTest() override {
        // The client is shut down before the web engine and graphics are released, and the pump
        // then runs whatever the shutdown posted.
        ShutDownClient();
        test::PumpPending();
        SetWebEngine(nullptr);
        DoneGraphics();
        LobbyLinks = savedLinks_;
        SetExeFolder("");
        platform::SetExitHook({});
        platform::SetSystemQuestionSink({});
        platform::SetSystemMessageSink({});
        platform::SetFatalExitThrows(false);
        DebugStart = false;
        StartUserName.clear();
        StartPassword.clear();
        LanguageCode = "en";
    }
    void Start(std::vector<std::string> args = {}) {
        Arguments a(std::move(args));
        StartClient(a.argc(), a.argv(), start);
    }
    void Options(const std::string& text) { std::ofstream(scratch / "Options.ini", std::ios::binary) << text; }
    std::string OptionsText() const {
        std::ifstream in(scratch / "Options.ini", std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    static constexpr const char* kDemoPack = TAV_BINARY_DIR "/data/data.pac";
    test::ScratchFolder scratch;
    platform::HeadlessWindowSystem windows;
    platform::FakeWebEngine web;
    platform::HttpRecording http;
    TClientStart start;
    std::vector<std::string> messages;
    std::vector<std::string> questions;
    std::vector<int> exits;
    bool answerYes = false;

private:
    TLobbyLinks savedLinks_;
};

TEST_F(ClientStartTest, TheFormsAreMadeInOrderWithTheLogonWindowAsTheMainForm) {
    Start({"username=Anna"});
    std::vector<std::string> kinds;
    // Plain forms are windows the lobby window makes for itself (the symbol chooser).
    for (TForm* form : Application->Forms())
        if (typeid(*form) != typeid(TForm)) kinds.push_back(typeid(*form).name());
    const std::vector<std::string> expected{typeid(TSplashform).name(),  typeid(TLogon).name(),
                                            typeid(TChatform).name(),    typeid(TOptionsform).name(),
                                            typeid(TInfoform).name(),    typeid(TQuestionform).name(),
                                            typeid(TLanguageform).name(), typeid(TServerform).name()};
    EXPECT_EQ(kinds, expected);
    // The splash is made first, yet the logon window is the main form.
    EXPECT_EQ(Application->MainForm(), Logon);
    EXPECT_EQ(Application->Title(), "Halvorstrand");
    EXPECT_FALSE(StartingUp);
    EXPECT_EQ(StartUserName, "Anna");
    EXPECT_EQ(LanguageCode, "en");
    EXPECT_NE(Calendar, nullptr);
    EXPECT_NE(LayoutFile, nullptr);
    EXPECT_EQ(GetLangText("Message", "changeres").empty(), false);
    EXPECT_TRUE(questions.empty());  // the headless screen is 1024 x 768
    EXPECT_TRUE(exits.empty());
}

TEST_F(ClientStartTest, OnlyAScreenBelow1024By768AsksToChangeTheDisplay) {
    struct Case {
        const char* what;
        int w, h;
        bool yes;
        bool asked, changed;
    };
    const Case kCases[] = {
        {"1280 x 720 asks: its height is too small", 1280, 720, false, true, false},
        {"1024 x 768 does not ask", 1024, 768, true, false, false},
        {"1000 x 900 asks, and yes changes the mode", 1000, 900, true, true, true},
    };
    // Only 1024 x 768 at 32 bits is accepted, so a yes can switch to it. The question comes when
    // either side is below: 1280 x 720 by its height, 1000 x 900 by its width.
    windows.setAcceptedModes({{1024, 768, 32}});
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        questions.clear();
        windows.setScreen({c.w, c.h});
        answerYes = c.yes;
        Start();
        EXPECT_EQ(questions.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(questions[0], "Halvorstrand: " + GetLangText("Message", "changeres"));
        }
        EXPECT_EQ(DisplayModeChanged(), c.changed);
        // Each case shuts down and restores the mode, so the next start begins from its own
        // screen.
        ShutDownClient();
        windows.restoreDisplayMode();
    }
}

TEST_F(ClientStartTest, TheSplashLearnsItsCountAndAStartThatEndsAtTheMaximumLeavesTheOptionsAlone) {
    Start();
    // With no Count saved, the first start counts its steps and stores the total, which equals the
    // position reached. The second start uses that total as its maximum and ends exactly there, so
    // the options stay clean and the file is written unchanged.
    const std::int32_t counted = OptionsIni->ReadInteger("Splash", "Count", -1);
    EXPECT_GT(counted, 0);
    EXPECT_EQ(counted, Progress->Position());
    ShutDownClient();  // writes the options
    const std::string written = OptionsText();
    ASSERT_NE(written.find("Count=" + std::to_string(counted)), std::string::npos) << written;

    Start();
    EXPECT_EQ(Progress->Max, counted);
    EXPECT_EQ(Progress->Position(), counted);
    EXPECT_FALSE(OptionsIni->IsDirty());
    ShutDownClient();
    EXPECT_EQ(OptionsText(), written);
}

TEST_F(ClientStartTest, DebugIniTicksWithTheDebugSwitch) {
    Start({"/DEBUG"});
    EXPECT_TRUE(DebugStart);
    const std::int32_t tick = TInifile(scratch / "debug.ini").ReadInteger("Startup", "Tick", -1);
    EXPECT_GT(tick, 0);
    // The tick is written before the last step, so it lies above 0 and below the final position.
    EXPECT_LT(tick, Progress->Position());
}

TEST_F(ClientStartTest, TheCardCacheIsBuiltOnlyWhenItIsMissingAndTheCardPackIsThere) {
    struct Case {
        const char* what;
        bool cache, cards;
        bool built;
    };
    const Case kCases[] = {
        {"no cache, card pack there: built", false, true, true},
        {"cache there: not built", true, true, false},
        {"cache there, no card pack: not built", true, false, false},
        {"neither: not built", false, false, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Both packs are removed first, so each case sets up only what it names.
        std::filesystem::remove(scratch / "Data8Card.pac");
        std::filesystem::remove(scratch / "Data8.pac");
        if (c.cache) test::WriteFile(scratch / "Data8Card.pac", test::PackBuilder().Stored("8Card_x.r32", "x").File());
        if (c.cards) test::WriteFile(scratch / "Data8.pac", test::PackBuilder().Stored("Back.r32", "x").File());
        std::vector<std::string> calls;
        // The hook records its argument, the bar's maximum at that point and whether a card
        // picture is found in the open packs. It then adds 5000 steps.
        start.BuildCardList = [&](std::int32_t n) {
            // While the cache is built the bar counts its pictures, and the card pack is open.
            calls.push_back(std::to_string(n) + " max " + std::to_string(Progress->Max) + " open " +
                            std::to_string(Mypacks().IndexOf("8_Back.r32") >= 0 || Mypacks().IndexOf("Back.r32") >= 0));
            GreatBitmap->AddProgress(5000);
        };
        // Count 77 is saved so the test can see the maximum changed while the cache is built and
        // set back to 77 after it.
        Options("[Splash]\r\nCount=77\r\n");
        Start();
        if (c.built) {
            EXPECT_EQ(calls, (std::vector<std::string>{"8 max 9742 open 1"}));
            EXPECT_EQ(Progress->Max, 77);  // put back for the forms' steps
        } else {
            EXPECT_TRUE(calls.empty());
        }
        ShutDownClient();
    }
}

TEST_F(ClientStartTest, AMissingOrBrokenDataPackIsNamedAndEndsTheStartWithAnError) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::string named;
    };
    // In each case the file the start could not use must appear both in the thrown exit's text and
    // in the one system message. For example, a pack holding only an English text file names
    // settings.ini.
    const Case kCases[] = {
        {"no data.pac", [&] { std::filesystem::remove(scratch / "data.pac"); }, "data.pac"},
        {"a data.pac cut short", [&] { test::WriteFile(scratch / "data.pac", test::Bytes{1, 2, 3}); }, "data.pac"},
        {"a pack without the layout file",
         [&] { test::WriteFile(scratch / "data.pac", test::PackBuilder().Stored("text-en.ini", "[Message]\r\n").File()); },
         "settings.ini"},
        {"a pack without the chosen language",
         [&] {
             std::filesystem::copy_file(kDemoPack, scratch / "data.pac", std::filesystem::copy_options::overwrite_existing);
             // Language fi is chosen, and the demo pack has no text-fi.ini, so that file is named.
             Options("[Generel]\r\nLanguage=fi\r\n");
         },
         "text-fi.ini"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        c.prepare();
        try {
            Start();
            ADD_FAILURE() << "the start went on";
        } catch (const platform::FatalExitRequested& e) {
            EXPECT_NE(e.code, 0);
            EXPECT_NE(e.text.find(c.named), std::string::npos) << e.text;
        }
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find(c.named), std::string::npos) << messages[0];
        // The client is shut down after each failed start, so the next case starts clean.
        ShutDownClient();
    }
}

TEST_F(ClientStartTest, TheLoopsEndRestoresAChangedDisplayAndEndsThroughTheExitStep) {
    windows.setAcceptedModes({{1024, 768, 32}});
    // At 800 x 600 a yes switches the mode, so the end of the loop has something to restore.
    windows.setScreen({800, 600});
    answerYes = true;
    Start();
    ASSERT_TRUE(DisplayModeChanged());
    // The close is posted so that it runs inside RunClient's loop. RunClient then ends through the
    // exit hook with code 0, and the display mode is back.
    platform::MainLoop().Post([] { Logon->Close(); });  // closing the main form ends the loop
    RunClient();
    EXPECT_EQ(exits, (std::vector<int>{0}));
    EXPECT_FALSE(windows.changedMode().has_value());
}

TEST_F(ClientStartTest, TheServersOptionSwitchesShowInTheOptionsWindowWithoutBeingSentBack) {
    Start({"username=Anna"});
    // The start fills these dispatcher hooks, and the shutdown at the end clears them.
    ASSERT_TRUE(DispatcherLinks.ShowOptionSwitches && DispatcherLinks.AskQuestion && DispatcherLinks.ShowPlayerInfo &&
                DispatcherLinks.ShowAfterGame);
    std::vector<std::string> changed;
    for (TCheck* box : {Optionsform->SoundCheck, Optionsform->GfxCheck, Optionsform->FriendStatusCheck,
                        Optionsform->IgnoreTellCheck})
        box->OnChange = [&changed](TMyObject*) { changed.push_back("clicked"); };
    DispatcherLinks.ShowOptionSwitches(true, false, true, true);
    EXPECT_TRUE(Optionsform->SoundCheck->Checked());
    EXPECT_FALSE(Optionsform->GfxCheck->Checked());
    EXPECT_TRUE(Optionsform->FriendStatusCheck->Checked());
    EXPECT_TRUE(Optionsform->IgnoreTellCheck->Checked());
    EXPECT_TRUE(changed.empty());
    Optionsform->GfxCheck->SetChecked(true);  // a change of the user's own still reaches its handler
    EXPECT_EQ(changed.size(), 1u);
    ShutDownClient();
    EXPECT_FALSE(DispatcherLinks.ShowOptionSwitches);
}

}  // namespace

}  // namespace tavaline_main_test
