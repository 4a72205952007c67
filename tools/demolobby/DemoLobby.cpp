#include "tools/demolobby/DemoLobby.h"

#include "games/board/GammonTable.h"
#include "games/board/LudoTable.h"
#include "games/board/PuzzleTable.h"
#include "games/board/QuadrelTable.h"
#include "games/board/SuperLudoTable.h"
#include "games/cards/HallTable.h"
#include "games/cards/RovantBingoTable.h"
#include "games/cards/SpadesTable.h"
#include "games/dice/DiceMessages.h"
#include "games/dice/PaintedTable.h"
#include "games/dice/PowerYatzyTable.h"
#include "games/dice/TripleYatzyTable.h"
#include "games/dice/YambTable.h"
#include "lobby/LobbyMessages.h"

#include <algorithm>
#include <cctype>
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

struct DemoUser {
    const char* name;
    std::uint8_t face;
    std::uint16_t room;
};
const DemoUser kUsers[] = {{kHost, 1, kLobbyRoom}, {kJoiners[0], 2, kLobbyRoom}, {kJoiners[1], 1, 2}, {kBystander, 3, kLobbyRoom}};

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool sameName(const std::string& a, const std::string& b) { return lower(a) == lower(b); }

bool isDemoUser(const std::string& name) {
    return std::any_of(std::begin(kUsers), std::end(kUsers), [&](const DemoUser& u) { return sameName(name, u.name); });
}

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

// The seed a game's clients are given; a table whose computer seats must draw what the
// clients draw is made with it.
std::uint32_t ClientSeed(std::uint32_t seed) { return seed % 1000000; }

template <class Table>
std::unique_ptr<TDiceTable> MakeSeatTable(std::int32_t players, std::int32_t matchlength, std::uint32_t seed) {
    return std::make_unique<Table>(players, matchlength, seed);
}

std::unique_ptr<TDiceTable> MakeGammonTable(std::int32_t, std::int32_t matchlength, std::uint32_t seed) {
    return std::make_unique<TGammonTable>(matchlength, seed);
}

std::unique_ptr<TDiceTable> MakeQuadrelTable(std::int32_t, std::int32_t matchlength, std::uint32_t seed) {
    return std::make_unique<TQuadrelTable>(matchlength, static_cast<std::int32_t>(ClientSeed(seed)));
}

std::unique_ptr<TDiceTable> MakePuzzleTable(std::int32_t, std::int32_t matchlength, std::uint32_t seed) {
    return std::make_unique<TPuzzleTable>(matchlength, ClientSeed(seed));
}

// A hall of game N: the user and the demo's own users, who play every round.
template <std::uint8_t N>
std::unique_ptr<TDiceTable> MakeHallTable(std::int32_t, std::int32_t, std::uint32_t seed) {
    auto table = std::make_unique<THallTable>(N, seed);
    table->AddBystander(kHost, 0);
    for (const char* joiner : kJoiners) table->AddBystander(joiner, 1);
    return table;
}
// A RovantBingo hall: the rounds with their spins, points and patterns.
std::unique_ptr<TDiceTable> MakeBingoTable(std::int32_t, std::int32_t, std::uint32_t seed) {
    auto table = std::make_unique<TRovantBingoTable>(seed);
    table->AddBystander(kHost, 0);
    for (const char* joiner : kJoiners) table->AddBystander(joiner, 1);
    return table;
}
// A hall's rounds and scores move on by the tenth of a second.
constexpr std::int32_t kHallClockMs = 100;

// The games the demo lobby runs tables of, one row a game: how many sit at a table, how
// many of the demo's users come to the user's own table, whether they sit as computer seats
// (one-byte seat names, played by the user's client) or under their names (played by the
// table), the table's maker, which of its messages wait for the pace, the step of the
// clock the pacer gives a table that plays by it (0: none), whether the hall's start
// button opens it (a hall game: its one seat is the user's, started at once), and the
// highest play-to value the table takes.
struct DemoGame {
    std::uint8_t number;
    const char* name;
    std::int32_t seats;
    std::int32_t joiners;
    bool computerNames;
    std::unique_ptr<TDiceTable> (*make)(std::int32_t players, std::int32_t matchlength, std::uint32_t seed);
    bool (*paced)(std::string_view payload, std::int32_t userSeat, std::int32_t turnSeat);
    std::int32_t clockMs = 0;
    bool hallStart = false;
    std::int64_t mostPlayTo = 9;
};

