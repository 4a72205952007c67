#pragma once
#include "games/cards/HallGame.h"
#include "games/cards/HallTable.h"
#include "tests/games/GameWindowFixture.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace test {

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

    THallTable* table_ = nullptr;
    std::deque<std::string> inbox_;
};

}  // namespace test
