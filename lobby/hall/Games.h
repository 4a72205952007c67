#pragma once
#include "gfx/MyGfx.h"
#include "lobby/net/LobbyMessagesGames.h"
#include "lobby/net/LobbyMessagesTours.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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
class TGameSelect;
class TGames;
class TGlide;
class TMultilist;
class TMyfont;
class TMyImage;
class TMyimagelist;
class TMyTimer;
class TPaint;
class TRollover;
class TTour;


// The hall buttons' visibility as a function of what the hall knows: one state machine for
// the buttons and the two pages of open tables, so every rule is in one place and a table of
// cases can test it. TGames::UpdateButtons and TGames::ShowType apply its answers.
namespace HallRules {

// What the hall knows about the type shown.
struct TFacts {
    bool HallGame = false;
    // One of the type's two lists of open tables is on the screen (the hall page is open and
    // the type is the one shown).
    bool CreatedShowing = false;
    bool OwnTable = false;            // I have an open table of this type
    bool ListEmpty = true;            // the list of open tables is empty
    bool SelectedIsOwn = false;       // its selected row is my table
    std::int32_t Chosen = 0;          // joiners chosen
    std::int32_t MinPlayers = 1;
    bool MyGameRuns = false;
};

// Which page of open tables shows.
enum class TPage { None, Joiners, Tables };
// Which caption JoinJa wears.
enum class TJoinJaCaption { None, Accept, Single };

struct TView {
    // False: the rules leave the buttons as they are (another type's list changed).
    bool Applies = false;
    // The first page (open tables with my joiners) or the second (open tables only).
    TPage Page = TPage::None;
    bool Create = false, Join = false, Del = false, JoinJa = false;
    bool Top100 = false, Help = false, Rating = false, Singleplayer = false;
    TJoinJaCaption Caption = TJoinJaCaption::None;
    // My table is gone: the withdraw timer has nothing left to withdraw.
    bool StopWithdraw = false;
    bool operator==(const TView&) const = default;
};

// The buttons for the facts. A hall-game type's buttons only apply when Name is mine.
TView Decide(const TFacts& facts, bool nameIsMine);
// The page the hall shows for a type: my joiners while I have an open table, else the tables.
TPage PageFor(bool ownTable);

// A joiner not chosen may be chosen while fewer than MaxPlayers - 1 are.
bool MayChoose(std::int32_t chosen, std::int32_t maxPlayers);

}  // namespace HallRules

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

    // The type's lobby objects: the withdraw timer, the preview rectangles, the play-to
    // menu, the name, the lists of open tables (one on each hall page), the joiners, the
    // running tables and, for a listed type, the preview button.
    void BuildLobby(TMyImage* page1, TMyImage* page2, TMyImage* previewSurface, TMyimagelist* icons);
    // Reads [Game<N>] Preview: groups of ten fields; a group with a field that is not an
    // integer is skipped.
    void ReadPreviewRects();
    // The row of my open table in CreatedList (owner SessionName), or -1.
    std::int32_t OwnTableRow() const;
    // The joiners chosen, in list order, and their count.
    std::vector<std::string> ChosenJoiners() const;
    std::int32_t ChosenCount() const;
    // A click on a joiner's row: a chosen joiner is not chosen any more; another becomes
    // chosen only while fewer than MaxPlayers - 1 are.
    void ToggleJoiner(std::int32_t row);
    // Takes Name (chosen or not) out of the joiners; all of them.
    void RemoveFromJoins(const std::string& name);
    void ClearJoins();
    // The players the game bar counts: one owner a table open, and every player at a running
    // table.
    std::int32_t PlayerCount() const;
    // The play-to option chosen from the menu: AddGame with the option's caption up to its
    // first blank, or whole for PlayToWhole; a caption without a blank sends an empty
    // choice (the server's default), so a language's captions carry a word after the number.
    void ChoosePlayTo(std::int32_t index);
    // The withdraw timer's tick: my table that nobody accepted goes.
    void Withdraw();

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
    // The type has a game of its own to play offline against the computer (Alone, the
    // logon's test button); a type without one only shows its window.
    bool PlaysOffline = false;
    // The offline test game.
    std::int32_t TestPlayers = 0, TestPlayerNo = 1, TestSeed = 1, TestMatchlength = 1;
    std::string TestLevel;

    // The play-to captions, one an option ([Game<N>] Playtopoint with the option).
    std::vector<std::string> PlayToCaptions;

private:
    TGames& hall_;
};

// The hall's language texts of section "Games" (and the tournaments').
struct THallTexts {
    std::string PeekEndText, JoinJa, JoinJaSingle;
    std::string TourTo, TourAsap, TourStarted, TourStatusClosed, TourStatusJoin, TourStatusJoined, TourStatusLost,
        TourStatusMember, TourStatusNotin, TourStatusPay, TourStatusPlaying, TourStatusRank, TourStatusReady,
        TourStatusNotReady, TourStatusTimedout, TourStatusWon, TourStatusWonReady, TourInfoNo1, TourInfoNo2,
        TourInfoNo3, TourInfoOut, TourInfoWon, TourInfoChosen, TourInfoTimeout;
    std::string TourPage;  // the page button's own caption, before the count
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

