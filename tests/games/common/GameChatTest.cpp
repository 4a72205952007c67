/*
 * Tests the in-game chat box: sending lines, the input history, slash commands and chat dumps,
 * lobby room switching by Alt and a digit, relayed lines, symbol picking and where the picker
 * opens. The fixture builds one chat per test on an 800 by 600 form, with a small pack of solid
 * pictures for the symbol button, picker and list parts. Every payload the chat sends is collected
 * in sent. Keys go straight to the focused edit's keyDown handler, and the handler zeroing the key
 * counts as the chat taking it.
 */
#include "games/common/GameChat.h"

#include "gfx/Components.h"
#include "gfx/Form.h"
#include "lobby/net/User.h"
#include "lobby/users/UserLists.h"
#include "platform/VirtualKeys.h"
#include "tests/games/GameWindowFixture.h"
#include "tests/support/PackBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace game_chat_test {

namespace vk = platform::vk;
using namespace std::string_literals;

namespace {

// Yatzy's chat box on a window of the demo data's size, with the layout and texts of the
// demo data; the game's own pictures (symbol button and picker) come from a small pack.
class GameChatTest : public test::DemoDataGfx {
protected:
    // Each picture the chat loads from the pack is a flat solid colour; only its size matters to
    // the layout.
    GameChatTest() {
        test::PackBuilder pack;
        AddSolid(pack, "4_Symbolon", 24, 24, 0x00808080);
        AddSolid(pack, "4_Symbolof", 24, 24, 0x00606060);
        AddSolid(pack, "4_Symbol", 36, 240, 0x00202020);
        for (const char* part : {"upon", "upof", "doon", "doof", "bar"}) AddSolid(pack, "4_List"s + part, 8, 8, 0x00707070);
        OpenPack("chat4.pac", pack);
        form = NewForm(100, 50, 800, 600);
        screen = NewPainter(form);
        form->Show();
        TGameChatSetup setup;
        setup.GameNumber = 4;
        setup.Section = "Yatzy";
        setup.WelcomeKey = "4_start";
        setup.DumpFile = "Yatzy.txt";
        // The send callback only records payloads, so tests compare exact bytes without a table
        // behind the chat.
        chat = std::make_unique<TGameChat>(screen, setup, [this](const std::string& p) { sent.push_back(p); });
        chat->GameStarted();
    }
    // The chat is reset before the lobby lists are destroyed, so it never outlives them. The lists
    // exist only after the relayed-line test built them.
    ~GameChatTest() override {
        chat.reset();
        if (UserIcons) {
            DestroyUserLists();
            FreeObject(UserIcons);
            UserIcons = nullptr;
        }
    }

    // A key as the window hands it to the focused edit; whether the edit's handler left it.
    bool Key(int key, unsigned shift = 0) {
        // keyDown takes the key by reference; a handler that consumes it sets it to 0.
        int k = key;
        chat->Edit()->FocusControl().keyDown(k, shift);
        return k != 0;
    }
    void Say(const std::string& text) {
        chat->Edit()->SetText(text);
        Key(vk::Return);
    }
    // Only column 0 of the current room's view is read, one string per row after wrapping.
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        TMultilist* view = chat->View()->CurrentRoom()->View;
        for (std::int32_t r = 0; r < view->RowCount(); ++r) rows.push_back(view->GetCellText(0, r));
        return rows;
    }

    TForm* form = nullptr;
    TPaint* screen = nullptr;
    std::unique_ptr<TGameChat> chat;
    std::vector<std::string> sent;
};

TEST_F(GameChatTest, StartsWithTheWelcomeLineAndAFocusedEdit) {
    std::string shown;
    // The wrapped rows are joined with single spaces, which rebuilds the welcome text only if
    // wrapping broke it at spaces.
    for (const std::string& row : Rows()) shown += (shown.empty() ? "" : " ") + row;
    EXPECT_EQ(shown, GetLangText("", "4_start"));
    EXPECT_GT(Rows().size(), 1u) << "the welcome line wraps at the view's width";
    EXPECT_TRUE(chat->Edit()->Focused());
    EXPECT_TRUE(chat->SymbolButton()->IsShowing());
    EXPECT_EQ(chat->Edit()->MaxLength, 200);
    EXPECT_EQ(chat->HistoryIndex(), 0);
}

