#include "lobby/hall/Games.h"

#include "core/Exception.h"
#include "core/MyTimer.h"
#include "gfx/Components.h"
#include "lobby/hall/BaseGame.h"
#include "lobby/hall/GamePreview.h"
#include "lobby/hall/Tour.h"
#include "lobby/net/Client.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/net/LobbyMessages.h"

#include <algorithm>
#include <limits>
#include <string>

TGames* GameHall = nullptr;

bool IsHallGame(std::int32_t gameNumber) {
    const TGame* type = GameHall ? GameHall->FindGame(gameNumber) : nullptr;
    return type && type->HallGame;
}

bool IsMemberOnlyGame(std::int32_t gameNumber) {
    const TGame* type = GameHall ? GameHall->FindGame(gameNumber) : nullptr;
    return type && type->MemberOnly;
}

namespace {

// Numbers from the server are 64-bit text; a game takes 32 bits.
std::int32_t ToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

void FreeHallList(TMultilist*& list) {
    if (!list) return;
    FreeObject(list->Icons);
    list->Icons = nullptr;
    FreeObject(list);
    list = nullptr;
}

// ---- TGame -----------------------------------------------------------------------------

TGame::TGame(TGames& hall, std::int32_t number) : Number(number), hall_(hall) {}

TGame::~TGame() {
    FreeObject(PlayToMenu);
    FreeHallList(CreatedList);
    FreeHallList(CreatedList2);
    FreeHallList(JoinsList);
    FreeHallList(RunningList);
    FreeObject(WithdrawTimer);
    FreeObject(PreviewButton);
    FreeObject(InfoButton);
}

// ---- TGames ----------------------------------------------------------------------------

TGames::TGames() = default;

TGames::~TGames() {
    // Games point at their records and at this registry, so they go first.
    if (ActiveGame) FreeObject(ActiveGame);
    ActiveGame = nullptr;
    // The watched games and the previews, then the views (none left when the lobby window
    // freed them).
    FreeViews();
    for (TGamePreview* preview : std::vector<TGamePreview*>(Previews))
        if (preview->Game) FreeObject(preview->Game);
    for (TGamePreview* preview : std::vector<TGamePreview*>(Previews)) ClosePreview(preview);
    FreeObject(GameHint);
}

TGame& TGames::Register(std::int32_t number) {
    auto record = std::make_unique<TGame>(*this, number);
    TGame& result = *record;
    const auto at = std::upper_bound(games_.begin(), games_.end(), number,
                                     [](std::int32_t n, const std::unique_ptr<TGame>& g) { return n < g->Number; });
    const bool first = games_.empty() && SelectedType == -1;
    games_.insert(at, std::move(record));
    if (first) SelectedType = number;
    return result;
}

TGame* TGames::FindGame(std::int32_t number) const {
    for (const auto& game : games_)
        if (game->Number == number) return game.get();
    return nullptr;
}

TGame* TGames::GetGame(std::int32_t index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return games_[static_cast<std::size_t>(index)].get();
}

std::int32_t TGames::MaxNumber() const { return games_.empty() ? 0 : games_.back()->Number; }

TGame* TGames::TestEntryGame() const {
    for (const auto& game : games_)
        if (game->TestEntry) return game.get();
    return nullptr;
}

void TGames::ReadSettings() {
    for (const auto& game : games_) game->Name = GetLangText("Game" + std::to_string(game->Number), "Gamename");
    const std::int32_t test = LayoutInt(GetLayoutEntry("Games", "TestEntry"), 0);
    for (const auto& game : games_) game->TestEntry = test != 0 && game->Number == test;
}

TBaseGame* TGames::CreateGame(TGame& type, std::int32_t players, std::int32_t playerNo, std::int32_t seed,
                              std::int32_t matchlength, const std::string& level, std::int32_t table) {
    if (!type.GameClass) throw Exception("No game class registered for game " + std::to_string(type.Number));
    // A table nobody watches any more (its preview was closed meanwhile) gets no game.
    if (table >= 1 && !FindPreview(table)) return nullptr;
    if (table == 0 && ActiveGame) {
        // One game of my own at a time: the one still running goes before the new one.
        TBaseGame* old = ActiveGame;
        const bool inCall = !old->IsUnlocked();
        FreeObject(old);
        if (inCall) {
            // It goes when its own call returns, no longer as my game: the lobby forgets
            // it now.
            ActiveGame = nullptr;
            FreeObject(GameHint);
            GameHint = nullptr;
        }
    }

    TGameParams params;
    params.GameType = &type;
    params.Client = LobbyNet;
    params.GameNumber = type.Number;
    params.PlayerClass = type.PlayerClass;
    // The seats a type has are all there is: counts and seat numbers beyond them are
    // not taken.
    params.Players = std::clamp(players, 0, type.MaxPlayers);
    params.PlayerNo = std::clamp(playerNo, 1, std::max(1, type.MaxPlayers));
    params.Seed = seed;
    params.Matchlength = matchlength;
    params.Level = level;
    params.Table = table;
    TBaseGame* game = type.GameClass(params);
    if (table == 0) ActiveGame = game;
    return game;
}

void TGames::StartOwnGame(const LobbyMessages::In::StartGame& message) {
    CurrentGame = message.Game;
    TGame* type = FindGame(message.Game);
    if (!type) throw Exception("Unknown game " + std::to_string(message.Game) + " in StartGame");
    TBaseGame* game = CreateGame(*type, ToInt32(message.Players), ToInt32(message.PlayerNo), ToInt32(message.Seed),
                                 ToInt32(message.Matchlength), message.Level, 0);
    if (!game) return;
    for (std::size_t i = 0; i < message.Seats.size(); ++i) {
        TBasePlayer* seat = game->GetPlayer(static_cast<std::int32_t>(i) + 1);
        if (!seat) continue;
        seat->SetName(message.Seats[i].Name);
        seat->Info = message.Seats[i].Info;
    }
    CallGuard guard(*game);
    game->Start();
    if (guard.unlock()) return;  // the game left while its screen was built
    if (ActiveGame == game && OnGameStarted) OnGameStarted(game);
}

TBaseGame* TGames::StartTestGame(TGame& type) {
    SoundEnabled = true;
    TBaseGame* game = CreateGame(type, type.TestPlayers, type.TestPlayerNo, type.TestSeed, type.TestMatchlength,
                                 type.TestLevel, 0);
    if (!game) return nullptr;
    // Every seat the game made, not only the test's count of players: a game that deals to all
    // of its seats (Spades' four) names each of them.
    for (std::int32_t k = 1; k <= static_cast<std::int32_t>(game->PlayerList.size()); ++k) {
        TBasePlayer* seat = game->GetPlayer(k);
        if (!seat) continue;
        seat->SetName(k == 1 ? "Tester1" : ComputerSeatName(k));
        seat->Info = std::to_string(k);
    }
    CallGuard guard(*game);
    game->Start();
    if (!game->ReleaseRequested()) game->StartTestGame();
    return guard.unlock() ? nullptr : game;
}

void TGames::HandleOwnGameMessage(std::string payload) {
    if (ActiveGame) ActiveGame->ReceiveGameMessage(std::move(payload));
}

TGamePreview* TGames::FindPreview(std::int32_t table) const {
    for (TGamePreview* preview : Previews)
        if (preview->Table == table) return preview;
    return nullptr;
}

void TGames::FreeEndBanner(TGamePreview* preview) {
    FreeObject(preview->EndText);
    preview->EndText = nullptr;
    FreeObject(preview->EndBanner);
    preview->EndBanner = nullptr;
}

void TGames::ClosePreview(TGamePreview* preview) {
    if (!preview) return;
    Previews.erase(std::remove(Previews.begin(), Previews.end(), preview), Previews.end());
    FreeObject(preview->EndTimer);
    preview->EndTimer = nullptr;
    FreeEndBanner(preview);
    FreeObject(preview->TableImage);
    preview->TableImage = nullptr;
    preview->Game = nullptr;
    if (preview->OwnWindow) {
        FreeObject(preview->Menu);
        FreeHallList(preview->PlayerList);
        FreeObject(preview->Painter);
        FreeObject(preview->Form);
        delete preview;
        return;
    }
    if (preview->PlayerList) preview->PlayerList->Clear();
}