    // ---- The hall's views (made once by the lobby window).
    // Everything the hall shows: the tournament page, the game bar, the buttons, the
    // embedded preview's list and menu, the hall-game background and start buttons, every
    // type's lobby objects, the Games and Peek menus; all hidden.
    void BuildViews(TMyImage* page1, TMyImage* page2, TMyImage* previewSurface, TMyimagelist* icons,
                    TMyImage* hallGameImage, TMygfx* parent);
    // Frees the views (the lobby window's end); the registry stays.
    void FreeViews();
    // Shows type N's views (-1: the tournament page).
    void ShowType(std::int32_t n);
    // The lobby's game hall page opened or closed.
    void OpenHallPage(bool open);
    // The lobby's preview page opened or closed.
    void OpenPreviewPage(bool open);
    // Re-evaluates the hall buttons after a change of Type's lists that concerns Name.
    void UpdateButtons(std::int32_t type, const std::string& name);
    // The game bar's captions: each type's name and player count.
    void UpdateCounts();
    // A game type chosen in the game bar.
    void GameBarSelect(TMyObject* sender);

    // The buttons' actions.
    void CreateClick();
    void JoinClick();
    void DelClick();
    void JoinJaClick();
    void Top100Click();
    void HelpClick();
    void RatingClick();
    void SingleplayerClick();
    void StartHallGame(std::int32_t n);

    // ---- Tables (from the dispatcher).
    // 11 for a type that is not a hall game: an open table in both lists.
    void AddTable(const LobbyMessages::In::AddGame& message);
    // 12: the owner's open table goes (the joiners are the dispatcher's: ClearJoins,
    // RemoveFromJoins).
    void RemoveTable(const LobbyMessages::In::DelGame& message);
    // 16: a joiner for my open table.
    void AddJoiner(const LobbyMessages::In::Join& message);
    // 238: a join request for my open table with that info.
    void JoinRequest(const LobbyMessages::In::JoinTable& message);
    // Takes Name out of every type's joiners (6, 12, 78, 233).
    void RemoveFromJoins(const std::string& name);
    // Empties a type's joiners (12 for my own table).
    void ClearJoins(std::int32_t game);
    // 78: a running table; its players leave every joiner list.
    void AddRunning(const LobbyMessages::In::Newgamerunning& message);
    // 84: the rows with that key leave every type's running list.
    void RemoveRunning(const LobbyMessages::In::DelGamerunning& message);

    // ---- Watching.
    // A negative Table takes the next local number (1..255, then 1); -2 only answers it.
    // Without OwnWindow the embedded preview takes the table; with it a new preview window.
    std::int32_t OpenPreview(std::int32_t table, bool ownWindow);
    // The next local table number without a preview (watching a user's table).
    std::int32_t NextTableNumber();
    // Sends Peek (72) for a running table's key into the embedded preview or a new window.
    void WatchTable(const std::string& key, bool ownWindow);
    // 72: a watched table's message: score, turn, end, or the game's own.
    void HandlePeek(const LobbyMessages::In::Peek& message);
    void PeekScore(std::int32_t table, std::int32_t seat, std::int64_t points);
    void PeekTurn(std::int32_t table, std::int32_t seat);
    void PeekDone(std::int32_t table, std::int32_t winnerSeat);
    // 74 (the body after the code byte): makes the watched game and replays its backlog.
    // Only watch messages (72) are replayed; an item running past the message ends the replay
    // with an exception (the connection's data error), after the items before it.
    void StartPeek(std::string_view body);
    // The same from a message read already (its backlog items cut to the bytes there were).
    void StartPeek(const LobbyMessages::In::StartPeek& message);
    // 94 from the server: the watched game of that table goes.
    void LeavePreviewGame(const LobbyMessages::In::PeekDone& message);
    // The user leaves a watched table (its menu, its window's close, the end timer): PeekDone
    // (94) with the first player's name, then the game (or the preview) goes.
    void LeavePreview(TGamePreview* preview);
    // The player-info dialog's game menu: every type, a button each that pops it up;
    // choosing one shows only its button and calls Handler with the number.
    void BuildInfoMenu(TPaint* painter, std::function<void(std::int32_t n)> handler);
    void SelectInfoType(std::int32_t n);

