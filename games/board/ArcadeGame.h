#pragma once
#include "games/common/TestGameRunner.h"
#include "gfx/MessageUnit.h"
#include "lobby/hall/BaseGame.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class TGameTable;
class TMyImage;
class TRollover;
class TText;

// Where a game's level dialog stands: its picture, and the tops of its three buttons.
struct TLevelDialogPlace {
    std::int32_t Left = 0, Top = 0;
    std::array<std::int32_t, 3> ButtonTops{};
};

// What the two arcade games, Quadrel and Puzzle, do alike around their play: each client
// plays its own field and draws the other's from its messages; against a computer seat the
// level is chosen first in a dialog; each game's result shows in a box, then ">" with the
// chosen level goes out and a wait box stays until the next game starts; offline, the
// game's table plays by the clock inside the client; Alt+1..9 bring the lobby to the front
// with a room. The game gives its fields, its messages and its pause.
class TArcadeGame : public TBaseGame {
public:
    TArcadeGame(const TGameParams& params, std::int32_t number, TLevelDialogPlace levelDialog);

    void HandleNetMessage(std::string& payload) override;

    // A level button: the level stored, the dialog gone, and the table told I am ready.
    void LevelChosen(std::int32_t level);
    void MinimizeClick();
    // A game message to the server (and to the offline table).
    void Send(const std::string& payload);
    // Hears every payload Send sends.
    std::function<void(const std::string& payload)> OnSent;
    // The lobby's chat rooms, for Alt+1..9: how many there are, and the lobby brought to the
    // front with room N (1-based). The lobby window's unless replaced.
    std::function<std::int32_t()> LobbyRoomCount;
    std::function<void(std::int32_t room)> SelectLobbyRoom;

    std::string Text(const std::string& key) const;
    bool LevelDialogShown() const;

    TRollover* MinimizeButton = nullptr;
    // 1 easy, 2 medium, 3 hard.
    std::int32_t ChosenLevel = 1;
    bool OpponentComputer = false;
    TMsgformRef WaitBox;
    TMyImage* LevelDialog = nullptr;
    std::array<TRollover*, 3> LevelButtons{};
    std::array<TText*, 3> LevelTexts{};

protected:
    ~TArcadeGame() override;

    // Every word from the table, before it is handled.
    virtual void MessageArrives() {}
    // One message of the table, its code apart; the end of a game is handled before.
    virtual void HandleMessage(std::uint8_t code, std::string_view rest) = 0;
    // A game of the match is decided: the score so far, the next game's seed, the result box.
    virtual void GameResult(bool won, std::string_view rest) = 0;
    // The game's own controls, off while the level dialog waits for a choice.
    virtual void ShowControls(bool on) { (void)on; }

    // Whether I play against a computer seat (never when watching).
    void NoteOpponent();
    void MakeMinimizeButton(const std::string& section);
    // A text of the game's layout section on the screen, at depth Z.
    TText* Label(const std::string& section, const std::string& key, std::int32_t z);
    // When playing: against a computer seat the level dialog, else the table hears at once
    // that I am ready, at the easy level.
    void AskLevel();
    // A game's result box with the game locked; unless the game was closed meanwhile, then
    // ">" with the chosen level and the wait box until the next game starts.
    void ShowResult(const std::string& text);
    // Alt+1..9: the lobby comes to the front with that room, when it has one of that number.
    // True when the key was one of them.
    bool LobbyRoomKey(std::uint16_t key, std::uint32_t shift);
    // The offline game's table, its answers handed over a tick every IntervalMs; without the
    // level dialog the window said it was ready before the table was there.
    void RunTestTable(TGameTable& table, std::int32_t intervalMs);
    // I leave: what the offline table still had for me is dropped.
    void StopTestTable();

private:
    std::int32_t number_;
    TLevelDialogPlace levelDialog_;
    std::unique_ptr<TTestGameRunner> testRunner_;
};
