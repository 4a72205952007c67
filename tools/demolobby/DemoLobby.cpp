#include "tools/demolobby/DemoLobby.h"

#include "games/board/GammonTable.h"
#include "games/board/LudoTable.h"
#include "games/board/PuzzleTable.h"
#include "games/board/QuadrelTable.h"
#include "games/board/SuperLudoTable.h"
#include "games/cards/HallTable.h"
#include "games/cards/PyramidsTable.h"
#include "games/cards/RovantBingoTable.h"
#include "games/cards/SpadesTable.h"
#include "games/cards/ZarvoTable.h"
#include "games/dice/DiceMessages.h"
#include "games/dice/DiceTable.h"
#include "games/dice/PaintedTable.h"
#include "games/dice/PowerYatzyTable.h"
#include "games/dice/TripleYatzyTable.h"
#include "games/dice/YambTable.h"
#include "lobby/hall/BaseGame.h"
#include "lobby/net/LobbyMessages.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string_view>
#include <utility>

namespace demolobby {

using namespace LobbyMessages;
namespace dm = DiceMessages;

namespace {

struct DemoRoom {
    std::uint16_t id;
    const char* caption;
};
constexpr DemoRoom kRooms[] = {{1, "Lobby"}, {2, "Dice room"}, {3, "Card room"}};
constexpr std::uint16_t kLobbyRoom = 1;
// Rooms of this kind are public rooms with a user list.
constexpr std::uint8_t kPublicRoom = 2;
constexpr std::uint8_t kNameFont = 2, kTextFont = 1;
// The largest piece of an update file in one message.
constexpr std::size_t kUpdatePiece = 16000;
// Logon refusals.
constexpr std::uint8_t kWrongPassword = 1, kAlreadyOn = 2, kBadUser = 12;
// The longest name the logon window lets a person type.
constexpr std::size_t kLongestName = 16;
constexpr std::int64_t kRating = 1500;
constexpr std::int64_t kPointsPerGame = 10;
// The code of a game chat line from a client, in every game.
constexpr std::uint8_t kGameChat = 8;

// Every demo user sits in the Lobby room, where the user arrives; two of them also keep the
// other rooms company.
struct DemoUser {
    const char* name;
    std::uint8_t face;
    std::uint16_t otherRoom;  // 0: the Lobby room only
};
const DemoUser kUsers[] = {{kHost, 1, 0}, {kJoiners[0], 2, 0}, {kJoiners[1], 1, 2}, {kBystander, 3, 3}};
// The tab of the lobby's menu a server opens after the logon: the hall's game list.
constexpr std::uint8_t kGamesMenuTab = 1;
// The table that runs on the Watch page: two demo users at Yatzy, to one round.
constexpr const char* kWatchedSeats[] = {kBystander, kJoiners[1]};
// The watched table shows a message at this pace at least, and waits this long after its
// end before its next game begins; a lobby that sends at once (pace 0) runs it quickly.
constexpr std::int32_t kWatchStepMs = 700, kWatchBreakMs = 20000;
constexpr std::int32_t kQuickWatchStepMs = 20, kQuickWatchBreakMs = 1000;

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool sameName(const std::string& a, const std::string& b) { return lower(a) == lower(b); }

const DemoUser* findDemoUser(const std::string& name) {
    const auto it = std::find_if(std::begin(kUsers), std::end(kUsers), [&](const DemoUser& u) { return sameName(name, u.name); });
    return it == std::end(kUsers) ? nullptr : it;
}

bool isDemoUser(const std::string& name) { return findDemoUser(name) != nullptr; }

// The demo users' rows: with contact, so the menus offer friendship, a private room and a forum.
constexpr std::uint8_t kContact = 1;
// The first number of the rooms the user opens; the public rooms lie below it.
constexpr std::uint16_t kFirstUserRoom = 100;

// Names travel as text fields and show in lists and chat lines: no control bytes.
bool printableName(const std::string& name) {
    return !name.empty() && name.size() <= kLongestName &&
           std::none_of(name.begin(), name.end(), [](char c) { return static_cast<std::uint8_t>(c) < 32; });
}

std::string bodyOf(const std::string& message) { return message.substr(1); }

// The dice family's pace: each turn, each roll and score of a computer seat and each round's end
// wait a moment; the dice and holds go with them.
bool DicePaced(std::string_view payload, std::int32_t userSeat, std::int32_t turnSeat) {
    const auto code = static_cast<std::uint8_t>(payload[0]);
    return code == dm::Turn || code == dm::RoundWon || ((code == dm::Rolled || code == dm::Score) && turnSeat != userSeat);
}

bool GammonPaced(std::string_view payload, std::int32_t userSeat, std::int32_t) {
    return TGammonTable::Paced(payload, userSeat);
}

bool LudoPaced(std::string_view payload, std::int32_t userSeat, std::int32_t) {
    return TLudoTable::Paced(payload, userSeat);
}
bool SuperLudoPaced(std::string_view payload, std::int32_t userSeat, std::int32_t) {
    return TSuperLudoTable::Paced(payload, userSeat);
}

bool SpadesPaced(std::string_view payload, std::int32_t userSeat, std::int32_t) {
    return TSpadesTable::Paced(payload, userSeat);
}
// A game played by the clock waits for nothing.
bool NeverPaced(std::string_view, std::int32_t, std::int32_t) { return false; }

// A seat for a computer player of the table's own: a name of one byte below 10, which the
// client shows as a computer. The game's start names it by its seat (ComputerSeatName), so
// that the client calls it [Games] AIName and the seat's number, as in a game offline.
const std::string kComputerSeat(1, '\x02');
// What the demo's texts call a computer player ([Games] AIName): the log names a computer
// seat as the user's window does.
constexpr const char* kComputerName = "CPU";

bool IsComputerSeat(const std::string& name) { return name.size() == 1 && static_cast<std::uint8_t>(name[0]) < 10; }

// The seed a game's clients are given; a table whose computer seats must draw what the
// clients draw is made with it.
std::uint32_t ClientSeed(std::uint32_t seed) { return seed % 1000000; }

template <class Table>
std::unique_ptr<TGameTable> MakeSeatTable(std::int32_t players, std::int32_t matchlength, std::uint32_t seed) {
    return std::make_unique<Table>(players, matchlength, seed);
}

std::unique_ptr<TGameTable> MakeGammonTable(std::int32_t, std::int32_t matchlength, std::uint32_t seed) {
    return std::make_unique<TGammonTable>(matchlength, seed);
}

std::unique_ptr<TGameTable> MakeQuadrelTable(std::int32_t, std::int32_t matchlength, std::uint32_t seed) {
    return std::make_unique<TQuadrelTable>(matchlength, static_cast<std::int32_t>(ClientSeed(seed)));
}

std::unique_ptr<TGameTable> MakePuzzleTable(std::int32_t, std::int32_t matchlength, std::uint32_t seed) {
    return std::make_unique<TPuzzleTable>(matchlength, ClientSeed(seed));
}

// A hall of a game with the hall's table of its own (its spins, bonuses, deals): the user and
// the demo's own users, who play every round.
template <class Table>
std::unique_ptr<TGameTable> MakeHallTable(std::int32_t, std::int32_t, std::uint32_t seed) {
    auto table = std::make_unique<Table>(seed);
    table->AddBystander(kHost, 0);
    for (const char* joiner : kJoiners) table->AddBystander(joiner, 1);
    return table;
}
// A hall's rounds and scores move on by the tenth of a second.
constexpr std::int32_t kHallClockMs = 100;

// The table of a game that runs in the maker's web pages: the game server plays it, the
// lobby only hears who leaves. The client sends no ready; the table ends when every
// person has left.
class TWebGameTable : public TGameTable {
public:
    explicit TWebGameTable(std::int32_t players) : persons_(static_cast<std::size_t>(std::max(players, 0)), false) {}
    void SetName(std::int32_t, const std::string&) override {}
    void SetComputer(std::int32_t seat, bool computer) override {
        if (seat >= 1 && seat <= Players()) persons_[static_cast<std::size_t>(seat - 1)] = !computer;
    }
    TOutList Start() override { return {}; }
    TOutList Receive(std::int32_t seat, std::string_view payload) override {
        if (seat >= 1 && seat <= Players() && !payload.empty() && static_cast<std::uint8_t>(payload[0]) == kLeave)
            persons_[static_cast<std::size_t>(seat - 1)] = false;
        return {};
    }
    std::int32_t Players() const override { return static_cast<std::int32_t>(persons_.size()); }
    std::int32_t RoundsWon(std::int32_t) const override { return 0; }
    bool Over() const override { return std::none_of(persons_.begin(), persons_.end(), [](bool p) { return p; }); }

private:
    static constexpr std::uint8_t kLeave = 25;
    std::vector<bool> persons_;
};

std::unique_ptr<TGameTable> MakeWebGameTable(std::int32_t players, std::int32_t, std::uint32_t) {
    return std::make_unique<TWebGameTable>(players);
}

// The racing table: every client drives the computer cars itself and the race's messages
// go from player to player, so the table only gives the start time, hears the laps and the
// finish, and notes who left. The start is the time of the clock the server gives its
// clients, so their lights come on together.
class TRaceTable : public TGameTable {
public:
    static constexpr std::uint8_t kStart = 62, kFinish = 22, kLeave = 25, kState = 210, kKey = 211;

