#pragma once
#include "games/board/Ludo.h"
#include "games/common/GameRandom.h"
#include "tests/games/board/BoardMessages.h"
#include "tests/games/board/BoardWindowFixture.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace test {

// A Ludo window (Game is TLudo or a game built on it) with the moves its tests make: starting
// a game, fixing the next draws, placing pieces and pressing them.
template <class Game>
class LudoWindowOf : public BoardWindow<Game> {
protected:
    using BoardWindow<Game>::game;

    // My game at a table of Players seats, mine the first, its pieces already in the yard.
    Game* Started(std::int32_t players, std::int32_t mode = 1, std::vector<std::string> names = {}) {
        if (!this->Open(players, 1, 3, std::move(names))) return nullptr;
        this->Feed(board::Msg(Game::Started, {mode, 1}));
        Settle();
        this->TakeSent();
        return game;
    }
    // The generator's next draw: a value 1 .. N.
    void Draws(std::uint32_t n, std::int32_t value) {
        for (std::uint32_t state = 1;; ++state) {
            TGameRandom r(state);
            if (static_cast<std::int32_t>(r.Below(n)) + 1 == value) {
                game->Random.SetState(state);
                return;
            }
        }
    }
    // The next roll of the window's die shows Face.
    void RollNext(std::int32_t face) { Draws(6, face); }
    // My roll of Face, the die done rolling.
    void Roll(std::int32_t face) {
        RollNext(face);
        this->Click(game->RollButton);
        this->Tick(400);
    }
    // Runs the timers until no piece walks or glides any more.
    void Settle() {
        for (std::int32_t n = 0; n < 2000 && !AllIdle(); ++n) this->Tick(10);
    }
    bool AllIdle() const {
        return std::all_of(game->Bricks.begin(), game->Bricks.end(), [](const Ludo::TBrick* b) { return b->Idle(); });
    }
    // Puts pieces where a test wants them, at rest.
    struct TPlace {
        std::int32_t Seat, Index, Pos;
    };
    void Place(std::initializer_list<TPlace> places) {
        for (const TPlace& p : places) game->Board.Place(p.Seat, p.Index, p.Pos);
        game->PlaceAll();
    }
    void PressPiece(std::int32_t seat, std::int32_t index) {
        const Ludo::TBrick* b = game->BrickOf(seat, index);
        this->ClickAt(b->Visible().X + b->RestW / 2, b->Visible().Y + b->RestH / 2);
    }
    void PointAt(std::int32_t seat, std::int32_t index) {
        const Ludo::TBrick* b = game->BrickOf(seat, index);
        this->MoveTo(b->Visible().X + b->RestW / 2, b->Visible().Y + b->RestH / 2);
    }
    std::int32_t Pos(std::int32_t seat, std::int32_t index) const { return game->Board.Piece(seat, index).Pos; }
};

}  // namespace test
