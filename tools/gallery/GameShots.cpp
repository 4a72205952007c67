/*
 * Builds the hall that the game shots open games from, with the program's folder pointed at the
 * demo data while the object lives, and encodes the messages the shots feed to games.
 */
#include "tools/gallery/GameShots.h"

#include "core/MyStrings.h"
#include "games/GameRegistry.h"
#include "games/common/GameRandom.h"

namespace gallery {

GameShots::GameShots(Gallery& g, const std::string& dataFolder) : g_(g) {
    SetExeFolder(dataFolder);
    hall_ = std::make_unique<TGames>();
    RegisterGames(*hall_);
    hall_->ReadSettings();
}

GameShots::~GameShots() {
    hall_.reset();
    SetExeFolder("");
}

std::string ByteMessage(std::uint8_t code, std::initializer_list<std::int32_t> values) {
    std::string out(1, static_cast<char>(code));
    // Each value keeps only its low byte, so 300 goes out as 44.
    for (const std::int32_t v : values) out += static_cast<char>(static_cast<std::uint8_t>(v));
    return out;
}

std::string FieldMessage(std::uint8_t code, const std::string& body) {
    return std::string(1, static_cast<char>(code)) + body + '\x01';
}

std::uint32_t StateRolling(std::int32_t face) {
    for (std::uint32_t state = 1;; ++state) {
        TGameRandom r(state);
        if (r.Face() == face) return state;
    }
}

}  // namespace gallery