    explicit TRaceTable(std::int32_t players)
        : persons_(static_cast<std::size_t>(std::max(players, 0)), false),
          won_(static_cast<std::size_t>(std::max(players, 0)), 0) {}
    void SetName(std::int32_t, const std::string&) override {}
    void SetComputer(std::int32_t seat, bool computer) override {
        if (seat >= 1 && seat <= Players()) persons_[static_cast<std::size_t>(seat - 1)] = !computer;
    }
    TOutList Start() override { return {}; }
    TOutList Receive(std::int32_t seat, std::string_view payload) override {
        if (seat < 1 || seat > Players() || payload.empty() || over_) return {};
        const auto code = static_cast<std::uint8_t>(payload[0]);
        TOutList out;
        switch (code) {
            case kStart:
                out.push_back({0, std::string(1, static_cast<char>(kStart)) + std::to_string(Clock ? Clock() : 0) + "\x01"});
                break;
            case kState:
            case kKey:
                // To the other persons with the sender's car; the demo has no other person.
                for (std::int32_t other = 1; other <= Players(); ++other)
                    if (other != seat && persons_[static_cast<std::size_t>(other - 1)])
                        out.push_back({other, std::string(1, static_cast<char>(code)) +
                                                  static_cast<char>(seat - 1) + std::string(payload.substr(1))});
                break;
            case kFinish: {
                // The places from the second on: the seat that is not among them came first.
                const std::string_view places = payload.substr(1);
                const bool second = places.find(static_cast<char>(seat)) != std::string_view::npos;
                won_[static_cast<std::size_t>(seat - 1)] = second ? 0 : 1;
                over_ = true;
                break;
            }
            case kLeave:
                persons_[static_cast<std::size_t>(seat - 1)] = false;
                break;
            default:
                break;
        }
        return out;
    }
    std::int32_t Players() const override { return static_cast<std::int32_t>(persons_.size()); }
    std::int32_t RoundsWon(std::int32_t seat) const override {
        return seat >= 1 && seat <= Players() ? won_[static_cast<std::size_t>(seat - 1)] : 0;
    }
    bool Over() const override {
        return over_ || std::none_of(persons_.begin(), persons_.end(), [](bool p) { return p; });
    }
    bool Finished() const { return over_; }

