// The hall games' frame on a probe game with Pyramids' identity and nothing of a board: the
// client's state through a round's messages and out of it, the keep-alive, the standings,
// the user list, the message box and the top-3 box, the log, leaving, watching, and a round
// played against the hall's table.
#include "core/Exception.h"
#include "core/MyIni.h"
#include "core/MyStrings.h"
#include "games/cards/HallGame.h"
#include "games/cards/HallTable.h"
#include "games/cards/Pyramids.h"
#include "games/cards/PyramidsPlus.h"
#include "games/cards/RovantBingo.h"
#include "games/cards/Zarvo.h"
#include "gfx/Components.h"
#include "gfx/MessageUnit.h"
#include "lobby/hall/GamePreview.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/users/UserLists.h"
#include "tests/games/cards/HallFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace hall_game_test {
namespace {

using test::HallFields;
using test::HallMsg;
using test::HallRoundEnd;
using test::TProbeHall;

const std::string kNoTop3 = HallFields({"0", "0", "0"});
const std::string kCloseInactive = "The hall no longer answers: you leave it.";

std::string Init(std::uint8_t phase, const std::string& time, const std::string& top3 = kNoTop3) {
    return HallMsg(233, std::string(1, '\x05') + static_cast<char>(phase) + time + top3);
}
std::string WaitStart(bool bought, const std::string& time) {
    return HallMsg(236, std::string(1, bought ? '\x01' : '\0') + time);
}
std::string RoundStart(bool bought, const std::string& time, const std::string& part = {}) {
    return HallMsg(237, part + (bought ? '\x01' : '\0') + time);
}
std::string Scores(bool bought, const std::string& time, const std::string& top3 = kNoTop3) {
    return HallMsg(239, std::string(1, bought ? '\x01' : '\0') + time + top3);
}
const std::string kUsers = HallMsg(234, HallFields({"Bob", "7", "0", "Cid", "7", "1", "guest1", "7", "2", "Bob", "7", "1"}));
const std::string kStandings = HallMsg(235, HallFields({"Bob", "80", "1", "Cid", "50", "0"}));

class HallGame : public test::HallWindow<TProbeHall> {
protected:
    TProbeHall* EnterWaiting() {
        TProbeHall* g = Enter();
        Feed(kUsers);
        Feed(kStandings);
        Feed(Init(1, "0030"));
        return g;
    }
    // In the hall after the messages Before, its frees counted in Freed, no box and no send
    // left over.
    TProbeHall* EnterAfter(const std::vector<std::string>& before, std::int32_t& freed) {
        boxes.clear();
        TProbeHall* g = Enter();
        g->FreedCount = &freed;
        for (const std::string& m : before) Feed(m);
        (void)TakeSent();
        return g;
    }
    bool Gone() const { return hall->ActiveGame == nullptr; }
};

TEST_F(HallGame, TheClientsStateFollowsTheRoundsMessages) {
    TProbeHall* g = Enter();
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{">"}));
    struct Step {
        std::string message;
        THallGame::TState state;
    };
    const Step steps[] = {
        {kUsers, THallGame::Joined},          {kStandings, THallGame::Joined},
        {Init(1, "0030"), THallGame::Waiting}, {WaitStart(true, "0020"), THallGame::Waiting},
        {RoundStart(true, "0130"), THallGame::Running}, {HallRoundEnd(), THallGame::Over},
        {Scores(false, "0030"), THallGame::Waiting},    {RoundStart(false, "0130"), THallGame::Running},
    };
    for (const Step& step : steps) {
        Feed(step.message);
        ASSERT_FALSE(Gone());
        EXPECT_EQ(g->State(), step.state) << static_cast<int>(static_cast<std::uint8_t>(step.message[0]));
    }
    EXPECT_EQ(g->Calls, (std::vector<std::string>{"create", "start bought", "end", "start watching"}));
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(TakeSent(THallGame::Leave).empty());
}