TEST_F(GameChatTest, EnterSendsTheLineWithItsMarkupAndKeepsItInTheHistory) {
    chat->Edit()->SetText("hi ");
    // A character in the symbol font makes the edit's text carry markup, so the sent payload shows
    // that markup goes out unchanged.
    chat->Edit()->InsertChar(FontMarkup::SymbolFont, '"');
    const std::string text = chat->Edit()->GetText();
    EXPECT_FALSE(Key(vk::Return)) << "a sent line consumes the key";
    // The payload is the edit's text between fixed framing bytes. The history keeps the bare text
    // without them.
    EXPECT_EQ(sent, (std::vector<std::string>{"\x08"s + text + "\x01"}));
    EXPECT_EQ(chat->Edit()->Text(), "");
    EXPECT_EQ(chat->History(), (std::vector<std::string>{text}));

    // An empty edit sends nothing and leaves the key to the edit.
    EXPECT_TRUE(Key(vk::Return));
    EXPECT_EQ(sent.size(), 1u);
    // The Enter character itself never reaches the text.
    char enter = '\r';
    chat->ChatKeyPress(chat->Edit(), enter);
    EXPECT_EQ(enter, 0);
}

// Sending "hello" again moves it to the newest place instead of adding a second entry, so only two
// entries remain.
TEST_F(GameChatTest, HistoryKeepsOneEntryALineAndAtMostFifty) {
    Say("hello");
    Say("again");
    Say("hello");
    EXPECT_EQ(chat->History(), (std::vector<std::string>{"again", "hello"}));
    // Up walks from the newest entry to older ones and selects the recalled text, so typing
    // replaces it.
    EXPECT_FALSE(Key(vk::Up));
    EXPECT_EQ(chat->Edit()->Text(), "hello");
    EXPECT_FALSE(Key(vk::Up));
    EXPECT_EQ(chat->Edit()->Text(), "again");
    EXPECT_TRUE(chat->Edit()->HasSelection());
    // Up at the oldest entry leaves the text and still takes the key.
    EXPECT_FALSE(Key(vk::Up));
    EXPECT_EQ(chat->Edit()->Text(), "again");
    EXPECT_FALSE(Key(vk::Down));
    EXPECT_EQ(chat->Edit()->Text(), "hello");
    // Down past the newest entry empties the edit; one more Down is left to the edit.
    EXPECT_FALSE(Key(vk::Down));
    EXPECT_EQ(chat->Edit()->Text(), "");
    EXPECT_TRUE(Key(vk::Down));

    for (int i = 1; i <= 51; ++i) chat->AddToHistory("line " + std::to_string(i));
    EXPECT_EQ(chat->History().size(), 50u);
    EXPECT_EQ(chat->History().front(), "line 2") << "the 51st distinct line drops the oldest";
    EXPECT_EQ(chat->History().back(), "line 51");
    EXPECT_EQ(chat->HistoryIndex(), 50);
}

TEST_F(GameChatTest, CommandsInAnyCaseButOnlyAtTheStart) {
    chat->AddNotice("first");
    // Upper case still matches, so the command check ignores case. Commands empty the edit and
    // send nothing.
    Say("/CLEAR");
    EXPECT_TRUE(Rows().empty());
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(chat->Edit()->Text(), "");

    // An empty view writes an empty file; the next dump writes it again from scratch.
    Say("/DumpChat");
    ASSERT_TRUE(std::filesystem::exists(chat->DumpPath()));
    EXPECT_EQ(test::ReadFile(chat->DumpPath()).size(), 0u);
    chat->AddNotice("one");
    // The font switch is markup in the row; the dump writes only the visible text, each row ending
    // in CR LF.
    chat->AddNotice("two "s + FontMarkup::FontSwitch(2) + "bold");
    Say("/dumpchat");
    const test::Bytes dump = test::ReadFile(chat->DumpPath());
    EXPECT_EQ(std::string(dump.begin(), dump.end()), "one\r\ntwo bold\r\n") << "rows without their markup";
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(chat->History().empty()) << "commands are not kept";

    // A leading space stops command matching, so the line goes out as chat and the two dumped rows
    // stay.
    Say(" /clear");
    EXPECT_EQ(sent, (std::vector<std::string>{"\x08 /clear\x01"}));
    EXPECT_EQ(Rows().size(), 2u);
}

TEST_F(GameChatTest, ADumpIntoAFolderThatCannotTakeItChangesNothing) {
    // A folder at the dump path makes the file write fail; the command still empties the edit and
    // leaves the rows alone.
    std::filesystem::create_directory(chat->DumpPath());  // a folder where the file should go
    chat->AddNotice("kept");
    Say("/dumpchat");
    EXPECT_TRUE(std::filesystem::is_directory(chat->DumpPath()));
    EXPECT_EQ(chat->Edit()->Text(), "");
    EXPECT_EQ(Rows().back(), "kept");
}

