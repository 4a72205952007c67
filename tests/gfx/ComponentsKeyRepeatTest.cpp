#include "gfx/Components.h"

#include "core/MyTimer.h"
#include "gfx/Form.h"
#include "platform/HeadlessWindowBackend.h"
#include "platform/VirtualKeys.h"
#include "tests/gfx/HeadlessGfx.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace components_key_repeat_test {

namespace vk = platform::vk;

namespace {

// What reached the form's own key-down handler, and when (milliseconds since the key
// handler was made).
struct Report {
    std::int64_t at;
    std::uint16_t key;
    std::uint32_t shift;
    TForm* sender;
    friend bool operator==(const Report&, const Report&) = default;
};

// An active headless form whose key-down handler records every call, with a key handler
// of 20 ms made just now.
class KeyRepeatTest : public test::HeadlessGfx {
protected:
    KeyRepeatTest() {
        form = NewForm(0, 0, 100, 60);
        form->OnKeyDown = [this](TForm* sender, std::uint16_t& key, std::uint32_t shift) {
            reports.push_back({now, key, shift, sender});
        };
        form->Show();
        windows.activate(form->Window());
        handler = new TKeyhandler(form, 20);
    }
    ~KeyRepeatTest() override { FreeObject(handler); }

    // Moves on in steps of Step milliseconds, running the timers after each. A timer is
    // called at the first tick after its interval has fully passed.
    void Run(std::int64_t milliseconds, std::int64_t step = 1) {
        for (std::int64_t done = 0; done < milliseconds; done += step) {
            now += step;
            Advance(step);
        }
    }

    TForm* form = nullptr;
    TKeyhandler* handler = nullptr;
    std::int64_t now = 0;
    std::vector<Report> reports;
};

TEST_F(KeyRepeatTest, HeldKeyIsReportedAtThePressAfterTheFirstDelayAndThenEveryInterval) {
    handler->FirstDelay = 5;
    windows.keyDown(vk::KeyA, platform::ShiftKey);
    Run(99);
    // The system's own repeats, coming meanwhile, never reach the form.
    windows.keyDown(vk::KeyA, platform::ShiftKey);
    windows.keyDown(vk::KeyA, platform::ShiftKey);
    Run(62);
    const std::vector<Report> expected{
        {0, vk::KeyA, platform::ShiftKey, form},  // the press itself, with its shift state
        {101, vk::KeyA, 0, form},                 // at the fifth tick, once 100 ms have passed
        {121, vk::KeyA, 0, form},
        {141, vk::KeyA, 0, form},
        {161, vk::KeyA, 0, form},
    };
    EXPECT_EQ(reports, expected);

    windows.keyUp(vk::KeyA);
    EXPECT_TRUE(handler->Keys().empty());
    Run(200);
    EXPECT_EQ(reports.size(), expected.size());
}

TEST_F(KeyRepeatTest, FirstRepeatComesOnTheNextTickAfterCreation) {
    windows.keyDown(vk::Space);
    Run(41);
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[1].at, 21);
    EXPECT_EQ(reports[2].at, 41);
}

TEST_F(KeyRepeatTest, TimerThatFellBehindReportsEveryMissedInterval) {
    windows.keyDown(vk::Left);
    now = 101;
    Advance(101);  // one late tick stands for five intervals
    EXPECT_EQ(reports.size(), 6u);
}

TEST_F(KeyRepeatTest, TheTimerRunsOnlyWhileAKeyIsHeld) {
    const auto running = [this] { return handler->Timer()->GetEnabled(); };
    EXPECT_FALSE(running());
    windows.keyDown(vk::Left);
    EXPECT_TRUE(running());
    windows.keyDown(vk::Up);
    windows.keyUp(vk::Left);
    EXPECT_TRUE(running()) << "one is still held";
    windows.keyUp(vk::Up);
    EXPECT_FALSE(running());
    windows.keyDown(vk::Right);
    windows.deactivateApplication();
    EXPECT_FALSE(running()) << "forgotten keys hold nothing";
}

TEST_F(KeyRepeatTest, KeysRepeatInPressOrderAndReleasingOneStopsOnlyIt) {
    windows.keyDown(vk::Left);
    windows.keyDown(vk::Up);
    Run(21);
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports[2].key, vk::Left);
    EXPECT_EQ(reports[3].key, vk::Up);
    windows.keyUp(vk::Left);
    Run(40);
    ASSERT_EQ(reports.size(), 6u);
    EXPECT_EQ(reports[4].key, vk::Up);
    EXPECT_EQ(reports[5].key, vk::Up);
}

TEST_F(KeyRepeatTest, LosingTheFocusForgetsHeldKeys) {
    windows.keyDown(vk::Right);
    Run(21);
    ASSERT_EQ(reports.size(), 2u);
    // The key-up goes to the program that now has the focus.
    windows.deactivateApplication();
    EXPECT_TRUE(handler->Keys().empty());
    Run(200);
    EXPECT_EQ(reports.size(), 2u);

    // Back again, the same key pressed once more is a new press, not a dropped repeat.
    windows.activate(form->Window());
    windows.keyDown(vk::Right);
    EXPECT_EQ(reports.size(), 3u);
}

TEST_F(KeyRepeatTest, HandlerFreedByARepeatStopsTheRoundAndTheFormKeepsItsKeys) {
    // The game ends on the first repeat and frees its key handler from inside the call.
    FreeObject(handler);
    form->OnKeyDown = [this](TForm* sender, std::uint16_t& key, std::uint32_t shift) {
        reports.push_back({now, key, shift, sender});
        if (handler && reports.size() > 2) {
            FreeObject(handler);
            handler = nullptr;
        }
    };
    handler = new TKeyhandler(form, 20);
    windows.keyDown(vk::Left);
    windows.keyDown(vk::Up);
    Run(21);
    ASSERT_EQ(reports.size(), 3u);  // the other held key was not reported by a freed handler
    EXPECT_EQ(reports[2].key, vk::Left);
    Run(100);
    EXPECT_EQ(reports.size(), 3u);

    // The form's key-downs still reach its own handler, now without repeats.
    windows.keyDown(vk::Down);
    windows.keyDown(vk::Down);
    EXPECT_EQ(reports.size(), 5u);
}

}  // namespace

}  // namespace components_key_repeat_test