TEST_F(HallGame, AMessageInTheWrongStateEndsTheStayWithOneBoxAndOneLeave) {
    struct Case {
        const char* name;
        std::vector<std::string> before;
        std::string wrong;
    };
    const Case cases[] = {
        {"a second init", {Init(1, "0030")}, Init(1, "0030")},
        {"scores while a round runs", {Init(1, "0030"), RoundStart(true, "0100")}, Scores(false, "0030")},
        {"a round's start before the init", {}, RoundStart(true, "0100")},
        {"a round's start while one runs", {Init(2, "0030")}, RoundStart(true, "0100")},
        {"a round's end while waiting", {Init(1, "0030")}, HallRoundEnd()},
        {"the user list after the init", {Init(3, "0000")}, kUsers},
        {"the wait while a round runs", {Init(2, "0030")}, WaitStart(false, "0010")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::int32_t freed = 0;
        TProbeHall* g = EnterAfter(c.before, freed);
        ASSERT_FALSE(Gone());
        // The same message comes again while the box is open: nothing more happens.
        bool again = false;
        OnBox = [&] {
            if (std::exchange(again, true)) return;
            g->ReceiveGameMessage(c.wrong);
        };
        Feed(c.wrong);
        OnBox = nullptr;
        EXPECT_EQ(boxes, (std::vector<std::string>{kCloseInactive}));
        EXPECT_EQ(TakeSent(), (std::vector<std::string>{"\x19"}));
        EXPECT_TRUE(Gone());
        EXPECT_EQ(freed, 1);
    }
}

// A message of the round's course that cannot be read ends the stay at once, as one in the
// wrong state does: one box, one leave, the data error still reported; the init's game part
// is not taken when its common part is bad.
TEST_F(HallGame, ABadMessageOfTheRoundsCourseEndsTheStayAtOnce) {
    struct Case {
        const char* name;
        std::vector<std::string> before;
        std::string bad;
    };
    const std::string part = "\x0A" "3,4";
    const auto init = [&](const std::string& common) { return HallMsg(233, part + common); };
    const Case cases[] = {
        {"an init of phase 0", {}, init(std::string("\x05\x00") + "0030" + kNoTop3)},
        {"an init of phase 4", {}, init(std::string("\x05\x04") + "0030" + kNoTop3)},
        {"an init of phase 255", {}, init(std::string("\x05\xFF") + "0030" + kNoTop3)},
        {"an init's time of letters", {}, init(std::string("\x05\x01") + "00x0" + kNoTop3)},
        {"an init cut short", {}, init("\x05\x01" "00")},
        {"an init's part cut short", {}, HallMsg(233, "\x0A" "3")},
        {"an init's place that is no number", {}, init(std::string("\x05\x01") + "0030" + HallFields({"x", "0", "0"}))},
        {"a wait cut short", {Init(1, "0030")}, HallMsg(236)},
        {"a wait's time of letters", {Init(1, "0030")}, WaitStart(true, "0a20")},
        {"a round's start cut short", {Init(1, "0030")}, HallMsg(237, "\x01" "013")},
        {"a round's start with a time of letters", {Init(1, "0030")}, RoundStart(true, "01-0")},
        {"scores cut short", {Init(3, "0000")}, HallMsg(239)},
        {"scores with a place that is no number", {Init(3, "0000")},
         Scores(false, "0030", HallFields({"first", "0", "0"}))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::int32_t freed = 0;
        TProbeHall* g = EnterAfter(c.before, freed);
        ASSERT_FALSE(Gone());
        // The game's part of the bad inits; what the game took, as the box finds it.
        g->InitPartBytes = part.size();
        g->InitParts.clear();
        std::size_t inits = 99;
        OnBox = [&] { inits = g->InitParts.size(); };
        Armed();
        EXPECT_THROW(g->ReceiveGameMessage(c.bad), Exception);
        OnBox = nullptr;
        EXPECT_EQ(boxes, (std::vector<std::string>{kCloseInactive}));
        EXPECT_EQ(TakeSent(), (std::vector<std::string>{"\x19"}));
        EXPECT_TRUE(Gone());
        EXPECT_EQ(freed, 1);
        EXPECT_EQ(inits, 0u) << "the game's part is taken only with a good common part";
    }
}

// Numbers of the lists that are none are data errors: the rest of that message is not
// handled, and the stay goes on.
TEST_F(HallGame, NumbersOfTheListsThatAreNoneAreDataErrors) {
    struct Case {
        const char* name;
        std::string message;
    };
    const Case cases[] = {
        {"a user's type", HallMsg(234, HallFields({"Dan", "7", "zero"}))},
        {"a score in the standings", HallMsg(235, HallFields({"Dan", "8O", "1"}))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TProbeHall* g = Enter();
        EXPECT_THROW(g->ReceiveGameMessage(c.message), Exception);
        EXPECT_EQ(g->State(), THallGame::Joined);
        EXPECT_FALSE(g->MessageText->Visible());
        EXPECT_EQ(g->Users->IndexOf("Dan"), -1);
        EXPECT_EQ(g->Top10->List().IndexOf("Dan"), -1);
        // The stay goes on: a good init is taken.
        Feed(Init(1, "0030"));
        EXPECT_EQ(g->State(), THallGame::Waiting);
        EXPECT_TRUE(boxes.empty());
        g->LeaveGame();
    }
    // The entries before a bad one stay.
    TProbeHall* g = Enter();
    EXPECT_THROW(g->ReceiveGameMessage(HallMsg(235, HallFields({"Eve", "5", "1", "Fay", "-", "1", "Gus", "9", "1"}))),
                 Exception);
    EXPECT_EQ(g->Top10->List().Count(), 1);
    (void)TakeSent();
    Feed(Init(1, "0030"));
    Feed(RoundStart(true, "0130"));
    EXPECT_THROW(g->ReceiveGameMessage(HallMsg(244, HallFields({"Hal", "x", "0"}))), Exception);
    EXPECT_EQ(g->Users->IndexOf("Hal"), -1);
    EXPECT_THROW(g->ReceiveGameMessage(HallMsg(241, "\x01" "Ida\x08" "1O")), Exception);
    EXPECT_EQ(g->Top10->List().IndexOf("Ida"), -1);
    EXPECT_EQ(g->State(), THallGame::Running);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(HallGame, SilenceBringsAPingAfterAMinuteAndLeavesHalfAMinuteLater) {
    TProbeHall* g = Enter();
    Feed(Init(1, "0030"));
    (void)TakeSent();
    Armed();
    Advance(59000);
    Feed(HallMsg(THallGame::Pong));
    Advance(59000);
    EXPECT_TRUE(TakeSent().empty()) << "a pong a second before the ping postpones it";
    Advance(1010);
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{"\xFA"}));
    // Any message answers: the stay goes on and the next ping comes a minute after it.
    Advance(20000);
    Feed(HallMsg(243, "3,0"));
    Advance(40000);
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_FALSE(Gone());
    Advance(20010);
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{"\xFA"}));
    Armed();
    Advance(29000);
    EXPECT_FALSE(Gone());
    EXPECT_TRUE(boxes.empty());
    Armed();
    Advance(1010);
    EXPECT_EQ(boxes, (std::vector<std::string>{kCloseInactive}));
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{"\x19"}));
    EXPECT_TRUE(Gone());
    (void)g;
}

