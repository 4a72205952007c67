#pragma once
#include "games/dice/DiceMessages.h"
#include "lobby/hall/GamePreview.h"
#include "tests/games/GameWindowFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dice_test {

// A score sheet game's window (Game: one of the dice games), with the moves its tests make
// on the sheet and the dice, a watched table, and an offline game played to its end.
template <class Game>
class SheetWindow : public test::DiceWindow<Game> {
protected:
    using Base = test::DiceWindow<Game>;
    using Base::Click;
    using Base::ClickAt;
    using Base::Feed;
    using Base::game;
    using Base::hall;
    using Base::MoveTo;
    using Base::sent;
    using Base::TakeSent;
    using Base::Tick;

    ~SheetWindow() override {
        // The watched table's preview goes before the hall does.
        if (hall) hall->Previews.clear();
    }

    // What a seat's cell shows: by row on a sheet of one column, by column and row on a sheet
    // of columns.
    std::string Cell(std::int32_t seat, std::int32_t row) const { return game->Seat(seat)->Cells[row]->Text(); }
    std::string Cell(std::int32_t seat, std::int32_t column, std::int32_t row) const {
        return game->Seat(seat)->Cells[column][row]->Text();
    }
    // Every cell of the seat's Columns shows the sheet's text, and its total label the total.
    template <class TSheet>
    void ExpectColumnsShow(std::int32_t seat, const TSheet& sheet, std::int32_t columns, std::int32_t rows) {
        for (std::int32_t k = 1; k <= columns; ++k)
            for (std::int32_t row = 1; row <= rows; ++row)
                EXPECT_EQ(sheet.CellText(k, row), Cell(seat, k, row)) << k << "/" << row;
        EXPECT_EQ(std::to_string(sheet.Total()), game->Seat(seat)->TotalLabel->Text());
    }

    // My cell At: its row, or its column and row, as the game's sheet counts them.
    template <class... At>
    void ClickCell(At... at) {
        const auto [x, y] = game->CellCentre(game->PlayerNo, at...);
        ClickAt(x, y);
    }
    template <class... At>
    void HoverCell(At... at) {
        const auto [x, y] = game->CellCentre(game->PlayerNo, at...);
        MoveTo(x, y);
    }
    // The dice as if rolled, no message of mine: the table's one values message; a game
    // that relays each die on its own overrides it with SetEachDie.
    virtual void SetDice(const std::vector<std::int32_t>& values) {
        Feed(DiceMessages::BuildValues(values));
        Tick(800);
    }
    void SetEachDie(const std::vector<std::int32_t>& values) {
        for (std::size_t i = 0; i < values.size(); ++i)
            Feed(DiceMessages::BuildValue(static_cast<std::int32_t>(i + 1), values[i]));
        Tick(800);
    }
    void Roll() {
        Click(game->RollButton);
        Tick(800);
    }
    // My turn with Rolls rolls made, the dice then showing Values; what went out is taken.
    void RolledMyTurn(const std::vector<std::int32_t>& values, std::int32_t rolls = 1) {
        Feed(DiceMessages::BuildTurn(game->PlayerNo));
        for (std::int32_t i = 0; i < rolls; ++i) Roll();
        SetDice(values);
        TakeSent();
    }

    // A score ends the turn whoever writes it. The automatic player plays my turn: LateClicks
    // after its score send none, and the countdown went with it. Then WaitingClicks, made
    // while it waits for its dice, write the turn's one score and leave it nothing to write.
    void ExpectEveryScoreEndsTheTurn(const std::function<void()>& lateClicks,
                                     const std::function<void()>& waitingClicks) {
        Feed(DiceMessages::BuildTurn(1));
        Roll();
        Feed(DiceMessages::BuildPlayAuto());
        Tick(10 * 1000);
        ASSERT_EQ(1u, TakeSent(DiceMessages::Score).size());
        EXPECT_FALSE(game->MyTurn);
        EXPECT_FALSE(game->Countdown->Visible());
        EXPECT_FALSE(game->RollButton->IsShowing());
        lateClicks();
        EXPECT_TRUE(TakeSent(DiceMessages::Score).empty()) << "no second score of the turn";
        Tick(200 * 1000);
        ASSERT_EQ(game, hall->ActiveGame) << "the countdown was stopped with the score";

        Feed(DiceMessages::BuildTurn(1));
        Roll();
        Feed(DiceMessages::BuildPlayAuto());
        EXPECT_TRUE(game->AutoPlayTimer->GetEnabled());
        waitingClicks();
        EXPECT_EQ(1u, TakeSent(DiceMessages::Score).size());
        Tick(5000);
        EXPECT_TRUE(TakeSent(DiceMessages::Score).empty()) << "the automatic player writes nothing after my score";
    }