    // The server's clock, as its clients learn it.
    std::function<std::int64_t()> Clock;

private:
    std::vector<bool> persons_;
    std::vector<std::int32_t> won_;
    bool over_ = false;
};

std::unique_ptr<TGameTable> MakeRaceTable(std::int32_t players, std::int32_t, std::uint32_t) {
    return std::make_unique<TRaceTable>(players);
}

// A racing table's choice, "6 Harbour": the laps and the track.
std::pair<std::int64_t, std::string> RaceChoice(const std::string& choice) {
    const std::size_t space = choice.find(' ');
    const std::int64_t laps = ParseDecimal(choice.substr(0, space)).value_or(2);
    std::string track = space == std::string::npos ? std::string() : choice.substr(space + 1);
    static const char* const kTracks[] = {"Harbour", "Tropico", "Canyon"};
    if (std::none_of(std::begin(kTracks), std::end(kTracks), [&](const char* t) { return track == t; })) track = "Harbour";
    return {laps, track};
}

// The games the demo lobby runs tables of, one row a game: how many sit at a table, how
// many of the demo's users come to the user's own table, whether they sit as computer seats
// (one-byte seat names: the user's client must know them as computer players, Quadrel's
// and Puzzle's for their levels, racing's to drive their cars) or under their names
// (played by the table, or by the user's client where the table's start says so, as in
// Ludo), the table's maker, which of its messages wait for the pace, the step of the
// clock the pacer gives a table that plays by it (0: none), whether the hall's start
// button opens it (a hall game: its one seat is the user's, started at once), the highest
// play-to value the table takes, and whether the game runs without the client's ready (a
// game of web pages: the table is on at once).
struct DemoGame {
    std::uint8_t number;
    const char* name;
    std::int32_t seats;
    std::int32_t joiners;
    bool computerNames;
    std::unique_ptr<TGameTable> (*make)(std::int32_t players, std::int32_t matchlength, std::uint32_t seed);
    bool (*paced)(std::string_view payload, std::int32_t userSeat, std::int32_t turnSeat);
    std::int32_t clockMs = 0;
    bool hallStart = false;
    std::int64_t mostPlayTo = 9;
    bool withoutReady = false;
};

const DemoGame kDemoGames[] = {
    {kYatzy, "Yatzy", 4, 2, false, &MakeSeatTable<TYatzyTable>, &DicePaced},
    {kPainted, "Painted", 4, 2, false, &MakeSeatTable<TPaintedTable>, &DicePaced},
    {kTripleYatzy, "TripleYatzy", 2, 1, false, &MakeSeatTable<TTripleYatzyTable>, &DicePaced},
    {kYamb, "Yamb", 2, 1, false, &MakeSeatTable<TYambTable>, &DicePaced},
    {kPowerYatzy, "PowerYatzy", 2, 1, false, &MakeSeatTable<TPowerYatzyTable>, &DicePaced},
    {kGammon, "backgammon", 2, 1, false, &MakeGammonTable, &GammonPaced, 0, false, 11},
    {kLudo, "Ludo", 4, 3, false, &MakeSeatTable<TLudoTable>, &LudoPaced},
    {kSuperLudo, "SuperLudo", 4, 3, false, &MakeSeatTable<TSuperLudoTable>, &SuperLudoPaced},
    {kQuadrel, "Quadrel", 2, 1, true, &MakeQuadrelTable, &NeverPaced, TQuadrelTable::TickMs},
    {kPuzzle, "Puzzle", 2, 1, true, &MakePuzzleTable, &NeverPaced, TPuzzleTable::ClockMs},
    {kSpades, "Spades", 4, 3, false, &MakeSeatTable<TSpadesTable>, &SpadesPaced, 0, false, 400},
    {13, "RovantBingo", 1, 0, false, &MakeHallTable<TRovantBingoTable>, &NeverPaced, kHallClockMs, true},
    {14, "Pyramids", 1, 0, false, &MakeHallTable<TPyramidsTable>, &NeverPaced, kHallClockMs, true},
    {15, "Zarvo", 1, 0, false, &MakeHallTable<TZarvoTable>, &NeverPaced, kHallClockMs, true},
    {16, "PyramidsPlus", 1, 0, false, &MakeHallTable<TPyramidsPlusTable>, &NeverPaced, kHallClockMs, true},
    {kBlockRovant, "BlockRovant", 1, 0, false, &MakeWebGameTable, &NeverPaced, 0, true, 9, true},
    {kPoker, "Poker", 4, 1, false, &MakeWebGameTable, &NeverPaced, 0, false, 1000, true},
    {kRacing, "Racing", 6, 2, true, &MakeRaceTable, &NeverPaced, 0, false, 10},
};

const DemoGame* FindDemoGame(std::uint8_t number) {
    for (const DemoGame& g : kDemoGames)
        if (g.number == number) return &g;
    return nullptr;
}

bool Playable(std::uint8_t game) { return FindDemoGame(game) != nullptr; }

// Seats at a table of the game.
std::int32_t MaxPlayers(std::uint8_t game) {
    const DemoGame* g = FindDemoGame(game);
    return g ? g->seats : 0;
}

std::unique_ptr<TGameTable> MakeTable(std::uint8_t game, std::int32_t players, std::int32_t matchlength,
                                      std::uint32_t seed) {
    const DemoGame* g = FindDemoGame(game);
    return g ? g->make(players, matchlength, seed) : MakeSeatTable<TYatzyTable>(players, matchlength, seed);
}

// The list of the games for the lobby's notice: "A, B and C".
std::string DemoGameNames() {
    std::string names;
    const std::size_t n = std::size(kDemoGames);
    for (std::size_t i = 0; i < n; ++i) names += (i == 0 ? "" : i + 1 == n ? " and " : ", ") + std::string(kDemoGames[i].name);
    return names;
}

}  // namespace

std::vector<DemoGameInfo> DemoGames() {
    std::vector<DemoGameInfo> games;
    for (const DemoGame& g : kDemoGames) games.push_back({g.number, g.name, g.seats, g.joiners, g.hallStart});
    return games;
}

DemoLobby::DemoLobby(Settings settings, Record record) : settings_(std::move(settings)), record_(std::move(record)) {
    seedState_ = settings_.seed ? settings_.seed : std::random_device()();
    LoadKept();
    // The pacer also runs the clock of a table that plays by it, paced or not.
    pacer_ = std::thread([this] { PaceLoop(); });
}

DemoLobby::~DemoLobby() { Stop(); }

void DemoLobby::Stop() {
    {
        std::lock_guard lock(paceMutex_);
        stopping_ = true;
        paced_.clear();
    }
    paceWake_.notify_all();
    if (pacer_.joinable()) pacer_.join();
}

void DemoLobby::Note(const std::string& line) const {
    if (record_) record_(line);
}

std::uint32_t DemoLobby::NextSeed() {
    seedState_ = seedState_ * 1103515245u + 12345u;
    return seedState_;
}

void DemoLobby::Send(const std::string& message, bool paced) {
    if (settings_.paceMs <= 0) {
        if (server_) server_->Send(message);
        return;
    }
    {
        std::lock_guard lock(paceMutex_);
        if (stopping_ || !server_) return;
        const auto now = std::chrono::steady_clock::now();
        auto due = paced_.empty() ? now : std::max(now, lastDue_);
        if (paced) due += std::chrono::milliseconds(settings_.paceMs);
        lastDue_ = due;
        paced_.push_back({due, message});
    }
    paceWake_.notify_all();
}

void DemoLobby::PaceLoop() {
    std::unique_lock lock(paceMutex_);
    for (;;) {
        if (stopping_) return;
        const auto now = std::chrono::steady_clock::now();
        if (!paced_.empty() && paced_.front().due <= now) {
            const std::string message = std::move(paced_.front().message);
            paced_.pop_front();
            // Sent under the lock, so a session that starts meanwhile cannot get the old one's
            // last messages after its first.
            if (server_) server_->Send(message);
            continue;
        }
        if (clockDue_ && *clockDue_ <= now) {
            clockDue_.reset();
            // The conversation's lock comes first; the table's messages queue under this one.
            lock.unlock();
            AdvanceClock();
            lock.lock();
            continue;
        }
        if (watchDue_ && *watchDue_ <= now) {
            watchDue_.reset();
            lock.unlock();
            AdvanceWatched();
            lock.lock();
            continue;
        }
        if (paced_.empty() && !clockDue_ && !watchDue_) {
            paceWake_.wait(lock);
            continue;
        }
        std::optional<std::chrono::steady_clock::time_point> wake;
        for (const auto& due : {clockDue_, watchDue_})
            if (due && (!wake || *due < *wake)) wake = due;
        if (!paced_.empty() && (!wake || paced_.front().due < *wake)) wake = paced_.front().due;
        paceWake_.wait_until(lock, *wake);
    }
}

void DemoLobby::ArmClock(std::int32_t tickMs) {
    {
        std::lock_guard lock(paceMutex_);
        if (stopping_) return;
        clockDue_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(tickMs);
    }
    paceWake_.notify_all();
}

void DemoLobby::AdvanceClock() {
    std::lock_guard talk(talkMutex_);
    if (!game_ || !game_->started) return;
    const DemoGame* demo = FindDemoGame(game_->number);
    if (!demo || demo->clockMs <= 0) return;
    const auto now = std::chrono::steady_clock::now();
    const auto passed = std::chrono::duration_cast<std::chrono::milliseconds>(now - game_->clock).count();
    if (passed > 0) {
        game_->clock += std::chrono::milliseconds(passed);
        SendOuts(game_->table->Advance(static_cast<std::int32_t>(std::min<std::int64_t>(passed, 10000))));
    }
    if (game_->table->Over()) {
        EndGame();
        return;
    }
    ArmClock(demo->clockMs);
}

void DemoLobby::Reset() {
    {
        std::lock_guard lock(paceMutex_);
        paced_.clear();
        clockDue_.reset();
        watchDue_.reset();
    }
    user_.clear();
    userRoom_ = 0;
    watched_.reset();
    hostTableOpen_ = false;
    userTables_.clear();
    game_.reset();
    hallOffered_ = 0;
    tour_ = {};
    userRooms_.clear();
    nextRoom_ = kFirstUserRoom;
}

void DemoLobby::Attach(lobbyserver::LobbyServer& server) {
    // The pacer reads it under the same lock.
    std::lock_guard lock(paceMutex_);
    server_ = &server;
}

void DemoLobby::SessionStarted(lobbyserver::LobbyServer& server) {
    std::lock_guard talk(talkMutex_);
    Attach(server);
    Reset();
    Note("session started");
}

void DemoLobby::SessionClosed(lobbyserver::LobbyServer& server) {
    std::lock_guard talk(talkMutex_);
    Attach(server);
    if (!user_.empty()) Note("logoff " + user_);
    Reset();
}

void DemoLobby::Received(lobbyserver::LobbyServer& server, const std::string& message) {
    std::lock_guard talk(talkMutex_);
    Attach(server);
    if (message.empty()) return;
    const auto code = static_cast<std::uint8_t>(message[0]);
    const std::string body = bodyOf(message);
    if (code == Code::Init) return Init();
    if (code == Code::Connect) return Logon(body);
    // Updates are asked for before the logon.
    if (code == Code::GetNewVersion) return SendUpdatePiece(body);
    // Before the logon only the version exchange is answered.
    if (user_.empty()) return;
    switch (code) {
        case Code::SendText:
            return Chat(body);
        case Code::AddChatroomUser:
            return EnterRoom(body);
        case Code::DelChatroomUser:
            return LeaveRoom(body);
        case Code::Ping:
            return Send(Build(In::Ping{}));
        case Code::AddGame:
            return OpenTable(body);
        case Code::DelGame:
            return WithdrawTable(body);
        case Code::Join:
            return JoinTable(body);
        case Code::Accept:
            return AcceptJoiners(body);
        case Code::CurrentGame:
            return GameMessage(body);
        case Code::Peek:
            return Watch(body);
        case Code::PeekDone:
            return StopWatching(body);
        case Code::Option:
            return KeepOption(body);
        case Code::Setface:
            return KeepFace(body);
        case Code::CalendarDay:
            return Note("calendar day " + std::to_string(Read<Out::CalendarDay>(body).Day) + " opened");
        case Code::TourJoin:
            return JoinTour(body);
        case Code::TourLeave:
            return LeaveTour(body);
        case Code::TourReady:
            return TourReady(body, true);
        case Code::TourNotReady:
            return TourReady(body, false);
        case Code::Info:
            return UserInfo(body);
        case Code::FriendReply:
            return AddFriend(body);
        case Code::RemoveFriend:
            return RemoveFriend(body);
        case Code::AddIgnore:
            return AddIgnore(body);
        case Code::RemoveIgnore:
            return RemoveIgnore(body);
        case Code::Addchatroom:
            return OpenChatroom(body);
        case Code::InviteChat:
            return InviteToRoom(body);
        default:
            return;
    }
}

void DemoLobby::Init() {
    // One version question for the client itself, the update when there is one, and done.
    Send(Build(In::CompareVersion{.Component = "tavaline"}));
    if (!settings_.updatePacks.empty()) {
        std::int64_t total = 0;
        std::string names;
        for (const auto& [name, bytes] : settings_.updatePacks) {
            total += static_cast<std::int64_t>(bytes.size());
            names += "," + name;
        }
        Send(Build(In::GetVersion{.Entry = "0,demo," + std::to_string(total) + names}));
        Note("update of " + std::to_string(settings_.updatePacks.size()) + " packs announced");
    }
    Send(Build(In::CompareDone{}));
}

void DemoLobby::SendUpdatePiece(const std::string& body) {
    const auto ask = Read<Out::GetNewVersion>(body);
    for (const auto& [name, bytes] : settings_.updatePacks) {
        if (name != ask.FileName) continue;
        const std::size_t size = bytes.size();
        const std::size_t offset =
            ask.Offset < 0 ? 0 : std::min(size, static_cast<std::size_t>(ask.Offset));
        Send(Build(In::GetNewVersion{.WithFileSize = offset == 0,
                                     .FileSize = static_cast<std::int64_t>(size),
                                     .Data = bytes.substr(offset, kUpdatePiece)}));
        if (offset == 0) Note("update file " + name + " asked for");
        return;
    }
    Note("update file asked for that is not announced");
}

void DemoLobby::Logon(const std::string& body) {
    const auto logon = Read<Out::Connect>(body);
    // The logon window writes a capital I as a small one in the session name.
    std::string name = logon.Name;
    std::replace(name.begin(), name.end(), 'I', 'i');
    std::uint8_t refusal = 0;
    if (!printableName(name))
        refusal = kBadUser;
    else if (logon.Password.empty() || sameName(name, settings_.refusedName))
        refusal = kWrongPassword;
    else if (isDemoUser(name))
        refusal = kAlreadyOn;
    if (refusal) {
        Note("logon " + (printableName(name) ? name : std::string("?")) + " refused " + std::to_string(refusal));
        Send(Build(In::LogonError{.ErrorCode = refusal}));
        return;
    }
    user_ = name;
    Note("logon " + user_ + " accepted");
    Welcome();
}

void DemoLobby::Welcome() {
    // The rooms and who is in them come before the reply: the reply's greeting goes into
    // the room then shown, and the lobby opens with its rooms and users.
    for (const DemoRoom& room : kRooms)
        Send(Build(In::GetChatrooms{.Kind = kPublicRoom, .Room = room.id, .Extra = 0, .Caption = room.caption, .Image = "Forum"}));
    Send(Build(In::Adduser{.Face = UserIcon(), .Kind = 0, .Contact = 0, .Member = 1, .Flags = 0, .Name = user_}));
    for (const DemoUser& u : kUsers)
        Send(Build(In::Adduser{.Face = u.face, .Kind = 0, .Contact = kContact, .Member = 1, .Flags = 0, .Name = u.name}));
    for (const std::uint16_t room : {kLobbyRoom, std::uint16_t(2), std::uint16_t(3)})
        for (const DemoUser& u : kUsers)
            if (room == kLobbyRoom || u.otherRoom == room)
                Send(Build(In::AddChatroomUser{.Room = room, .Icon = u.face, .Kind = 0, .Contact = kContact,
                                               .Member = 1, .Flags = 0, .Name = u.name}));
    Send(Build(In::AddChatroomUser{.Room = kLobbyRoom, .Icon = UserIcon(), .Kind = 0, .Contact = 0, .Member = 1,
                                   .Flags = 0, .Name = user_}));
    Send(Build(In::Gotochatroom{.Room = kLobbyRoom}));
    userRoom_ = kLobbyRoom;
    const auto kept = kept_.find(lower(user_));
    Send(Build(In::Done{.SessionName = user_,
                        .WebKey = "demo",
                        .TitleSuffix = "Demo lobby",
                        .ServerId = 1,
                        .Kind = 0,
                        .Face = kept == kept_.end() ? std::uint8_t(0) : kept->second.face,
                        .UserId = 1000,
                        .WebHost = settings_.webHost}));
    Send(Build(In::SetUTC{.ServerUtcOffset = 0}));
    Send(Build(In::Fanstatus{.Member = 1}));
    // The switches this user set before; a user the lobby has not seen keeps his own.
    if (kept != kept_.end()) Send(Build(In::Options{.Bits = kept->second.bits}));
    // As a lobby does after the logon: the hall's page with the game list, not an empty one.
    Send(Build(In::Setmenu{.MenuTab = kGamesMenuTab}));
    const auto line = [this](const std::string& speaker, const std::string& text) {
        Send(Build(In::ReceiveText{.Room = kLobbyRoom, .NameFont = kNameFont, .TextFont = kTextFont,
                                   .Line = speaker + ": " + text}));
    };
    line(kHost, "Welcome to the demo lobby, " + user_ + "!");
    line(kHost, "My table of Yatzy is open under Games: join it, or open one of your own.");
    line(kBystander, "Or pick a game and press Alone to try it without anyone.");
    ListHostTable();
    AnnounceTour();
    std::int32_t day = settings_.calendarDay;
    if (day == 0) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        if (local.tm_mon == 11 && local.tm_mday <= 25) day = local.tm_mday;
    }
    if (day >= 1 && day <= 25) Send(Build(In::CalendarDay{.Day = static_cast<std::uint8_t>(day), .State = 0}));
    StartWatched();
}