TEST_F(HallGame, ScoresOfTheStandingsComeAndGoInTheTopTen) {
    TProbeHall* g = EnterWaiting();
    Feed(RoundStart(true, "0130"));
    ASSERT_EQ(g->Top10->Count(), 0) << "a round starts with empty standings";
    struct Case {
        std::string message;
        const char* first;  // the first row afterwards
        std::int32_t rows;
        std::int32_t changes;
    };
    const Case cases[] = {
        {HallMsg(241, "\x01" "Anna\x08" "50"), "1. Anna", 1, 1},
        {std::string("\xF1\x01") + "Anna\x08" "50", "1. Anna", 1, 2},
        // Without the byte 8 nothing happens.
        {HallMsg(241, "\x01" "Bob" "70"), "1. Anna", 1, 2},
        {std::string("\xF1\x01") + "Cid\x08" "70", "1. Cid", 2, 3},
        {HallMsg(241, std::string(1, '\0') + "Dan\x08" "90"), "1. Dan", 3, 4},
        {HallMsg(242, "Dan"), "1. Cid", 2, 5},
        {HallMsg(242, "Nobody"), "1. Cid", 2, 6},
    };
    for (const Case& c : cases) {
        Feed(c.message);
        EXPECT_EQ(g->Top10->Row(1).Name->Text(), c.first);
        EXPECT_EQ(g->Top10->Count(), c.rows);
        EXPECT_EQ(g->Top10Changes, c.changes);
    }
    EXPECT_EQ(g->Top10->ScoreAt(2), 50);
    EXPECT_EQ(g->Top10->ScoreAt(3), 0);
    // A user who left stays until the scores, which drop the absent.
    Feed(HallMsg(241, std::string(1, '\0') + "Eve\x08" "10"));
    EXPECT_EQ(g->Top10->Count(), 3);
    Feed(HallRoundEnd());
    Feed(Scores(false, "0030"));
    EXPECT_EQ(g->Top10->Count(), 2);
    EXPECT_EQ(g->Top10->List().IndexOf("eve"), -1);
}

