#pragma once
#include "gfx/MyGfx.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The game registry: one registration record a game type, kept sorted by number, and the
// hall's knowledge of the games that run (my own one and the watched ones). The hall's
// views (buttons, lists, menus, previews, tournaments) build on these records.
// Main thread only.

class TBaseGame;
class TBasePlayer;
class TClient;
class TGame;
class TGamePreview;
class TGames;
class TGlide;
class TMultilist;
class TMyTimer;
class TRollover;
class TTour;

namespace LobbyMessages::In {
struct StartGame;
}

using TPlayerClass = TBasePlayer* (*)();

// What a game object is made with (the arguments of the game's constructor).
struct TGameParams {
    TGame* GameType = nullptr;
    TClient* Client = nullptr;
    std::int32_t GameNumber = 0;
    TPlayerClass PlayerClass = nullptr;
    std::int32_t Players = 0;
    std::int32_t PlayerNo = 0;
    std::int32_t Seed = 0;
    std::int32_t Matchlength = 0;
    std::string Level;
    std::int32_t Table = 0;
};

using TGameClass = TBaseGame* (*)(const TGameParams& params);

// The class references of a registration: MakeGame<TYatzy>, MakePlayer<TBasePlayer>.
template <class T>
TBaseGame* MakeGame(const TGameParams& params) {
    return new T(params);
}
template <class T>
TBasePlayer* MakePlayer() {
    return new T();
}

// The registration record of one game type. Records are made by TGames::Register and
// live as long as their registry.
class TGame {
public:
    TGame(TGames& hall, std::int32_t number);
    ~TGame();
    TGame(const TGame&) = delete;
    TGame& operator=(const TGame&) = delete;

    TGames& Hall() const { return hall_; }

    // This type's statistics from the Info message; StatTotal = Stat1 + Stat2 + Stat3.
    std::int32_t Stat4 = 0, Stat5 = 0, StatTotal = 0, Stat1 = 0, Stat2 = 0, Stat3 = 0;
    // "Peek_" + Number: the table image of a watched table.
    BitmapRef PeekBitmap;
    // The hall's play-to menu.
    TGlide* PlayToMenu = nullptr;
    std::int32_t Number = 0;
    // [Game<N>] Gamename of the language file.
    std::string Name;
    // Open tables of this type (the hall's two views), the joiners of my open table and the
    // running tables.
    TMultilist* CreatedList = nullptr;
    TMultilist* CreatedList2 = nullptr;
    TMultilist* JoinsList = nullptr;
    TMultilist* RunningList = nullptr;
    // Withdraws my table that nobody accepted.
    TMyTimer* WithdrawTimer = nullptr;
    TRollover* PreviewButton = nullptr;
    TRollover* InfoButton = nullptr;
    // The preview rectangles and, per rectangle, the index of the game surface it shows.
    std::vector<std::unique_ptr<TShrinkRect>> PreviewRects;
    std::vector<std::int32_t> PreviewGroups;
    TGameClass GameClass = nullptr;
    TPlayerClass PlayerClass = nullptr;
    // Comma-separated play-to options of the create menu; the chosen one is sent whole
    // with PlayToWhole, else only up to its first blank.
    std::string PlayTo;
    bool PlayToWhole = false;
    std::int32_t MinPlayers = 1;
    // The number of seat objects every game object of this type makes.
    std::int32_t MaxPlayers = 1;
    bool TurnBased = false;
    bool RealTime = false;
    // Shown in the hall's Games menu and with a preview button.
    bool Listed = false;
    // The logon window offers a test button for this type.
    bool TestEntry = false;
    bool MemberOnly = false;
    // Played alone against the server's scores; its tables are accepted at once.
    bool HallGame = false;
    // The offline test game.
    std::int32_t TestPlayers = 0, TestPlayerNo = 1, TestSeed = 1, TestMatchlength = 1;
    std::string TestLevel;

private:
    TGames& hall_;
};

// The registry of game types and the games that run. One instance, GameHall.
class TGames {
public:
    TGames();
    // Frees the running games first, then the records.
    ~TGames();
    TGames(const TGames&) = delete;
    TGames& operator=(const TGames&) = delete;

    // A new record, put before the first one with a larger number (after those with the
    // same number). The first record ever made becomes the selected type.
    TGame& Register(std::int32_t number);
    // None when no record has the number, or the index is out of range.
    TGame* FindGame(std::int32_t number) const;
    TGame* GetGame(std::int32_t index) const;
    std::int32_t Count() const { return static_cast<std::int32_t>(games_.size()); }
    // The largest registered number, 0 without records.
    std::int32_t MaxNumber() const;
    // The first type in registry order marked for testing, or none.
    TGame* TestEntryGame() const;

    // Reads what the records take from the layout and language files once they are
    // loaded: each type's Name ([Game<N>] Gamename) and, from settings.ini [Games]
    // TestEntry, the number of the type the logon window offers as an offline test game.
    void ReadSettings();

    // Makes a game object of the type. An own game (Table 0) becomes ActiveGame, after the
    // one running before has been released. A watched game (Table 1 or more) is made only
    // for a table that has a preview. None when no game came of it.
    TBaseGame* CreateGame(TGame& type, std::int32_t players, std::int32_t playerNo, std::int32_t seed,
                          std::int32_t matchlength, const std::string& level, std::int32_t table);
    // StartGame: my own game from the server. An unknown game number raises (the message
    // is lost and reported); seats beyond the type's seat objects are read and dropped.
    void StartOwnGame(const LobbyMessages::In::StartGame& message);
    // The offline test game of a type, from the logon window; sound is switched on.
    TBaseGame* StartTestGame(TGame& type);
    // A game message (code 71) for my own game; dropped when none runs.
    void HandleOwnGameMessage(std::string payload);

    // The preview of a local table number, or none.
    TGamePreview* FindPreview(std::int32_t table) const;
    // Closing a preview: it leaves the list and its end banner, timer and table image go.
    // A preview in a window of its own goes with its window; the hall's own preview only
    // forgets its game and empties its player list.
    void ClosePreview(TGamePreview* preview);

    // My running game, or none.
    TBaseGame* ActiveGame = nullptr;
    // The type shown in the hall: the first registered type until the hall changes it,
    // -1 for none.
    std::int32_t SelectedType = -1;
    // The game byte of the last StartGame.
    std::int32_t CurrentGame = 0;
    // The previews of watched tables; those in windows of their own belong to this list.
    std::vector<TGamePreview*> Previews;
    // The last local table number handed out (1..255).
    std::uint8_t TableCounter = 0;
    // The tournaments, parallel to the rows of the tournament list.
    std::vector<std::unique_ptr<TTour>> Tours;
    // The lobby's hint that brings my game's window back; it goes with my game.
    TMygfx* GameHint = nullptr;
    // After StartGame has started my game: the lobby shows its hint for it.
    std::function<void(TBaseGame* game)> OnGameStarted;

private:
    std::vector<std::unique_ptr<TGame>> games_;
};

// The registry of the program, made at start-up with every game type registered; none
// before.
extern TGames* GameHall;