void DemoLobby::StartWatched() {
    auto watched = std::make_unique<Watched>();
    watched->seed = NextSeed();
    watched->names.assign(std::begin(kWatchedSeats), std::end(kWatchedSeats));
    const auto players = static_cast<std::int32_t>(watched->names.size());
    watched->table = MakeTable(kYatzy, players, 1, watched->seed);
    for (std::int32_t seat = 1; seat <= players; ++seat) {
        watched->table->SetName(seat, watched->names[static_cast<std::size_t>(seat - 1)]);
        watched->table->SetComputer(seat, true);
    }
    // With no person at it, the table plays its whole game at once.
    for (const TGameTable::TOut& out : watched->table->Start())
        if (out.Seat == 0 && !out.Payload.empty()) watched->payloads.push_back(out.Payload);
    In::Newgamerunning running{.Game = kYatzy};
    for (const std::string& name : watched->names) running.Players.push_back({name, std::to_string(kRating)});
    watched_ = std::move(watched);
    Send(Build(running));
    ArmWatched();
}

void DemoLobby::ArmWatched() {
    {
        std::lock_guard lock(paceMutex_);
        if (stopping_) return;
        const bool over = watched_ && watched_->shown >= watched_->payloads.size();
        const bool quick = settings_.paceMs <= 0;
        const std::int32_t wait = over ? (quick ? kQuickWatchBreakMs : kWatchBreakMs)
                                       : (quick ? kQuickWatchStepMs : std::max(settings_.paceMs, kWatchStepMs));
        watchDue_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait);
    }
    paceWake_.notify_all();
}