TEST_F(HallGame, CountsClocksAndTheMessageBox) {
    TProbeHall* g = Enter();
    Feed(HallMsg(243, "12,3"));
    EXPECT_EQ(g->PlayerCount->Text(), "Players: 12 (playing: 3)");
    Feed(Init(1, "0130"));
    EXPECT_EQ(g->MessageText->Text(), "The next round starts in");
    EXPECT_EQ(g->MessageTimer->Label()->Text(), "1:30");
    EXPECT_TRUE(g->MessageTimer->Running());
    EXPECT_EQ(g->MessageBuy2Label->Text(), "a round costs 5 credits");
    EXPECT_TRUE(g->BuyButton->Visible());
    // A wait of no time shows 0:00 and stands; it does not resume the last count.
    Feed(WaitStart(true, "0000"));
    EXPECT_EQ(g->MessageTimer->Label()->Text(), "0:00");
    EXPECT_FALSE(g->MessageTimer->Running());
    EXPECT_FALSE(g->BuyButton->Visible()) << "bought: the buy-in hides";

    Feed(RoundStart(true, "0130"));
    EXPECT_FALSE(g->MessageBackground->Visible());
    EXPECT_FALSE(g->MessageText->Visible());
    EXPECT_EQ(g->GameTimer->Label()->Text(), "Time left: 90 s");
    Tick(1000);
    EXPECT_EQ(g->GameTimer->Label()->Text(), "Time left: 89 s");
    // My round ends before the clock: what it had left runs on in the box.
    g->ShowWaitGameOver();
    EXPECT_FALSE(g->GameTimer->Visible());
    EXPECT_EQ(g->MessageText->Text(), "Your round is over. The others play on for");
    EXPECT_EQ(g->MessageTimer->Label()->Text(), "1:29");
    Feed(HallRoundEnd());
    EXPECT_EQ(g->MessageText->Text(), "The round is over: the scores come in a moment.");
    EXPECT_FALSE(g->MessageTimer->Visible());
    EXPECT_FALSE(g->BuyButton->Visible());
    Feed(Scores(false, "0045"));
    EXPECT_EQ(g->MessageTimer->Label()->Text(), "0:45");
    EXPECT_TRUE(g->BuyButton->Visible());
    // A round I did not buy: the box tells me to wait for its end, and I may buy the next.
    Feed(RoundStart(false, "0200"));
    EXPECT_EQ(g->MessageText->Text(), "A round is on. The next one starts after it, in");
    EXPECT_EQ(g->MessageTimer->Label()->Text(), "2:00");
    EXPECT_FALSE(g->GameTimer->Visible());
    (void)TakeSent();
    Click(g->BuyButton);
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{"\xF7"}));
    EXPECT_FALSE(g->BuyButton->Visible());
    EXPECT_FALSE(g->MessageBuy1Label->Visible());
}

TEST_F(HallGame, MyOwnLineStandsInTheTopThreeOrBelowIt) {
    const std::string top = HallFields({"Maja", "412", "30", "Olek", "388", "20", "Ines", "350", "10"});
    struct Case {
        std::int32_t place;
        bool ownShown;
        bool placeShown;
    };
    for (const Case c : {Case{2, true, false}, Case{5, true, true}, Case{0, false, false}}) {
        SCOPED_TRACE(c.place);
        TProbeHall* g = Enter("Anna");
        Feed(Init(1, "0030", HallFields({std::to_string(c.place), "123", "4"}) + "\x08" + top));
        for (std::int32_t row = 1; row <= 3; ++row) {
            const THallGame::TTop3Row& r = g->Top3Rows[static_cast<std::size_t>(row - 1)];
            EXPECT_TRUE(r.Medal->Visible()) << row;
            EXPECT_EQ(r.Name->Visible(), row != c.place) << row;
        }
        EXPECT_EQ(g->OwnName->Visible(), c.ownShown);
        EXPECT_EQ(g->OwnPosition->Visible(), c.placeShown);
        if (c.ownShown) {
            EXPECT_EQ(g->OwnName->Text(), "Anna");
            EXPECT_EQ(g->OwnScore->Text(), "123");
            EXPECT_EQ(g->OwnPoints->Text(), "4");
            const std::int32_t top3 = c.place <= 3 ? g->Top3Rows[1].Name->Top() : g->OwnLineTop;
            EXPECT_EQ(g->OwnName->Top(), top3);
            EXPECT_EQ(g->OwnPoints->Top(), top3);
        }
        if (c.placeShown) {
            EXPECT_EQ(g->OwnPosition->Text(), "5.");
        }
        EXPECT_TRUE(g->Top3Line->Visible());
        g->LeaveGame();
    }
    // One place of the three known: one medal, no empty rows.
    TProbeHall* g = Enter();
    Feed(Init(1, "0030", HallFields({"1", "9", "30", "Anna", "9", "30"})));
    EXPECT_TRUE(g->Top3Rows[0].Medal->Visible());
    EXPECT_FALSE(g->Top3Rows[0].Name->Visible());
    EXPECT_FALSE(g->Top3Rows[1].Medal->Visible());
    EXPECT_TRUE(g->OwnName->Visible());
    // The round over, the box shows no top three.
    Feed(RoundStart(false, "0100"));
    Feed(HallRoundEnd());
    EXPECT_FALSE(g->Top3Rows[0].Medal->Visible());
    EXPECT_FALSE(g->OwnName->Visible());
    EXPECT_FALSE(g->Top3Line->Visible());
}

