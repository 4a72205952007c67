/*
 * Drives the lobby window's chat edit through the headless window system. It checks what reaches
 * the loopback server, the chat rooms, the input history and the error log. ChatInput logs on as
 * Quzle, connects, shows the window with rooms 300 and 7 and focuses the edit. Enter types a line
 * and presses Return; SentTexts and LastLine read back the chat messages sent and the last line
 * shown. Tests that need another operator setting free the form, rewrite Options.ini and call
 * Prepare again, so that the new setting is in place when the window is made.
 */
#include "lobby/windows/Chatform.h"

#include "core/MyPack.h"
#include "games/common/GameChat.h"
#include "lobby/net/LobbyMessages.h"
#include "platform/VirtualKeys.h"
#include "tests/lobby/windows/ChatformFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace chatform_input_test {

namespace {

namespace vk = platform::vk;
using test::ChatformFixture;

// Builds two bytes, low byte first. Room 300 gives 0x2C then 0x01.
std::string Room(std::uint16_t id) { return std::string{char(id & 0xFF), char(id >> 8)}; }
// The expected shape of a chat message: the byte 0x08, the room, the text, then a closing 0x01.
std::string Text(std::uint16_t room, const std::string& line) { return "\x08" + Room(room) + line + "\x01"; }

// The lobby shown with the public room 300 and a private room 7, the chat edit focused,
// connected to a server; the logged-on user is Quzle.
class ChatInput : public ChatformFixture {
protected:
    void SetUp() override {
        SessionName = "Quzle";
        // The connection exists before the window is made, so everything the window sends reaches
        // the server.
        Connect();
        Prepare();
    }
    void Prepare() {
        MakeShown();
        // Room 300 is added first, so ShowRoom(1) shows it, and Alt+1 and Alt+2 later pick 300 and
        // 7 by position.
        ASSERT_TRUE(Chat->AddRoom(300, 2, "Lobby", "Forum", 0));
        ASSERT_TRUE(Chat->AddRoom(7, 0, "Bob", "Person", 0));
        Chat->ShowRoom(1);
        form->ChatEdit->SetFocus();
        ASSERT_TRUE(form->ChatEdit->Focused());
    }
    // Types the line into the chat edit and presses Enter.
    void Enter(const std::string& line) {
        windows.typeText(line);
        windows.pressKey(vk::Return, '\r');
    }
    TChatroom* Current() { return Chat->CurrentRoom(); }
    std::string LastLine() {
        const auto& raw = Current()->RawLines;
        // A raw line carries a prefix up to its last 0x01; the text after it is what the room
        // shows. An empty room gives an empty string.
        return raw.empty() ? std::string() : raw.back().substr(raw.back().rfind('\x01') + 1);
    }
    std::vector<std::string> SentTexts() {
        std::vector<std::string> texts = ReceivedSoFar();
        // Keeps only messages that start with 0x08, the form that Text builds. The server's list
        // holds everything received since the connection was made.
        std::erase_if(texts, [](const std::string& m) { return m.empty() || m[0] != '\x08'; });
        return texts;
    }
};

// Enter sends the line to the current room with its markup and empties the edit; an away
// line tells the server as well; a frozen room sends nothing.
TEST_F(ChatInput, EnterSendsTheLineToTheCurrentRoom) {
    Enter("hello there");
    EXPECT_EQ(form->ChatEdit->Text(), "");
    // The font switch and the quote are sent exactly as they stand in the edit.
    form->ChatEdit->SetText("smile " + FontMarkup::FontSwitch(99) + "\"");
    windows.pressKey(vk::Return, '\r');
    // An away line goes out as typed and is followed by a /sleep line. This holds for :AFK with
    // text and for a bare :brb, but not for :af.
    Enter(":AFK back soon");
    Enter(":brb");
    Enter("/clear ");  // with a blank it is no command
    Enter(":af");
    // With the room frozen the line is not sent, but it still goes into the history.
    Current()->UsersFrozen = true;
    Enter("nobody hears this");
    EXPECT_EQ(SentTexts(), (std::vector<std::string>{
                               Text(300, "hello there"),
                               Text(300, "smile " + FontMarkup::FontSwitch(99) + "\""),
                               Text(300, ":AFK back soon"),
                               Text(300, "/sleep"),
                               Text(300, ":brb"),
                               Text(300, "/sleep"),
                               Text(300, "/clear "),
                               Text(300, ":af"),
                           }));
    EXPECT_EQ(form->History.back(), "nobody hears this");
}

TEST_F(ChatInput, HistoryKeepsFiftyDistinctLinesAndWalksThemWithTheArrows) {
    // The repeated "one" is moved to the end rather than kept twice. The index then points one
    // past the newest line, at 3.
    for (const char* line : {"one", "two", "one", "three"}) Enter(line);
    EXPECT_EQ(form->History, (std::vector<std::string>{"two", "one", "three"}));
    EXPECT_EQ(form->HistoryIndex, 3);
    struct Step {
        int key;
        std::string text;
        std::int32_t index;
    };
    // Up walks towards older lines and stops at index 0. Down walks back, and going past the
    // newest gives an empty edit at index 3, the history's size.
    const Step steps[] = {
        {vk::Up, "three", 2}, {vk::Up, "one", 1},   {vk::Up, "two", 0},
        {vk::Up, "two", 0},   // the oldest line stays
        {vk::Down, "one", 1}, {vk::Down, "three", 2}, {vk::Down, "", 3},
        {vk::Down, "", 3},    // past the newest the edit stays empty
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.text + " at " + std::to_string(step.index));
        windows.pressKey(step.key);
        EXPECT_EQ(form->ChatEdit->Text(), step.text);
        EXPECT_EQ(form->HistoryIndex, step.index);
        if (!step.text.empty()) {
            EXPECT_TRUE(form->ChatEdit->HasSelection()) << "the line comes back selected";
        }
    }
    // A line with symbols comes back with its fonts.
    form->ChatEdit->SetText("x" + FontMarkup::FontSwitch(99) + "#");
    windows.pressKey(vk::Return, '\r');
    windows.pressKey(vk::Up);
    // The last font entry of the recalled line is 99, so the symbol keeps its font.
    EXPECT_EQ(form->ChatEdit->FontString().back(), char(99));
    for (int i = 0; i < 60; ++i) form->AddToHistory("line " + std::to_string(i));
    ASSERT_EQ(form->History.size(), 50u);
    EXPECT_EQ(form->History.front(), "line 10");
    EXPECT_EQ(form->History.back(), "line 59");
    EXPECT_EQ(form->HistoryIndex, 50);
}