void DemoLobby::AdvanceWatched() {
    std::lock_guard talk(talkMutex_);
    if (!watched_ || user_.empty()) return;
    Watched& w = *watched_;
    if (w.shown >= w.payloads.size()) {
        // After the break, the next game.
        Send(Build(In::DelGamerunning{.TableKey = w.names.front()}));
        for (const std::uint8_t table : w.watchers) Send(Build(In::PeekDone{.Table = table}));
        StartWatched();
        return;
    }
    const std::string& payload = w.payloads[w.shown++];
    for (const std::uint8_t table : w.watchers) Send(Build(In::Peek{.Table = table, .Payload = payload}));
    if (w.shown == w.payloads.size()) {
        // The end banner over the table: the winner's seat.
        std::int32_t winner = 1;
        for (std::int32_t seat = 1; seat <= w.table->Players(); ++seat)
            if (w.table->RoundsWon(seat) > w.table->RoundsWon(winner)) winner = seat;
        for (const std::uint8_t table : w.watchers)
            Send(Build(In::Peek{.Table = table,
                                .Payload = Build(In::PeekWinner{.WinnerSeat = static_cast<std::uint8_t>(winner)})}));
        Note("watched table over");
    }
    ArmWatched();
}

void DemoLobby::Watch(const std::string& body) {
    const auto peek = Read<Out::Peek>(body);
    if (!watched_ || !sameName(peek.Key, watched_->names.front())) return;
    Watched& w = *watched_;
    In::StartPeek start{.Table = peek.LocalTable,
                        .OwnWindow = 0,
                        .Game = kYatzy,
                        .Seed = ClientSeed(w.seed),
                        .Players = static_cast<std::int64_t>(w.names.size()),
                        .PlayerNo = 1,
                        .Matchlength = 1};
    for (const std::string& name : w.names) start.Seats.push_back({name, std::to_string(kRating), 0});
    start.BacklogCode = Code::Peek;
    start.BacklogTable = peek.LocalTable;
    start.Backlog.assign(w.payloads.begin(), w.payloads.begin() + static_cast<std::ptrdiff_t>(w.shown));
    if (std::find(w.watchers.begin(), w.watchers.end(), peek.LocalTable) == w.watchers.end())
        w.watchers.push_back(peek.LocalTable);
    Note("watching " + w.names.front() + "'s table");
    Send(Build(start));
}

void DemoLobby::StopWatching(const std::string& body) {
    const auto done = Read<Out::PeekDone>(body);
    if (!watched_ || !sameName(done.FirstPlayerName, watched_->names.front())) return;
    watched_->watchers.clear();
    Note("watching stopped");
}

void DemoLobby::ListHostTable() {
    if (hostTableOpen_) return;
    hostTableOpen_ = true;
    Send(Build(In::AddGame{.Game = kYatzy, .Owner = kHost, .PlayTo = 1, .Info = std::to_string(kRating)}));
}

void DemoLobby::OnlyDiceGames() {
    Send(Build(In::PrintMessage{.Text = "The demo lobby plays " + DemoGameNames() + " only.", .Caption = "System"}));
}

void DemoLobby::Chat(const std::string& body) {
    const auto chat = Read<Out::SendText>(body);
    // "/sleep" and the other commands are for a real server's chat; the demo has none.
    if (chat.Line.empty() || chat.Line[0] == '/') return;
    Note("chat " + std::to_string(chat.Room) + " " + user_ + ": " + chat.Line);
    Send(Build(In::ReceiveText{.Room = chat.Room, .NameFont = kNameFont, .TextFont = kTextFont,
                               .Line = user_ + ": " + chat.Line}));
}

void DemoLobby::EnterRoom(const std::string& body) {
    const auto enter = Read<Out::AddChatroomUser>(body);
    if (std::none_of(std::begin(kRooms), std::end(kRooms), [&](const DemoRoom& r) { return r.id == enter.Room; })) return;
    Send(Build(In::AddChatroomUser{.Room = enter.Room, .Icon = UserIcon(), .Kind = 0, .Contact = 0, .Member = 1,
                                   .Flags = 0, .Name = user_}));
    Send(Build(In::Gotochatroom{.Room = enter.Room}));
    userRoom_ = enter.Room;
}

void DemoLobby::KeepOption(const std::string& body) {
    const auto option = Read<Out::Option>(body);
    if (option.Bit != 1 && option.Bit != 8 && option.Bit != 16 && option.Bit != 32) return;
    Kept& kept = kept_[lower(user_)];
    if (option.Value)
        kept.bits |= option.Bit;
    else
        kept.bits &= ~std::int64_t(option.Bit);
    Note("option " + std::to_string(option.Bit) + (option.Value ? " on" : " off"));
    SaveKept();
}

void DemoLobby::KeepFace(const std::string& body) {
    const auto face = Read<Out::Setface>(body);
    // The options window offers five faces.
    if (face.Face > 4) return;
    kept_[lower(user_)].face = face.Face;
    Note("face " + std::to_string(face.Face));
    SaveKept();
    // The user's row shows the new face where he is.
    if (userRoom_)
        Send(Build(In::AddChatroomUser{.Room = userRoom_, .Icon = UserIcon(), .Kind = 0, .Contact = 0, .Member = 1,
                                       .Flags = 0, .Name = user_}));
}

std::uint8_t DemoLobby::UserIcon() const {
    // The lobby's icons: ten a state (five girls' faces, then five boys'), the plain state
    // second; the user is of kind 0, whose faces are the boys'.
    constexpr std::uint8_t kFirstPlainBoy = 16;
    const auto kept = kept_.find(lower(user_));
    return static_cast<std::uint8_t>(kFirstPlainBoy + (kept == kept_.end() ? 0 : kept->second.face));
}

