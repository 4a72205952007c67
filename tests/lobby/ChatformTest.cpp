/*
 * Checks that ChatformFixture's Make builds the chat window from the demo layout and calls the
 * other lobby modules in a fixed order. Each LobbyLinks hook records its name and checks the
 * form's state at the moment it is called. This pins down what must already exist before each
 * module runs. FakePage records show and hide requests from the web bar. Room packs a 16-bit room
 * id into two characters, low byte first.
 */
#include "lobby/Chatform.h"

#include "core/MyError.h"
#include "lobby/LobbyMessages.h"
#include "lobby/User.h"
#include "tests/lobby/ChatformFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using test::ChatformFixture;

// A web-bar entry that records what the window asks of it.
class FakePage final : public TWebBarPage {
public:
    // The log is held by reference, so the vector must outlive the page. Active is true only for a
    // camera page that is switched on.
    FakePage(std::string name, bool camera, std::vector<std::string>& log) : name_(std::move(name)), camera_(camera), log_(log) {}
    bool IsCamera() const override { return camera_; }
    bool Showing() const override { return showing; }
    bool Active() const override { return camera_ && on; }
    void Show() override {
        showing = true;
        log_.push_back("show " + name_);
    }
    void Hide() override {
        showing = false;
        log_.push_back("hide " + name_);
    }
    void ClearRefreshMark() override { log_.push_back("keep " + name_); }
    bool showing = false;
    bool on = false;

private:
    std::string name_;
    bool camera_;
    std::vector<std::string>& log_;
};

std::string Room(std::uint16_t id) { return std::string{char(id & 0xFF), char(id >> 8)}; }

}  // namespace

