#pragma once
#include "games/common/GameTable.h"
#include "games/dice/YatzyTable.h"
#include "tools/lobbyserver/LobbyServer.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <utility>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace demolobby {

// The demo lobby's own users: they sit in the rooms, own the open table, join the user's
// tables and play their seats through the Yatzy table's automatic player.
inline constexpr const char* kHost = "Maja";
// The demo users who come to the user's own table, in this order, as many as its game takes.
inline constexpr const char* kJoiners[] = {"Olek", "Ines", "Tarmo"};
inline constexpr const char* kBystander = "Tarmo";
inline constexpr std::uint8_t kYatzy = 4;
// The dice games whose tables the demo runs; the computer seats of Painted, which has no
// automatic player, write the first free row.
inline constexpr std::uint8_t kPainted = 5;
inline constexpr std::uint8_t kTripleYatzy = 9;
inline constexpr std::uint8_t kYamb = 10;
// Backgammon: the user in seat 1 against a demo user's computer seat in seat 2.
inline constexpr std::uint8_t kGammon = 2;
// Quadrel: the user in seat 1 against a computer seat the table plays by the clock.
inline constexpr std::uint8_t kQuadrel = 1;
// Puzzle: the user in seat 1 against a computer seat the table plays by the clock.
inline constexpr std::uint8_t kPuzzle = 3;
inline constexpr std::uint8_t kPowerYatzy = 11;
// Ludo: the user and the demo users who join as computer seats, which the user's client plays.
inline constexpr std::uint8_t kLudo = 6;
// The games of the maker's web pages: BlockRovant from the hall's start button, Poker at the
// user's own table, which a demo user joins. The demo serves no pages.
inline constexpr std::uint8_t kBlockRovant = 17;
inline constexpr std::uint8_t kPoker = 18;
// SuperLudo: as Ludo, the user's client playing the computer seats' wheels and bonus times too.
inline constexpr std::uint8_t kSuperLudo = 12;
// Spades: the user and the three demo users, whose seats the table plays.
inline constexpr std::uint8_t kSpades = 8;
// Racing: the user and the demo users who join as computer drivers, whom every client
// drives itself; played alone, one computer driver races the user.
inline constexpr std::uint8_t kRacing = 7;

// A game the demo lobby runs tables of: how many sit at a table, how many of the demo's
// users come to the user's own table, and whether the hall's start button opens it.
struct DemoGameInfo {
    std::uint8_t number = 0;
    std::string name;
    std::int32_t seats = 0;
    std::int32_t joiners = 0;
    bool hallStart = false;
};
// Every game of the demo lobby, in the order of its notice.
std::vector<DemoGameInfo> DemoGames();

struct Settings {
    // The name whose logon is refused (compared ignoring case), so the refusal can be seen.
    std::string refusedName = "refused";
    // The web host the logon reply names; empty leaves the client's own.
    std::string webHost;
    // The wait before each roll, score and turn of a computer seat and before a demo user
    // joins, so a person can follow them; 0 sends everything at once.
    std::int32_t paceMs = 600;
    // The dice of the computer seats; 0 takes a seed from the system.
    std::uint32_t seed = 0;
    // Update packs (file name and bytes) announced to every client as one mandatory update
    // before its logon; none: no update.
    std::vector<std::pair<std::string, std::string>> updatePacks;
    // The advent calendar's day the logon gives (1..25); 0: in December the day of the month
    // up to the 25th, else no calendar.
    std::int32_t calendarDay = 0;
    // The file that keeps what the users chose in their options windows (the switches the
    // server holds and the face) from one run of the demo lobby to the next; empty: kept
    // while it runs only.
    std::string keptFile;
};

// The conversation of the demo lobby with the one client of its server: the version
// exchange and the logon, rooms, users and chat, the open tables and a Yatzy game played
// by the table runner of the dice games. Each event of note goes to the record as one line
// (never a password).
class DemoLobby : public lobbyserver::Conversation {
public:
    using Record = std::function<void(const std::string& line)>;

    DemoLobby(Settings settings, Record record);
    ~DemoLobby() override;
    DemoLobby(const DemoLobby&) = delete;
    DemoLobby& operator=(const DemoLobby&) = delete;

    // Ends the paced sending; call before the server goes.
    void Stop();
    // Milliseconds have passed for the running game's table, at once: for a test that moves
    // a hall's rounds on without the pacer.
    void Advance(std::int32_t ms);

