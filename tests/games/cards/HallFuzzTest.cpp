// Odd hall messages fed to the frame in each state of the client, and to a watched hall: cut
// short, fields at the edges of their ranges, spoiled, unknown codes. Nothing may crash or
// trip the sanitizers; a number that is none is a data error; the state machine holds (a
// message in the wrong state, or of the round's course that cannot be read, ends the stay,
// once) and a round still plays afterwards.
#include "games/cards/HallGame.h"
#include "lobby/hall/GamePreview.h"
#include "tests/games/cards/HallFixture.h"
#include "tests/games/cards/HallOddMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace hall_fuzz_test {
namespace {

using test::HallFields;
using test::HallMsg;
using test::TProbeHall;
namespace odd = test::odd;

std::string Top3(odd::TRandom& r) {
    std::string list = HallFields({std::to_string(odd::Below(r, 6)), std::to_string(odd::Below(r, 500)), "10"});
    for (std::int32_t i = odd::Below(r, 4); i > 0; --i) list += "\x08" + HallFields({"Bob", "77", "20"});
    return list;
}

// A well-formed message of every code the frame reads, fields drawn around their ranges.
std::vector<std::string> Templates(odd::TRandom& r) {
    const char bought = odd::Below(r, 2) ? '\x01' : '\0';
    std::string part;
    for (std::int32_t i = odd::Below(r, 3); i > 0; --i) part += static_cast<char>(odd::Below(r, 256));
    return {
        std::string("\x09\x01\x01\x02\x01") + "Bob: hi\x01",
        HallMsg(85, "\x01" "http://127.0.0.1/banner"),
        HallMsg(233, std::string(1, '\x05') + static_cast<char>(1 + odd::Below(r, 3)) + test::OddHallTime(r, 6000) + Top3(r)),
        HallMsg(234, HallFields({"Bob", "1", std::to_string(odd::Below(r, 4)), "Cid", "2", "1"})),
        HallMsg(235, HallFields({"Bob", std::to_string(odd::Below(r, 900)), "1", "Dan", "5", "0"})),
        HallMsg(236, std::string(1, bought) + test::OddHallTime(r, 6000)),
        HallMsg(237, part + bought + test::OddHallTime(r, 6000)),
        HallMsg(238),
        HallMsg(239, std::string(1, bought) + test::OddHallTime(r, 6000) + Top3(r)),
        HallMsg(241, std::string(1, bought) + "Eve\x08" + std::to_string(odd::Below(r, 2000))),
        HallMsg(242, "Eve"),
        HallMsg(243, std::to_string(odd::Below(r, 30)) + "," + std::to_string(odd::Below(r, 30))),
        HallMsg(244, HallFields({"Fay", "3", std::to_string(odd::Below(r, 3))})),
        HallMsg(245, "Fay"),
        HallMsg(246),
        std::string("\xFB\x02\x01") + "Gus: hello\x01",
        HallMsg(252, part),
    };
}

constexpr std::int32_t kEdges[] = {0, 1, 2, 3, 8, 9, '0', '9', ':', 127, 128, 233, 254, 255};

// The good messages that bring a fresh stay to a state of the client.
std::vector<std::string> Into(THallGame::TState state) {
    const std::string init = HallMsg(233, std::string("\x05\x01") + "0030" + HallFields({"0", "0", "0"}));
    switch (state) {
        case THallGame::Joined:
            return {};
        case THallGame::Waiting:
            return {init};
        case THallGame::Running:
            return {init, HallMsg(237, std::string("\x01") + "0100")};
        default:
            return {init, HallMsg(237, std::string("\x01") + "0100"), HallMsg(238)};
    }
}

// Whether the message's code may come only in another state than the client's: the hall's
// lists only before the init, as the round's course does.
bool WrongState(const std::string& message, THallGame::TState state) {
    const std::uint8_t code = message.empty() ? 0 : static_cast<std::uint8_t>(message[0]);
    if (code == 234 || code == 235) return state != THallGame::Joined;
    return test::RoundWrongState(message, state);
}

class HallFuzz : public test::OddHallWindow<test::HallWindow<TProbeHall>> {
protected:
    void NewStay(THallGame::TState state, bool watched) {
        if (watched) {
            // A watched game that went closed its preview, which left the hall's list.
            if (std::find(hall->Previews.begin(), hall->Previews.end(), &preview) == hall->Previews.end())
                hall->Previews.push_back(&preview);
            this->watching = true;
            game = dynamic_cast<TProbeHall*>(hall->CreateGame(*hall->FindGame(TProbeHall::Number), 1, 1, 1, 1, "", 1));
            ASSERT_NE(game, nullptr);
            game->OnSent = [this](const std::string& payload) { sent.push_back(payload); };
            game->Start();
        } else {
            ASSERT_NE(Enter(), nullptr);
        }
        game->FreedCount = &freed;
        for (const std::string& m : Into(state)) Feed(m);
        ASSERT_EQ(game->State(), state);
        (void)TakeSent();
        ++stays;
    }
    bool Running() const { return freed < stays; }
    void ExpectHolds() {
        ASSERT_TRUE(game->State() == THallGame::Joined || game->Phase == game->State());
        if (game->Bought) {
            ASSERT_EQ(game->State(), THallGame::Running);
        }
    }