// Everything the window is made of comes from the demo layout, in the order the other
// modules expect to be called in, and the window fits the screen the start-up asks for.
TEST_F(ChatformFixture, FormCreateBuildsEveryElementFromTheDemoLayout) {
    std::vector<std::string> calls;
    LobbyLinks.AttachCalendarPlace = [&](const std::string& place, TMygfx* surface) {
        calls.push_back("calendar " + place + (surface ? "" : " none"));
    };
    LobbyLinks.BuildUserList = [&](TChatform& f) {
        calls.push_back("users");
        // The face and friend icons are there for the user list; the game icons not yet.
        EXPECT_EQ(UserIcons->FrameCount(), GameIconBase);
        EXPECT_EQ(f.Menu3->Visible(), false);
    };
    LobbyLinks.GameTypeCount = [] { return 18; };
    LobbyLinks.BuildHallViews = [&](TChatform& f) {
        calls.push_back("hall");
        EXPECT_EQ(f.MenuPage, TChatform::PagePreviews) << "the hall is built with page 2 set";
    };
    LobbyLinks.BuildOtherLists = [&](TChatform& f) {
        calls.push_back("lists");
        EXPECT_EQ(UserIcons->FrameCount(), GameIconBase + 18 + 1);
        // ChatEdit is still null when the other lists are built and is set by the time the menus
        // are. Chat is still null at the banners, so the chat is made after them.
        EXPECT_EQ(f.ChatEdit, nullptr);
    };
    LobbyLinks.BuildUserMenus = [&](TChatform& f) {
        calls.push_back("menus");
        EXPECT_NE(f.ChatEdit, nullptr);
    };
    LobbyLinks.BuildUserWeb = [&](TChatform&) { calls.push_back("user web"); };
    LobbyLinks.BuildBanners = [&](TChatform& f) {
        calls.push_back("banners");
        EXPECT_EQ(f.Chat, nullptr);
    };
    Make();
    EXPECT_EQ(calls, (std::vector<std::string>{"calendar Chat", "calendar Preview", "calendar Friends", "users", "hall",
                                               "lists", "menus", "user web", "banners"}));
    EXPECT_EQ(Chatform, form);
    EXPECT_EQ(MyApplication->MainForm, form);
    EXPECT_FALSE(form->Visible()) << "the logon shows the window";

    // The window: the picture's size, centred in the work area, round corners.
    EXPECT_EQ(form->Width(), 1000);
    EXPECT_EQ(form->Height(), 720);
    EXPECT_LE(form->Width(), 1024);
    EXPECT_LE(form->Height(), 768);
    EXPECT_LE(form->Height(), windows.workArea().h) << "it fits above a task bar too";
    const platform::Rect work = windows.workArea();
    // The window is centred in the work area. For example, a 1024-wide work area at x 0 puts the
    // 1000-wide window at (1024-1000)/2 = 12.
    EXPECT_EQ(form->Left(), work.x + (work.w - 1000) / 2);
    EXPECT_EQ(form->Top(), work.y + (work.h - 720) / 2);
    EXPECT_EQ(form->Painter->Background()->Width(), 1000);

    // Buttons, all shown where the layout puts them.
    struct Placed {
        const char* name;
        TMygfx* element;
        std::int32_t left, top;
        bool visible;
    };
    // All menu pages share the place 16,152 and start hidden. The web bars sit inside the first
    // Menu4 page.
    const Placed placed[] = {
        {"Close", form->CloseButton, 962, 6, true},     {"Minimi", form->MinimiButton, 932, 6, true},
        {"Symbol", form->SymbolButton, 784, 682, true}, {"Option", form->OptionButton, 520, 246, true},
        {"Rooms", form->RoomsBar, 16, 438, true},       {"Menu", form->MenuBar, 16, 106, true},
        {"menu1", form->Menu1, 16, 152, false},         {"menu1-2", form->Menu1_2, 16, 152, false},
        {"menu2", form->Menu2, 16, 152, false},         {"menu3", form->Menu3, 16, 152, false},
        {"menu4 pages", form->Menu4[0], 16, 152, false}, {"menu4 cameras", form->Menu4[1], 16, 152, false},
        {"Htmlbar1", form->WebBars[0], 8, 12, false},   {"Htmlbar2", form->WebBars[1], 8, 12, false},
        {"Chatedit", form->ChatEdit, 18, 687, true},    {"Chateditbig", form->ChatEditBig, 18, 687, false},
    };
    for (const Placed& p : placed) {
        SCOPED_TRACE(p.name);
        ASSERT_NE(p.element, nullptr);
        EXPECT_EQ(p.element->Left(), p.left);
        EXPECT_EQ(p.element->Top(), p.top);
        EXPECT_EQ(p.element->Visible(), p.visible);
    }
    EXPECT_EQ(form->OptionButton->Parent(), form->Menu3);
    EXPECT_EQ(form->WebBars[0]->Parent(), form->Menu4[0]);
    EXPECT_EQ(form->WebBars[1]->Parent(), form->Menu4[0]);

    // The menu bar's five tabs with their captions; the room bar empty, owned by the chat.
    ASSERT_EQ(form->MenuBar->TabCount(), 5);
    const std::vector<std::string> captions{"Games", "Watch", "People", "Pages", "Live"};
    // Tabs are numbered from 1, while the captions vector is indexed from 0.
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(form->MenuBar->GetTab(i)->Caption(), captions[std::size_t(i - 1)]);
    // The hall was built with PagePreviews set, yet construction ends with no page chosen.
    EXPECT_EQ(form->MenuPage, TChatform::PageNone);
    ASSERT_NE(form->Chat, nullptr);
    EXPECT_EQ(form->Chat->Bar(), form->RoomsBar);
    EXPECT_EQ(form->RoomsBar->TabCount(), 0);

    // The chat edits take symbols and 200 characters.
    for (TMyedit* edit : {form->ChatEdit, form->ChatEditBig}) {
        EXPECT_TRUE(edit->AllowFonts);
        EXPECT_EQ(edit->MaxLength, 200);
        EXPECT_TRUE(edit->OnKeyDown);
    }
    EXPECT_EQ(form->CurrentChatEdit(), form->ChatEdit);

    // The user icons: 60 faces, the friend icons, one per game type, the guest last.
    EXPECT_EQ(GuestIcon, GameIconBase + 18 + 1);
    EXPECT_EQ(UserIcons->FrameCount(), GuestIcon);
    EXPECT_EQ(UserIcons->GetFrame(0)->Name(), "Gir1_gla.r32");
    EXPECT_EQ(UserIcons->GetFrame(59)->Name(), "Boy5_psy.r32");
    EXPECT_EQ(UserIcons->GetFrame(FriendIconBase - 1)->Name(), "Neutral.r32");
    EXPECT_EQ(UserIcons->GetFrame(GameIconBase)->Name(), "SGame1.r32");
    EXPECT_EQ(UserIcons->GetFrame(GuestIcon - 1)->Name(), "Guest.r32");

    // The rest: the symbol chooser on the symbol font, the banner timer off, the settings.
    ASSERT_NE(form->SymbolChooser, nullptr);
    EXPECT_FALSE(form->SymbolChooser->IsShown());
    EXPECT_EQ(form->SymbolChooser->Font()->Name(), "font99");
    ASSERT_NE(form->BannerTimer, nullptr);
    EXPECT_FALSE(form->BannerTimer->GetEnabled());
    EXPECT_EQ(form->ErrorLogPath, scratch / "Errorlog.txt");
    EXPECT_FALSE(form->MessageLog);
    EXPECT_FALSE(SoundEnabled);
    EXPECT_EQ(form->OperatorName, "");
    EXPECT_EQ(form->PrivateColour, 16744576);
    EXPECT_EQ(form->Texts.Closing, "Do you really want to leave the game hall, {1}?");
    EXPECT_EQ(form->Web.UserUrl, "/lobby/users.php?{Login}");
    EXPECT_TRUE(form->History.empty());
    EXPECT_EQ(form->HistoryIndex, 0);
}

TEST_F(ChatformFixture, OptionsGiveTheLogTheSoundTheWebHostAndTheOperator) {
    // Options are CRLF-separated name=value lines. The www value becomes WebHost and the start of
    // Chatheader, whose placeholders stay in braces.
    Options("MessageLog=true\r\nSoundOn=true\r\nwww=http://hall.example\r\nOperator=Quzle\r\n");
    Make();
    EXPECT_TRUE(form->MessageLog);
    EXPECT_TRUE(SoundEnabled);
    // SoundEnabled is global, so it is switched back off for the tests that follow.
    SoundEnabled = false;
    EXPECT_EQ(form->WebHost, "http://hall.example");
    EXPECT_EQ(form->Web.Chatheader, "http://hall.example/lobby/start.php?{Login}&{Info}");
    EXPECT_EQ(form->OperatorName, "Quzle");
}