// The kept file: a line a user, "name TAB bits TAB face"; names hold no control bytes.
void DemoLobby::LoadKept() {
    if (settings_.keptFile.empty()) return;
    std::ifstream in(settings_.keptFile, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t tab1 = line.find('\t');
        const std::size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab2 == std::string::npos) continue;
        const std::string name = line.substr(0, tab1);
        const auto bits = ParseDecimal(line.substr(tab1 + 1, tab2 - tab1 - 1));
        const auto face = ParseDecimal(line.substr(tab2 + 1));
        if (!printableName(name) || !bits || !face || *face < 0 || *face > 4) continue;
        kept_[lower(name)] = {*bits & (1 | 8 | 16 | 32), static_cast<std::uint8_t>(*face)};
    }
}

void DemoLobby::SaveKept() const {
    if (settings_.keptFile.empty()) return;
    // Written beside and moved over the old one, so a stop halfway leaves the old one whole.
    const std::string temporary = settings_.keptFile + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        for (const auto& [name, kept] : kept_)
            out << name << '\t' << kept.bits << '\t' << int(kept.face) << '\n';
        if (!out.flush()) {
            Note("the kept options could not be written to " + temporary);
            return;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, settings_.keptFile, error);
    if (error) Note("the kept options could not be written to " + settings_.keptFile);
}

void DemoLobby::LeaveRoom(const std::string& body) {
    const auto leave = Read<Out::DelChatroomUser>(body);
    Send(Build(In::DelChatroomUser{.Room = leave.Room, .Name = user_}));
}

void DemoLobby::OpenTable(const std::string& body) {
    const auto open = Read<Out::AddGame>(body);
    const DemoGame* hall = FindDemoGame(open.Game);
    if (open.GameOnly && hall && hall->hallStart) return OfferHall(open.Game);
    if (open.GameOnly || !Playable(open.Game) || hall->hallStart) return OnlyDiceGames();
    if (game_ || !userTables_.empty()) return;
    const bool race = open.Game == kRacing;
    const auto [laps, track] = RaceChoice(open.PlayToChoice);
    const std::int64_t playTo = std::clamp<std::int64_t>(race ? laps : ParseDecimal(open.PlayToChoice).value_or(1), 1,
                                                         FindDemoGame(open.Game)->mostPlayTo);
    userTables_.push_back({open.Game, user_, playTo, {}, race ? track : std::string()});
    Note("table " + user_ + " opened, play to " + std::to_string(playTo));
    Send(Build(In::AddGame{.Game = open.Game, .Owner = user_, .PlayTo = playTo, .Info = std::to_string(kRating)}));
    // The demo's users come to the table, one after the other, as many as the game sends.
    const DemoGame& demo = *FindDemoGame(open.Game);
    for (std::int32_t i = 0; i < demo.joiners && i < static_cast<std::int32_t>(std::size(kJoiners)); ++i) {
        const char* joiner = kJoiners[i];
        userTables_.back().joiners.push_back(joiner);
        Send(Build(In::Join{.Game = open.Game, .Joiner = joiner, .Value = kRating}), true);
    }
}

void DemoLobby::OfferHall(std::uint8_t number) {
    if (game_) return;
    // The hall's one seat is the user's: the client takes it at once with an accept.
    hallOffered_ = number;
    Note("hall " + std::string(FindDemoGame(number)->name) + " offered");
    Send(Build(In::AddGame{.Game = number, .GameOnly = true}));
}

void DemoLobby::WithdrawTable(const std::string& body) {
    const auto withdraw = Read<Out::DelGame>(body);
    const auto it = std::find_if(userTables_.begin(), userTables_.end(), [&](const Table& t) { return t.game == withdraw.Game; });
    if (it == userTables_.end()) return;
    userTables_.erase(it);
    Note("table " + user_ + " withdrawn");
    Send(Build(In::DelGame{.Game = withdraw.Game, .DropJoins = 0, .Owner = user_}));
}

void DemoLobby::JoinTable(const std::string& body) {
    const auto join = Read<Out::Join>(body);
    if (join.Game != kYatzy) return OnlyDiceGames();
    if (game_ || !hostTableOpen_ || !sameName(join.Owner, kHost)) return;
    // The host takes every joiner at once.
    hostTableOpen_ = false;
    Send(Build(In::DelGame{.Game = kYatzy, .DropJoins = 1, .Owner = kHost}));
    Note("table " + std::string(kHost) + " joined by " + user_);
    StartGame(kYatzy, 1, {kHost, user_}, true);
}

void DemoLobby::AcceptJoiners(const std::string& body) {
    const auto accept = Read<Out::Accept>(body);
    if (hallOffered_ != 0 && accept.Game == hallOffered_ && !game_) {
        hallOffered_ = 0;
        return StartGame(accept.Game, 1, {user_}, false);
    }
    const auto it = std::find_if(userTables_.begin(), userTables_.end(), [&](const Table& t) { return t.game == accept.Game; });
    if (it == userTables_.end() || game_) return;
    std::vector<std::string> seats{user_};
    for (const std::string& joiner : accept.Joiners) {
        const bool waiting = std::any_of(it->joiners.begin(), it->joiners.end(), [&](const std::string& j) { return j == joiner; });
        if (waiting && std::find(seats.begin(), seats.end(), joiner) == seats.end() &&
            static_cast<std::int32_t>(seats.size()) < MaxPlayers(accept.Game))
            seats.push_back(joiner);
    }
    // Backgammon, Quadrel and Puzzle need their second seat, Spades all four: played alone or
    // short of joiners, the table's own computer players take the empty seats.
    if ((accept.Game == kGammon || accept.Game == kQuadrel || accept.Game == kPuzzle || accept.Game == kRacing) &&
        seats.size() == 1)
        seats.push_back(kComputerSeat);
    while (accept.Game == kSpades && seats.size() < 4) seats.push_back(kComputerSeat);
    const std::int64_t playTo = it->playTo;
    const std::string level = it->level;
    userTables_.erase(it);
    Send(Build(In::DelGame{.Game = accept.Game, .DropJoins = 1, .Owner = user_}));
    StartGame(accept.Game, playTo, seats, false, level);
}

void DemoLobby::StartGame(std::uint8_t number, std::int64_t matchlength, const std::vector<std::string>& seats,
                          bool fromHostTable, const std::string& level) {
    auto game = std::make_unique<Game>();
    game->number = number;
    game->names = seats;
    game->fromHostTable = fromHostTable;
    game->level = level;
    const auto players = static_cast<std::int32_t>(seats.size());
    const std::uint32_t seed = NextSeed();
    game->table = MakeTable(number, players, static_cast<std::int32_t>(matchlength), seed);
    if (auto* race = dynamic_cast<TRaceTable*>(game->table.get()))
        race->Clock = [this] {
            // The conversation's thread: server_ is set and stays while it runs.
            return server_ ? server_->ClockNow()
                           : std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
        };
    In::StartGame start{.Game = number, .Seed = ClientSeed(seed), .Players = players, .Matchlength = matchlength,
                        .Level = level};
    In::Newgamerunning running{.Game = number};
    std::string list;
    const bool computerNames = FindDemoGame(number)->computerNames;
    for (std::int32_t seat = 1; seat <= players; ++seat) {
        const std::string& seated = seats[static_cast<std::size_t>(seat - 1)];
        const bool person = seated == user_;
        // A demo user of a game that must know its computer players by their names sits as
        // one, a computer player to the user's client (which drives its car or offers its
        // levels); so does a seat the table fills itself.
        const bool computer = IsComputerSeat(seated) || (!person && computerNames);
        const std::string name = computer ? ComputerSeatName(seat) : seated;
        game->table->SetName(seat, name);
        game->table->SetComputer(seat, !person);
        if (person) game->userSeat = seat;
        start.Seats.push_back({name, std::to_string(kRating)});
        running.Players.push_back({name, std::to_string(kRating)});
        list += (seat > 1 ? ", " : "") + (computer ? std::string(kComputerName) + " " + std::to_string(seat) : name);
    }
    start.PlayerNo = game->userSeat;
    // A game of web pages sends no ready: its page talks to the game server, not to us.
    game->started = FindDemoGame(number)->withoutReady;
    game_ = std::move(game);
    Note("game started: " + list + ", play to " + std::to_string(matchlength));
    Send(Build(running));
    Send(Build(start));
}

