#pragma once
// The game windows' shots: a game made by the hall as for a table, its window drawn over the
// shot's form.
#include "lobby/hall/BaseGame.h"
#include "lobby/hall/Games.h"
#include "tools/gallery/Gallery.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace gallery {

// The game types as the client registers them, read from the demo data in DataFolder, which is
// the program's folder while the object lives.
class GameShots {
public:
    GameShots(Gallery& g, const std::string& dataFolder);
    // The hall goes, then the program's folder.
    ~GameShots();
    GameShots(const GameShots&) = delete;
    GameShots& operator=(const GameShots&) = delete;

    TGames& Hall() { return *hall_; }

    // A game of Type as the hall makes it for a table of as many seats as Names, mine the
    // first: kept by the gallery until the shot's end, its seats named, Prepare run on it and
    // the game started. None where the type makes none.
    template <class Game>
    Game* Open(TGame& type, const std::vector<std::string>& names, std::int32_t seed, std::int32_t matchlength,
               const std::function<void(Game&)>& prepare = {}) {
        auto* game = dynamic_cast<Game*>(
            hall_->CreateGame(type, static_cast<std::int32_t>(names.size()), 1, seed, matchlength, "", 0));
        if (!game) return nullptr;
        g_.Keep(game);
        for (std::size_t seat = 0; seat < names.size(); ++seat)
            game->GetPlayer(static_cast<std::int32_t>(seat + 1))->SetName(names[seat]);
        if (prepare) prepare(*game);
        game->Start();
        return game;
    }
    // The same for Game's own type.
    template <class Game>
    Game* Open(const std::vector<std::string>& names, std::int32_t seed, std::int32_t matchlength,
               const std::function<void(Game&)>& prepare = {}) {
        return Open<Game>(*hall_->FindGame(Game::Number), names, seed, matchlength, prepare);
    }

    // One shot of a game's window: Build opens the game into Game and brings it into the
    // state to show; the window is drawn over the shot's form where it has pixels.
    template <class Game>
    void Shot(const std::string& name, std::int32_t width, std::int32_t height, Game*& game,
              const std::function<void()>& build) {
        g_.Shot(
            name, width, height, [&](TMygfx*) { build(); },
            [&](TPBitmap& buffer) { CopyWindow(game ? game->Screen : nullptr, buffer); });
    }

private:
    Gallery& g_;
    std::unique_ptr<TGames> hall_;
};

// A game message of one byte for the code and one for each value.
std::string ByteMessage(std::uint8_t code, std::initializer_list<std::int32_t> values);
// A game message of the code, a body of fields and the closing field mark.
std::string FieldMessage(std::uint8_t code, const std::string& body);
// A state of the die's generator whose next roll is Face.
std::uint32_t StateRolling(std::int32_t face);

}  // namespace gallery
