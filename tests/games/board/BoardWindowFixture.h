#pragma once
#include "lobby/hall/GamePreview.h"
#include "tests/games/GameWindowFixture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace test {

// Each byte of a payload as a number.
inline std::vector<std::int32_t> BytesOf(const std::string& payload) {
    std::vector<std::int32_t> out;
    for (const char c : payload) out.push_back(static_cast<std::uint8_t>(c));
    return out;
}

// A board game's window that a test may also open as a watched table.
template <class Game>
class BoardWindow : public DiceWindow<Game> {
protected:
    // The window of watched table 1 with Players seats, made but not started yet: what it
    // sends is recorded.
    Game* Watched(std::int32_t players = 2) {
        preview_.Table = 1;
        this->hall->Previews.push_back(&preview_);
        this->watching = true;
        this->game = dynamic_cast<Game*>(this->hall->CreateGame(*this->hall->FindGame(Game::Number), players, 1, 1, 3, "", 1));
        if (this->game) this->game->OnSent = [this](const std::string& payload) { this->sent.push_back(payload); };
        return this->game;
    }
    // Leaves the watched table and forgets it.
    void StopWatching() {
        this->game->LeaveGame();
        this->game = nullptr;
        this->hall->Previews.clear();
    }

private:
    TGamePreview preview_;
};

}  // namespace test
