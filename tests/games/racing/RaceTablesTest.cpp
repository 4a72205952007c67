/*
 * Tests the racing tables and the small value helpers they rely on. These cover number parsing
 * with a decimal comma, line splitting, file-name checks, the car frame's byte layout and
 * finite-state check, the seeded random source, and Approach. The RaceTables fixture tests then
 * read the fixture's cars.ini, CarList.txt, Drivers.ini and DriverList.txt through Open(). They
 * check each key's value, the defaults for keys that are absent, lookups by name, and the errors
 * that stop the set-up when a table is wrong.
 */
#include "core/Exception.h"
#include "core/MyError.h"
#include "games/racing/UnitEngine.h"
#include "tests/games/racing/RaceFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace race_tables_test {

namespace {

using racetest::RaceFiles;

TEST(RaceNumbers, TheRacingFilesAreReadWithTheDecimalComma) {
    EXPECT_FLOAT_EQ(RaceFloat("1,5"), 1.5f);
    EXPECT_FLOAT_EQ(RaceFloat(" -0,25 "), -0.25f);
    EXPECT_FLOAT_EQ(RaceFloat("7"), 7.f);
    // A dot is not a decimal separator here. "1e40" overflows a float, and "1,5,0" has a second
    // comma.
    for (const char* bad : {"1.5", "x", "", "1e40", "1,5,0"}) EXPECT_THROW(RaceFloat(bad), EConvertError) << bad;
    EXPECT_EQ(RaceInt("-12"), -12);
    EXPECT_EQ(RaceInt("+7"), 7);
    // The smallest 32-bit value parses, while one past the largest (2147483648) must throw.
    EXPECT_EQ(RaceInt("-2147483648"), std::numeric_limits<std::int32_t>::min());
    for (const char* bad : {"1,0", "2147483648", "", "-", "12a", "0x10"}) EXPECT_THROW(RaceInt(bad), EConvertError) << bad;
}

TEST(RaceNumbers, TextLinesEndAtEveryKindOfLineEnd) {
    const auto lines = [](const std::string& text) {
        return TextLines({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    };
    EXPECT_EQ(lines("A\r\nB\nC\rD"), (std::vector<std::string>{"A", "B", "C", "D"}));
    // A final line end does not start one more empty line, but a line end between two others does.
    EXPECT_EQ(lines("A\r\n\r\nB\r\n"), (std::vector<std::string>{"A", "", "B"}));
    EXPECT_TRUE(lines("").empty());
    // A lone line end is one empty line, while empty text has no lines.
    EXPECT_EQ(lines("\n"), (std::vector<std::string>{""}));
}

TEST(RaceNumbers, OnlyBareNamesAreGameFiles) {
    EXPECT_TRUE(IsGameFileName("Harbour.trk"));
    EXPECT_TRUE(IsGameFileName("sky_UP"));
    // Anything with a drive, a slash, a backslash or a parent step is refused, and so is the empty
    // name.
    for (const char* bad : {"", "C:\\cars.ini", "/etc/passwd", "../Data7.pac", "a/b"})
        EXPECT_FALSE(IsGameFileName(bad)) << bad;
}

TEST(CarFrame, TheWireLayoutIsLittleEndianFloatsFromByte12) {
    TCarFrame f;
    f.Keys = {1, 0, 1, 0, 0, 1, 0};
    f.Full = 1;
    f.Respawning = 1;
    f.Position = {1, 2, 3, 0};
    f.Direction = {0, 0, -1, 0};
    f.Speed = -12.5f;
    f.Steer = 0.5f;
    const auto bytes = f.Pack();
    // Bytes 0–6 are the seven keys, 7 is Full and 8 is Respawning; bytes 9–11 are not checked.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 9),
              (std::vector<std::uint8_t>{1, 0, 1, 0, 0, 1, 0, 1, 1}));
    // -12.5 is 0xC1480000.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 36, bytes.begin() + 40),
              (std::vector<std::uint8_t>{0x00, 0x00, 0x48, 0xC1}));
    // Position.X = 1.0f is 0x3F800000, stored low byte first. Position takes bytes 12–23 and
    // Direction 24–35, so Speed starts at 12 + 6 × 4 = 36.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 12, bytes.begin() + 16),
              (std::vector<std::uint8_t>{0x00, 0x00, 0x80, 0x3F}));
    EXPECT_EQ(TCarFrame::Unpack(bytes), f);
    const auto state = f.PackState();
    // The state part is the packed frame from byte 12 onward.
    EXPECT_TRUE(std::equal(state.begin(), state.end(), bytes.begin() + 12));
    TCarFrame g;
    g.UnpackState(state);
    EXPECT_EQ(g.Speed, -12.5f);
    // UnpackState leaves the keys as they were, all zero in a new frame.
    EXPECT_EQ(g.Keys, (std::array<std::uint8_t, 7>{}));
}

