#pragma once
#include "games/cards/HallGame.h"
#include "games/cards/HallTable.h"
#include "platform/SoundRecording.h"
#include "platform/Text.h"
#include "tests/games/GameWindowFixture.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace test {
// The hall's messages, for a test to take in whole.
inline namespace hall_messages {

// A hall game's message as the server sends it: the code, the body, the byte that ends it.
inline std::string HallMsg(std::uint8_t code, const std::string& body = {}) {
    return std::string(1, static_cast<char>(code)) + body + '\x01';
}
// Fields joined by the byte 8.
inline std::string HallFields(std::initializer_list<std::string> fields) {
    std::string out;
    for (const std::string& f : fields) out += (out.empty() ? "" : "\x08") + f;
    return out;
}
// The round's start with nothing of the game's own: bought or watched, its time.
inline std::string HallRoundStart(bool bought = true, const std::string& time = "0130") {
    return HallMsg(237, std::string(1, bought ? '\x01' : '\0') + time);
}
inline std::string HallRoundEnd() { return HallMsg(238); }
// The scores the window sends: the final one, and the progress on the way.
inline std::string FinalScore(std::int32_t score) { return "\xF9" + std::to_string(score) + "\x01"; }
inline std::string ProgressScore(std::int32_t score) { return "\xF8" + std::to_string(score) + "\x01"; }

}  // namespace hall_messages

// Sounds go to a recording for the fixture's length.
struct RecordedSounds {
    RecordedSounds() {
        SetSoundOutput(&output);
        SoundEnabled = true;
    }
    ~RecordedSounds() {
        SoundEnabled = false;
        SetSoundOutput(nullptr);
    }
    RecordedSounds(const RecordedSounds&) = delete;
    RecordedSounds& operator=(const RecordedSounds&) = delete;
    // How often a sound was asked for, by its name in any letter case.
    std::int32_t Asked(const std::string& name) const {
        const std::string want = platform::LowerCp1252(name);
        return static_cast<std::int32_t>(std::count_if(output.Requests().begin(), output.Requests().end(), [&](const auto& r) {
            return r.kind == platform::SoundRecording::Request::Kind::Play && platform::LowerCp1252(r.item) == want;
        }));
    }
    platform::SoundRecording output;
};

// A hall game with nothing of a board but what the frame's hooks need to be seen: Pyramids'
// identity on pack 14, a score the test sets, and a record of every hook it was called on.
class TProbeHall : public THallGame {
public:
    static constexpr std::int32_t Number = 14;
    explicit TProbeHall(const TGameParams& params) : THallGame(params) {}

    void SetupIdentity() override {
        GameName = "Pyramids";
        BannerSlot = 23;
        DumpFile = "Pyramids.txt";
    }
    void CreateGameControls() override { Calls.push_back("create"); }
    void BeforeClose() override { Calls.push_back("before close"); }
    void FreeGameControls() override {
        // The game is gone afterwards; the test keeps the record.
        if (FreedCount) ++*FreedCount;
    }
    // The first InitPartBytes bytes of 233 are the game's.
    std::size_t CheckMessageBingoInit(const std::string&) const override { return InitPartBytes; }
    void DoMessageBingoInit(std::string& text) override { InitParts.push_back(text); }
    void DoGameStartMessage(std::string& text) override {
        StartParts.push_back(text);
        Calls.push_back(Bought ? "start bought" : "start watching");
        if (Bought) InputActive = true;
    }
    void DoGameEndMessage() override {
        Calls.push_back("end");
        (void)SendFinal(Score);
    }
    void Top10Changed() override { ++Top10Changes; }
    void DoDealMessage(std::string& text) override { Deals.push_back(text); }

    std::int32_t Score = 0;
    std::size_t InitPartBytes = 0;
    std::vector<std::string> Calls, InitParts, StartParts, Deals;
    std::int32_t Top10Changes = 0;
    std::int32_t* FreedCount = nullptr;

protected:
    ~TProbeHall() override = default;
};

// A hall game's window on the demo data (Game on its type's number), with an optional table
// of the hall against it: the window's sends reach the table at once, the table's answers
// come back from the next Run, never inside the call that sent.
template <class Game>
class HallWindow : public DiceWindow<Game> {
protected:
    using Base = DiceWindow<Game>;
    HallWindow() {
        TGame& type = *this->hall->FindGame(Game::Number);
        type.GameClass = &MakeGame<Game>;
        type.PlayerClass = &MakePlayer<THallGamePlayer>;
    }