    void SessionStarted(lobbyserver::LobbyServer& server) override;
    void Received(lobbyserver::LobbyServer& server, const std::string& message) override;
    void SessionClosed(lobbyserver::LobbyServer& server) override;

private:
    struct Table {
        std::uint8_t game = 0;
        std::string owner;
        std::int64_t playTo = 1;
        std::vector<std::string> joiners;  // demo users waiting at the user's table
        std::string level;                 // the racing table's track
    };
    struct Game {
        std::uint8_t number = 0;
        std::unique_ptr<TGameTable> table;
        std::vector<std::string> names;  // by seat, 1-based at index 0
        std::int32_t userSeat = 0;
        std::string level;
        bool started = false;
        bool fromHostTable = false;
        std::int32_t turnSeat = 0;  // as the turn messages sent so far name it
        std::string result;         // "won" or "lost" once the table closed
        // Where the table's clock stands, for a game that plays by it.
        std::chrono::steady_clock::time_point clock{};
        // A round of the tournament: its end is the tournament's.
        bool tourRound = false;
    };
    // The tournament the demo offers: two seats, one of them Olek's, a single round of Yatzy.
    struct Tour {
        std::int64_t id = 0;
        bool joined = false;
        bool started = false;
        bool ready = false;
    };
    // The demo users' own table that runs on the Watch page: its whole game is played when
    // it begins, and its messages are shown one by one to whoever watches.
    struct Watched {
        std::unique_ptr<TGameTable> table;
        std::vector<std::string> names;
        std::uint32_t seed = 0;
        std::vector<std::string> payloads;  // every message of the game, in order
        std::size_t shown = 0;              // how many have happened so far
        std::vector<std::uint8_t> watchers;  // the watching client's local table numbers
    };
    struct Paced {
        std::chrono::steady_clock::time_point due;
        std::string message;
    };
    // What the lobby keeps of a user between logons, as a server does: the option bits the
    // switches of the options window sent (sound on until told otherwise) and the face.
    struct Kept {
        std::int64_t bits = 1;
        std::uint8_t face = 0;
    };

    void Attach(lobbyserver::LobbyServer& server);
    void Reset();
    // Queues a message: at once, or pace after the one before when paced is set.
    void Send(const std::string& message, bool paced = false);
    void Note(const std::string& line) const;
    void PaceLoop();
    // The pacer's turn of a game that plays by the clock: the table hears the time that
    // passed, its messages go out, and the next turn is set (none once the game is over).
    void AdvanceClock();
    void ArmClock(std::int32_t tickMs);

    void Init();
    void Logon(const std::string& body);
    void SendUpdatePiece(const std::string& body);
    void Welcome();
    void KeepOption(const std::string& body);
    void KeepFace(const std::string& body);
    void LoadKept();
    void SaveKept() const;
    // The icon of the user's rows: the face a user of kind 0 chose.
    std::uint8_t UserIcon() const;
    void Chat(const std::string& body);
    void EnterRoom(const std::string& body);
    void LeaveRoom(const std::string& body);
    void OpenTable(const std::string& body);
    void OfferHall(std::uint8_t number);
    void WithdrawTable(const std::string& body);
    void JoinTable(const std::string& body);
    void AcceptJoiners(const std::string& body);
    void GameMessage(const std::string& body);
    void StartGame(std::uint8_t number, std::int64_t matchlength, const std::vector<std::string>& seats, bool fromHostTable,
                   const std::string& level = {});
    // The racing table's messages the lobby itself notes: a lap, the finish with its result.
    void RaceMessage(const std::string& payload);
    void SendOuts(const TGameTable::TOutList& outs);
    void EndGame();
    void ListHostTable();
    // The watched table: begins a game, shows its next message, a client starts or stops
    // watching it.
    void StartWatched();
    void AdvanceWatched();
    void ArmWatched();
    void Watch(const std::string& body);
    void StopWatching(const std::string& body);
    void OnlyDiceGames();
    std::uint32_t NextSeed();
    // The tournament: announced at the logon and again after each end; the user joins,
    // says ready and plays its round against Olek.
    void AnnounceTour();
    void JoinTour(const std::string& body);
    void LeaveTour(const std::string& body);
    void TourReady(const std::string& body, bool ready);
    void EndTour(bool won);
    // What the menu of a user in the lobby's lists asks: the user's statistics, a friend
    // (a demo user says yes at once), an ignored user, a private room or a forum.
    void UserInfo(const std::string& body);
    void AddFriend(const std::string& body);
    void RemoveFriend(const std::string& body);
    void AddIgnore(const std::string& body);
    void RemoveIgnore(const std::string& body);
    void OpenChatroom(const std::string& body);
    void InviteToRoom(const std::string& body);

    const Settings settings_;
    const Record record_;
    lobbyserver::LobbyServer* server_ = nullptr;  // set on the server's thread under paceMutex_

    // The conversation, under talkMutex_: the server's thread, and the pacer's turns of a
    // table's clock. Taken before paceMutex_ when both are.
    std::mutex talkMutex_;
    std::string user_;  // the session name once the logon is accepted
    std::uint16_t userRoom_ = 0;  // the room the user is in
    std::map<std::string, Kept> kept_;  // by the user's name in lower case
    bool hostTableOpen_ = false;
    std::vector<Table> userTables_;
    std::unique_ptr<Game> game_;
    std::unique_ptr<Watched> watched_;
    // The hall game the user's start button asked for, until the client accepts it.
    std::uint8_t hallOffered_ = 0;
    Tour tour_;
    // The private rooms and forums the user opened this session, by room number, and the
    // next room number to give.
    std::map<std::uint16_t, std::vector<std::string>> userRooms_;
    std::uint16_t nextRoom_ = 0;
    std::uint32_t seedState_ = 0;

    // The paced sending.
    std::mutex paceMutex_;
    std::condition_variable paceWake_;
    std::deque<Paced> paced_;
    std::chrono::steady_clock::time_point lastDue_{};
    // When the game's clock is due next; none when no game plays by it.
    std::optional<std::chrono::steady_clock::time_point> clockDue_;
    // When the watched table shows its next message.
    std::optional<std::chrono::steady_clock::time_point> watchDue_;
    bool stopping_ = false;
    std::thread pacer_;
};

}  // namespace demolobby