TEST(CarFrame, AStateIsUsableOnlyWhenFiniteWithADirection) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        TVector position, direction;
        float speed, steer;
        bool usable;
    };
    const Case cases[] = {
        {"plain", {1, 2, 3}, {0, 0, -1}, -3, 5, true},
        {"NaN position", {nan, 2, 3}, {0, 0, -1}, -3, 5, false},
        {"endless position", {1, -inf, 3}, {0, 0, -1}, -3, 5, false},
        {"NaN direction", {1, 2, 3}, {0, nan, -1}, -3, 5, false},
        {"no direction", {1, 2, 3}, {0, 0, 0}, -3, 5, false},
        {"endless speed", {1, 2, 3}, {0, 0, -1}, inf, 5, false},
        {"NaN steer", {1, 2, 3}, {0, 0, -1}, -3, nan, false},
    };
    for (const Case& c : cases) {
        TCarFrame f;
        f.Position = c.position;
        f.Direction = c.direction;
        f.Speed = c.speed;
        f.Steer = c.steer;
        EXPECT_EQ(f.StateUsable(), c.usable) << c.what;
    }
}

TEST(RaceRandom, TheSameSeedDrawsTheSameNumbersOnEveryClient) {
    TRaceRandom a, b;
    a.Seed(17);
    b.Seed(17);
    std::set<std::int32_t> seen;
    for (int i = 0; i < 200; ++i) {
        const std::int32_t v = a.Below(6);
        EXPECT_EQ(v, b.Below(6));
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 6);
        seen.insert(v);
    }
    // In 200 draws below 6, every value 0 to 5 must appear.
    EXPECT_EQ(seen.size(), 6u);
    TRaceRandom c;
    c.Seed(18);
    a.Seed(17);
    int same = 0;
    for (int i = 0; i < 20; ++i) same += a.Next() == c.Next();
    // Seeds 17 and 18 must give different sequences, with at most 2 of 20 draws equal by chance.
    EXPECT_LT(same, 3);
    // Below(0) gives 0 rather than failing.
    EXPECT_EQ(a.Below(0), 0);
    const double x = c.Next();
    EXPECT_GE(x, 0);
    EXPECT_LT(x, 1);
}

TEST(RaceRandom, ApproachMovesByTheRateOfTheStep) {
    // With rate 5 and a step of 0.1, each component moves 45% of the way to the target: 10 → 4.5,
    // 20 → 9, -10 → -4.5.
    const TVector v = TEngine::Approach({0, 0, 0, 0}, {10, 20, -10, 0}, 5, 0.1f);
    EXPECT_NEAR(v.X, 4.5f, 1e-5);
    EXPECT_NEAR(v.Y, 9.0f, 1e-5);
    EXPECT_NEAR(v.Z, -4.5f, 1e-5);
}

// ---- The tables of the game's pack ----

class RaceTables : public racetest::RaceFixture {};