TEST_F(ChatInput, TheCommandsActOnTheRoomAndTheConnection) {
    // Two lines in room 300 for /dumpchat to write.
    Chat->AddLine(300, 2, 1, "Alice: first");
    Chat->AddLine(300, 2, 1, "bob: second");
    Enter("/dumpchat");
    // The dump goes to chat.txt in the program folder, each line ending in CRLF.
    EXPECT_EQ(FileText(scratch / "chat.txt"), "Alice: first\r\nbob: second\r\n");

    // Commands are matched in any case. /CLEAR empties both the room's lines and its view.
    Enter("/CLEAR");
    EXPECT_TRUE(Current()->RawLines.empty());
    EXPECT_EQ(Current()->View->RowCount(), 0);

    Enter("/submiterror");
    EXPECT_EQ(LastLine(), "You must supply a description");
    EXPECT_FALSE(std::filesystem::exists(scratch / "Errorlog.txt")) << "nothing is logged without a description";
    // Blanks after the command and around the description are trimmed before the description is
    // logged.
    Enter("/submitError   the dice froze  ");
    EXPECT_EQ(LastLine(), "Error submitted");
    ASSERT_EQ(LogLines().size(), 1u);
    EXPECT_EQ(LogLines()[0].rfind("<Description>the dice froze</Description>", 0), 0u);

    Enter("/ping");
    // The ping time equals the virtual clock's reading at the command.
    EXPECT_EQ(form->PingTime, static_cast<std::uint32_t>(GetMilliseconds()));

    // Flushes and waits for everything sent so far, so the status reports no bytes left unsent.
    ReceivedSoFar();
    Enter("/netstatus");
    const std::string status = LastLine();
    // The status starts with the sent total, then lists the read total, zero bytes waiting each
    // way, the server address and no reconnections.
    EXPECT_EQ(status.rfind("System: Bytes sent to server: " + std::to_string(net->SentTotal()) + "\n", 0), 0u) << status;
    for (const std::string& part : {"\nBytes read from server: " + std::to_string(net->ReceivedTotal()),
                                   std::string("\nBytes not read server: 0"), std::string("\nBytes not sent server: 0"),
                                   "\nIP and port: 127.0.0.1:" + std::to_string(server->Port()),
                                   std::string("\nReconnections: 0")})
        EXPECT_NE(status.find(part), std::string::npos) << part << " in " << status;

    const std::vector<std::string> sent = ReceivedSoFar();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), std::string("\x1E")), 1) << "the ping";
    // Exactly one message starting with 0x07 went out, alongside the single ping.
    ASSERT_EQ(std::count_if(sent.begin(), sent.end(), [](const std::string& m) { return m[0] == '\x07'; }), 1);
    EXPECT_TRUE(SentTexts().empty()) << "no command went out as chat";
    // Every command went into the history.
    EXPECT_EQ(form->History.size(), 6u);
}

