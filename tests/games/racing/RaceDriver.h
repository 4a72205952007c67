#pragma once
// A driver for my car in tests, as a person at the keyboard drives it: the accelerator held,
// left or right held while the next checkpoint lies to that side. It presses the keys the
// engine reads from the game's form. And what a player sees of the race's end, looked at
// after every step.
#include "core/MyStrings.h"
#include "games/racing/Racing.h"
#include "games/racing/UnitEngine.h"
#include "gfx/Components.h"
#include "gfx/MyGfx.h"
#include "platform/VirtualKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>

namespace racetest {

class KeyboardDriver {
public:
    // One look at the road: the keys for the next steps. False when there is no car of mine.
    bool Steer(TEngine& engine) {
        TLevel* track = engine.Track;
        TRacer* car = track ? engine.Racer(track->ViewedCar) : nullptr;
        if (!car || !track->Checkpoints || track->Checkpoints->Count() == 0) return false;
        const std::size_t count = track->Checkpoints->Count();
        // With c passed the next to touch is the one numbered c (the arrow's), the first
        // before any.
        const std::size_t c = car->Passed;
        const TSceneNode& next = track->Checkpoints->Child(c > 0 ? (c - 1) % count : 0);
        // The checkpoint seen from the car: it drives along minus its direction (a negative
        // speed is forward).
        const TVector to = next.AbsolutePosition() - car->AbsolutePosition();
        const TVector d = car->AbsoluteDirection();
        const TVector forward{-d.X, -d.Y, -d.Z, 0};
        // right = forward x up.
        const TVector right{-forward.Z, 0, forward.X, 0};
        const float side = to.X * right.X + to.Z * right.Z;
        const float ahead = to.X * forward.X + to.Z * forward.Z;
        const float angle = std::atan2(side, ahead);
        Press(engine, platform::vk::Up, true);
        Press(engine, platform::vk::Right, angle > 0.05f);
        Press(engine, platform::vk::Left, angle < -0.05f);
        return true;
    }
    void Release(TEngine& engine) {
        for (const std::uint16_t key : {platform::vk::Up, platform::vk::Left, platform::vk::Right}) Press(engine, key, false);
    }

private:
    void Press(TEngine& engine, std::uint16_t key, bool down) { engine.KeyEvent(key, down); }
};

// The end of a race as the player sees it. Look after every step: the lap counter never
// shows more than the race's laps, and from the end on the time stands still. Once the race
// has been over a while (the player drove on), Ended checks the rest: the time is the one
// the race took, the result names my place and every seat in the finish order that went to
// the server, and the camera still looks at my car.
class RaceEndWatch {
public:
    void Look(const TRacing& game) {
        if (game.Lapcount) {
            int lap = 0, of = 0;
            const std::string text = game.Lapcount->Text();
            const std::string label = game.LapLabel + " ";
            if (text.rfind(label, 0) == 0 && std::sscanf(text.c_str() + label.size(), "%d / %d", &lap, &of) == 2) {
                EXPECT_LE(lap, game.Matchlength) << text;
                EXPECT_EQ(of, game.Matchlength) << text;
            }
        }
        if (!game.RaceFinished || !game.Time) return;
        if (!over_) {
            over_ = true;
            time_ = game.Time->Text();
        }
        EXPECT_EQ(game.Time->Text(), time_) << "the time after the end";
    }
    bool Over() const { return over_; }

    void Ended(const TRacing& game) {
        ASSERT_TRUE(over_) << "the race never ended";
        ASSERT_TRUE(game.Engine && game.Engine->Track);
        const TEngine& engine = *game.Engine;
        EXPECT_EQ(engine.Track->State, TLevel::kOver);
        EXPECT_NE(time_, "00:00");
        EXPECT_EQ(time_, Racing::LapTimeText(engine.RaceTime()));
        // The result over the race: the title, and each seat once in the order of the finish.
        ASSERT_NE(engine.Track->HudResult, nullptr);
        EXPECT_TRUE(engine.Track->HudResult->Visible);
        const std::shared_ptr<const TPicture>& shown = engine.Track->HudResult->Material.Own.Picture();
        ASSERT_TRUE(shown && shown->Width > 0 && shown->Height > 0);
        EXPECT_EQ(engine.Track->HudResult->Width, static_cast<float>(shown->Width));
        ASSERT_EQ(game.FinishOrder.size(), static_cast<std::size_t>(game.Players));
        const auto mine = std::find(game.FinishOrder.begin(), game.FinishOrder.end(), game.PlayerNo);
        ASSERT_NE(mine, game.FinishOrder.end());
        const auto place = mine - game.FinishOrder.begin() + 1;
        EXPECT_EQ(game.ResultTitle,
                  place == 1 ? GetLangText("Racing", "ResultWon")
                             : FillPlaceholders(std::to_string(place), GetLangText("Racing", "ResultPlace")));
        for (std::int32_t p = 1; p <= game.Players; ++p) {
            const std::int32_t seat = game.FinishOrder[static_cast<std::size_t>(p - 1)];
            EXPECT_EQ(std::count(game.FinishOrder.begin(), game.FinishOrder.end(), seat), 1) << "seat " << seat;
            ASSERT_TRUE(seat >= 1 && seat <= game.Players) << p;
            const std::string line = std::to_string(p) + ".   " + game.GetPlayer(seat)->Name;
            EXPECT_EQ(game.ResultLine[static_cast<std::size_t>(p - 1)], line);
            EXPECT_EQ(game.Position[static_cast<std::size_t>(p - 1)]->Text(), line) << "the positions beside the race";
        }
        // The winner's time beside the winner.
        EXPECT_EQ(game.ResultTime[0], time_);
        // The camera still follows my car, which drove on.
        const TRacer* car = engine.Racer(engine.Track->ViewedCar);
        ASSERT_NE(car, nullptr);
        EXPECT_LT(Distance3(engine.CameraTarget->AbsolutePosition(), car->AbsolutePosition()), 0.5f);
        EXPECT_LT(Distance3(engine.Camera->AbsolutePosition(), car->AbsolutePosition()), 20.0f);
    }

private:
    bool over_ = false;
    std::string time_;
};

}  // namespace racetest
