#pragma once
#include "games/common/GameChat.h"
#include "games/common/TestGameRunner.h"
#include "games/dice/DiceMessages.h"
#include "games/dice/DiceModel.h"
#include "games/dice/DiceTable.h"
#include "gfx/MessageUnit.h"
#include "lobby/hall/BaseGame.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class TBrowser;
class TCountdown;
class TDiceGame;
class TMyImage;
class TMyTimer;
class TMyfont;
class TMyimagelist;
class TRollover;
class TText;

// What one dice game names differently from the others: its layout section and keys,
// pictures, texts and sounds, the number of dice and rolls.
struct TDiceSetup {
    std::string Section;
    std::int32_t Dice = 6;
    std::int32_t RollsPerTurn = 3;
    // Milliseconds between the frames of a rolling die.
    std::int32_t FrameInterval = 80;
    // Button keys behind the game number.
    std::string MinimizeKey = "Minimi", CloseKey = "Close", RollKey = "Roll", GiveUpKey = "Giveup";
    // Pictures behind the game number: a face's roll sequence is DieSequence + face, its
    // highlighted image HighlightPrefix + face + HighlightSuffix.
    std::string DieSequence = "Di", HighlightPrefix = "dice0", HighlightSuffix = "on";
    // Texts (section TextSection, keys behind the game number).
    std::string TextSection;
    std::string NoPoint = "Nopoint", GiveUp = "Giveup", WinRound = "Winround", LoseRound = "Loseround",
                GaveUp = "Gaveup", DroppedOut = "droppedout", Warning = "warning";
    std::string TurnSound = "Yourturn.wav", RollSound = "Roll.wav", ClickSound = "Rolldown.wav",
                HoverSound = "Rollover.wav";
    // Banner views "Reklame1".."Reklame<N>"; a single view's key is SingleBannerKey.
    std::int32_t Banners = 3;
    std::string SingleBannerKey = "Banner";
    TWrongControlSpelling Spelling = TWrongControlSpelling::Subcontrol;
    TGameChatSetup Chat;

    // Faces painted in colours: each face's roll sequence and highlighted image come once
    // per colour (the colour - 1 after the face), and ColourOf gives the colour a die
    // shows with a value. 0: plain faces.
    std::int32_t Colours = 0;
    std::int32_t (*ColourOf)(std::int32_t die, std::int32_t value) = nullptr;
    // A die starts rolling 1 + a draw below this many milliseconds after its value is set,
    // the draw from the game's generator; 0: at once.
    std::int32_t StartDelayRange = 0;
    // A die answers clicks only over its opaque pixels.
    bool DiceOpaqueClicks = false;
    // The table shows through a die's transparent pixels.
    bool DiceTransparent = false;
    // A roll's values go out (and come in) as one message with a byte per die.
    bool ValuesInOneMessage = false;
    // The game plays a turn automatically when the table asks (224).
    bool AutoPlayer = true;
    // The table announces a seat that dropped out (187).
    bool DropOuts = true;
    // Holds and releases go to the table only while I am on turn.
    bool HoldSendsOnlyOnTurn = false;
    // The symbol button waits for the game's start (62).
    bool SymbolAfterStart = false;
    // The question the Close button asks first (a text key behind the game number);
    // empty: Close leaves at once.
    std::string CloseQuestion;
    // A give-up notice while my zero-score question is open cancels the score.
    bool GiveUpCancelsPendingScore = true;
    // The zero-score question stands over the chat box, clear of the sheet whose row it
    // asks about, instead of in the middle of the window.
    bool ZeroQuestionOverChat = false;
    // A round's end also makes every die unclickable.
    bool RoundEndFreezesDice = true;
    // A last die of its own kind (PowerYatzy's power die): its faces, the layout key of its
    // place (no number after it) and its pictures, named as DieSequence and
    // HighlightPrefix are. Faces 0: the last die is like the others.
    struct TLastDie {
        std::int32_t Faces = 0;
        std::string PlaceKey, Sequence, HighlightPrefix;
    } LastDie;
    // Where a press counts as the sheet's whatever it hits, so it never drags the window:
    // rectangles left, top, right, bottom with both ends inside. None: only a press on a
    // free cell.
    std::vector<std::array<std::int32_t, 4>> SheetAreas;

