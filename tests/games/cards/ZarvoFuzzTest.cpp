// Odd hall messages to Zarvo's window while it plays: cut short, the spins byte and the other
// fields at the edges of their ranges, spoiled, and new rounds, round ends and top-10 changes in
// every state, mid-spin and mid-change, with presses and pointer moves between them. Nothing may
// crash or trip the sanitizers, the final score goes at most once a round, and a spin still
// comes afterwards.
#include "games/cards/Zarvo.h"
#include "tests/games/cards/HallFixture.h"
#include "tests/games/cards/HallOddMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarvo_fuzz_test {
namespace {

using test::HallFields;
using test::HallMsg;
namespace odd = test::odd;

constexpr std::int32_t kEdges[] = {0, 1, 2, 8, 9, ',', '0', '9', 12, 100, 127, 128, 233, 255};
constexpr std::int32_t kFieldEdges[] = {0, 1, 8, '9', 255};

std::vector<std::string> Templates(odd::TRandom& r) {
    const char bought = odd::Below(r, 3) ? '\x01' : '\0';
    const char spins = static_cast<char>(odd::Below(r, 4) ? 1 + odd::Below(r, 30) : odd::Below(r, 256));
    return {
        HallMsg(233, std::string(1, spins) + "\x05" + static_cast<char>(1 + odd::Below(r, 3)) + test::OddHallTime(r, 300) +
                         HallFields({"0", "0", "0"})),
        HallMsg(236, std::string(1, bought) + test::OddHallTime(r, 300)),
        HallMsg(237, std::string(1, bought) + test::OddHallTime(r, 300)),
        HallMsg(238),
        HallMsg(239, std::string(1, bought) + test::OddHallTime(r, 300) + HallFields({"1", "40", "30"})),
        HallMsg(241, "\x01" "Bob\x08" + std::to_string(odd::Below(r, 5000))),
        HallMsg(246),
    };
}

class ZarvoFuzz : public test::OddHallWindow<test::HallWindow<TZarvo>> {
protected:
    void NewRound() {
        ASSERT_NE(Enter(), nullptr);
        Feed(HallMsg(233, std::string("\x14") + "\x05\x01" "0030" + HallFields({"0", "0", "0"})));
        Feed(HallMsg(237, std::string("\x01") + "0100"));
        ASSERT_EQ(game->State(), THallGame::Running);
        ++stays;
    }
    // The user does something: a press or a move over a card's cell, or anywhere on the board.
    void Act(odd::TRandom& r) {
        const auto& views = game->Cards->Views();
        std::int32_t x = 20 + odd::Below(r, 680), y = 125 + odd::Below(r, 560);
        if (!views.empty() && odd::Below(r, 2)) {
            const TCardData& view = *views[static_cast<std::size_t>(odd::Below(r, static_cast<std::int32_t>(views.size())))];
            if (!view.Cells.empty()) {
                const TRect& hit = view.Cells[static_cast<std::size_t>(odd::Below(r, static_cast<std::int32_t>(view.Cells.size())))].Hit;
                x = hit.Left + 10;
                y = hit.Top + 10;
            }
        }
        if (odd::Below(r, 3))
            ClickAt(x, y);
        else
            game->PointerMove(x, y);
    }
};

TEST_F(ZarvoFuzz, OddMessagesMidSpinAndMidChangeNeverCrashAndASpinStillComes) {
    odd::TRandom r(20260147);
    const std::vector<std::string> stream =
        odd::Stream(r, Templates, 200, {.FieldEdges = kFieldEdges, .SpoilEdges = kEdges, .Fields = 6, .MaxTail = 12});
    if (!FeedRounds(r, stream, [this] { NewRound(); }, [this](odd::TRandom& rng) {
            if (odd::Below(rng, 3) == 0) Act(rng);
            // Now and then long enough for a spin to stop or a change to step on.
            if (odd::Below(rng, 3) == 0) Tick(odd::Below(rng, 12) == 0 ? 1300 : 10 * odd::Below(rng, 6));
        }))
        return;
    // A spin still comes and stops on numbers or stars.
    NewRound();
    EXPECT_TRUE(game->Spinning());
    Tick(1420);
    EXPECT_FALSE(game->Spinning());
    for (const ZarvoModel::TSpinner& s : game->Board.Spins()) EXPECT_NE(s.Value, 0);
    EXPECT_TRUE(game->InputActive || game->Spinning() || game->FinalSent());
    EXPECT_GT(stays, 2) << "messages in the wrong state ended stays";
}

}  // namespace
}  // namespace zarvo_fuzz_test
