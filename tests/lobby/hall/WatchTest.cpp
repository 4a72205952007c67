/*
 * Tests how the hall watches running tables. A HallFixture subclass drives the Peek menu,
 * StartPeek, HandlePeek, the leave calls and the fixture's timer, then inspects the previews, the
 * probe game, the player list, the recorded outgoing messages and the painted pixels. In the usual
 * order, a local table number is taken and a request goes out. The server's start then makes the
 * game and replays its backlog, live Peek messages follow, and a winner or PeekDone ends the
 * watch. StartPeekBody drops the code byte because StartPeek takes a body alone, while Score, Turn
 * and Winner keep theirs because they travel as whole Peek payloads or backlog items.
 */
#include "lobby/hall/Games.h"

#include "core/Exception.h"
#include "gfx/Components.h"
#include "gfx/Form.h"
#include "lobby/hall/BaseGame.h"
#include "lobby/hall/GamePreview.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/net/LobbyMessages.h"
#include "platform/HeadlessWindowBackend.h"
#include "tests/lobby/hall/HallFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace watch_test {

namespace {

namespace In = LobbyMessages::In;
namespace Code = LobbyMessages::Code;
using test::IconText;
using test::TProbeGame;

// One seat of a StartPeek; in the player list rows the info text follows the name and comes before
// the score, as in "ann|1500|7 / 5". An icon of 0 is what the backlog test sees replaced by icon 1
// once that seat waits for a turn.
struct Seat {
    std::string name, info;
    std::int64_t icon = 0;
};

// The body of a StartPeek (after its code byte) for a Yatzy table of the probe game.
std::string StartPeekBody(std::uint8_t table, std::uint8_t ownWindow, const std::vector<Seat>& seats,
                          const std::vector<std::string>& backlog, std::uint8_t backlogCode = Code::Peek,
                          std::int64_t matchlength = 5) {
    // Game 4 makes the hall create a TProbeGame, which is why the row checks expect the icon
    // GameIconBase + 4 for the seat whose turn it is.
    In::StartPeek m;
    m.Table = table;
    m.OwnWindow = ownWindow;
    m.Game = 4;
    m.Seed = 11;
    // Players comes from the seat count, so a two-seat list makes a table of two; against it, seat
    // numbers 0 and 3 are out of range.
    m.Players = static_cast<std::int64_t>(seats.size());
    m.PlayerNo = 1;
    m.Matchlength = matchlength;
    for (const Seat& s : seats) m.Seats.push_back({s.name, s.info, s.icon});
    // The default Peek code is the only backlog code the tests see replayed; passing StartPeek or
    // CurrentGame instead checks that such a backlog is skipped.
    m.BacklogCode = backlogCode;
    m.BacklogTable = table;
    m.Backlog = backlog;
    // Build yields the code byte followed by the body; substr(1) drops that byte so StartPeek gets
    // the body alone, and the cut-off tests append raw bytes to this string.
    return LobbyMessages::Build(m).substr(1);
}

// Seats are numbered from 1; the result is a complete message with its code byte, usable as a live
// Peek payload or as one backlog item.
std::string Score(std::uint8_t seat, std::int64_t points) {
    return LobbyMessages::Build(In::PeekScore{seat, points});
}
std::string Turn(std::uint8_t seat) { return LobbyMessages::Build(In::PeekTurn{seat}); }
std::string Winner(std::uint8_t seat) { return LobbyMessages::Build(In::PeekWinner{seat}); }

// Wraps the hall's watch entry points so tests can open a watch, reach the hall's embedded preview
// and its probe game, and feed live Peek messages.
class Watch : public test::HallFixture {
protected:
    // Watching a table in the hall's preview from the Peek menu: the local number it took.
    std::int32_t WatchInHall(const std::string& key = "ann") {
        // PeekKey names the user whose table the menu watches; item 0 watches it in the hall's
        // preview, and item 1, used in the menu test, in a window of its own.
        hall->PeekKey = key;
        hall->PeekMenu->OnSelect(hall->PeekMenu->GetItem(0), 0, 0);
        // TableCounter holds the last local number handed out, so this is the number of the
        // preview just opened.
        return hall->TableCounter;
    }
    TGamePreview* Embedded() const { return hall->EmbeddedPreview.get(); }
    // Gives null when the preview is null, has no game yet or holds a game of another type, so
    // tests can ASSERT_NE on it before using it.
    TProbeGame* GameOf(const TGamePreview* preview) const {
        return preview ? dynamic_cast<TProbeGame*>(preview->Game) : nullptr;
    }
    void Peek(std::int32_t table, const std::string& payload) {
        // The table is narrowed to one byte as in the wire message, so a number such as 256 would
        // arrive as 0.
        hall->HandlePeek(In::Peek{static_cast<std::uint8_t>(table), payload});
    }
};

TEST_F(Watch, LocalTableNumbersRunFromOneTo255AndThenStartAgain) {
    std::vector<std::int32_t> numbers;
    // OpenPreview(-2, false) here only hands out numbers. Over 257 calls, the 255th gets 255, the
    // 256th wraps to 1 (not 0) and the 257th gets 2.
    for (int i = 0; i < 257; ++i) numbers.push_back(hall->OpenPreview(-2, false));
    EXPECT_EQ(1, numbers[0]);
    EXPECT_EQ(255, numbers[254]);
    EXPECT_EQ(1, numbers[255]);
    EXPECT_EQ(2, numbers[256]);
    // Answering a number makes no preview.
    EXPECT_TRUE(hall->Previews.empty());
}

TEST_F(Watch, ThePeekMenuWatchesARunningTableInTheHallOrInAWindowOfItsOwn) {
    // The lobby connection makes Sent() record outgoing messages; Running lists a running table of
    // game 4 seated by ann and bob.
    ConnectLobby();
    Running(4, {"ann", "bob"});
    EXPECT_EQ(1, WatchInHall("ann"));
    hall->PeekMenu->OnSelect(hall->PeekMenu->GetItem(1), 1, 0);
    EXPECT_EQ((std::vector<std::string>{std::string("\x48" "ann\x01\x01\x00", 7),
                                        std::string("\x48" "ann\x01\x02\x00", 7)}),
              Sent());
    // Both previews exist before any start: the embedded one under local number 1 and the window
    // under 2.
    ASSERT_EQ(2u, hall->Previews.size());
    EXPECT_EQ(Embedded(), hall->FindPreview(1));
    EXPECT_TRUE(Embedded()->Replaying) << "waits for its start";
    TGamePreview* own = hall->FindPreview(2);
    ASSERT_NE(nullptr, own);
    EXPECT_TRUE(own->OwnWindow);
    EXPECT_TRUE(own->Form->Visible());
    // Closing the window leaves the table; nobody was seated yet.
    own->Form->Close();
    // Closing the form sends one leave message and removes preview 2 from the hall.
    EXPECT_EQ((std::vector<std::string>{std::string("\x5E\x01", 2)}), Sent());
    EXPECT_EQ(nullptr, hall->FindPreview(2));
}

TEST_F(Watch, AWatchedTableStartsItsGameAndReplaysItsBacklog) {
    OpenPreviews();
    const std::int32_t table = WatchInHall();
    // Made counts probe games ever created, so comparing it before and after shows that exactly
    // one start made exactly one game.
    const int made = TProbeGame::Made;
    // The backlog is a score of 7 for seat 1, a turn for seat 2, one game message and a score of 3
    // for seat 2. It is all replayed before Replaying is cleared, with each score shown over the
    // match length of 5.
    hall->StartPeek(StartPeekBody(static_cast<std::uint8_t>(table), 0, {{"ann", "1500", 0}, {"bob", "1400", 5}},
                                  {Score(1, 7), Turn(2), std::string("\x3Fhello"), Score(2, 3)}));
    EXPECT_EQ(made + 1, TProbeGame::Made);
    TProbeGame* game = GameOf(Embedded());
    ASSERT_NE(nullptr, game);
    EXPECT_EQ(table, game->Table);
    EXPECT_EQ(5, game->Matchlength);
    EXPECT_FALSE(Embedded()->Replaying);
    // Only the game's own message reached it.
    EXPECT_EQ((std::vector<std::string>{"\x3Fhello"}), game->Received);
    // PeekTurn before any icon: the waiting player gets icon 1, the mover the game's icon.
    EXPECT_EQ((std::vector<std::string>{"1|" + IconText(1) + "ann|1500|7 / 5",
                                        "2|" + IconText(GameIconBase + 4) + "bob|1400|3 / 5"}),
              Rows(Embedded()->PlayerList));
    // Ann's seat icon 0 became 1 when she waited; bob keeps his seat icon 5 as his PeekIcon, which
    // appears in his row once he is the one waiting.
    EXPECT_EQ(1, game->GetPlayer(1)->PeekIcon);
    EXPECT_EQ(5, game->GetPlayer(2)->PeekIcon);
    // After the replay, live messages change the list the same way.
    Peek(table, Turn(1));
    EXPECT_EQ("1|" + IconText(GameIconBase + 4) + "ann|1500|7 / 5", Rows(Embedded()->PlayerList)[0]);
    EXPECT_EQ("2|" + IconText(5) + "bob|1400|3 / 5", Rows(Embedded()->PlayerList)[1]);
}

TEST_F(Watch, TheReplayTakesOnlyWatchMessagesAndEndsAtAnItemRunningPastTheMessage) {
    OpenPreviews();
    const std::int32_t table = WatchInHall();
    // A backlog of another code is not played.
    hall->StartPeek(StartPeekBody(static_cast<std::uint8_t>(table), 0, {{"ann", "1", 0}, {"bob", "2", 0}},
                                  {std::string("\x3Fnot for me"), Score(1, 9)}, Code::StartPeek));
    ASSERT_NE(nullptr, GameOf(Embedded()));
    EXPECT_TRUE(GameOf(Embedded())->Received.empty());
    // Cell (3, 0) is seat 1's score; "0 / 5" shows that Score(1, 9) was skipped along with the
    // game message.
    EXPECT_EQ("0 / 5", Embedded()->PlayerList->GetCell(3, 0));

    // An item longer than what is left: the items before it are played, then a data error.
    const std::string cut = StartPeekBody(static_cast<std::uint8_t>(table), 0, {{"ann", "1", 0}, {"bob", "2", 0}},
                                          {Score(1, 4)}) +
                            std::string("\x09" "abc");
    // The body ends with one whole item, Score(1, 4), followed by bytes claiming more than remain.
    // The score is applied, giving "4 / 5", before the exception, and the game stays in place with
    // Replaying cleared.
    EXPECT_THROW(hall->StartPeek(cut), Exception);
    ASSERT_NE(nullptr, GameOf(Embedded()));
    EXPECT_EQ("4 / 5", Embedded()->PlayerList->GetCell(3, 0));
    EXPECT_FALSE(Embedded()->Replaying);
    // A long item's length cut off after its marker byte is the same error.
    EXPECT_THROW(hall->StartPeek(StartPeekBody(static_cast<std::uint8_t>(table), 0, {{"ann", "1", 0}}, {}) +
                                 std::string("\x00\x05", 2)),
                 Exception);
}

TEST_F(Watch, WatchMessagesForUnknownTablesAndSeatsChangeNothing) {
    OpenPreviews();
    const std::int32_t table = WatchInHall();
    hall->StartPeek(StartPeekBody(static_cast<std::uint8_t>(table), 0, {{"ann", "1", 0}, {"bob", "2", 3}}, {}));
    const std::vector<std::string> before = Rows(Embedded()->PlayerList);
    // Each case is sent in turn to the same table, and after each one the rows, the banner and the
    // game's messages must be unchanged. Table 0 and table + 1 have no preview.
    const struct {
        const char* what;
        std::int32_t table;
        std::string payload;
    } cases[] = {
        {"score of seat 0", table, Score(0, 9)},
        {"score of seat 3 at a table of two", table, Score(3, 9)},
        {"turn of seat 9", table, Turn(9)},
        {"winner in seat 7", table, Winner(7)},
        {"score for a table nobody watches", table + 1, Score(1, 9)},
        {"game message for table 0", 0, "\x3Fx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Peek(c.table, c.payload);
        EXPECT_EQ(before, Rows(Embedded()->PlayerList));
        EXPECT_EQ(nullptr, Embedded()->EndBanner);
        EXPECT_TRUE(GameOf(Embedded())->Received.empty());
    }
    EXPECT_EQ(0, GameOf(Embedded())->GetPlayer(1)->PeekIcon) << "a turn out of range gave no icons";
}

TEST_F(Watch, AStartForAClosedPreviewChangesNothingAndASecondWindowReusesThePreview) {
    ConnectLobby();
    // No OpenPreviews call here; the watch goes straight through the Peek menu.
    const std::int32_t table = WatchInHall();
    // The user closed the preview before the server's start came.
    hall->LeavePreview(Embedded());
    // Leaving takes the preview out of the hall's list at once, before any start for it.
    EXPECT_EQ(nullptr, hall->FindPreview(table));
    // Sent() returns the watch request and then the leave message, in the order sent.
    EXPECT_EQ((std::vector<std::string>{std::string("\x48" "ann\x01\x01\x00", 7), std::string("\x5E\x01", 2)}), Sent());
    const int made = TProbeGame::Made;
    // The start names the left table, so no game is made, Previews stays empty, and the hall's
    // embedded preview object remains without a game.
    hall->StartPeek(StartPeekBody(static_cast<std::uint8_t>(table), 0, {{"ann", "1", 0}}, {Score(1, 2)}));
    EXPECT_EQ(made, TProbeGame::Made);
    EXPECT_EQ(nullptr, Embedded()->Game);
    EXPECT_TRUE(hall->Previews.empty());

    // Watching a user's table: the server's start opens the window, and a second start for
    // that table reuses it.
    const std::uint8_t userTable = static_cast<std::uint8_t>(hall->NextTableNumber());
    hall->StartPeek(StartPeekBody(userTable, 1, {{"ann", "1", 0}, {"bob", "2", 0}}, {}));
    ASSERT_EQ(1u, hall->Previews.size());
    TGamePreview* own = hall->FindPreview(userTable);
    ASSERT_NE(nullptr, own);
    TForm* form = own->Form;
    TProbeGame* first = GameOf(own);
    ASSERT_NE(nullptr, first);
    // A second start for the same table keeps the preview and its form but rebuilds the rows for
    // the new seats.
    hall->StartPeek(StartPeekBody(userTable, 1, {{"cid", "1", 0}, {"dan", "2", 0}}, {}));
    ASSERT_EQ(1u, hall->Previews.size());
    EXPECT_EQ(own, hall->FindPreview(userTable));
    EXPECT_EQ(form, own->Form);
    ASSERT_NE(nullptr, GameOf(own));
    EXPECT_EQ((std::vector<std::string>{"1|" + IconText(GameIconBase + 4) + "cid|1|0 / 5",
                                        "2|" + IconText(GameIconBase + 4) + "dan|2|0 / 5"}),
              Rows(own->PlayerList));
    // The server ends the watch: the game goes, and its window with it.
    const std::size_t windowsBefore = windows.windows().size();
    // No leave is sent back for this end, and two windows close: the game's and the preview's.
    hall->LeavePreviewGame(In::PeekDone{userTable});
    EXPECT_TRUE(hall->Previews.empty());
    EXPECT_EQ(windowsBefore - 2, windows.windows().size()) << "the game's window and the preview's";
    EXPECT_TRUE(Sent().empty()) << "the server's end is not answered";
}

TEST_F(Watch, TheEndBannerNamesTheWinnerAndTheTableIsLeftTwoMinutesLater) {
    ConnectLobby();
    OpenPreviews();
    const std::int32_t table = WatchInHall();
    hall->StartPeek(StartPeekBody(static_cast<std::uint8_t>(table), 0, {{"ann", "1", 0}, {"bob", "2", 0}}, {}));
    // Calling Sent() here empties the record, so only the later leave message is compared.
    Sent();
    TProbeGame* game = GameOf(Embedded());
    ASSERT_NE(nullptr, game);
    // An extra 8 x 8 surface added to the game's screen and shown, to check that the banner hides
    // every surface the game added.
    TMyImage* extra = TMyImage::Create(game->Screen, 8, 8);
    game->AddScreen(extra);
    extra->Show();
    Peek(table, Winner(2));
    ASSERT_NE(nullptr, Embedded()->EndBanner);
    ASSERT_NE(nullptr, Embedded()->EndText);
    EXPECT_EQ("bob won", Embedded()->EndText->Text());
    EXPECT_TRUE(Embedded()->EndBanner->Visible());
    EXPECT_EQ(24, Embedded()->EndBanner->ZOrder());
    // As wide as the text and its margins, as high as the font and its margins, centred on
    // the table image (40 x 30 at 5, 6).
    const std::int32_t width = hall->EndFont->TextWidth("bob won") + 10;
    EXPECT_EQ(width, Embedded()->EndBanner->Width());
    EXPECT_EQ(18, Embedded()->EndBanner->Height());
    EXPECT_EQ(5 + (40 - width) / 2, Embedded()->EndBanner->Left());
    EXPECT_EQ(6 + (30 - 18) / 2, Embedded()->EndBanner->Top());
    EXPECT_FALSE(extra->Visible()) << "the game's surfaces are hidden";
    FreeObject(extra);
    // Two minutes is 120000 ms: at exactly 120000 the game is still there, and one millisecond
    // more leaves the table, empties the list and sends one leave message.
    Advance(120000);
    EXPECT_NE(nullptr, Embedded()->Game);
    Advance(1);
    EXPECT_EQ(nullptr, Embedded()->Game);
    EXPECT_EQ(nullptr, hall->FindPreview(table));
    EXPECT_EQ(0, Embedded()->PlayerList->RowCount());
    EXPECT_EQ((std::vector<std::string>{std::string("\x5E" "ann\x01", 5)}), Sent());
}

TEST_F(Watch, AWatchedTableIsShrunkIntoTheHallsPreviewAndIntoItsOwnWindow) {
    // Sets game 4's preview rectangles, the player list's place and the end font; ReadPreviewRects
    // must run after it so game 4 uses the new rectangles.
    UseLayout(std::string("[Game4]\r\nPreview=0,0,0,64,48,0,0,16,12,false\r\n") +
              "[Games]\r\nPeekPlayers=boxfont,150,0,80,10\r\nPeekEndFont=boxfont\r\n");
    hall->FindGame(4)->ReadPreviewRects();
    OpenPreviews();
    const std::int32_t table = WatchInHall();
    hall->StartPeek(StartPeekBody(static_cast<std::uint8_t>(table), 0, {{"ann", "1", 0}, {"bob", "2", 0}}, {}));
    ASSERT_NE(nullptr, Embedded()->TableImage);
    EXPECT_TRUE(Embedded()->TableImage->IsShowing());
    // Invalidating the whole 64 x 48 game screen marks it for the paint that Advance(60) then runs
    // into the table image.
    GameOf(Embedded())->Screen->InvalidateArea(0, 0, 64, 48);
    Advance(60);  // the hidden game window is painted into the table image
    windows.paintAll();
    const platform::PixelImage& lobby = WindowOf(lobbyForm).shown();
    // The table picture 40 x 30 at (5, 6), its top-left 16 x 12 the game's screen.
    EXPECT_EQ(0x00300004u, lobby.at(5, 6));
    EXPECT_EQ(0x00300004u, lobby.at(5 + 15, 6 + 11));
    EXPECT_EQ(0x00112233u, lobby.at(5 + 16, 6));
    EXPECT_EQ(0x00112233u, lobby.at(5, 6 + 12));
    EXPECT_EQ(0x00112233u, lobby.at(5 + 39, 6 + 29));

    const std::uint8_t own = static_cast<std::uint8_t>(hall->NextTableNumber());
    hall->StartPeek(StartPeekBody(own, 1, {{"cid", "1", 0}, {"dan", "2", 0}}, {}));
    TGamePreview* window = hall->FindPreview(own);
    ASSERT_NE(nullptr, window);
    ASSERT_NE(nullptr, window->TableImage);
    GameOf(window)->Screen->InvalidateArea(0, 0, 64, 48);
    Advance(60);
    windows.paintAll();
    const platform::PixelImage& shown = WindowOf(window->Form).shown();
    // The own window uses the same layout: (13, 12) falls inside the 16 x 12 screen and (35, 26)
    // outside it.
    EXPECT_EQ(0x00300004u, shown.at(5 + 8, 6 + 6));
    EXPECT_EQ(0x00112233u, shown.at(5 + 30, 6 + 20));
}

TEST_F(Watch, OpeningThePreviewPageWatchesOneRunningTableOfTheListedTypes) {
    ConnectLobby();
    Running(4, {"ann", "bob"});
    Running(2, {"cid", "dan"});
    Running(7, {"eve", "fay"});  // racing is not listed
    std::int32_t asked = 0;
    // The stub records how many candidate tables there are and picks index 1. Game 7 is not
    // listed, so two candidates remain, and in registry order index 1 is ann's game 4 table.
    hall->RandomIndex = [&](std::int32_t count) {
        asked = count;
        return 1;
    };
    OpenPreviews();
    EXPECT_EQ(2, asked);
    // Registry order: backgammon's table first, then Yatzy's.
    EXPECT_EQ((std::vector<std::string>{std::string("\x48" "ann\x01\x01\x00", 7)}), Sent());
    // While it waits for the start, opening the page again watches nothing more.
    hall->OpenPreviewPage(false);
    // Neither form of OpenPreviewPage starts a second watch while the first awaits its start.
    hall->OpenPreviewPage(true);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(Watch, AStartReadAlreadyReplaysOnlyItsWatchMessages) {
    OpenPreviews();
    const std::int32_t table = WatchInHall();
    const std::string body = StartPeekBody(static_cast<std::uint8_t>(table), 0, {{"ann", "1", 0}, {"bob", "2", 0}},
                                           {Score(2, 6), std::string("\x3Fmove")});
    // Read parses the body into an In::StartPeek, so the overload taking a parsed message is used;
    // its replay matches the string form.
    hall->StartPeek(LobbyMessages::Read<In::StartPeek>(body));
    ASSERT_NE(nullptr, GameOf(Embedded()));
    EXPECT_EQ("6 / 5", Embedded()->PlayerList->GetCell(3, 1));
    EXPECT_EQ((std::vector<std::string>{"\x3Fmove"}), GameOf(Embedded())->Received);
    EXPECT_FALSE(Embedded()->Replaying);
    // With a CurrentGame backlog, the game made by this start received nothing.
    hall->StartPeek(LobbyMessages::Read<In::StartPeek>(
        StartPeekBody(static_cast<std::uint8_t>(table), 0, {{"ann", "1", 0}}, {std::string("\x3Fmove")}, Code::CurrentGame)));
    EXPECT_TRUE(GameOf(Embedded())->Received.empty());
}

}  // namespace

}  // namespace watch_test