TEST_F(HallGame, TheHallsUsersByTypeAndExactName) {
    TProbeHall* g = Enter("Anna");
    Feed(kUsers);
    Feed(HallMsg(244, HallFields({"Dan", "12", "1"})));
    ASSERT_EQ(g->Users->Count(), 5);
    TMultilist* list = g->Users->List();
    const std::vector<std::string> expected{IconCell(TUserList::TypeZeroIcon) + "Anna", IconCell(TUserList::TypeZeroIcon) + "Bob",
                                            IconCell(TUserList::TypeOneIcon) + "Cid", IconCell(TUserList::IconOf(2)) + "guest1",
                                            IconCell(TUserList::TypeOneIcon) + "Dan"};
    for (std::int32_t row = 0; row < 5; ++row) EXPECT_EQ(list->GetCell(0, row), expected[static_cast<std::size_t>(row)]);
    Feed(HallMsg(245, "bob"));
    EXPECT_EQ(g->Users->Count(), 5) << "names are matched exactly";
    Feed(HallMsg(245, "Bob"));
    EXPECT_EQ(g->Users->IndexOf("Bob"), -1);
    EXPECT_EQ(g->Users->IndexOf("Cid"), 1);
    EXPECT_EQ(list->RowCount(), 4);
}

TEST_F(HallGame, TheFinalScoreGoesOnceARound) {
    TProbeHall* g = EnterWaiting();
    Feed(RoundStart(true, "0130", "\x07\x08"));
    EXPECT_EQ(g->StartParts, (std::vector<std::string>{"\x07\x08"}));
    EXPECT_TRUE(g->InputActive);
    g->Score = 40;
    g->SendProgress(25);
    EXPECT_TRUE(g->SendFinal(40));
    EXPECT_FALSE(g->SendFinal(41));
    Feed(HallRoundEnd());
    EXPECT_FALSE(g->InputActive);
    EXPECT_FALSE(g->Bought);
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{">", "\xF8" "25\x01", "\xF9" "40\x01"}));
    // Next round the board's end sends it.
    Feed(Scores(true, "0030"));
    Feed(RoundStart(true, "0130"));
    g->Score = 7;
    Feed(HallRoundEnd());
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{"\xF9" "7\x01"}));
    // The game's parts of the init: its own bytes first.
    TProbeHall* h = Enter();
    h->InitPartBytes = 4;
    Feed(HallMsg(233, std::string("\x0A" "3,4") + "\x05\x01" "0030" + kNoTop3));
    EXPECT_EQ(h->InitParts, (std::vector<std::string>{"\x0A" "3,4"}));
    EXPECT_EQ(h->State(), THallGame::Waiting);
    Feed(HallMsg(252, "\x03\x02\x01"));
    EXPECT_EQ(h->Deals, (std::vector<std::string>{"\x03\x02\x01"}));
}

TEST_F(HallGame, TheCloseButtonAsksAndLeavingSendsItsByteOnce) {
    TProbeHall* g = EnterWaiting();
    std::int32_t freed = 0;
    g->FreedCount = &freed;
    (void)TakeSent();
    answers.push_back(mbNo);
    Click(g->CloseButton);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Do you really want to leave the hall?"}));
    EXPECT_FALSE(Gone());
    // Yes while a wrong message ends the stay under the question: one leave.
    bool wrong = false;
    OnBox = [&] {
        if (std::exchange(wrong, true)) return;
        Armed();
        g->ReceiveGameMessage(HallRoundEnd());
    };
    answers.push_back(mbYes);
    Click(g->CloseButton);
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{"\x19"}));
    EXPECT_TRUE(Gone());
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Do you really want to leave the hall?", "Do you really want to leave the hall?",
                                               kCloseInactive}));
}