    // The chat box's symbol button opens no picker before the table's start message, and
    // opens it after.
    void ExpectTheSymbolButtonWaitsForTheStart() {
        TRollover* symbol = game->Chat->SymbolButton();
        Click(symbol);
        EXPECT_FALSE(game->Chat->Picker()->IsShown());
        Feed(DiceMessages::BuildStarted());
        Click(symbol);
        EXPECT_TRUE(game->Chat->Picker()->IsShown());
    }

    // My cell At scores nothing: it asks first; No writes nothing, Yes writes the zero.
    template <class... At>
    void ExpectAZeroAsksFirst(const std::string& zero, At... at) {
        this->answers = {mbNo};
        ClickCell(at...);
        EXPECT_EQ((std::vector<std::string>{"This cell gives no points. Write a zero here?"}), this->boxes);
        EXPECT_TRUE(TakeSent().empty());
        this->answers = {mbYes};
        ClickCell(at...);
        EXPECT_EQ((std::vector<std::string>{zero}), TakeSent());
    }

    // The game Open gave, played offline against the table inside the client (a Table) by
    // Play until the table closes. When the round's box shows, both seats' sheets are full
    // and the table's, and SeatShows (seat, sheet) checks what the window shows of them.
    template <class Table, class SeatShows, class Play>
    void ExpectTheOfflineGameAgreesWithTheTable(SeatShows seatShows, Play play) {
        game->StartTestGame();
        ASSERT_NE(nullptr, game->TestTable);
        const auto& table = dynamic_cast<const Table&>(*game->TestTable);
        bool compared = false;
        this->OnBox = [this, &table, &compared, seatShows] {
            const auto& sheets = table.LastRoundSheets();
            ASSERT_EQ(2u, sheets.size());
            for (std::int32_t seat = 1; seat <= 2; ++seat) {
                SCOPED_TRACE(seat);
                const auto& mine = game->Seat(seat)->Sheet;
                EXPECT_TRUE(mine.Full());
                EXPECT_EQ(sheets[seat - 1], mine);
                seatShows(seat, mine);
            }
            EXPECT_TRUE(table.Over());
            compared = true;
        };
        play();
        EXPECT_TRUE(compared);
        EXPECT_EQ(nullptr, hall->ActiveGame) << "the table closed after the round";
    }
    // Runs the clock up to Ms while the game lasts, my turns played by the automatic player
    // as if the table had asked; how many of my turns it played.
    std::int32_t PlayMyTurnsAutomatically(std::int64_t ms) {
        std::int32_t myTurns = 0;
        for (std::int64_t t = 0; t < ms && hall->ActiveGame; t += 10) {
            if (game->MyTurn && game->RollCount == 0 && !game->AutoPlayTimer->GetEnabled()) {
                ++myTurns;
                game->ReceiveGameMessage(DiceMessages::BuildPlayAuto());
            }
            this->Armed();
            this->Advance(10);
        }
        return myTurns;
    }

    // Counts into Scores the score messages this window sends for the computer at seat 2,
    // but the bonus's: the byte at RowAt of a score message is its row.
    void CountComputerScores(std::int32_t& scores, std::size_t rowAt, char bonusRow) {
        game->OnSent = [this, &scores, rowAt, bonusRow](const std::string& payload) {
            if (static_cast<std::uint8_t>(payload[0]) == DiceMessages::Score && payload[rowAt] != bonusRow &&
                game->CurrentSeat == 2)
                ++scores;
        };
    }

    // The game at table 1 of two seats, watched from seat 1 with the table's Seed.
    Game* Watch(std::int32_t seed, std::int32_t matchlength) {
        watched.Table = 1;
        hall->Previews.push_back(&watched);
        this->watching = true;
        game = dynamic_cast<Game*>(hall->CreateGame(*hall->FindGame(Game::Number), 2, 1, seed, matchlength, "", 1));
        if (!game) return nullptr;
        game->OnSent = [this](const std::string& payload) { sent.push_back(payload); };
        game->Start();
        return game;
    }
    // Leaves the watched game: a watcher has sent nothing, and says nothing on the way out
    // either.
    void LeaveWatched() {
        EXPECT_TRUE(sent.empty());
        game->LeaveGame();
        game = nullptr;
        EXPECT_TRUE(sent.empty());
        hall->Previews.clear();
    }

    TGamePreview watched;
};

}  // namespace dice_test