TEST_F(ChatInput, MemShowsTheHeapInABox) {
    bool shown = false;
    // /mem opens a modal box, so the checks run from a call posted to the main loop, which runs
    // inside the box's wait. Return closes the box so that Enter can return.
    Later([&] {
        const std::vector<TMsgform*> boxes = Boxes(form->Painter);
        ASSERT_EQ(boxes.size(), 1u);
        // The figure 123456 is the heap value of FixedStorage.
        EXPECT_EQ(boxes[0]->Text()->Text(), "Alloc. mem: 123456 ");
        EXPECT_EQ(boxes[0]->Caption()->Text(), GetLangTextDef("Message", "System", "System"));
        shown = true;
        windows.pressKey(vk::Return, '\r');
    });
    Enter("/mem");
    EXPECT_TRUE(shown);
}

TEST_F(ChatInput, HangupDropsTheLineSoTheConnectionResumes) {
    // Both commands drop the line: each raises the reconnect count by one, and the client connects
    // again on its own.
    for (const char* command : {"/hangup", "/reconnect now"}) {
        SCOPED_TRACE(command);
        const int before = net->ReconnectCount();
        Enter(command);
        EXPECT_EQ(net->ReconnectCount(), before + 1);
        ASSERT_TRUE(test::PumpUntil([&] { return net->GetState() == TClient::Connected; }));
    }
    // The server saw two resumed sessions, one for each drop.
    EXPECT_EQ(server->Take().resumes, 2);
    Enter("still here");
    EXPECT_EQ(SentTexts(), (std::vector<std::string>{Text(300, "still here")}));
}

// Without the operator setting, or for anybody else, the operator commands are chat lines.
TEST_F(ChatInput, OperatorCommandsAreChatForEverybodyButTheOperator) {
    std::ofstream(scratch / "notes.txt") << "abc";
    struct Case {
        const char* setting;
        const char* session;
    };
    // The cases are: no operator setting; no setting and no name; a setting differing only in
    // case; and another user. None makes the user the operator, so the name comparison is
    // case-sensitive.
    const Case cases[] = {{"", "Quzle"}, {"", ""}, {"Quzle", "quzle"}, {"Quzle", "Bob"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + " / " + c.session);
        // Free, Options and Prepare remake the window with the new setting and name.
        Free();
        Options(std::string("Operator=") + c.setting + "\r\n");
        SessionName = c.session;
        Prepare();
        EXPECT_FALSE(form->IsOperator());
        // The count is taken first, because SentTexts returns everything the server has received,
        // including earlier cases.
        const std::size_t before = SentTexts().size();
        for (const char* line : {"/sendfile notes.txt", "/showfilesnotloaded", "/filestatus"}) Enter(line);
        const std::vector<std::string> texts = SentTexts();
        ASSERT_EQ(texts.size(), before + 3);
        EXPECT_EQ(texts[before], Text(300, "/sendfile notes.txt"));
        EXPECT_EQ(form->UploadStream, nullptr);
        // The operator commands show nothing in the room either.
        EXPECT_TRUE(Current()->RawLines.empty());
    }
}