TEST_F(GameChatTest, AltDigitsSwitchTheLobbysRoomOnlyWhenItHasThatMany) {
    std::vector<std::int32_t> selected;
    // The test supplies the room count and the selection hook, so only a digit from 1 up to 3 with
    // Alt alone may select a room.
    chat->LobbyRoomCount = [] { return 3; };
    chat->SelectLobbyRoom = [&](std::int32_t n) { selected.push_back(n); };
    struct Case {
        int key;
        unsigned shift;
        std::vector<std::int32_t> selected;
    };
    const Case cases[] = {
        {vk::Key0 + 2, ssAlt, {2}},
        {vk::Key0 + 3, ssAlt, {3}},
        {vk::Key0 + 5, ssAlt, {}},          // three rooms only
        {vk::Key0 + 1, ssAlt | ssCtrl, {}},  // Alt Gr and friends type characters
        {vk::Key0 + 1, 0, {}},
        {vk::Key0, ssAlt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " shift " << c.shift);
        selected.clear();
        // Every case leaves the key to the edit, even the ones that switch rooms.
        EXPECT_TRUE(Key(c.key, c.shift)) << "the key goes on to the edit";
        EXPECT_EQ(selected, c.selected);
    }
}

TEST_F(GameChatTest, RelayedLinesDropTheirLastByteAndSpeakersTheLobbyIgnores) {
    // The lobby's lists: "Pest" and "Ann" online, "Pest" ignored.
    UserIcons = TMyimagelist::Create(screen, 0, 0);
    AddUserStateIcons(*UserIcons);
    AddGameAndGuestIcons(*UserIcons, 18);
    CreateUserList(screen);
    CreateUserStatsFriendsIgnores(screen);
    (void)AddUserRow("Pest", 1, new TUser());
    (void)AddUserRow("Ann", 1, new TUser());
    (void)AddIgnoreRow("Pest", 1);
    Say("/clear");
    // Each relayed line ends with one extra byte ("X" here) that is cut off before the line is
    // shown.
    chat->HandleRelayedLine("\x05\x06\x02\x01" "Ann: hello!X");
    chat->HandleRelayedLine("\x05\x06\x02\x01" "Pest: buy now!X");
    chat->HandleRelayedLine("\x05\x06\x02");  // too short for its four bytes
    // After the four leading bytes and the cut last byte, nothing is left, so no row appears.
    chat->HandleRelayedLine("\x05\x06\x02\x01" "Z");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Ann: hello!"}));
    EXPECT_EQ(chat->View()->CurrentRoom()->RawLines.back(), "2\x01" "1\x01" "Ann: hello!")
        << "the speaker in the name font, the text in the text font";
}

TEST_F(GameChatTest, SymbolsOfTheEmoticonFontOnly) {
    // Codes 32, 256 and -1 fall outside 33 to 255 and add nothing; both ends of that range are
    // accepted.
    chat->SymbolChosen(chat->Picker(), 32);
    chat->SymbolChosen(chat->Picker(), 256);
    chat->SymbolChosen(chat->Picker(), -1);
    EXPECT_EQ(chat->Edit()->Length(), 0);
    chat->SymbolChosen(chat->Picker(), 33);
    chat->SymbolChosen(chat->Picker(), 255);
    EXPECT_EQ(chat->Edit()->Text(), "!\xFF");
    // Each picked symbol adds one font byte beside its character, so two symbols give two font
    // bytes.
    EXPECT_EQ(chat->Edit()->FontString(), "\x63\x63");
}

TEST_F(GameChatTest, ThePickerOpensWithItsLowerRightCornerBesideTheEdits) {
    // Alt+S is built from KeyA plus the letter's offset. The key still goes on to the edit after
    // the picker opens.
    EXPECT_TRUE(Key(vk::KeyA + ('S' - 'A'), ssAlt));
    ASSERT_TRUE(chat->Picker()->IsShown());
    TForm* picker = chat->Picker()->Form();
    TMyedit* edit = chat->Edit();
    // Form and edit positions add up to the edit's screen corner. Example: form left 100 plus the
    // edit's right edge plus 8 gives the picker's right edge; the bottom edge uses 6 instead.
    EXPECT_EQ(picker->Left() + picker->Width(), form->Left() + edit->Left() + edit->Width() + 8);
    EXPECT_EQ(picker->Top() + picker->Height(), form->Top() + edit->Top() + edit->Height() + 6);
}

}  // namespace

}  // namespace game_chat_test