const DemoGame kDemoGames[] = {
    {kYatzy, "Yatzy", 4, 2, false, &MakeSeatTable<TYatzyTable>, &DicePaced},
    {kPainted, "Painted", 4, 2, false, &MakeSeatTable<TPaintedTable>, &DicePaced},
    {kTripleYatzy, "TripleYatzy", 2, 1, false, &MakeSeatTable<TTripleYatzyTable>, &DicePaced},
    {kYamb, "Yamb", 2, 1, false, &MakeSeatTable<TYambTable>, &DicePaced},
    {kPowerYatzy, "PowerYatzy", 2, 1, false, &MakeSeatTable<TPowerYatzyTable>, &DicePaced},
    {kGammon, "backgammon", 2, 1, false, &MakeGammonTable, &GammonPaced},
    {kLudo, "Ludo", 4, 3, true, &MakeSeatTable<TLudoTable>, &LudoPaced},
    {kSuperLudo, "SuperLudo", 4, 3, true, &MakeSeatTable<TSuperLudoTable>, &SuperLudoPaced},
    {kQuadrel, "Quadrel", 2, 1, true, &MakeQuadrelTable, &NeverPaced, TQuadrelTable::TickMs},
    {kPuzzle, "Puzzle", 2, 1, true, &MakePuzzleTable, &NeverPaced, TPuzzleTable::ClockMs},
    {kSpades, "Spades", 4, 3, false, &MakeSeatTable<TSpadesTable>, &SpadesPaced, 0, false, 400},
    {13, "RovantBingo", 1, 0, false, &MakeBingoTable, &NeverPaced, kHallClockMs, true},
    {14, "Pyramids", 1, 0, false, &MakeHallTable<14>, &NeverPaced, kHallClockMs, true},
    {15, "Zarvo", 1, 0, false, &MakeHallTable<15>, &NeverPaced, kHallClockMs, true},
    {16, "PyramidsPlus", 1, 0, false, &MakeHallTable<16>, &NeverPaced, kHallClockMs, true},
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

std::unique_ptr<TDiceTable> MakeTable(std::uint8_t game, std::int32_t players, std::int32_t matchlength,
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

DemoLobby::DemoLobby(Settings settings, Record record) : settings_(std::move(settings)), record_(std::move(record)) {
    seedState_ = settings_.seed ? settings_.seed : std::random_device()();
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
        if (paced_.empty() && !clockDue_) {
            paceWake_.wait(lock);
            continue;
        }
        auto wake = clockDue_ ? *clockDue_ : paced_.front().due;
        if (!paced_.empty()) wake = std::min(wake, paced_.front().due);
        paceWake_.wait_until(lock, wake);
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
    }
    user_.clear();
    hostTableOpen_ = false;
    userTables_.clear();
    game_.reset();
    hallOffered_ = 0;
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
    Send(Build(In::Adduser{.Face = 1, .Kind = 0, .Contact = 0, .Member = 1, .Flags = 0, .Name = user_}));
    for (const DemoUser& u : kUsers)
        Send(Build(In::Adduser{.Face = u.face, .Kind = 0, .Contact = 0, .Member = 1, .Flags = 0, .Name = u.name}));
    for (const DemoUser& u : kUsers)
        Send(Build(In::AddChatroomUser{.Room = u.room, .Icon = u.face, .Kind = 0, .Contact = 0, .Member = 1, .Flags = 0,
                                       .Name = u.name}));
    Send(Build(In::AddChatroomUser{.Room = kLobbyRoom, .Icon = 1, .Kind = 0, .Contact = 0, .Member = 1, .Flags = 0,
                                   .Name = user_}));
    Send(Build(In::Gotochatroom{.Room = kLobbyRoom}));
    Send(Build(In::Done{.SessionName = user_,
                        .WebKey = "demo",
                        .TitleSuffix = "Demo lobby",
                        .ServerId = 1,
                        .Kind = 0,
                        .Face = 1,
                        .UserId = 1000,
                        .WebHost = settings_.webHost}));
    Send(Build(In::SetUTC{.ServerUtcOffset = 0}));
    Send(Build(In::Fanstatus{.Member = 1}));
    const auto line = [this](const std::string& speaker, const std::string& text) {
        Send(Build(In::ReceiveText{.Room = kLobbyRoom, .NameFont = kNameFont, .TextFont = kTextFont,
                                   .Line = speaker + ": " + text}));
    };
    line(kHost, "Welcome to the demo lobby, " + user_ + "!");
    line(kBystander, "My table of Yatzy is open under Games: join it, or open one of your own.");
    ListHostTable();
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
    Send(Build(In::AddChatroomUser{.Room = enter.Room, .Icon = 1, .Kind = 0, .Contact = 0, .Member = 1, .Flags = 0,
                                   .Name = user_}));
    Send(Build(In::Gotochatroom{.Room = enter.Room}));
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
    const std::int64_t playTo =
        std::clamp<std::int64_t>(ParseDecimal(open.PlayToChoice).value_or(1), 1, FindDemoGame(open.Game)->mostPlayTo);
    userTables_.push_back({open.Game, user_, playTo, {}});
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
    // Backgammon, Quadrel and Puzzle need their second seat.
    if ((accept.Game == kGammon || accept.Game == kQuadrel || accept.Game == kPuzzle) && seats.size() != 2) return;
    // Spades needs all four.
    if (accept.Game == kSpades && seats.size() != 4) return;
    const std::int64_t playTo = it->playTo;
    userTables_.erase(it);
    Send(Build(In::DelGame{.Game = accept.Game, .DropJoins = 1, .Owner = user_}));
    StartGame(accept.Game, playTo, seats, false);
}

void DemoLobby::StartGame(std::uint8_t number, std::int64_t matchlength, const std::vector<std::string>& seats,
                          bool fromHostTable) {
    auto game = std::make_unique<Game>();
    game->number = number;
    game->names = seats;
    game->fromHostTable = fromHostTable;
    const auto players = static_cast<std::int32_t>(seats.size());
    const std::uint32_t seed = NextSeed();
    game->table = MakeTable(number, players, static_cast<std::int32_t>(matchlength), seed);
    In::StartGame start{.Game = number, .Seed = ClientSeed(seed), .Players = players, .Matchlength = matchlength};
    In::Newgamerunning running{.Game = number};
    std::string list;
    const bool computerNames = FindDemoGame(number)->computerNames;
    for (std::int32_t seat = 1; seat <= players; ++seat) {
        const bool person = seats[static_cast<std::size_t>(seat - 1)] == user_;
        // A computer seat of a game that names it by one byte below 10 is a computer player
        // to the user's client (which plays its turns where the game has an automatic player).
        const std::string name =
            person || !computerNames ? seats[static_cast<std::size_t>(seat - 1)] : std::string(1, static_cast<char>(seat));
        game->table->SetName(seat, name);
        game->table->SetComputer(seat, !person);
        if (person) game->userSeat = seat;
        start.Seats.push_back({name, std::to_string(kRating)});
        running.Players.push_back({name, std::to_string(kRating)});
        list += (seat > 1 ? ", " : "") + (person || !computerNames ? name : "computer " + std::to_string(seat));
    }
    start.PlayerNo = game->userSeat;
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
    }
    if (game_->table->Over()) EndGame();
}

void DemoLobby::SendOuts(const TDiceTable::TOutList& outs) {
    Game& game = *game_;
    const std::int32_t user = game.userSeat;
    for (const TDiceTable::TOut& out : outs) {
        if (out.Seat != 0 && out.Seat != user) continue;
        if (out.Payload.empty()) continue;
        const auto code = static_cast<std::uint8_t>(out.Payload[0]);
        if (code == dm::Turn) {
            const auto turn = dm::Read(out.Payload, game.table->MessageLimits());
            if (turn) game.turnSeat = turn->Index;
        }
        // A computer seat's moves go out at the pace a person could follow.
        const bool paced = FindDemoGame(game.number)->paced(out.Payload, user, game.turnSeat);
        if (code == dm::Closed) {
            // The result for the lobby goes out with the end of the game.
            const TDiceTable& table = *game_->table;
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
    const std::string key = game_->names.empty() ? std::string() : game_->names.front();
    game_.reset();
    Send(Build(In::DelGamerunning{.TableKey = key}));
    if (fromHostTable) ListHostTable();
}

}  // namespace demolobby