TEST_F(ChatInput, TheOperatorUploadsAFileOfTheProgramFolder) {
    Free();
    Options("Operator=Quzle\r\n");
    Prepare();
    ASSERT_TRUE(form->IsOperator());
    // Sets up a program file of 1000 bytes, a small text, a subfolder for the path cases and a
    // file one byte over the upload limit.
    std::ofstream(scratch / "SERVER.EXE", std::ios::binary) << std::string(1000, 'x');
    std::ofstream(scratch / "notes.txt") << "abc";
    std::filesystem::create_directories(scratch / "sub");
    {
        std::ofstream big(scratch / "big.bin");
    }
    // resize_file makes big.bin UploadLimit + 1 bytes long without writing them.
    std::filesystem::resize_file(scratch / "big.bin", TChatform::UploadLimit + 1);

    Enter("/sendfile SERVER.EXE");
    ASSERT_NE(form->UploadStream, nullptr);
    EXPECT_EQ(form->UploadStream->GetSize(), 1000);
    EXPECT_EQ(form->UploadStream->GetPosition(), 0);
    Enter("/filestatus");
    // /filestatus shows the upload's position and size, here 0 of 1000.
    EXPECT_EQ(LastLine(), "Quzle: 0 / 1000");
    Enter("/sendfile notes.txt");
    // A second /sendfile is refused while an upload is open.
    EXPECT_EQ(LastLine(), "Quzle: Already sending file");
    // Dropping the stream by hand lets the refusal cases start with no upload.
    form->UploadStream.reset();

    struct Refused {
        const char* name;
        const char* line;
    };
    const Refused refused[] = {
        {"../Options.ini", "Quzle: Not a file of the program folder: ../Options.ini"},
        {"sub/../notes.txt", "Quzle: Not a file of the program folder: sub/../notes.txt"},
        {"..", "Quzle: Not a file of the program folder: .."},
        {"big.bin", "Quzle: File too large: big.bin"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        Enter(std::string("/sendfile ") + r.name);
        EXPECT_EQ(LastLine(), r.line);
        EXPECT_EQ(form->UploadStream, nullptr);
    }
    Enter("/sendfile NOTES.TXT");  // the folder's file of that name in any case
    ASSERT_NE(form->UploadStream, nullptr);
    EXPECT_EQ(form->UploadStream->GetSize(), 3);

    const std::vector<std::string> sent = ReceivedSoFar();
    std::vector<std::string> uploads;
    for (const std::string& m : sent)
        if (m[0] == '\x25') uploads.push_back(m);
    // Each accepted /sendfile announces a name and a size, 1000 and 3, each followed by 0x01. The
    // refused names announced nothing.
    EXPECT_EQ(uploads, (std::vector<std::string>{"\x25\\server.ext\x01" "1000\x01", "\x25\\NOTES.TXT\x01" "3\x01"}));
    EXPECT_TRUE(SentTexts().empty());
}

// The server takes the upload piece by piece; the last piece ends it, and nobody but the
// operator sends any.
TEST_F(ChatInput, TheUploadGoesOutInPiecesWhenTheServerAsks) {
    Free();
    Options("Operator=Quzle\r\n");
    Prepare();
    std::string content(60001, 'a');
    // The content is 60001 bytes in a repeating a to z pattern, so each piece's content is
    // distinct.
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>('a' + i % 26);
    std::ofstream(scratch / "big.dat", std::ios::binary) << content;
    Enter("/sendfile big.dat");
    ASSERT_NE(form->UploadStream, nullptr);
    // With pieces of 25000 bytes, 60001 bytes take three calls of 25000, 25000 and 10001, and the
    // third ends the upload.
    for (int i = 0; i < 4; ++i) form->SendUploadPiece();  // the fourth finds no upload
    EXPECT_EQ(form->UploadStream, nullptr);
    std::vector<std::string> pieces;
    for (const std::string& m : ReceivedSoFar())
        if (m[0] == '\x26') pieces.push_back(m);
    namespace Out = LobbyMessages::Out;
    EXPECT_EQ(pieces, (std::vector<std::string>{LobbyMessages::Build(Out::Getfiledata{content.substr(0, 25000)}),
                                                LobbyMessages::Build(Out::Getfiledata{content.substr(25000, 25000)}),
                                                LobbyMessages::Build(Out::Getfiledata{content.substr(50000)})}));

    // An upload left behind by a name that is not the operator's any longer sends nothing.
    Enter("/sendfile big.dat");
    ASSERT_NE(form->UploadStream, nullptr);
    // The name changes after the upload was opened. The piece call then sends nothing, so the
    // count of pieces stays at three.
    SessionName = "Bob";
    form->SendUploadPiece();
    std::size_t more = 0;
    for (const std::string& m : ReceivedSoFar()) more += m[0] == '\x26';
    EXPECT_EQ(more, 3u);
}

TEST_F(ChatInput, TheOperatorSeesThePackEntriesNeverLoaded) {
    Free();
    Options("Operator=Quzle\r\n");
    Prepare();
    // As operator, the command lists each demo-pack entry not loaded so far as a System line in
    // the room.
    Enter("/showfilesnotloaded");
    std::vector<std::string> listed;
    for (const std::string& raw : Current()->RawLines) listed.push_back(raw.substr(raw.rfind('\x01') + 1));
    EXPECT_NE(std::find(listed.begin(), listed.end(), "System: File not used: splash.r32"), listed.end());
    EXPECT_EQ(std::find(listed.begin(), listed.end(), "System: File not used: chat.r32"), listed.end())
        << "the lobby's background was loaded";
}

// A failure inside the key handler becomes an error record with the key and the history
// position, and the edit goes on working.
TEST_F(ChatInput, AFailureInTheKeyHandlerIsRecordedAndTheEditKeepsWorking) {
    Free();
    Options("Operator=Quzle\r\n");
    Prepare();
    Enter("first");
    std::filesystem::create_directories(scratch / "chat.txt");  // a folder where the dump goes
    Enter("/dumpchat");
    EXPECT_EQ(form->ChatEdit->Text(), "/dumpchat") << "a failed command stays in the edit";
    form->ChatEdit->SetText("");
    // A missing file causes the second failure in the same key handler.
    Enter("/sendfile missing.bin");
    const std::vector<std::string> lines = LogLines();
    // There is one log record per failure, each with key 13 for Return, the history count and
    // position, and a stack.
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& line : lines) {
        EXPECT_NE(line.find("<Parameter:Keypressed>13</Parameter:Keypressed>"), std::string::npos) << line;
        EXPECT_NE(line.find("<Parameter:Linescount>1</Parameter:Linescount>"), std::string::npos);
        EXPECT_NE(line.find("<Parameter:LinesNr>1</Parameter:LinesNr>"), std::string::npos);
        EXPECT_NE(line.find("<Stack>"), std::string::npos);
    }
    EXPECT_NE(lines[0].find("chat.txt"), std::string::npos);
    EXPECT_NE(lines[1].find("missing.bin"), std::string::npos);
    form->ChatEdit->SetText("");
    Enter("after");
    // The failed commands sent nothing, while the chat lines before and after them went out.
    EXPECT_EQ(SentTexts(), (std::vector<std::string>{Text(300, "first"), Text(300, "after")}));
}