TEST_F(RaceTables, EveryKeyOfACarIsReadAndTheLastOfANameCounts) {
    TEngine& e = Open();
    ASSERT_EQ(e.Cars.size(), 3u);
    // When a name appears more than once, the later section replaces the earlier one.
    EXPECT_EQ(e.CarIndex("RovantCar"), 2);
    EXPECT_EQ(e.CarIndex("A"), 0);
    // An unknown name falls back to index 0, and so does a name whose case differs.
    EXPECT_EQ(e.CarIndex("x"), 0);
    EXPECT_EQ(e.CarIndex("rovantcar"), 0) << "names match case and all";
    const TCarConfig& c = e.Cars[2];
    EXPECT_EQ(c.Name, "RovantCar");
    EXPECT_EQ(c.Description, "The car");
    EXPECT_EQ(c.BodyModel, "body.3ds");
    EXPECT_EQ(c.BodyTexture, "body");
    EXPECT_FLOAT_EQ(c.BodyLength, 4.2f);
    EXPECT_FLOAT_EQ(c.BodyWidth, 2);
    EXPECT_FLOAT_EQ(c.BodyHeight, 1.2f);
    EXPECT_EQ(c.HoodModel, "hood.3ds");
    EXPECT_TRUE(c.HasDriverSeat);
    // Only the x and z keys of a wheel are read, so y stays 0 whatever the file holds.
    EXPECT_EQ(c.WheelFront, TVector(0.8f, 0, 1.5f, 0)) << "the y key is never read";
    EXPECT_EQ(c.WheelRear, TVector(0.9f, 0, 1.25f, 0));
    EXPECT_EQ(c.SeatPos, TVector(0.1f, 0.6f, 0.2f, 0));
    EXPECT_EQ(c.WheelModel, "wheel.3ds");
    EXPECT_EQ(c.WheelTexture, "wheel");
    EXPECT_FLOAT_EQ(c.WheelRadius, 0.5f);
    EXPECT_FLOAT_EQ(c.WheelWidth, 0.3f);
    EXPECT_FLOAT_EQ(c.SlideFactor, 5);
    EXPECT_FLOAT_EQ(c.Accel, 30);
    EXPECT_FLOAT_EQ(c.TopSpeed, 60);
    EXPECT_FLOAT_EQ(c.TopReverseSpeed, 15);
    EXPECT_FLOAT_EQ(c.SteerSpeed, 90);
    EXPECT_FLOAT_EQ(c.Suspension, 1);
    EXPECT_FLOAT_EQ(c.BodyShaking, 0.5f);
    EXPECT_FLOAT_EQ(c.MaxBank, 4);
    EXPECT_FLOAT_EQ(c.Weight, 2);
    EXPECT_EQ(c.SoundStart, "Startengine");
    EXPECT_EQ(c.SoundEngine, "Bolinder2");
    EXPECT_EQ(c.NitroFX, "Nitro");
    EXPECT_EQ(c.FlagModel, "flag.3ds");
    EXPECT_EQ(c.SoundHorn, "Horn_3");
    // A section with few keys takes the defaults.
    const TCarConfig& a = e.Cars[0];
    EXPECT_EQ(a.Description, "First");
    EXPECT_FLOAT_EQ(a.WheelRadius, 1);
    // Keys that are absent take their defaults: wheel radius 1, top speed 0, no driver seat and no
    // horn.
    EXPECT_FLOAT_EQ(a.TopSpeed, 0);
    EXPECT_FALSE(a.HasDriverSeat);
    EXPECT_TRUE(a.SoundHorn.empty());

    ASSERT_EQ(e.Drivers.size(), 1u);
    EXPECT_EQ(e.Drivers[0].ModelHigh, "high.3ds");
    EXPECT_EQ(e.Drivers[0].AnimName, "drive");
    EXPECT_EQ(e.Drivers[0].AnimFrames, 1);
    EXPECT_EQ(e.DriverIndex("Rovant"), 0);
    // An unknown driver falls back to index 0 while there is at least one driver.
    EXPECT_EQ(e.DriverIndex("nobody"), 0);
    EXPECT_EQ(e.KeyCodes, (std::array<std::uint8_t, 7>{38, 40, 37, 39, 16, 17, 72}));
}

TEST_F(RaceTables, AFloatWithADotIsASetUpErrorNamingTheKey) {
    files.texts["cars.ini"] = RaceFiles::Lines({"[A]", "ACCEL=1.5"});
    files.texts["CarList.txt"] = RaceFiles::Lines({"A"});
    try {
        Open();
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        // The error must name the section and the key, "[A] ACCEL", and show the value "1.5" that
        // failed.
        EXPECT_NE(std::string(e.what()).find("[A] ACCEL"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("1.5"), std::string::npos) << e.what();
    }
}

TEST_F(RaceTables, AnEmptyCarListIsASetUpErrorAndAnEmptyDriverListMeansNoDriver) {
    files.texts["CarList.txt"] = "";
    try {
        Open();
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("CarList.txt"), std::string::npos) << e.what();
    }
    // Close() clears the failed engine before the defaults are restored for the second case.
    Close();

    files = RaceFiles::Default();
    files.texts["DriverList.txt"] = "";
    // With an empty driver list Drivers.ini is never opened, so removing it must not cause an
    // error.
    files.texts.erase("Drivers.ini");  // not even read
    TEngine& e = Open();
    EXPECT_TRUE(e.Drivers.empty());
    // With no drivers at all, a lookup gives -1 in place of the usual fallback to 0.
    EXPECT_EQ(e.DriverIndex("Rovant"), -1);
}

TEST_F(RaceTables, TheQualityOptionSetsEverySetting) {
    TEngine& e = Open();
    e.SetQuality(true);
    EXPECT_TRUE(e.HighDetail && e.Shadows && e.WaterRipples && e.AnimatedObjects && e.Effects && e.SkyBox &&
                e.Reflections);
    EXPECT_EQ(e.ColourDepth, 0);
    // A view depth of 0 stands for the high-quality view, which the scene test shows seeing 2000
    // far without fog. Low quality sets 256.
    EXPECT_EQ(e.ViewDepth, 0);
    e.SetQuality(false);
    EXPECT_FALSE(e.HighDetail || e.Shadows || e.WaterRipples || e.AnimatedObjects || e.Effects || e.SkyBox ||
                 e.Reflections);
    EXPECT_EQ(e.ColourDepth, 16);
    EXPECT_EQ(e.ViewDepth, 256);
}

}  // namespace

}  // namespace race_tables_test
