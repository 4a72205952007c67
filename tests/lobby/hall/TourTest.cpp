/*
 * Tests the tournament side of the hall. It covers the placeholder filler on its own, then the
 * tournament list, start-time text, join status, status lines, the four tournament buttons, the
 * bytes they send, info boxes and the dispatcher's tournament messages. The Tours fixture opens
 * the hall page with type -1 shown, and Add fills in game 4 and play-to 5 so each test varies only
 * the tournament's state. Globals such as MemberFlag, ServerUtcOffset and GameHall are set by the
 * tests, and only GameHall is put back.
 */
#include "lobby/hall/Tour.h"

#include "core/Exception.h"
#include "gfx/Components.h"
#include "lobby/hall/Games.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/net/LobbyMessages.h"
#include "lobby/windows/LobbyDispatcher.h"
#include "tests/lobby/hall/HallFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tour_test {

namespace {

namespace In = LobbyMessages::In;
using test::IconText;

// Values come as a list, so a comma inside "Smith, John" stays within the single value for {1}.
TEST(TourTexts, PlaceholdersTakeOneValueEachEvenWithCommasInThem) {
    EXPECT_EQ("lost to Smith, John in round 2",
              FillPlaceholderValues("lost to {1} in round {2}", {"Smith, John", "2"}));
    // A value that brings a placeholder in is not filled again; missing values stay.
    EXPECT_EQ("a{2}b {3}", FillPlaceholderValues("{1}b {3}", {"a{2}", "x"}));
    // {0} and {x} are not numbered from 1, so both are left as written.
    EXPECT_EQ("{0}{x}", FillPlaceholderValues("{0}{x}", {"v"}));
}

class Tours : public test::HallFixture {
protected:
    Tours() {
        OpenHall();
        hall->ShowType(-1);
    }
    // The parameters are reordered for AddTour: game 4 and play-to 5 are fixed, and maxPlayers
    // comes before players.
    TTour* Add(std::int32_t id, std::int32_t kind = 0, bool joined = false, bool started = false,
               const std::string& start = "", std::int32_t players = 3, std::int32_t maxPlayers = 8,
               const std::string& text = "") {
        return hall->AddTour(id, kind, joined, started, start, 4, text, 5, maxPlayers, players);
    }
    // Lists the visible buttons among Ja, No, Ready and Not in that fixed order, space-separated;
    // an empty string means none shows.
    std::string ShownButtons() const {
        std::string shown;
        const std::pair<const char*, TRollover*> buttons[] = {
            {"Ja", hall->TourJa}, {"No", hall->TourNo}, {"Ready", hall->TourReady}, {"Not", hall->TourNot}};
        for (const auto& [name, button] : buttons)
            if (button->Visible()) shown += (shown.empty() ? "" : " ") + std::string(name);
        return shown;
    }
};

// A row is start|game|players: an empty start shows "soon", a started one "running", and a text is
// appended in parentheses. The page caption counts only tournaments not yet started.
TEST_F(Tours, RowsShowTheStartTheGameAndThePlayers) {
    Add(1, 0, false, false, "", 3, 8, "");
    Add(2, 0, true, true, "24.12.2026 18:30:00", 8, 8, "Xmas cup");
    const std::string game = IconText(GameIconBase + 4) + " to 5";
    EXPECT_EQ((std::vector<std::string>{"soon|" + game + "|3 / 8", "running|" + game + " (Xmas cup)|8 / 8"}),
              Rows(hall->TourList));
    // A started tournament has no status lines; one not started has its join status.
    EXPECT_TRUE(hall->FindTour(2)->Status.empty());
    EXPECT_EQ((std::vector<std::string>{"you may join"}), hall->FindTour(1)->Status);
    EXPECT_EQ("Tournaments (1)", hall->TourPageButton->Caption());
    hall->FindTour(1)->SetPlayers(4);
    hall->FindTour(1)->SetMaxPlayers(6);
    EXPECT_EQ("4 / 6", hall->TourList->GetCell(2, 0));
    hall->FindTour(1)->SetStarted(true);
    EXPECT_EQ("running", hall->TourList->GetCell(0, 0));
    EXPECT_EQ((std::vector<std::string>{"not in it"}), hall->FindTour(1)->Status);
    EXPECT_EQ("Tournaments (0)", hall->TourPageButton->Caption());
    hall->RemoveTour(1);
    EXPECT_EQ(nullptr, hall->FindTour(1));
    EXPECT_EQ(1, hall->TourList->RowCount());
    EXPECT_EQ("running", hall->TourList->GetCell(0, 0));
    hall->RemoveTour(99);  // unknown: nothing
    EXPECT_EQ(1, hall->TourList->RowCount());
}

// Any start text that is empty, zero, not a date or an impossible date (day 32) shows "soon".
// Seconds are dropped. A server offset of -60 turns 09:07 into 08:07. A bias of 60 takes 00:30 on
// 1 January back into the old year. A server offset of 60 moves 23:30 on 28.02.2024 to the leap
// day.
TEST_F(Tours, TheStartTimeIsShownInTheLocalTimeInOneFixedFormat) {
    const struct {
        const char* text;
        std::int32_t serverOffset, bias;
        const char* shown;
    } cases[] = {
        {"", 0, 0, "soon"},
        {"0", 0, 0, "soon"},
        {"00.00.0000 00:00:00", 0, 0, "soon"},
        {"30.12.1899 00:00:00", 0, 0, "soon"},
        {"tomorrow", 0, 0, "soon"},
        {"32.01.2026 10:00:00", 0, 0, "soon"},
        {"05.03.2026 09:07:00", 0, 0, "05.03.2026 09:07"},
        {"05.03.2026 09:07", 0, 0, "05.03.2026 09:07"},
        // The server's zone an hour east of mine: an hour earlier here.
        {"05.03.2026 09:07:00", -60, 0, "05.03.2026 08:07"},
        {"01.01.2026 00:30:00", 0, 60, "31.12.2025 23:30"},
        {"28.02.2024 23:30:00", 60, 0, "29.02.2024 00:30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Both values are global and stay set after the loop; the last case leaves a server offset
        // of 60.
        ServerUtcOffset = c.serverOffset;
        hall->TimeBias = c.bias;
        EXPECT_EQ(c.shown, hall->TourStartText(false, c.text));
    }
    // A started tournament shows "running" whatever its start text.
    EXPECT_EQ("running", hall->TourStartText(true, "05.03.2026 09:07:00"));
}

// Kind 1 and kind 7 need membership, kind 2 asks for payment first and kind 3 is closed. Once
// joined, the status is "you are in" even for kind 3.
TEST_F(Tours, TheJoinStatusFollowsTheKindAndMembership) {
    const struct {
        std::int32_t kind, member;
        bool joined;
        const char* status;
    } cases[] = {
        {0, 0, false, "you may join"}, {1, 0, false, "members only"}, {1, 1, false, "you may join"},
        {2, 1, false, "pay first"},    {3, 1, false, "closed"},       {7, 0, false, "members only"},
        {3, 0, true, "you are in"},
    };
    // Each case gets a fresh id so Add makes a new tournament rather than replacing one.
    std::int32_t id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        MemberFlag = c.member;
        TTour* tour = Add(id++, c.kind, c.joined);
        ASSERT_EQ(1u, tour->Status.size());
        EXPECT_EQ(c.status, tour->Status[0]);
    }
}

TEST_F(Tours, StatusLinesComeInOrderAndALineTooFarOnChangesNothing) {
    TTour* tour = Add(5, 0, true);
    tour->Ready = true;
    tour->SetStatus(2, 3, 4, "");
    EXPECT_EQ((std::vector<std::string>{"you are in", "ready for round 4"}), tour->Status);
    EXPECT_TRUE(tour->Ready) << "not out";
    // Line 4 when two exist: refused before anything changes.
    EXPECT_THROW(tour->SetStatus(4, 0, 0, "zed"), Exception);
    EXPECT_THROW(tour->SetStatus(0, 0, 0, "zed"), Exception);
    EXPECT_EQ((std::vector<std::string>{"you are in", "ready for round 4"}), tour->Status);
    EXPECT_FALSE(tour->Out);
    EXPECT_TRUE(tour->Ready);
    // A loss puts me out and takes the ready flag; the opponent's name may hold a comma.
    tour->SetStatus(3, 0, 1, "Smith, John");
    EXPECT_EQ("lost to Smith, John", tour->Status[2]);
    EXPECT_TRUE(tour->Out);
    EXPECT_FALSE(tour->Ready);

    // Types 0 and 1 put me out, types 2 and 3 keep me in and type 4 marks me waiting. Type 1 uses
    // the name for value 0 and fixed texts for 1 and 5. Unknown type 9 writes an empty line and
    // clears both flags.
    const struct {
        std::int32_t type;
        std::int64_t value;
        const char* text;
        const char* line;
        bool out, waiting;
    } cases[] = {
        {0, 2, "x", "timed out", true, false},      {0, 0, "ann", "lost to ann", true, false},
        {1, 0, "bob", "beat bob", true, false},     {1, 1, "", "ranked", true, false},
        {1, 5, "", "won, ready?", true, false},     {2, 3, "", "round 3: say ready", false, false},
        {3, 2, "", "ready for round 2", false, false}, {4, 0, "", "playing", false, true},
        {9, 0, "", "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        tour->SetStatus(2, c.type, c.value, c.text);
        EXPECT_EQ(c.line, tour->Status[1]);
        EXPECT_EQ(c.out, tour->Out);
        EXPECT_EQ(c.waiting, tour->Waiting);
    }
}

TEST_F(Tours, TheButtonsOfTheSelectedTournamentAndItsStatusList) {
    MemberFlag = 0;
    const struct {
        const char* what;
        std::int32_t kind;
        bool joined, started, full, out, waiting, ready;
        const char* buttons;
    } cases[] = {
        {"open, not in", 0, false, false, false, false, false, false, "Ja"},
        {"open, full", 0, false, false, true, false, false, false, ""},
        {"members only, not a member", 1, false, false, false, false, false, false, ""},
        {"open, in", 0, true, false, false, false, false, false, "No"},
        {"paid, in", 2, true, false, false, false, false, false, ""},
        {"started, in", 0, true, true, false, false, false, false, "Ready"},
        {"started, ready", 0, true, true, false, false, false, true, "Not"},
        {"started, out", 0, true, true, false, true, false, false, ""},
        {"started, playing", 0, true, true, false, false, true, false, ""},
        {"started, not in", 0, false, true, false, false, false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing first leaves tournament 1 as the only one, so it is the selected row; the first
        // pass removes an id that does not exist yet, which does nothing.
        hall->RemoveTour(1);
        TTour* tour = Add(1, c.kind, c.joined, c.started, "", c.full ? 8 : 3, 8);
        tour->Out = c.out;
        tour->Waiting = c.waiting;
        tour->SetReady(c.ready);
        EXPECT_EQ(c.buttons, ShownButtons());
    }
    hall->RemoveTour(1);
    TTour* tour = Add(1, 0, true);
    tour->SetStatus(2, 4, 0, "");
    // Status rows pair the line number with its text.
    EXPECT_EQ((std::vector<std::string>{"1|you are in", "2|playing"}), Rows(hall->TourStatus));
    hall->RemoveTour(1);
    EXPECT_EQ("", ShownButtons());
    EXPECT_EQ(0, hall->TourStatus->RowCount());
}

// Each button sends its own code byte followed by the selected tournament's id as decimal text and
// byte 1.
TEST_F(Tours, TheButtonsSendTheSelectedTournamentsId) {
    ConnectLobby();
    Add(17, 0, false);
    hall->TourButton(LobbyMessages::Code::TourJoin);
    hall->TourButton(LobbyMessages::Code::TourLeave);
    hall->TourButton(LobbyMessages::Code::TourReady);
    hall->TourButton(LobbyMessages::Code::TourNotReady);
    EXPECT_EQ((std::vector<std::string>{"\xC0" "17\x01", "\xC1" "17\x01", "\xC6" "17\x01", "\xC7" "17\x01"}), Sent());
    hall->RemoveTour(17);
    // With no tournament left nothing is selected, so the button sends nothing.
    hall->TourButton(LobbyMessages::Code::TourJoin);
    EXPECT_TRUE(Sent().empty()) << "no tournaments, nothing to join";
}

// Kind 1 fills its two numbers into the text, giving "first 3 of 12"; kinds 0, 8 and 200 open no
// box.
TEST_F(Tours, InfoKindsOneToSevenShowABoxAndOthersNothing) {
    AnswerNextBox(lobbyPainter);
    hall->TourInfoBox(1, 3, 12);
    EXPECT_EQ((std::vector<std::string>{"first 3 of 12"}), boxTexts);
    for (std::int32_t kind : {0, 8, 200}) {
        hall->TourInfoBox(kind, 1, 2);
        EXPECT_EQ(nullptr, lobbyPainter->CurrentMsgform);
    }
    EXPECT_EQ(1u, boxTexts.size());
}

// A second Newtour for id 3 replaces the first: one tournament, now started, with 6 players.
TEST_F(Tours, ANewtourMessageRepeatedForAnIdStandsForTheTournamentAsItIsNow) {
    In::Newtour m;
    m.TourId = 3;
    m.Kind = 0;
    m.Started = 0;
    m.StartTime = "05.03.2026 09:07:00";
    m.Game = 4;
    m.PlayTo = 5;
    m.MaxPlayers = 8;
    m.Players = 2;
    hall->AddTour(m);
    m.Players = 6;
    m.Started = 1;
    hall->AddTour(m);
    ASSERT_EQ(1u, hall->Tours.size());
    EXPECT_TRUE(hall->FindTour(3)->Started);
    EXPECT_EQ((std::vector<std::string>{"running|" + IconText(GameIconBase + 4) + " to 5|6 / 8"}), Rows(hall->TourList));
}

TEST_F(Tours, TheTournamentMessagesChangeTheirTournamentAndNothingElse) {
    // As the dispatcher hands them on.
    TGames* savedHall = std::exchange(GameHall, hall.get());
    auto send = [&](const auto& message) { DispatchLobbyMessage(nullptr, LobbyMessages::Build(message)); };
    In::Newtour created;
    created.TourId = 17;
    created.Kind = 0;
    created.Game = 4;
    created.PlayTo = 5;
    created.MaxPlayers = 8;
    created.Players = 2;
    send(created);
    created.TourId = 18;
    send(created);
    EXPECT_EQ("Tournaments (2)", hall->TourPageButton->Caption());
    send(In::TourJoin{17});
    send(In::TourPlayers{17, 3});
    EXPECT_TRUE(hall->FindTour(17)->Joined);
    EXPECT_EQ("3 / 8", hall->TourList->GetCell(2, 0));
    // The start sets Started and lowers the seats from 8 to 6, so the row shows "3 / 6" and the
    // page counts one unstarted tournament.
    send(In::TourStart{17, 6});
    EXPECT_TRUE(hall->FindTour(17)->Started);
    EXPECT_EQ("3 / 6", hall->TourList->GetCell(2, 0));
    EXPECT_EQ("Tournaments (1)", hall->TourPageButton->Caption());
    // Line 2 when one line exists (the start cleared them; I am in, so none was added).
    In::TourRoundStatus status;
    status.TourId = 17;
    status.Line = 1;
    status.StatusType = 4;
    send(status);
    status.Line = 2;
    status.StatusType = 3;
    status.Value = 2;
    send(status);
    EXPECT_EQ((std::vector<std::string>{"playing", "ready for round 2"}), hall->FindTour(17)->Status);
    status.Line = 4;
    EXPECT_THROW(send(status), Exception);
    EXPECT_EQ(2u, hall->FindTour(17)->Status.size());
    send(In::TourReady{17});
    EXPECT_TRUE(hall->FindTour(17)->Ready);
    send(In::TourNotReady{17});
    EXPECT_FALSE(hall->FindTour(17)->Ready);
    // Kind 8 has no text: no box.
    send(In::TourInfo{17, 8, 1, 2});
    EXPECT_EQ(nullptr, lobbyPainter->CurrentMsgform);
    // Unknown tournaments: nothing.
    send(In::TourJoin{99});
    status.TourId = 99;
    send(status);
    EXPECT_EQ(2u, hall->Tours.size());
    EXPECT_TRUE(boxTexts.empty());
    // Deltour and the finished message each remove their tournament, leaving the list empty.
    send(In::Deltour{18});
    send(In::CMessageTourDelFinished{17});
    EXPECT_TRUE(hall->Tours.empty());
    EXPECT_EQ(0, hall->TourList->RowCount());
    GameHall = savedHall;
}

}  // namespace

}  // namespace tour_test