// A game window's chat box reaches the same rooms: Alt+N in its edit brings the lobby to the
// front with room N shown, as the lobby's own Alt+N does; a room the lobby lacks does nothing.
TEST_F(ChatInput, AltDigitsInAGamesChatBoxShowTheLobbysRoom) {
    // A third room, so the lobby's rooms are 300, 7 and 8 in that order.
    ASSERT_TRUE(Chat->AddRoom(8, 2, "Dice room", "Forum", 0));
    // Backgammon's chat box, with its pictures under the game's number as a game opens them.
    const std::string pack = TAV_BINARY_DIR "/data/Data2.pac";
    Mypacks().Open(pack, "2");
    auto* gameForm = new TForm();
    gameForm->SetBounds(300, 200, 600, 400);
    auto* screen = new TPaint(gameForm, "");
    TGameChatSetup setup;
    setup.GameNumber = 2;
    setup.Section = "Gammon";
    setup.WelcomeKey = "2_start";
    setup.DumpFile = "BG.txt";
    // The chat box's send handler ignores lines; only the room keys matter in this test.
    auto chat = std::make_unique<TGameChat>(screen, setup, [](const std::string&) {});
    chat->GameStarted();
    gameForm->Show();
    windows.activate(gameForm->Window());
    ASSERT_TRUE(chat->Edit()->Focused());

    // Alt+3 in the game's edit picks the lobby's third room, 8, and selects tab 3 of the rooms
    // bar.
    windows.pressKey(vk::Key0 + 3, std::nullopt, platform::AltKey);
    EXPECT_EQ(Current()->RoomId, 8);
    EXPECT_EQ(form->RoomsBar->Selected(), 3);
    EXPECT_TRUE(form->Active()) << "the lobby comes to the front";

    windows.activate(gameForm->Window());
    // There is no fourth room, so nothing switches and the game window stays in front.
    windows.pressKey(vk::Key0 + 4, std::nullopt, platform::AltKey);
    EXPECT_EQ(Current()->RoomId, 8) << "three rooms only";
    EXPECT_TRUE(gameForm->Active());
    EXPECT_EQ(ReceivedSoFar(), (std::vector<std::string>{"\x20" + Room(300), "\x21" + Room(8)})) << "one switch";
    // The chat box goes before the painter and form it sits on, and the game's pack is closed
    // last.
    chat.reset();
    FreeObject(screen);
    FreeObject(gameForm);
    Mypacks().Close(pack);
}