void DemoLobby::GameMessage(const std::string& body) {
    const auto in = Read<Out::CurrentGame>(body);
    if (!game_ || in.GameNumber != game_->number || in.Payload.empty()) return;
    Game& game = *game_;
    if (static_cast<std::uint8_t>(in.Payload[0]) == dm::Ready) {
        // The client's screen is built: the game begins.
        if (!game.started) {
            game.started = true;
            SendOuts(game.table->Start());
            if (const std::int32_t clockMs = FindDemoGame(game.number)->clockMs; clockMs > 0) {
                game.clock = std::chrono::steady_clock::now();
                ArmClock(clockMs);
            }
        }
        // Every ready goes to the table too: it may name a level, or end a break between games.
        SendOuts(game.table->Receive(game.userSeat, in.Payload));
    } else {
        if (!game.started) return;
        // Every game sends its chat lines as the code and the line.
        if (static_cast<std::uint8_t>(in.Payload[0]) == kGameChat) Note("game chat " + user_ + ": " + in.Payload.substr(1));
        SendOuts(game.table->Receive(game.userSeat, in.Payload));
        if (game.number == kRacing) RaceMessage(in.Payload);
    }
    if (game_->table->Over()) EndGame();
}

void DemoLobby::RaceMessage(const std::string& payload) {
    Game& game = *game_;
    const auto code = static_cast<std::uint8_t>(payload[0]);
    if (code == 212) {
        Note("lap " + user_);
        return;
    }
    const auto* race = dynamic_cast<const TRaceTable*>(game.table.get());
    if (code != TRaceTable::kFinish || !race || !race->Finished() || !game.result.empty()) return;
    const bool won = race->RoundsWon(game.userSeat) > 0;
    game.result = won ? "won" : "lost";
    if (won)
        Send(Build(In::Addpoint{.Kind = 2, .Points = std::to_string(kPointsPerGame), .Bonus = "0", .Value3 = "0",
                                .Value4 = std::to_string(kRating + kPointsPerGame)}));
    else
        Send(Build(In::Addpoint{.Kind = 1, .Points = std::to_string(kPointsPerGame)}));
}

void DemoLobby::SendOuts(const TGameTable::TOutList& outs) {
    Game& game = *game_;
    const std::int32_t user = game.userSeat;
    for (const TGameTable::TOut& out : outs) {
        if (out.Seat != 0 && out.Seat != user) continue;
        if (out.Payload.empty()) continue;
        const auto code = static_cast<std::uint8_t>(out.Payload[0]);
        // The dice games' pace goes by the seat on turn, as their table's messages name it.
        const auto* dice = dynamic_cast<const TDiceSeatTable*>(game.table.get());
        if (dice && code == dm::Turn) {
            const auto turn = dm::Read(out.Payload, dice->MessageLimits());
            if (turn) game.turnSeat = turn->Index;
        }
        // A computer seat's moves go out at the pace a person could follow.
        const bool paced = FindDemoGame(game.number)->paced(out.Payload, user, game.turnSeat);
        if (code == dm::Closed) {
            // The result for the lobby goes out with the end of the game.
            const TGameTable& table = *game_->table;
            std::int32_t best = 0;
            for (std::int32_t seat = 1; seat <= table.Players(); ++seat) best = std::max(best, table.RoundsWon(seat));
            const bool won = table.RoundsWon(user) == best && best > 0;
            game.result = won ? "won" : "lost";
            if (won)
                Send(Build(In::Addpoint{.Kind = 2, .Points = std::to_string(kPointsPerGame), .Bonus = "0", .Value3 = "0",
                                        .Value4 = std::to_string(kRating + kPointsPerGame)}),
                     true);
            else
                Send(Build(In::Addpoint{.Kind = 1, .Points = std::to_string(kPointsPerGame)}), true);
        }
        Send(Build(In::CurrentGame{.Payload = out.Payload}), paced);
    }
}

void DemoLobby::Advance(std::int32_t ms) {
    std::lock_guard talk(talkMutex_);
    if (!game_ || !game_->started || ms <= 0) return;
    SendOuts(game_->table->Advance(ms));
    if (game_->table->Over()) EndGame();
}

void DemoLobby::EndGame() {
    // A game that every person left ends without a result.
    Note("game over: " + (game_->result.empty() ? std::string("left") : game_->result));
    const bool fromHostTable = game_->fromHostTable;
    const bool tourRound = game_->tourRound;
    const bool won = game_->result == "won";
    const std::string key = game_->names.empty() ? std::string() : game_->names.front();
    game_.reset();
    Send(Build(In::DelGamerunning{.TableKey = key}));
    if (fromHostTable) ListHostTable();
    if (tourRound) EndTour(won);
}

// ---- The tournament ------------------------------------------------------------------

namespace {
// Its seats; Olek has taken the other one.
constexpr std::int64_t kTourSeats = 2;
constexpr const char* kTourOpponent = kJoiners[0];
// The start time of a tournament that starts as soon as it is full: the zero of a date.
constexpr const char* kTourAsap = "30.12.1899 00:00:00";
constexpr std::uint8_t kTourOpen = 0;
// Round status types: out (lost), out (won), not ready, ready, playing.
constexpr std::uint8_t kTourLost = 0, kTourWon = 1, kTourNotReady = 2, kTourIsReady = 3, kTourPlaying = 4;
// Tournament notices: out after a round, won the tournament.
constexpr std::uint8_t kTourInfoOut = 4, kTourInfoWon = 5;
}  // namespace

void DemoLobby::AnnounceTour() {
    const std::int64_t id = tour_.id + 1;
    tour_ = {.id = id};
    Send(Build(In::Newtour{.TourId = id, .Kind = kTourOpen, .Joined = 0, .Started = 0, .StartTime = kTourAsap,
                           .Game = kYatzy, .Text = "Demo cup", .PlayTo = 1, .MaxPlayers = kTourSeats, .Players = 1}));
    Send(Build(In::TourAdded{.TourId = id, .Text = "the Demo cup against Olek, under Tours on the Games page"}));
    Note("tournament " + std::to_string(id) + " announced");
}

void DemoLobby::JoinTour(const std::string& body) {
    const auto join = Read<Out::TourJoin>(body);
    if (join.TourId != tour_.id || tour_.joined || tour_.started) return;
    tour_.joined = true;
    Note("tournament " + std::to_string(tour_.id) + " joined by " + user_);
    Send(Build(In::TourJoin{.TourId = tour_.id}));
    Send(Build(In::TourPlayers{.TourId = tour_.id, .Players = kTourSeats}));
    // Full: it starts, and the first round waits for the user to say ready.
    tour_.started = true;
    Send(Build(In::TourStart{.TourId = tour_.id, .MaxPlayers = kTourSeats}), true);
    Send(Build(In::TourRoundStatus{.TourId = tour_.id, .Line = 1, .StatusType = kTourNotReady, .Value = 1}));
}