TEST_F(HallGame, ChatLinesBannersAndUnknownCodes) {
    TProbeHall* g = EnterWaiting();
    Feed(std::string("\x09\x01\x01\x02\x01") + "Bob: hi\x01");
    Feed(std::string("\xFB\x02\x01") + "Cid: hello all\x01");
    const std::vector<std::string> rows = ChatRows();
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[0].rfind("Welcome to Pyramids!", 0), 0u) << rows[0];
    EXPECT_EQ(rows[rows.size() - 2], "Bob: hi");
    EXPECT_EQ(rows.back(), "Cid: hello all");
    (void)TakeSent();
    g->Chat->Edit()->SetText("good luck");
    std::uint16_t enter = 13;
    g->Chat->ChatKeyDown(g->Chat->Edit(), enter, 0);
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{"\x08" "good luck\x01"}));
    Feed(std::string("\xF0\x05") + "rest");
    EXPECT_EQ(boxes, (std::vector<std::string>{"Wrong control: 240\rSubControl: 5\rNetString: \x05rest"}));
    EXPECT_EQ(g->State(), THallGame::Waiting);
}

TEST_F(HallGame, TheLogHoldsTheMessagesAndTheHandlersWhenItIsOn) {
    // The program's folder is a scratch one, with the game's pack, so the log goes there.
    const std::string folder = scratch.Folder("program");
    std::filesystem::create_symlink(TAV_BINARY_DIR "/data/Data14.pac", folder + "Data14.pac");
    struct Options {
        explicit Options(const std::string& path) : ini(std::make_unique<TInifile>(path)) { OptionsIni = ini.get(); }
        ~Options() {
            OptionsIni = nullptr;
            SetExeFolder(TAV_BINARY_DIR "/data/");
        }
        std::unique_ptr<TInifile> ini;
    } guard(folder + "Options.ini");
    TInifile* options = guard.ini.get();
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        options->WriteBool("Pyramids", "WriteLog", on);
        SetExeFolder(folder);
        TProbeHall* g = Enter("Anna");
        Feed(Init(1, "0030"));
        Feed(HallMsg(243, "2,0"));
        g->LeaveGame();
        const std::string path = folder + "Logs/Pyramids_Anna.txt";
        ASSERT_EQ(std::filesystem::exists(path), on);
        if (on) {
            std::ifstream file(path, std::ios::binary);
            std::stringstream text;
            text << file.rdbuf();
            std::vector<std::string> lines;
            std::string line;
            while (std::getline(text, line)) lines.push_back(line.substr(line.find("  ") + 2));
            ASSERT_EQ(lines.size(), 6u) << text.str();
            EXPECT_EQ(lines[0], "START\r");
            EXPECT_EQ(lines[1], Init(1, "0030") + "\r");
            EXPECT_EQ(lines[2], "DoMessageBingoInit\r");
            EXPECT_EQ(lines[4], "DoPlayerCountMessage\r");
            EXPECT_EQ(lines[5], "STOP\r");
            std::filesystem::remove_all(folder + "Logs");
        } else {
            EXPECT_FALSE(std::filesystem::exists(folder + "Logs"));
        }
    }
    // A seat's name that is no bare file name writes nowhere.
    options->WriteBool("Pyramids", "WriteLog", true);
    TProbeHall* g = Enter("../Anna");
    Feed(Init(1, "0030"));
    g->LeaveGame();
    EXPECT_FALSE(std::filesystem::exists(folder + "Logs"));
    EXPECT_FALSE(std::filesystem::exists(folder + "Anna.txt"));
}

// A watched hall sends nothing of the game but its leave, and that without the box the base
// shows for a watched game that sends: whether a message in the wrong state ends the stay or
// the game leaves.
TEST_F(HallGame, AWatchedHallSendsOnlyItsLeaveAndShowsNoBox) {
    TGamePreview preview;
    preview.Table = 1;
    watching = true;
    for (const bool wrongMessage : {true, false}) {
        SCOPED_TRACE(wrongMessage ? "a message in the wrong state" : "leaving");
        hall->Previews.push_back(&preview);
        game = dynamic_cast<TProbeHall*>(hall->CreateGame(*hall->FindGame(TProbeHall::Number), 1, 1, 1, 1, "", 1));
        ASSERT_NE(game, nullptr);
        std::int32_t freed = 0;
        game->FreedCount = &freed;
        game->OnSent = [this](const std::string& payload) { sent.push_back(payload); };
        game->Start();
        EXPECT_EQ(game->Chat, nullptr);
        EXPECT_EQ(game->BannerView, nullptr);
        for (const std::string& m : {kUsers, kStandings, Init(1, "0030"), RoundStart(true, "0100"), HallRoundEnd()}) Feed(m);
        EXPECT_EQ(game->State(), THallGame::Over);
        game->SendProgress(5);
        Armed();
        Advance(200000);
        EXPECT_TRUE(sent.empty()) << "no ready, no ping, no score";
        if (wrongMessage)
            Feed(HallRoundEnd());
        else
            game->LeaveGame();
        EXPECT_EQ(freed, 1);
        EXPECT_EQ(TakeSent(), (std::vector<std::string>{"\x19"})) << "the leave byte, once";
        EXPECT_TRUE(boxes.empty());
        game = nullptr;
        hall->Previews.clear();
    }
}