    // The seats the window has room for: each one's labels "Name<seat>", "<WonKey><seat>"
    // (none for an empty key) and, with SeatTotals, "Total<seat>".
    std::int32_t Seats = 4;
    std::string WonKey = "Point";
    bool SeatTotals = false;
    // How the rounds won read: the number alone in its own label, the game's "RoundsWon"
    // text and the number in its own label, or that text behind the name and " - ".
    enum class TRoundsWon { Number, Counted, AfterName } RoundsWon = TRoundsWon::Number;
    // The seat on turn is marked by a turn bar of its own ("Bar<seat>on" at layout key
    // "Turn<seat>"); else by the one "Selected" picture that slides there.
    bool TurnBars = true;
    // Every draw comes from the table's seed, not the clock.
    bool DrawsFromSeed = false;
};

// What every dice game's setup names: its section, its dice and rolls a turn, and its chat
// box's game, welcome text and dump file.
TDiceSetup DiceSetupFor(const std::string& section, std::int32_t gameNumber, std::int32_t dice,
                        std::int32_t rollsPerTurn, const std::string& welcomeKey, const std::string& dumpFile);

// The setup TripleYatzy, Yamb and PowerYatzy share: their pictures, texts, sounds, one banner,
// the values of a roll in one message, the Symbol button after the start, the chat box, two
// seats with their rounds won and totals in labels of their own, the sliding marker, the
// sheet areas of Yamb's and PowerYatzy's sheet, with the game's dice and rolls a turn.
TDiceSetup NewerDiceSetup(const std::string& section, std::int32_t gameNumber, std::int32_t dice,
                          std::int32_t rollsPerTurn, const std::string& welcomeKey, const std::string& dumpFile);

// A seat of a dice game: the labels of its name, its rounds won and its total where the game
// has them, its turn bar, and the rounds it won. A game's player adds its sheet and the
// sheet's cells.
class TDicePlayer : public TBasePlayer {
public:
    TDicePlayer() = default;
    ~TDicePlayer() override;

    // A new round: the sheet as it was before the first.
    virtual void ResetSheet() = 0;

    TText* NameLabel = nullptr;
    TText* WonLabel = nullptr;
    TText* TotalLabel = nullptr;
    TMyImage* TurnBar = nullptr;
    std::int32_t RoundsWon = 0;

protected:
    static // The labels go; none: nothing.
void FreeLabels(std::span<TText* const> labels);
    // The label takes the text; none: nothing.
    static void SetLabel(TText* label, const std::string& text);
    // The label takes the text only when it changes (DiceLayout::ShowText).
    static void ShowLabel(TText* label, const std::string& text);
};

// A seat whose sheet stands in columns of rows (TripleYatzy, Yamb): the model's sheet and the
// label of each cell, [column][row], both 1-based.
template <class TSheet, std::int32_t Columns, std::int32_t Rows>
class TColumnSheetPlayer : public TDicePlayer {
public:
    ~TColumnSheetPlayer() override {
        for (const auto& column : Cells) FreeLabels(column);
    }

    void ResetSheet() override { Sheet.Reset(); }
    // The sums worked out again; every cell and the total show the sheet.
    void ShowSheet() {
        Sheet.Update();
        for (std::int32_t k = 1; k <= Columns; ++k)
            for (std::int32_t row = 1; row <= Rows; ++row)
                ShowLabel(Cells[static_cast<std::size_t>(k)][static_cast<std::size_t>(row)], Sheet.CellText(k, row));
        ShowLabel(TotalLabel, std::to_string(Sheet.Total()));
    }
    // A cell's label shows Text (a preview); a cell the sheet has not got, nothing.
    void ShowInCell(std::int32_t column, std::int32_t row, const std::string& text) {
        if (column < 1 || column > Columns || row < 1 || row > Rows) return;
        SetLabel(Cells[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)], text);
    }

    TSheet Sheet;
    std::array<std::array<TText*, Rows + 1>, Columns + 1> Cells{};
};

// One die on the table: its value (0 none, else 1..6) and, in a game of painted faces, its
// colour; the frame list that rolls it and shows it plain or highlighted; whether it may be
// clicked and is held; and in the newer games the timer that starts its roll.
class TDiceDie {
public:
    TDiceDie(TDiceGame& game, std::int32_t number);
    ~TDiceDie();
    TDiceDie(const TDiceDie&) = delete;
    TDiceDie& operator=(const TDiceDie&) = delete;

