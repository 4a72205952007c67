#pragma once
#include "core/MyIni.h"
#include "core/MyStrings.h"
#include "games/GameRegistry.h"
#include "gfx/Components.h"
#include "gfx/Form.h"
#include "gfx/MessageUnit.h"
#include "lobby/hall/Games.h"
#include "platform/Clock.h"
#include "platform/EventLoop.h"
#include "platform/HeadlessWindowBackend.h"
#include "tests/support/PackBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TForm;
class TPaint;

namespace test {

// The clock behind the main timer of every game test program (the graphics fixture's); tests
// move it and tick by hand.
platform::VirtualClock& GameClock();
// Captions and texts of the system messages shown since the last call.
std::vector<std::string> TakeGameMessages();

// The graphics layer on headless windows, as the client runs it on the demo data: the demo
// pack with its fonts, layout and texts, a scratch folder as the program's folder, and the
// timers on the virtual clock. Forms and painters made through it go at the end.
class DemoDataGfx : public testing::Test {
protected:
    DemoDataGfx();
    ~DemoDataGfx() override;

    TForm* NewForm(int left, int top, int width, int height);
    TPaint* NewPainter(TForm* form, const std::string& background = {});
    platform::HeadlessWindow& WindowOf(TForm* form) { return platform::HeadlessWindowSystem::of(form->Window()); }
    // Moves the virtual clock on and runs the timers once.
    void Advance(std::int64_t milliseconds);
    // Moves the clock on in steps of StepMs (each tick running the timers) for Total ms.
    void Run(std::int64_t totalMs, std::int64_t stepMs = 10);
    // Opens a pack written into the scratch folder (closed at the end).
    void OpenPack(const std::string& name, const PackBuilder& pack);
    // A solid picture entry for a test pack.
    static void AddSolid(PackBuilder& pack, const std::string& name, int w, int h, std::uint32_t pixel);

    platform::HeadlessWindowSystem windows;
    ScratchFolder scratch;

private:
    std::unique_ptr<TInifile> layout_;
    std::unique_ptr<TInifile> language_;
    std::vector<TForm*> forms_;
    std::vector<TPaint*> painters_;
    std::vector<std::string> packs_;
};



// A game's window on the demo data (layout, texts and the game's pack as the build makes
// them), every box it opens answered from the main loop: by the next answer queued, else with
// its first button. Game is the game's class, registered under Game::Number; members that a
// game lacks (the dice, the chat box) are only there for the games that have them.
template <class Game>
class DiceWindow : public DemoDataGfx {
protected:
    DiceWindow() {
        SetExeFolder(TAV_BINARY_DIR "/data/");
        lobby = NewForm(0, 0, 200, 100);
        RegisterGames(*hall);
        hall->ReadSettings();
    }
    ~DiceWindow() override {
        // An answerer still waiting in the loop must not reach the next test.
        *self_ = nullptr;
        hall.reset();
        SetExeFolder("");
    }

    // My game at a table of Players seats, mine PlayerNo, with the table's Seed; seats are
    // named by Names (a byte below 10 makes a computer seat), else "Player" + the seat.
    Game* Open(std::int32_t players, std::int32_t playerNo, std::int32_t matchlength, std::vector<std::string> names = {},
               std::int32_t seed = 1) {
        TGame& type = *hall->FindGame(Game::Number);
        game = dynamic_cast<Game*>(hall->CreateGame(type, players, playerNo, seed, matchlength, "", 0));
        if (!game) return nullptr;
        for (std::int32_t seat = 1; seat <= players; ++seat) {
            const std::string name = seat <= static_cast<std::int32_t>(names.size()) ? names[seat - 1]
                                                                                       : "Player" + std::to_string(seat);
            game->GetPlayer(seat)->SetName(name);
        }
        game->OnSent = [this](const std::string& payload) { sent.push_back(payload); };
        Armed();
        game->Start();
        return game;
    }

    // One answerer waits in the main loop at all times, for the next box's nested loop.
    void Armed() {
        if (armed_) return;
        armed_ = true;
        platform::MainLoop().Post([self = self_] {
            if (*self) (*self)->Answer();
        });
    }
    void Answer() {
        armed_ = false;
        TMsgform* box = game && (hall->ActiveGame == game || watching) ? game->Screen->CurrentMsgform : nullptr;
        if (!box) return;
        boxes.push_back(box->Text()->Text());
        // What OnBox does may end the box (and the game with it), or set OnBox anew: it
        // runs as a copy.
        const TMsgformRef alive(box);
        if (const std::function<void()> onBox = OnBox) onBox();
        if (!alive) return;
        std::uint8_t answer = box->Buttons().empty() ? 0 : static_cast<std::uint8_t>(box->Buttons().front()->Tag);
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        // A result ends the box's wait with it; closing the box would answer 0.
        if (answer)
            box->SetResult(answer);
        else
            CloseMsgform(box);
    }
    void Feed(const std::string& payload) {
        Armed();
        game->ReceiveGameMessage(payload);
    }
    void Tick(std::int64_t ms) {
        for (std::int64_t t = 0; t < ms && hall->ActiveGame; t += 10) {
            Armed();
            Advance(10);
        }
    }
    void ClickAt(std::int32_t x, std::int32_t y) {
        Armed();
        windows.click(game->Form->Window(), {x, y});
    }
    void MoveTo(std::int32_t x, std::int32_t y) {
        Armed();
        windows.mouseMove(game->Form->Window(), {x, y});
    }
    void Click(TMygfx* element) {
        const TRect& r = element->AbsRect();
        ClickAt((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    std::vector<std::int32_t> DiceOnTable() const { return game->DiceValues(); }
    std::vector<std::string> TakeSent() {
        std::vector<std::string> out;
        out.swap(sent);
        return out;
    }
    // The payloads sent since the last call whose code is Code.
    std::vector<std::string> TakeSent(std::uint8_t code) {
        std::vector<std::string> out;
        for (const std::string& p : TakeSent())
            if (!p.empty() && static_cast<std::uint8_t>(p[0]) == code) out.push_back(p);
        return out;
    }
    std::vector<std::string> ChatRows() const {
        std::vector<std::string> rows;
        TMultilist* view = game->Chat->View()->CurrentRoom()->View;
        for (std::int32_t r = 0; r < view->RowCount(); ++r) rows.push_back(view->GetCellText(0, r));
        return rows;
    }

    std::unique_ptr<TGames> hall = std::make_unique<TGames>();
    TForm* lobby = nullptr;
    Game* game = nullptr;
    std::vector<std::string> sent;
    std::vector<std::string> boxes;
    std::deque<std::uint8_t> answers;
    std::function<void()> OnBox;
    // The game is a watched one, never the hall's active game.
    bool watching = false;

private:
    bool armed_ = false;
    std::shared_ptr<DiceWindow*> self_ = std::make_shared<DiceWindow*>(this);
};

}  // namespace test