    // My stay in the hall as Name, the game's generator on Seed from the end of the build.
    Game* Enter(const std::string& name = "Anna", std::uint32_t seed = 1) {
        Game* game = this->Open(1, 1, 1, {name}, static_cast<std::int32_t>(seed));
        if (game) game->Random.SetState(seed);
        return game;
    }
    // The hall's table runs against the window from here on: it hears every send and the
    // user comes in.
    void Connect(THallTable& table) {
        table_ = &table;
        this->game->OnSent = [this](const std::string& payload) {
            this->sent.push_back(payload);
            if (!table_) return;
            for (TGameTable::TOut& out : table_->Receive(1, payload)) inbox_.push_back(std::move(out.Payload));
        };
        table.SetName(1, this->game->GetPlayer(1)->Name);
        for (TGameTable::TOut& out : table.Start()) inbox_.push_back(std::move(out.Payload));
        Deliver();
    }
    // In the hall as Anna, with Maja and Olek, and Table running against the window.
    Game* EnterAgainst(THallTable& table) {
        table.AddBystander("Maja");
        table.AddBystander("Olek", 1);
        Game* entered = Enter("Anna", 17);
        Connect(table);
        return entered;
    }
    // The table's answers so far reach the window.
    void Deliver() {
        while (!inbox_.empty() && this->hall->ActiveGame == this->game) {
            std::string payload = std::move(inbox_.front());
            inbox_.pop_front();
            this->Feed(payload);
        }
    }
    // Ms of the clock in steps of 10 ms: the window's timers and the table's rounds.
    void Run(std::int64_t ms) {
        for (std::int64_t t = 0; t < ms && this->hall->ActiveGame == this->game; t += 10) {
            this->Tick(10);
            if (table_)
                for (TGameTable::TOut& out : table_->Advance(10)) inbox_.push_back(std::move(out.Payload));
            Deliver();
        }
    }

    // A press at each point is the board's or not, as its case says, while the box lies
    // hidden; once the round's end shows the box, a press at (BoxX, BoxY) is not.
    struct TBoardPress {
        std::int32_t x, y;
        bool handled;
    };
    void ExpectBoardPresses(std::initializer_list<TBoardPress> presses, std::int32_t boxX, std::int32_t boxY) {
        for (const TBoardPress& c : presses) {
            bool handled = false;
            this->game->PointerDown(0, c.x, c.y, handled);
            EXPECT_EQ(handled, c.handled) << c.x << "," << c.y;
        }
        this->Feed(HallRoundEnd());
        bool handled = false;
        this->game->PointerDown(ssLeft, boxX, boxY, handled);
        EXPECT_FALSE(handled) << "the box lies over the board";
    }
    // The close button's question answered Yes: the hall is left, with one leave byte.
    void LeaveByTheCloseButton() {
        this->answers.push_back(mbYes);
        this->Click(this->game->CloseButton);
        EXPECT_EQ(this->hall->ActiveGame, nullptr);
        EXPECT_EQ(this->TakeSent(), (std::vector<std::string>{"\x19"}));
    }
    // The user's round is over against Table: the final score reached it, once; the hall's
    // round runs out and its scores bring the wait for the next, with nothing more sent.
    void ExpectTheFinalThenTheNextWait(const THallTable& table) {
        Run(100);
        EXPECT_TRUE(table.FinalReceived());
        EXPECT_EQ(table.UserScore(), this->game->Board.Score());
        EXPECT_EQ(this->TakeSent(THallGame::Final), (std::vector<std::string>{FinalScore(this->game->Board.Score())}));
        Run(60000 + 2100);
        EXPECT_EQ(this->game->State(), THallGame::Waiting);
        EXPECT_EQ(table.Phase(), THallTable::TPhase::Waiting);
        EXPECT_TRUE(this->game->MessageText->Visible());
        EXPECT_TRUE(this->boxes.empty());
        EXPECT_TRUE(this->TakeSent(THallGame::Final).empty());
    }

    THallTable* table_ = nullptr;
    std::deque<std::string> inbox_;
};

}  // namespace test