    // Not held, the value set, and the face's roll sequence played once; it stays on the
    // sequence's last frame, the plain face.
    void SetValue(std::int32_t value);
    // Held, highlighted; with Send the hold goes to the table.
    void Hold(bool send);
    // Free, the plain face; with Send the release goes to the table.
    void Release(bool send);
    // No face shown, free, without a message.
    void Reset();
    void SetClickable(bool on) { Clickable = on; }
    void Click(bool& handled);
    void MouseEnter(bool& handled);
    void MouseLeave();
    // Rolling, or waiting to start its roll.
    bool Animating() const;
    // The faces it can show: 6, or fewer on a die of its own kind.
    std::int32_t Faces() const { return faces_; }

    // A face and colour as one number: the face (1..6) on plain dice, else 1 +
    // colours * (face - 1) + colour - 1; 0 for a die showing nothing.
    std::int32_t Look() const;

    static constexpr std::size_t MaxLooks = 6 * 5;

    std::int32_t Value = 0;
    // 0 on plain dice.
    std::int32_t Colour = 0;
    std::int32_t Number = 0;
    bool Clickable = false;
    bool Held = false;
    TMyimagelist* Image = nullptr;
    // The frames (1-based) of each look's roll sequence; the highlighted looks follow
    // from HighlightBase + 1.
    std::array<std::int32_t, MaxLooks + 1> FirstFrame{}, LastFrame{};
    std::int32_t HighlightBase = 0;
    TMyTimer* StartTimer = nullptr;

private:
    void StartRoll();

    TDiceGame& game_;
    std::int32_t faces_ = 6;
};

// Reading the dice games' layout entries: a field of a split entry ("" past its end) and a
// font by name (none for an empty name).
namespace DiceLayout {
std::string FieldAt(const std::vector<std::string>& fields, std::size_t i);
TMyfont* FontNamed(const std::string& name);
// A sheet's label takes a new text only when it changes, so an unchanged sheet paints
// nothing again; none: nothing.
void ShowText(TText* label, const std::string& text);
void FreeLabels(std::span<TText* const> labels);

// A sheet of columns numbers its cells column by column, (column - 1) * Rows + row, so the
// family hands one number back and forth; 0 for none.
struct TCellNumbers {
    std::int32_t Rows;
    std::int32_t Cell(std::int32_t column, std::int32_t row) const { return (column - 1) * Rows + row; }
    std::int32_t Column(std::int32_t cell) const { return cell >= 1 ? (cell - 1) / Rows + 1 : 0; }
    std::int32_t Row(std::int32_t cell) const { return cell >= 1 ? (cell - 1) % Rows + 1 : 0; }
};
}  // namespace DiceLayout

// What the dice games share: the buttons, the chat box, the turn countdown, the dice with
// rolling and holding, turns, the score preview and the click that scores, round ends,
// give-ups and drop-outs, the automatic player's timer and the messages of all of it.
// Each game gives its sheet: the rows, their scores, where they lie, how they are drawn,
// and its automatic player's moves.
class TDiceGame : public TBaseGame {
public:
    TDiceGame(const TGameParams& params, TDiceSetup setup);

    // The family's screen with the game's sheet in it.
    void BuildGameScreen() override { BuildDiceScreen(); }
    void HandleNetMessage(std::string& payload) override;
    // The game's timers stop; unless watching, the table hears that I leave.
    void LeaveGame() override;
    // An offline game: a table inside the client plays the server, its computer seats'
    // turns played by this window's automatic player.
    void StartTestGame() override;

    // ---- The family's operations ----
    // A person's roll (the Roll button) or the automatic player's.
    void RollDice(bool automatic);
    // The Roll button: the game's check first, then a person's roll.
    void RollClick() {
        if (RollAllowed()) RollDice(false);
    }
    void SheetMouseMove(TShiftState shift, std::int32_t x, std::int32_t y);
    void SheetMouseDown(TShiftState shift, std::int32_t x, std::int32_t y, bool& handled);
    void GiveUpClick();
    void MinimizeClick();
    void CloseClick();
    void CountdownWarning();
    void CountdownExpired();
    void AutoTimer();
    // A game message to the table (through SendGame; an offline game's own table hears
    // it too).
    void Send(const std::string& payload);
    // Hears every payload Send sends (a watcher of the game: a test, a log).
    std::function<void(const std::string& payload)> OnSent;
    bool AnyDieAnimating() const;
    // The dice's values in die order.
    std::vector<std::int32_t> DiceValues() const;
    TDiceDie* Die(std::int32_t number) const;

    const TDiceSetup& Setup() const { return setup_; }
    std::string GameText(const std::string& key) const;