    void Fuzz(std::uint32_t seed, bool watched) {
        preview.Table = 1;
        odd::TRandom r(seed);
        const std::vector<std::string> stream =
            odd::Stream(r, Templates, 600, {.FieldEdges = kEdges, .SpoilEdges = kEdges, .Fields = 7, .MaxTail = 12});
        std::int32_t state = 0;
        NewStay(THallGame::Joined, watched);
        std::int32_t fed = 0;
        for (const std::string& m : stream) {
            if (!Running()) {
                // The stay ended, once: one leave byte, from a watched hall too.
                EXPECT_EQ(TakeSent(THallGame::Leave).size(), 1u);
                state = (state + 1) % 4;
                NewStay(static_cast<THallGame::TState>(state), watched);
            }
            // A message in the wrong state ends the stay whatever its bytes: one in sixteen of
            // them is enough to see that again and again, and the others' bytes go on to be
            // read in the states that take them.
            if (WrongState(m, game->State()) && odd::Below(r, 16) != 0) continue;
            Offer(m);
            if (++fed % 23 == 0) Tick(10 * odd::Below(r, 40));
            if (Running()) ExpectHolds();
            if (HasFatalFailure()) return;
        }
        if (Running()) game->LeaveGame();
        EXPECT_GT(dataErrors, 0) << "numbers that are none were reported";
        EXPECT_GT(stays, 8) << "messages in the wrong state ended stays";
        if (watched) {
            EXPECT_EQ(TakeSent(), (std::vector<std::string>{"\x19"})) << "a watched hall sends only its leave";
            hall->Previews.clear();
            watching = false;
        }
        // A round still plays.
        NewStay(THallGame::Waiting, false);
        for (const std::string& m : {HallMsg(237, std::string("\x01") + "0100"), HallMsg(238),
                                     HallMsg(239, std::string("\x01") + "0030" + HallFields({"1", "5", "30"}))})
            Feed(m);
        EXPECT_EQ(game->State(), THallGame::Waiting);
        EXPECT_TRUE(Running());
    }

    TGamePreview preview;
    std::int32_t freed = 0;
};

TEST_F(HallFuzz, OddMessagesInEveryStateOfTheClientNeverCrashAndTheStateMachineHolds) { Fuzz(20261216, false); }

TEST_F(HallFuzz, OddMessagesNeverCrashAWatchedHall) { Fuzz(61220262, true); }

}  // namespace
}  // namespace hall_fuzz_test