void DemoLobby::LeaveTour(const std::string& body) {
    const auto leave = Read<Out::TourLeave>(body);
    if (leave.TourId != tour_.id || !tour_.joined || tour_.started) return;
    tour_.joined = false;
    Send(Build(In::TourLeave{.TourId = tour_.id}));
    Send(Build(In::TourPlayers{.TourId = tour_.id, .Players = 1}));
}

void DemoLobby::TourReady(const std::string& body, bool ready) {
    const auto id = Read<Out::TourReady>(body).TourId;
    // The client offers ready only while no game of the user's runs.
    if (id != tour_.id || !tour_.started || !tour_.joined || tour_.ready == ready || game_) return;
    tour_.ready = ready;
    if (!ready) {
        Send(Build(In::TourNotReady{.TourId = id}));
        Send(Build(In::TourRoundStatus{.TourId = id, .Line = 1, .StatusType = kTourNotReady, .Value = 1}));
        return;
    }
    Send(Build(In::TourReady{.TourId = id}));
    Send(Build(In::TourRoundStatus{.TourId = id, .Line = 1, .StatusType = kTourIsReady, .Value = 1}));
    Note("tournament " + std::to_string(id) + " round 1 started");
    Send(Build(In::TourRoundStarted{.TourId = id, .Round = 1, .Value1 = 1, .Value2 = kTourSeats}), true);
    Send(Build(In::TourRoundStatus{.TourId = id, .Line = 1, .StatusType = kTourPlaying}));
    StartGame(kYatzy, 1, {user_, kTourOpponent}, false);
    game_->tourRound = true;
}

void DemoLobby::EndTour(bool won) {
    const std::int64_t id = tour_.id;
    Note("tournament " + std::to_string(id) + " over: " + (won ? "won" : "lost"));
    Send(Build(In::TourRoundStatus{.TourId = id, .Line = 1, .StatusType = won ? kTourWon : kTourLost,
                                   .Text = kTourOpponent, .Value = 0}));
    Send(Build(In::TourInfo{.TourId = id, .InfoKind = won ? kTourInfoWon : kTourInfoOut, .Value1 = 1, .Value2 = kTourSeats}),
         true);
    Send(Build(In::TourFinished{.TourId = id, .Value1 = won ? user_ : kTourOpponent, .Value2 = won ? kTourOpponent : user_}));
    // A finished tournament leaves the list; the next one is open at once.
    Send(Build(In::CMessageTourDelFinished{.TourId = id}));
    AnnounceTour();
}

// ---- The menu of a user ----------------------------------------------------------------

void DemoLobby::UserInfo(const std::string& body) {
    const std::string name = Read<Out::Info>(body).Name;
    const DemoUser* demo = findDemoUser(name);
    if (!demo && !sameName(name, user_)) return;
    // The demo's users came before the user did; he is here since today.
    std::string date = "14.03.2024", time = "19:42:07";
    if (!demo) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char text[32];
        std::strftime(text, sizeof text, "%d.%m.%Y", &local);
        date = text;
        std::strftime(text, sizeof text, "%H:%M:%S", &local);
        time = text;
    }
    In::Info info{.Name = demo ? demo->name : user_, .Date = date, .Time = time,
                  .LoginCount = demo ? std::to_string(40 + 17 * demo->face) : "1", .Ping = demo ? "38" : "12"};
    // Like its Top 100 and Rating pages, the demo keeps no scores: nobody has a game, a place or
    // more than the rating a newcomer starts with.
    info.Games.assign(std::size(kDemoGames), In::GameStats{.Stat5 = kRating});
    Note("info " + info.Name);
    Send(Build(info));
}

void DemoLobby::AddFriend(const std::string& body) {
    const std::string name = Read<Out::FriendReply>(body).Name;
    const DemoUser* demo = findDemoUser(name);
    if (!demo) return;
    // The demo user says yes at once.
    const auto number = 1001 + (demo - std::begin(kUsers));
    Note("friend " + std::string(demo->name));
    Send(Build(In::Friend{.FriendId = std::to_string(number), .Name = demo->name, .Icon = demo->face, .Online = 1}));
    Send(Build(In::FriendReply{.Result = 3, .Name = demo->name}));
}

void DemoLobby::RemoveFriend(const std::string& body) {
    const std::string name = Read<Out::RemoveFriend>(body).Name;
    const DemoUser* demo = findDemoUser(name);
    if (!demo) return;
    Note("not friend " + std::string(demo->name));
    Send(Build(In::RemoveFriend{.Name = demo->name}));
}

void DemoLobby::AddIgnore(const std::string& body) {
    const std::string name = Read<Out::AddIgnore>(body).Name;
    const DemoUser* demo = findDemoUser(name);
    if (!demo) return;
    Note("ignore " + std::string(demo->name));
    Send(Build(In::Ignore{.Id = "0", .Name = demo->name, .Icon = demo->face, .Notify = 1}));
}

void DemoLobby::RemoveIgnore(const std::string& body) {
    const std::string name = Read<Out::RemoveIgnore>(body).Name;
    const DemoUser* demo = findDemoUser(name);
    if (!demo) return;
    Note("unignore " + std::string(demo->name));
    Send(Build(In::RemoveIgnore{.Name = demo->name}));
}

void DemoLobby::OpenChatroom(const std::string& body) {
    const auto ask = Read<Out::Addchatroom>(body);
    const DemoUser* demo = findDemoUser(ask.UserName);
    if (!demo || ask.Kind > 1 || nextRoom_ == 0) return;
    // A private room bears the other's name, a forum the name of the user who opened it.
    const bool forum = ask.Kind == 1;
    const std::uint16_t room = nextRoom_++;
    userRooms_[room] = {user_, demo->name};
    Note((forum ? "forum " : "private room ") + std::to_string(room) + " with " + demo->name);
    Send(Build(In::GetChatrooms{.Kind = ask.Kind, .Room = room, .Extra = 0, .Caption = forum ? user_ : demo->name,
                                .Image = forum ? "Forum" : "Person"}));
    Send(Build(In::AddChatroomUser{.Room = room, .Icon = UserIcon(), .Kind = 0, .Contact = 0, .Member = 1, .Flags = 0,
                                   .Name = user_}));
    Send(Build(In::AddChatroomUser{.Room = room, .Icon = demo->face, .Kind = 0, .Contact = kContact, .Member = 1,
                                   .Flags = 0, .Name = demo->name}));
    Send(Build(In::Gotochatroom{.Room = room}));
    userRoom_ = room;
    Send(Build(In::ReceiveText{.Room = room, .NameFont = kNameFont, .TextFont = kTextFont,
                               .Line = std::string(demo->name) + ": Hello, " + user_ + "!"}));
}

void DemoLobby::InviteToRoom(const std::string& body) {
    const auto invite = Read<Out::InviteChat>(body);
    const DemoUser* demo = findDemoUser(invite.UserName);
    const auto room = userRooms_.find(invite.Room);
    if (!demo || room == userRooms_.end()) return;
    if (std::any_of(room->second.begin(), room->second.end(), [&](const std::string& n) { return sameName(n, demo->name); }))
        return;
    room->second.push_back(demo->name);
    Note("forum " + std::to_string(invite.Room) + " joined by " + demo->name);
    Send(Build(In::AddChatroomUser{.Room = invite.Room, .Icon = demo->face, .Kind = 0, .Contact = kContact, .Member = 1,
                                   .Flags = 0, .Name = demo->name}));
}

}  // namespace demolobby