    // ---- Tournaments.
    TTour* AddTour(std::int32_t id, std::int32_t kind, bool joined, bool started, const std::string& startTime,
                   std::int32_t game, const std::string& text, std::int32_t playTo, std::int32_t maxPlayers,
                   std::int32_t players);
    // 190.
    TTour* AddTour(const LobbyMessages::In::Newtour& message);
    // 191, 211.
    void RemoveTour(std::int32_t id);
    TTour* FindTour(std::int32_t id) const;
    // The row index of a tournament, -1 when it is not listed.
    std::int32_t TourIndex(const TTour* tour) const;
    // The buttons and status lines of the selected tournament, while the list shows.
    void ShowTourView();
    // 200: kinds 1-7 show their text in a box; other kinds nothing.
    void TourInfoBox(std::int32_t kind, std::int64_t value1, std::int64_t value2);
    // 196, 201, 202, 203: a line in the current chat room; nothing for an unknown tournament.
    void TourRoundStarted(const LobbyMessages::In::TourRoundStarted& message);
    void TourFinished(const LobbyMessages::In::TourFinished& message);
    void TourAdded(const LobbyMessages::In::TourAdded& message);
    void TourDeleted(const LobbyMessages::In::TourDeleted& message);
    // The page button's caption: its text and the count of tournaments not started.
    void UpdateTourCount();
    std::int32_t ToursNotStarted() const;
    // The start text of a tournament row (see the README for the start time's format).
    std::string TourStartText(bool started, const std::string& startTime) const;
    // The tournament buttons' messages for the selected row: 192, 193, 198, 199.
    void TourButton(std::uint8_t code);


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

    // ---- The hall's views; none before BuildViews.
    TMyImage* Page1 = nullptr;        // open tables with my joiners
    TMyImage* Page2 = nullptr;        // open tables
    TMyImage* PreviewSurface = nullptr;
    TMyimagelist* HallIcons = nullptr;
    TMyImage* HallGameImage = nullptr;
    TMygfx* ViewParent = nullptr;
    TGameSelect* GameSelect = nullptr;
    TRollover* CreateButton = nullptr;
    TRollover* JoinButton = nullptr;
    TRollover* DelButton = nullptr;
    TRollover* JoinJaButton = nullptr;
    TRollover* Top100Button = nullptr;
    TRollover* HelpButton = nullptr;
    TRollover* RatingButton = nullptr;
    TRollover* SingleplayerButton = nullptr;
    // "StartButton13" .. "StartButton17".
    std::vector<TRollover*> StartButtons;
    TMyImage* HallGameBackground = nullptr;
    TGlide* GamesMenu = nullptr;
    TGlide* PeekMenu = nullptr;
    // The listed type whose running tables the preview page shows.
    std::int32_t GamesMenuType = -1;
    // The preview inside the hall; it lives as long as the views.
    std::unique_ptr<TGamePreview> EmbeddedPreview;
    TMyfont* EndFont = nullptr;
    std::int32_t PeekX = 0, PeekY = 0;
    THallTexts Texts;
    // The hall page and the preview page are open.
    bool HallPageOpen = false, PreviewPageOpen = false;
    // The help box for a first table shows once a run.
    bool MakeHelpShown = false;
    // Tournaments.
    TMultilist* TourList = nullptr;
    TMultilist* TourStatus = nullptr;
    TRollover* TourJa = nullptr;
    TRollover* TourNo = nullptr;
    TRollover* TourReady = nullptr;
    TRollover* TourNot = nullptr;
    TRollover* TourPageButton = nullptr;
    // Minutes the local clock is behind UTC (the time-zone bias); the lobby sets it.
    std::int32_t TimeBias = 0;
    // The running table the Peek menu was opened for.
    std::string PeekKey;
    // The player-info dialog's menu and its handler.
    TGlide* InfoMenu = nullptr;
    std::function<void(std::int32_t n)> InfoHandler;
    // Random choice of a table to watch (the tests fix it).
    std::function<std::int32_t(std::int32_t count)> RandomIndex;

private:
    // The preview's end banner and its text go (its end timer stays).
    static void FreeEndBanner(TGamePreview* preview);
    void HideViews();
    void BuildTourViews();
    void HideTourViews();
    void ShowTourPage();
    void FreeTourViews();
    // The tournament list's row of a tournament, from its fields.
    void FillTourRow(std::int32_t row, const TTour& tour, const std::string& startText);
    friend class TTour;
    class TReplay;
    // The start of a watched table up to its backlog; false when there is nothing to replay.
    bool BeginPeek(const LobbyMessages::In::StartPeek& message);
    void ReplayItem(std::uint8_t code, std::uint8_t table, std::string item);

    std::vector<std::unique_ptr<TGame>> games_;
    // The tables whose backlog is being replayed.
    std::vector<std::int32_t> replaying_;
};

// The registry of the program, made at start-up with every game type registered; none
// before.
extern TGames* GameHall;

// The hall-game and member-only flags of a registered game type of GameHall; false for a
// number no type is registered under.
bool IsHallGame(std::int32_t gameNumber);
bool IsMemberOnlyGame(std::int32_t gameNumber);

// Frees a list of the hall with the icon view it was given (a list does not own its icons).
void FreeHallList(TMultilist*& list);

// What the hall asks of the lobby window above it; InstallHallLinks fills it. Left empty,
// the hall answers alone.
struct THallLinks {
    // The lobby window's address of the maker's page [Web] Key while there is a lobby
    // window; none without one, and the hall puts WebHost before the layout's value.
    std::function<std::optional<std::string>(const std::string& key)> WebAddress;
};
extern THallLinks HallLinks;
