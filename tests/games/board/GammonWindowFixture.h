#pragma once
#include "core/MyIni.h"
#include "games/GameRegistry.h"
#include "games/board/Gammon.h"
#include "gfx/Form.h"
#include "gfx/MessageUnit.h"
#include "lobby/hall/GamePreview.h"
#include "lobby/hall/Games.h"
#include "platform/Clock.h"
#include "platform/HeadlessWindowBackend.h"
#include "tests/support/PackBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace test {

// The clock behind every timer of the backgammon window's tests: the game tests' one clock.
platform::VirtualClock& GammonClock();

// The backgammon window on the demo data (layout, texts and Data2.pac as the build makes
// them) and headless windows, the timers on the virtual clock. Every modal box it opens is
// answered from the main loop: by the next answer queued, else with its first button; a
// checker's travel moves the virtual clock instead of waiting.
class GammonWindow : public testing::Test {
protected:
    GammonWindow();
    ~GammonWindow() override;

    // My game at a two-seat table, mine PlayerNo; a seat name of one byte below 10 is a
    // computer.
    TGammon* Open(std::int32_t playerNo, std::int32_t matchlength, std::vector<std::string> names = {});
    void Feed(const std::string& payload);
    void Advance(std::int64_t ms);
    // Whole seconds of the countdown, each one tick of the timers.
    void RunSeconds(std::int32_t seconds);
    void Armed();
    void Answer();
    void Click(TMygfx* element);
    void ClickAt(std::int32_t x, std::int32_t y);
    // A drag with the left button from one window point to another, or a right click.
    void Drag(std::int32_t fromX, std::int32_t fromY, std::int32_t toX, std::int32_t toY);
    void RightClick(std::int32_t x, std::int32_t y);
    // The middle of a checker (0..29) where it shows, and of the slot a position's next
    // checker would take.
    std::pair<std::int32_t, std::int32_t> CentreOf(std::int32_t checker) const;
    std::pair<std::int32_t, std::int32_t> PointCentre(std::int32_t pos) const;
    std::vector<std::string> TakeSent();
    std::vector<std::string> ChatRows() const;
    // Sets a position up: every checker off, then each (white, index, pos) placed.
    struct TPlace {
        bool White;
        std::int32_t Index, Pos;
    };
    void SetPosition(const std::vector<TPlace>& places);
    GammonModel::TBoardModel& Model() { return game->Board->Model; }
    std::int32_t Points(std::int32_t pos) { return Model().Points[static_cast<std::size_t>(pos)]; }
    // The window of watched table 1 in a match to 5, started; what it sends is recorded.
    TGammon* Watched();
    // Leaves the watched table and forgets it.
    void StopWatching();
    // A turn of mine in a game just begun: the other seat's turn over, my roll of 3 and 1,
    // and my drop from 17 to 20 sends its one step (Why says what would be wrong otherwise).
    void MyThreeAndOnePlay(const std::string& why = {});

    platform::HeadlessWindowSystem windows;
    ScratchFolder scratch;
    std::unique_ptr<TGames> hall = std::make_unique<TGames>();
    TForm* lobby = nullptr;
    TGammon* game = nullptr;
    std::vector<std::string> sent;
    std::vector<std::string> boxes;
    std::deque<std::uint8_t> answers;
    // Run when a box is answered, before its answer (a test that acts meanwhile).
    std::function<void()> OnBox;

private:
    std::unique_ptr<TInifile> layout_;
    std::unique_ptr<TInifile> language_;
    bool armed_ = false;
    TGamePreview preview_;
    std::shared_ptr<GammonWindow*> self_ = std::make_shared<GammonWindow*>(this);
};

// The wire bytes of a message: the code and then each value as one byte.
std::string Msg(std::uint8_t code, std::initializer_list<std::int32_t> values = {});

}  // namespace test
