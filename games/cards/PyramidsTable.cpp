/*
 * The hall side of both games. Pyramids names its bonuses in the init, PyramidsPlus shuffles a
 * 58-card order for each round's start and for each reported cleared board, and both make up
 * bystanders' gains.
 */
#include "games/cards/PyramidsTable.h"

#include <utility>

std::string TPyramidsTable::InitPart() { return std::string(kBonuses) + kSeparator; }

std::int32_t TPyramidsTable::BystanderGain() {
    // One to four cards, each worth 1..13 times its place in the streak, and one chance in six of
    // 50 more.
    const auto cards = 1 + static_cast<std::int32_t>(Random().Below(4));
    std::int32_t gain = 0;
    for (std::int32_t streak = 1; streak <= cards; ++streak)
        gain += (1 + static_cast<std::int32_t>(Random().Below(13))) * streak;
    return gain + (Random().Below(6) == 0 ? 50 : 0);
}

std::string TPyramidsPlusTable::Order() {
    std::string order;
    for (std::int32_t card = 1; card <= Cards; ++card) order += static_cast<char>(card);
    // Swaps each position, from the end down, with a random one at or before it.
    for (std::size_t i = order.size() - 1; i > 0; --i)
        std::swap(order[i], order[Random().Below(static_cast<std::uint32_t>(i + 1))]);
    return order;
}

void TPyramidsPlusTable::RoundStarts() {
    roundOrder_ = Order();
    lastOrder_.clear();
    cleared_ = 0;
}

std::string TPyramidsPlusTable::RoundPart() { return roundOrder_; }

void TPyramidsPlusTable::ReceiveOwn(std::uint8_t code, std::string_view rest, TOutList& out) {
    // Only the user's boards of the running round get a new one.
    if (code != BoardCleared || rest.empty() || Phase() != TPhase::Running || !Bought()) return;
    ++cleared_;
    lastOrder_ = Order();
    ToUser(out, Message(Deal, lastOrder_));
}

std::int32_t TPyramidsPlusTable::BystanderGain() {
    // A run of cards scores 1, 2, 3, ...
    const auto cards = 1 + static_cast<std::int32_t>(Random().Below(6));
    // Three cards give 1 + 2 + 3 = 6.
    return cards * (cards + 1) / 2;
}