TEST_F(HallGame, ARoundPlayedAgainstTheHallsTable) {
    TProbeHall* g = Enter("Anna", 3);
    THallTable table(14, 3, {5, 20, 1000, 4000});
    table.AddBystander("Bob", 0);
    table.AddBystander("Cid", 1);
    Connect(table);
    ASSERT_EQ(g->State(), THallGame::Waiting);
    EXPECT_EQ(g->Users->Count(), 3);
    EXPECT_EQ(g->Top10->Count(), 2) << "the last round's standings";
    Click(g->BuyButton);
    Deliver();
    EXPECT_EQ(table.Bought(), true);
    EXPECT_FALSE(g->BuyButton->Visible());
    Run(5000);
    ASSERT_EQ(g->State(), THallGame::Running);
    EXPECT_TRUE(g->Bought);
    EXPECT_TRUE(g->GameTimer->Visible());
    g->SendProgress(120);
    Deliver();
    EXPECT_EQ(g->Top10->List().Items(g->Top10->List().IndexOf("Anna"))->Score, 120);
    Run(10000);
    EXPECT_GE(g->Top10->Count(), 2) << "the bystanders scored";
    g->Score = 500;
    Run(10000);
    ASSERT_EQ(g->State(), THallGame::Over);
    EXPECT_TRUE(g->FinalSent());
    EXPECT_EQ(table.UserScore(), 500);
    Run(1000);
    ASSERT_EQ(g->State(), THallGame::Waiting);
    EXPECT_EQ(g->Top3Rows[0].Name->Text(), "Anna");
    EXPECT_TRUE(g->OwnName->Visible());
    EXPECT_EQ(g->OwnPoints->Text(), "30");
    // The next round I did not buy: it does not start, the wait begins again.
    Run(5000);
    EXPECT_EQ(g->State(), THallGame::Waiting);
    EXPECT_FALSE(g->Bought);
    EXPECT_EQ(g->MessageText->Text(), "The next round starts in");
    EXPECT_EQ(g->MessageTimer->Label()->Text(), "0:05");
    EXPECT_TRUE(g->BuyButton->Visible());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(TakeSent(THallGame::Final).size(), 1u);
    g->LeaveGame();
    EXPECT_TRUE(table.Over());
}

// Alone: each hall game plays its own hall with the computer's users, as the server would
// run it: the user comes in, buys into the next round, the board plays it against the clock,
// the user's final score comes back into the standings with the others', and leaving ends it.
class HallAlone : public test::DiceWindow<THallGame> {
protected:
    // The clock in steps of its hall's beat while When does not hold, up to Ms.
    bool RunUntil(const std::function<bool()>& when, std::int64_t ms) {
        for (std::int64_t t = 0; t < ms && !when(); t += THallGame::OfflineClockMs) {
            Armed();
            Advance(THallGame::OfflineClockMs);
        }
        return when();
    }
};

TEST_F(HallAlone, EveryHallGamePlaysItsRoundsAlone) {
    struct Case {
        std::int32_t number;
        // The board plays: its first spin turns, or its deal comes.
        std::function<bool(THallGame*)> boardPlays;
    };
    const auto spins = [](THallGame* g) { return dynamic_cast<TSpinHallGame*>(g)->Spinning(); };
    const auto deals = [](THallGame* g) { return dynamic_cast<TPyramidsGame*>(g)->Dealing(); };
    const Case cases[] = {{TRovantBingo::Number, spins}, {TPyramids::Number, deals}, {TZarvo::Number, spins},
                          {TPyramidsPlus::Number, deals}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        game = dynamic_cast<THallGame*>(hall->StartTestGame(*hall->FindGame(c.number)));
        ASSERT_NE(game, nullptr);
        EXPECT_TRUE(game->IsTest);
        THallGame* g = game;
        ASSERT_TRUE(RunUntil([&] { return g->State() == THallGame::Waiting; }, 1000)) << "the hall let me in";
        EXPECT_EQ(g->Users->Count(), 1 + THallGame::OfflineUsers);
        EXPECT_TRUE(g->BuyButton->Visible());
        Click(g->BuyButton);
        ASSERT_TRUE(RunUntil([&] { return g->State() == THallGame::Running; }, 60000));
        EXPECT_TRUE(g->Bought);
        EXPECT_TRUE(g->GameTimer->Visible());
        EXPECT_TRUE(c.boardPlays(g));
        ASSERT_TRUE(RunUntil([&] { return g->State() == THallGame::Waiting; }, 200000)) << "the round ended, the scores came";
        EXPECT_GE(g->Top10->List().IndexOf("Tester1"), 0) << "my final score is in the standings";
        EXPECT_GT(g->Top10->Count(), 1) << "the computer's users scored too";
        EXPECT_TRUE(g->OwnName->Visible());
        EXPECT_TRUE(boxes.empty());
        g->LeaveGame();
        EXPECT_EQ(hall->ActiveGame, nullptr);
        game = nullptr;
        // The hall is gone with the game: nothing more comes.
        Advance(1000);
    }
}