TEST_F(ChatInput, AltDigitsSwitchRoomsPagingScrollsAndAltSShowsTheSymbols) {
    // Alt+N counts rooms by position, so with two rooms Alt+3 does nothing.
    windows.pressKey(vk::Key0 + 3, std::nullopt, platform::AltKey);
    EXPECT_EQ(Current()->RoomId, 300) << "two rooms only";
    windows.pressKey(vk::Key0 + 2, std::nullopt, platform::AltKey);
    EXPECT_EQ(Current()->RoomId, 7);
    EXPECT_EQ(form->RoomsBar->Selected(), 2);
    // Adding Ctrl to Alt+2 switches nothing further.
    windows.pressKey(vk::Key0 + 2, std::nullopt, platform::AltKey | platform::CtrlKey);
    EXPECT_EQ(ReceivedSoFar(), (std::vector<std::string>{"\x20" + Room(300), "\x21" + Room(7)}))
        << "one switch, told once";

    // Forty lines overflow the view, and after two seconds of virtual time its first visible row
    // is above 0.
    for (int i = 0; i < 40; ++i) Chat->AddLine(7, 2, 1, "Alice: line " + std::to_string(i));
    Advance(2000);
    const std::int32_t bottom = Current()->View->FirstVisible();
    ASSERT_GT(bottom, 0);
    // Page Up moves the first visible row up, and Page Down brings it back to the bottom. Each key
    // is given two seconds to scroll.
    windows.pressKey(vk::Prior);
    Advance(2000);
    EXPECT_LT(Current()->View->FirstVisible(), bottom);
    windows.pressKey(vk::Next);
    Advance(2000);
    EXPECT_EQ(Current()->View->FirstVisible(), bottom);

    // Alt+S, formed from KeyA, opens the symbol chooser.
    windows.pressKey(vk::KeyA + ('S' - 'A'), std::nullopt, platform::AltKey);
    ASSERT_TRUE(form->SymbolChooser->IsShown());
    // Its left edge 6 pixels right of the edit, its bottom 6 pixels below the edit's.
    const TForm* chooser = form->SymbolChooser->Form();
    const TRect& edit = form->ChatEdit->AbsRect();
    EXPECT_EQ(chooser->Left(), form->Left() + edit.Left + form->ChatEdit->Width() + 6);
    EXPECT_EQ(chooser->Top() + chooser->Height(), form->Top() + edit.Top + form->ChatEdit->Height() + 6);
}

TEST_F(ChatInput, AChosenSymbolGoesIntoTheEditInTheSymbolFont) {
    form->ChatEdit->SetText("hi ");
    // The symbol lands in the edit after a switch to font 99.
    form->SymbolChosen(form->SymbolChooser, '#');
    form->SymbolChosen(form->SymbolChooser, 20);  // no symbol below 33
    EXPECT_EQ(form->ChatEdit->GetText(), "hi " + FontMarkup::FontSwitch(99) + "#");
    EXPECT_TRUE(form->ChatEdit->Focused());
}

// Without a current room nothing is sent or switched, and the line waits in the edit.
TEST_F(ChatInput, WithoutARoomLinesWaitAndRoomKeysDoNothing) {
    // Deleting both rooms leaves no current room.
    Chat->DeleteRoom(300);
    Chat->DeleteRoom(7);
    ASSERT_EQ(Current(), nullptr);
    Enter("anyone?");
    EXPECT_EQ(form->ChatEdit->Text(), "anyone?");
    // Even a command is not run without a room.
    form->ChatEdit->SetText("/clear");
    windows.pressKey(vk::Return, '\r');
    windows.pressKey(vk::Prior);
    windows.pressKey(vk::Key0 + 1, std::nullopt, platform::AltKey);
    EXPECT_TRUE(ReceivedSoFar().empty());
    // No key, not even a paging or room key, failed, logged or sent anything.
    EXPECT_TRUE(LogLines().empty());
}

}  // namespace

}  // namespace chatform_input_test
