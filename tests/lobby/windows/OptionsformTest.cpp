/*
 * Tests the options window against a connected lobby. Each switch sends an option message to the
 * server and updates OptionBits and the options file at once. Ignoring tells is kept for members.
 * The face chooser follows the user's kind, closing sends the face shown, and the change button
 * opens the account page in a web window. The fixture shows the lobby window and connects before
 * each test. Its destructor frees the options window, lets web windows go and resets every global
 * it touched, so no test leaks state into the next.
 */
#include "lobby/windows/Optionsform.h"

#include "core/MyIni.h"
#include "gfx/Components.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/net/LobbyMessages.h"
#include "lobby/net/User.h"
#include "lobby/web/Webform.h"
#include "tests/lobby/windows/ChatformFixture.h"

#include <gtest/gtest.h>

namespace optionsform_test {

namespace {

namespace Out = LobbyMessages::Out;

class OptionsformTest : public test::ChatformFixture {
protected:
    OptionsformTest() {
        MakeShown();
        Connect();
        SoundEnabled = true;  // the lobby window took the fixture's "off"
    }
    ~OptionsformTest() override {
        if (Optionsform) FreeObject(Optionsform);
        // A web window goes at the timer tick after its close.
        for (TWebform* w : std::vector<TWebform*>(OpenWebforms())) w->Close();
        Advance(100);
        test::PumpPending();
        SoundEnabled = true;
        MemberFlag = 0;
        OptionBits = 0;
        OwnUser = TUser();
        WebHost.clear();
    }
    TOptionsform* ShowOptions() {
        CreateOptionsform();
        Optionsform->Show();
        windows.activate(Optionsform->Window());
        windows.paintAll();
        return Optionsform;
    }
    void Click(TMygfx* element) {
        windows.paintAll();
        ClickOn(Optionsform, element);
    }
};

TEST_F(OptionsformTest, EachSwitchTellsTheServerAndTakesEffectAtOnce) {
    MemberFlag = 1;
    ShowOptions();
    // Each case names a switch by member pointer, the message its click must send and the whole
    // OptionBits after it. The bits build up across cases, so the order matters. For example,
    // graphics on (8) plus friend status on (16) plus ignore tells (32) gives 56, and graphics off
    // again leaves 16 | 32 = 48.
    struct Case {
        const char* what;
        TCheck* TOptionsform::*check;
        std::string message;
        std::int32_t bits;
    };
    const Case kCases[] = {
        {"sound off", &TOptionsform::SoundCheck, LobbyMessages::Build(Out::Option{1, 0}), 0},
        {"graphics on", &TOptionsform::GfxCheck, LobbyMessages::Build(Out::Option{8, 1}), 8},
        {"friend status on", &TOptionsform::FriendStatusCheck, LobbyMessages::Build(Out::Option{16, 1}), 8 | 16},
        {"ignore tells on (a member)", &TOptionsform::IgnoreTellCheck, LobbyMessages::Build(Out::Option{32, 1}), 8 | 16 | 32},
        {"graphics off again", &TOptionsform::GfxCheck, LobbyMessages::Build(Out::Option{8, 0}), 16 | 32},
    };
    std::vector<std::string> expected;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Click(Optionsform->*c.check);
        expected.push_back(c.message);
        EXPECT_EQ(OptionBits, c.bits);
    }
    EXPECT_EQ(ReceivedSoFar(), expected);
    // The first message is also pinned as raw bytes, so the check does not rest on
    // LobbyMessages::Build alone.
    EXPECT_EQ(expected[0], std::string("n\x01\x00", 3));
    EXPECT_FALSE(SoundEnabled);
    // OptionsIni holds False right after the click; the file on disk follows only after the timed
    // save below.
    EXPECT_EQ(OptionsIni->ReadString("Generel", "SoundOn", ""), "False");
    Advance(1100);  // the options file's own save
    EXPECT_EQ(TInifile(scratch / "Options.ini").ReadString("Generel", "SoundOn", ""), "False");
}

TEST_F(OptionsformTest, ANonMemberIgnoringTellsGetsTheMemberBoxAndOnlyTheOffMessageGoes) {
    ShowOptions();
    std::string box;
    // Later is armed before the click so that its body runs while the member box waits. The click
    // then returns with the switch back off and only the off message sent.
    Later([&] {
        const auto boxes = Boxes(Optionsform->Painter);
        ASSERT_EQ(boxes.size(), 1u);
        box = boxes[0]->Text()->Text() + " | " + boxes[0]->Caption()->Text();
        // The box opened inside the switch's click: it is answered directly.
        boxes[0]->ButtonClick(boxes[0]->Button(mbOk));
    });
    Click(Optionsform->IgnoreTellCheck);
    EXPECT_EQ(box, GetLangText("Message", "MemberOnly") + " | " + GetLangTextDef("Message", "Error", "Error"));
    EXPECT_FALSE(Optionsform->IgnoreTellCheck->Checked());
    EXPECT_EQ(OptionBits & 32, 0);
    EXPECT_EQ(ReceivedSoFar(), (std::vector<std::string>{LobbyMessages::Build(Out::Option{32, 0})}));
}

TEST_F(OptionsformTest, TheFaceBoxesFollowTheUsersKindAndReactOnlyForMembers) {
    struct Case {
        const char* what;
        std::int32_t kind, member;
        bool boys;
        std::int32_t stateAfterClick;
    };
    // Kind 0 shows the boy faces and kind 1 the girl faces. Each chooser has five states, and a
    // click moves a member's face from 0 to 1 while a non-member's stays at 0.
    const Case kCases[] = {
        {"a boy who is a member", 0, 1, true, 1},
        {"a girl who is a member", 1, 1, false, 1},
        {"a non-member's faces do not react", 1, 0, false, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        OwnUser.Kind = c.kind;
        MemberFlag = c.member;
        ShowOptions();
        EXPECT_EQ(Optionsform->BoyFaces->IsShowing(), c.boys);
        EXPECT_EQ(Optionsform->GirlFaces->IsShowing(), !c.boys);
        TCheck* shown = c.boys ? Optionsform->BoyFaces : Optionsform->GirlFaces;
        EXPECT_EQ(shown->StateCount(), 5);
        Click(shown);
        EXPECT_EQ(shown->State(), c.stateAfterClick);
        // The window is freed each round, so the next case's ShowOptions builds a new one from the
        // changed kind and member flag.
        FreeObject(Optionsform);
    }
}

TEST_F(OptionsformTest, CloseAlwaysSendsTheFaceThatShows) {
    MemberFlag = 1;
    OwnUser.Kind = 1;
    ShowOptions();
    Click(Optionsform->CloseButton);  // unchanged: face 0 all the same
    EXPECT_FALSE(Optionsform->Visible());
    Optionsform->Show();
    windows.activate(Optionsform->Window());
    // Two clicks take the girl face from 0 to 2, which the second close then sends.
    Click(Optionsform->GirlFaces);
    Click(Optionsform->GirlFaces);
    Click(Optionsform->CloseButton);
    EXPECT_EQ(ReceivedSoFar(), (std::vector<std::string>{LobbyMessages::Build(Out::Setface{0}),
                                                          LobbyMessages::Build(Out::Setface{2})}));
    // The face message is pinned as raw bytes, like the option message above.
    EXPECT_EQ(LobbyMessages::Build(Out::Setface{2}), std::string("\x27\x02", 2));
}

TEST_F(OptionsformTest, ChangeOpensTheAccountPageInAWebWindow) {
    WebHost = "http://127.0.0.1:1";
    ShowOptions();
    Click(Optionsform->ChangeButton);
    ASSERT_EQ(OpenWebforms().size(), 1u);
    // The page address is the web host followed by the edit-user path.
    EXPECT_EQ(OpenWebforms()[0]->BaseUrl(), "http://127.0.0.1:1/user/Edituser.asp");
    // The web window is owned by the options window's painter.
    EXPECT_EQ(OpenWebforms()[0]->Owner(), Optionsform->Painter);
}

}  // namespace

}  // namespace optionsform_test