// What a person sees of a hall before the server says anything: the banner's place shows a
// banner of its own, exactly as large as the place (the board below it stays clear of it), and
// the lobby's panel under a hall game's Play now button says what the button is for. A plain
// fill has each row of one colour inside its rim; words or a picture make rows that are not.
class HallLook : public test::DiceWindow<THallGame> {
protected:
    // The rows inside Rect that hold more than one colour, leaving out Skip and a rim of Rim.
    static std::int32_t RowsWithAPicture(TMybitmap& b, TRect rect, std::int32_t rim, TRect skip = {}) {
        b.EnsureLoaded();
        std::int32_t rows = 0;
        for (std::int32_t y = rect.Top + rim; y < rect.Bottom - rim; ++y) {
            bool first = true, mixed = false;
            std::uint32_t colour = 0;
            for (std::int32_t x = rect.Left + rim; x < rect.Right - rim && !mixed; ++x) {
                if (x >= skip.Left && x < skip.Right && y >= skip.Top && y < skip.Bottom) continue;
                const std::uint32_t pixel = b.Pixel(x, y) & 0xFFFFFF;
                mixed = !first && pixel != colour;
                colour = pixel;
                first = false;
            }
            rows += mixed;
        }
        return rows;
    }
};

TEST_F(HallLook, TheBannersPlaceAndThePlayNowPanelShowWhatTheyAreFor) {
    for (const std::int32_t number : {TRovantBingo::Number, TPyramids::Number, TZarvo::Number, TPyramidsPlus::Number}) {
        SCOPED_TRACE(number);
        TGame& type = *hall->FindGame(number);
        game = dynamic_cast<THallGame*>(hall->CreateGame(type, 1, 1, 1, 1, "", 0));
        ASSERT_NE(game, nullptr);
        game->GetPlayer(1)->SetName("Anna");
        game->OnSent = [this](const std::string& payload) { sent.push_back(payload); };
        Armed();
        game->Start();
        TLayoutEntry at(game->GameName, "Banner");
        const std::int32_t x = at.NextInt(0), y = at.NextInt(0), w = at.NextInt(0), h = at.NextInt(0);
        const TRect banner{x, y, x + w, y + h};
        TMybitmap& screen = *game->Screen->Background();
        EXPECT_GE(RowsWithAPicture(screen, banner, 6), 10) << "a banner, not a plain band";
        std::int32_t edge = 0;
        for (std::int32_t column = banner.Left; column < banner.Right; ++column)
            edge += (screen.Pixel(column, banner.Bottom - 1) & 0xFFFFFF) != (screen.Pixel(column, banner.Bottom) & 0xFFFFFF);
        EXPECT_GT(edge, w / 2) << "the banner ends where its place does";
        answers.push_back(mbYes);
        Click(game->CloseButton);
        ASSERT_EQ(hall->ActiveGame, nullptr);
        game = nullptr;
    }
    // The lobby's panel, on the lobby's own pictures.
    const BitmapRef panel = TMybitmap::CreateNamed("HallGameBackground");
    ASSERT_NE(panel.get(), nullptr);
    TLayoutEntry placed("Message", "HallGameBackground");
    const std::int32_t px = placed.NextInt(0), py = placed.NextInt(0);
    TLayoutEntry button("RovantBingo", "StartButton");
    const std::int32_t bx = button.NextInt(0) - px, by = button.NextInt(0) - py;
    TMybitmap& picture = *panel;
    EXPECT_GE(RowsWithAPicture(picture, {0, 0, picture.Width(), picture.Height()}, 12, {bx, by, bx + 110, by + 30}), 10)
        << "words beside the button";
}

}  // namespace
}  // namespace hall_game_test
