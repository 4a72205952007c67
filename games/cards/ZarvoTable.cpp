/*
 * Gives a bystander a multiple of five plus a randomly picked points-table entry.
 */
#include "games/cards/ZarvoTable.h"

std::int32_t TZarvoTable::BystanderGain() {
    static constexpr std::int32_t kCards[] = {0, 0, 8, 20, 40, 60, 90, 100};
    return 5 * (1 + static_cast<std::int32_t>(Random().Below(4))) + kCards[Random().Below(8)];
}