    // ---- State ----
    std::int32_t RollCount = 0;
    bool MyTurn = false;
    std::int32_t CurrentSeat = 0;
    // The dice's generator: seeded from the clock, so no two clients roll alike; a test
    // sets its state.
    TGameRandom Random;

    std::unique_ptr<TGameChat> Chat;
    std::vector<std::unique_ptr<TDiceDie>> Dice;
    std::vector<TBrowser*> BannerViews;
    // The sliding turn marker of a game without turn bars, its timer and where it heads.
    TMyImage* SeatMarker = nullptr;
    TMyTimer* MarkerTimer = nullptr;
    std::int32_t MarkerTarget = 0;
    TRollover* MinimizeButton = nullptr;
    TRollover* CloseButton = nullptr;
    TRollover* RollButton = nullptr;
    TRollover* GiveUpButton = nullptr;
    TCountdown* Countdown = nullptr;
    TMyimagelist* RollIndicator = nullptr;
    TMyTimer* AutoPlayTimer = nullptr;
    // The offline game's table.
    std::unique_ptr<TGameTable> TestTable;

protected:
    ~TDiceGame() override;

    // Builds what the family shares, in its order; the game's own sheet comes in between
    // through LayoutSheet.
    void BuildDiceScreen();

    // ---- The game's sheet ----
    virtual void LayoutSheet() = 0;
    // The score of a row of my sheet for the dice on the table.
    virtual std::int32_t ScoreOf(std::int32_t row) const = 0;
    virtual bool RowFree(std::int32_t seat, std::int32_t row) const = 0;
    // The row of my sheet under the point, and whether the search found a written row
    // there first; 0 when none. A game with columns numbers its cells as it likes: the
    // family only hands the number back to ScoreOf, RowFree, ShowPreview and ScoreRow.
    virtual std::int32_t SheetRowAt(std::int32_t x, std::int32_t y, bool& filled) const = 0;
    // Redraws a seat's sheet; a preview shows Text in my sheet's row.
    virtual void UpdateSheet(std::int32_t seat) = 0;
    virtual void ShowPreview(std::int32_t row, const std::string& text) = 0;
    // Writes the row for the seat and sends its score messages.
    virtual void ScoreRow(std::int32_t seat, std::int32_t row, bool automatic) = 0;
    // A score message for the seat on turn.
    virtual void SetRowValue(std::int32_t seat, std::int32_t row, std::int32_t value) = 0;
    // A score message naming a column (games with columns).
    virtual void SetCellValue(std::int32_t seat, std::int32_t column, std::int32_t row, std::int32_t value) {
        (void)column;
        SetRowValue(seat, row, value);
    }
    // A score message naming its multiplier (games whose scores carry one).
    virtual void SetMultipliedValue(std::int32_t seat, std::int32_t row, std::int32_t multiplier, std::int32_t value) {
        (void)multiplier;
        SetRowValue(seat, row, value);
    }
    // Every seat's sheet reset and redrawn.
    virtual void ResetSheets();
    // The seat's turn bar shown and the others hidden, or the marker sent sliding there.
    virtual void MarkTurn(std::int32_t seat);
    // Where the sliding marker stands for a seat.
    virtual std::int32_t MarkerX(std::int32_t seat) const {
        (void)seat;
        return 0;
    }
    virtual void AutoMove() = 0;
    virtual DiceMessages::TLimits Limits() const = 0;
    // A table for the offline game; none: the game has no offline play.
    virtual std::unique_ptr<TGameTable> MakeTestTable() { return nullptr; }

    // ---- Hooks of the games with moves of their own (each default leaves the family's way) ----
    // The game leaves: the timers of its own stop first.
    virtual void StopOwnTimers() {}
    // A message whose code the family does not know (the code is Payload[0]): true when the
    // game took it, else the wrong-control box shows.
    virtual bool HandleOwnMessage(std::string_view payload) {
        (void)payload;
        return false;
    }
    // Asked before the Roll button rolls; false: no roll (the game told the user why).
    virtual bool RollAllowed() { return true; }
    // After a roll: Mine when this window rolled (a person's or the automatic player's
    // roll, the values set), else when the table told of another client's roll (184).
    virtual void AfterRoll(bool mine, bool automatic) {
        (void)mine;
        (void)automatic;
    }
    // The mouse over my sheet while a preview may show: the row under it (0: none) and
    // whether it is written.
    virtual void SheetHovered(std::int32_t row, bool filled) {
        (void)row;
        (void)filled;
    }
    // A press on a free row of my sheet before the family scores it: true when the game
    // took the press itself.
    virtual bool SheetClick(std::int32_t row) {
        (void)row;
        return false;
    }
    // A row of mine written as a person's click writes it, and my turn over.
    void ScoreMine(std::int32_t row);
    // A score ends the turn, whoever writes it (a person's click, the call's timer, the
    // automatic player asked to play my own turn): the automatic player's timer stops, and
    // my turn's flag, countdown and Roll button go, so nothing left running may write or
    // roll again and the countdown never runs on to leave the game. A game's ScoreRow calls
    // it once it writes.
    void EndTurn();
    // A person's click has held or released the die (the die tells its game).
    friend class TDiceDie;
    virtual void DieClicked(TDiceDie& die) { (void)die; }

