// Odd hall messages to the two solitaires while they play: cut short, fields at the edges of
// their ranges, spoiled, deal lists short, long, repeated and out of range, new boards in every
// state, all of it mid-flight, mid-slide and mid-deal. Nothing may crash or trip the
// sanitizers, the final score goes at most once a round, and a card still plays afterwards.
#include "games/cards/Pyramids.h"
#include "games/cards/PyramidsPlus.h"
#include "tests/games/cards/HallOddMessages.h"
#include "tests/games/cards/PyramidsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace pyramids_fuzz_test {
namespace {

using test::HallFields;
using test::HallMsg;
namespace odd = test::odd;

constexpr std::int32_t kEdges[] = {0, 1, 2, 8, 9, ',', '0', '9', 52, 53, 54, 57, 58, 59, 127, 128, 233, 252, 255};
// What each field is set to in turn.
constexpr std::int32_t kFieldEdges[] = {0, 1, 8, ',', '9', 58, 59, 255};

// A deal list: mostly the 58 cards shuffled, else short, long, with a card twice or one out of
// range.
std::string Deal(odd::TRandom& r) {
    std::string order(58, '\0');
    std::iota(order.begin(), order.end(), '\x01');
    std::shuffle(order.begin(), order.end(), r);
    switch (odd::Below(r, 6)) {
        case 0: return order.substr(0, static_cast<std::size_t>(odd::Below(r, 58)));
        case 1: return order + static_cast<char>(1 + odd::Below(r, 58));
        case 2: order[static_cast<std::size_t>(odd::Below(r, 58))] = order[0]; return order;
        case 3: order[static_cast<std::size_t>(odd::Below(r, 58))] = static_cast<char>(59 + odd::Below(r, 197)); return order;
        default: return order;
    }
}

std::string Bonuses(odd::TRandom& r) {
    switch (odd::Below(r, 4)) {
        case 0: return std::to_string(odd::Below(r, 30)) + "," + std::to_string(odd::Below(r, 90));
        case 1: return "10,x,200";
        default:
            return std::to_string(odd::Below(r, 30)) + "," + std::to_string(odd::Below(r, 90)) + "," +
                   std::to_string(odd::Below(r, 400));
    }
}

template <class Game>
constexpr bool kPlus = Game::Number == TPyramidsPlus::Number;

template <class Game>
std::vector<std::string> Templates(odd::TRandom& r) {
    const char bought = odd::Below(r, 3) ? '\x01' : '\0';
    const std::string initPart = kPlus<Game> ? std::string() : Bonuses(r) + "\x08";
    const std::string startPart = kPlus<Game> ? Deal(r) : std::string();
    return {
        HallMsg(233, initPart + "\x05" + static_cast<char>(1 + odd::Below(r, 3)) + test::OddHallTime(r, 300) + HallFields({"0", "0", "0"})),
        HallMsg(236, std::string(1, bought) + test::OddHallTime(r, 300)),
        HallMsg(237, startPart + bought + test::OddHallTime(r, 300)),
        HallMsg(238),
        HallMsg(239, std::string(1, bought) + test::OddHallTime(r, 300) + HallFields({"1", "40", "30"})),
        HallMsg(241, "\x01" "Bob\x08" + std::to_string(odd::Below(r, 500))),
        HallMsg(252, Deal(r)),
        HallMsg(252, Deal(r)),
        HallMsg(246),
    };
}

template <class Game>
class Fuzz : public test::OddHallWindow<test::SolitaireWindow<Game>> {
protected:
    std::string GoodInit() const {
        return HallMsg(233, std::string(kPlus<Game> ? "" : "10,50,200\x08") + "\x05\x01" "0030" + HallFields({"0", "0", "0"}));
    }
    std::string GoodStart() const {
        std::string order(58, '\0');
        std::iota(order.begin(), order.end(), '\x01');
        return HallMsg(237, (kPlus<Game> ? order : std::string()) + "\x01" "0100");
    }
    // A round being played: Into a fresh stay, bought.
    void NewRound() {
        ASSERT_NE(this->Enter(), nullptr);
        this->Feed(GoodInit());
        this->Feed(GoodStart());
        ASSERT_EQ(this->game->State(), THallGame::Running);
        ++this->stays;
    }
    // The user does something: a press on a card, the waste or nowhere, or the right button.
    void Act(odd::TRandom& r) {
        switch (odd::Below(r, 4)) {
            case 0: this->RightClickAt(300, 300); break;
            case 1: this->ClickAt(640, 570); break;
            default: this->ClickAt(20 + odd::Below(r, 680), 150 + odd::Below(r, 480)); break;
        }
    }
    void Run(std::uint32_t seed) {
        odd::TRandom r(seed);
        const std::vector<std::string> stream =
            odd::Stream(r, Templates<Game>, 200, {.FieldEdges = kFieldEdges, .SpoilEdges = kEdges, .Fields = 6, .MaxTail = 12});
        // Mid-flight, mid-slide and mid-deal: a press, a few ticks.
        if (!this->FeedRounds(r, stream, [this] { NewRound(); }, [this](odd::TRandom& rng) {
                if (odd::Below(rng, 4) == 0) Act(rng);
                if (odd::Below(rng, 3) == 0) this->Tick(10 * odd::Below(rng, 6));
            }))
            return;
        // A card still plays.
        NewRound();
        this->Settle();
        for (std::int32_t draws = 0; draws < 17 && !this->game->Animating(); ++draws) {
            PlayAny();
            if (this->game->Animating()) break;
            this->RightClickAt(300, 300);
            this->Settle();
        }
        EXPECT_TRUE(this->game->Flying());
        this->Settle();
        EXPECT_TRUE(this->game->InputActive || this->game->FinalSent());
        EXPECT_GT(this->stays, 2) << "messages in the wrong state ended stays";
    }
    void PlayAny();
};

template <>
void Fuzz<TPyramids>::PlayAny() {
    for (std::int32_t i = 28; i >= 1; --i) {
        const auto& p = game->Board.Place(i);
        if (p.Open && game->Board.CanPlay(p.Card)) {
            PressCard(p.Rect);
            return;
        }
    }
}

template <>
void Fuzz<TPyramidsPlus>::PlayAny() {
    for (std::int32_t i = 5; i >= 1; --i)
        for (std::int32_t j = 1; j <= 8; ++j) {
            const auto& p = game->Board.Place(j, i);
            if (p.Open && game->Board.CanPlay(p.Card)) {
                PressCard(p.Rect);
                return;
            }
        }
}

using PyramidsFuzz = Fuzz<TPyramids>;
using PyramidsPlusFuzz = Fuzz<TPyramidsPlus>;

TEST_F(PyramidsFuzz, OddMessagesMidPlayNeverCrashAndACardStillPlays) { Run(20260146); }

TEST_F(PyramidsPlusFuzz, OddMessagesAndDealListsMidPlayNeverCrashAndACardStillPlays) { Run(20260316); }

}  // namespace
}  // namespace pyramids_fuzz_test
