// Whole races on the demo track Harbour with computer cars only, on the virtual clock: the car
// step, the computer driver, the collisions and the lap counting together.
#include "games/racing/UnitEngine.h"
#include "scene/Cadencer.h"
#include "tests/games/racing/RaceFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace racer_race_test {

namespace {

bool Finite(const TVector& v) { return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z); }

class RacerRace : public racetest::RaceFixture {
protected:
    static constexpr std::int64_t kFrames = 120 * 60;  // 120 s at 60 frames a second

    // The engine on Harbour with that many computer cars, the race's random source seeded.
    void Open(std::int32_t cars, std::uint32_t seed) {
        demoPack = true;
        RaceFixture::Open(false);
        InitScene();
        engine->LoadTrack("Harbour.trk");
        engine->Random.Seed(seed);
        for (std::int32_t i = 0; i < cars; ++i) {
            TCarSetup s = Car(TCarKind::Computer, "Bot" + std::to_string(i + 1));
            s.NitroCount = 2;
            ASSERT_TRUE(engine->AddCar(s, i));
        }
        ASSERT_EQ(engine->StartRace(1), cars);
    }

    // One frame of 1/60 s through the cadencer, as the viewer's timer runs it.
    void Frame() {
        ++frame_;
        const std::int64_t now = frame_ * 1000000000 / 60;
        test::GameClock().Advance(now - given_);
        given_ = now;
        (void)engine->Cadencer->Progress();
    }

    float Ground(const TVector& at) const {
        TVector hit, normal;
        (void)engine->Track->GroundAt(at, 10, hit, normal);
        return hit.Y;
    }

    std::int64_t frame_ = 0, given_ = 0;
};

// Every car drives a lap and finishes; nothing turns into NaN or sinks into the ground, and the
// places follow the progress values all the way, the cars home first by their times.
TEST_F(RacerRace, ComputerCarsFinishALapOnHarbour) {
    struct Case {
        std::int32_t cars;
        std::uint32_t seed;
    };
#if defined(__SANITIZE_ADDRESS__)
    // Two races under the sanitizers, whose every step costs tenfold; all four elsewhere.
    const Case cases[] = {{2, 77}, {6, 5}};
#else
    const Case cases[] = {{2, 1}, {2, 77}, {6, 5}, {6, 1234}};
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE("cars " + std::to_string(c.cars) + " seed " + std::to_string(c.seed));
        Close();
        frame_ = given_ = 0;
        Open(c.cars, c.seed);
        if (HasFatalFailure()) return;
        std::vector<int> below(static_cast<std::size_t>(c.cars), 0);
        int laps = 0;
        engine->OnLap = [&](std::int32_t) { ++laps; };
        bool broken = false;
        for (std::int64_t f = 0; f < kFrames && !broken; ++f) {
            Frame();
            for (std::int32_t i = 0; i < c.cars; ++i) {
                const TRacer& car = *engine->Racer(i);
                const TVector p = car.Position();
                if (!Finite(p) || !Finite(car.Direction()) || !Finite(car.Up()) || !std::isfinite(car.Speed) ||
                    !std::isfinite(car.Steer) || !std::isfinite(car.Progress)) {
                    ADD_FAILURE() << "car " << i << " not finite at frame " << f;
                    broken = true;
                }
                // A falling probe may dip in for a frame; a car never stays under the ground.
                int& under = below[static_cast<std::size_t>(i)];
                under = p.Y < Ground(p) - 0.25f ? under + 1 : 0;
                if (under > 30) {
                    ADD_FAILURE() << "car " << i << " below the ground at frame " << f << ": " << p.Y;
                    broken = true;
                }
            }
            if (f % 30 != 0) continue;
            for (std::int32_t n = 1; n <= c.cars; ++n) {
                // The cars home first by their times, the others by their progress.
                const TRacer& me = *engine->Racer(n - 1);
                std::int32_t ahead = 0;
                for (std::int32_t i = 0; i < c.cars; ++i) {
                    const TRacer& other = *engine->Racer(i);
                    ahead += me.FinishTime != 0 ? other.FinishTime != 0 && other.FinishTime < me.FinishTime
                                                : other.FinishTime != 0 || other.Progress > me.Progress;
                }
                if (engine->CarPosition(n) != ahead + 1) {
                    ADD_FAILURE() << "car " << n << " placed " << engine->CarPosition(n) << " at frame " << f;
                    broken = true;
                }
                // The step that finishes a car ends before its progress: the lap it finished counts.
                const TRacer& car = *engine->Racer(n - 1);
                if (car.FinishTime == 0) {
                    EXPECT_GE(car.Progress, float(car.Lap) * 100000 + float(car.Passed) * 1000);
                }
            }
        }
        for (std::int32_t i = 0; i < c.cars; ++i) {
            const TRacer& car = *engine->Racer(i);
            EXPECT_GT(car.FinishTime, 0) << "car " << i << " lap " << int(car.Lap) << " passed " << int(car.Passed)
                                         << " at " << car.Position().X << ", " << car.Position().Z;
        }
        EXPECT_EQ(engine->Track->State, TLevel::kOver);
        EXPECT_EQ(laps, 1) << "only the lap that ended the race is told";
    }
}

}  // namespace

}  // namespace racer_race_test