    std::string PlayerName(std::int32_t seat) const;
    TDicePlayer* DicePlayer(std::int32_t seat) const;
    // The seats a table of this window plays with.
    std::int32_t TableSeats() const { return std::clamp(Players, 1, setup_.Seats); }
    // The offline game's table, of TTable's kind: this window's seats, match and seed.
    template <class TTable>
    std::unique_ptr<TGameTable> MakeTable() const {
        return std::make_unique<TTable>(TableSeats(), Matchlength, static_cast<std::uint32_t>(Seed));
    }

    // The seats' labels (and turn bars), from the layout, after the sheet's cells.
    void LayoutSeats();
    void ShowRoundsWon(std::int32_t seat);
    // The sliding turn marker at its start, under the cells at ZOrder; it steps a pixel
    // every 5 ms towards the seat on turn.
    void MakeSeatMarker(std::int32_t x, std::int32_t y, std::int32_t zOrder);
    // The automatic player's holds, die by die, each sent.
    void HoldAsMoved(std::span<const bool> hold);
    // The automatic player's move made: with Score it writes Cell for the seat on turn (0:
    // nothing is left to write), else it rolls again.
    void WriteOrRollAgain(bool score, std::int32_t cell);
    // A Yatzy written by a person: its sound over any other.
    void PlayYatzySound();
    // An indicator at the section's layout key PlaceKey, its frames the game's picture
    // Sequence, on its first frame (not shown yet).
    TMyimagelist* MakeIndicator(const std::string& placeKey, const std::string& sequence);
    // A score written at a seat: the Yatzy sound when it asks for one, the seat's sheet
    // shown again, then the score's messages sent in their order.
    template <class TMessage>
    void ShowScore(std::int32_t seat, const DiceModel::TScoreResultOf<TMessage>& result) {
        if (result.YatzySound) PlayYatzySound();
        UpdateSheet(seat);
        for (const TMessage& m : result.Messages) Send(ScorePayload(m));
    }

private:
    void Turn(std::int32_t seat);
    void RoundWon(std::int32_t seat);
    void MarkerStep();
    // Codes of the family that this game does not take.
    bool Refuses(std::uint8_t code) const;
    void RoundEnd(std::int32_t seat);
    void GaveUpNotice(const std::string& name);
    void ScoreClick(std::int32_t row, bool& handled);
    void PlaceZeroQuestion(TMsgform& box) const;

    TDiceSetup setup_;
    // A give-up notice arrived while my zero-score question was open.
    bool gaveUpDuringQuestion_ = false;
    bool questionOpen_ = false;
    // The zero-score question while it is open: the end of the turn closes it.
    TMsgformRef question_;
    void CloseQuestion();
    std::unique_ptr<TTestGameRunner> testRunner_;
};

// A game whose seats write columns (TripleYatzy, Yamb): TPlayer's columns of Rows rows, the
// cells numbered column by column, and the rows' names in front.
template <class TPlayer, std::int32_t Rows>
class TColumnSheetGame : public TDiceGame {
public:
    using TDiceGame::TDiceGame;

    TPlayer* Seat(std::int32_t seat) const { return dynamic_cast<TPlayer*>(GetPlayer(seat)); }

    std::array<TText*, Rows + 1> RowNames{};

protected:
    static constexpr DiceLayout::TCellNumbers kCells{Rows};

    ~TColumnSheetGame() override { DiceLayout::FreeLabels(RowNames); }

    void ShowPreview(std::int32_t cell, const std::string& text) override {
        if (TPlayer* me = Seat(PlayerNo)) me->ShowInCell(kCells.Column(cell), kCells.Row(cell), text);
    }
    // Every score of these games names its column.
    void SetRowValue(std::int32_t seat, std::int32_t row, std::int32_t value) override {
        SetCellValue(seat, 1, row, value);
    }
};
