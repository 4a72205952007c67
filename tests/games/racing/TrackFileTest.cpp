/*
 * Tests ReadTrackFile, which turns a track file's lines into a TTrackFile. Each keyword takes a
 * fixed run of value lines, and a line that is no keyword is passed over on its own. High-detail
 * blocks are read only when the third argument asks for them. A broken file throws EConvertError
 * for a value that does not convert, or ETrackFileError for a cut block, a path index out of range
 * or too few checkpoints; both messages name the file and the keyword. Inputs are built from line
 * groups with Join, Checkpoint and kTwoCheckpoints.
 */
#include "games/racing/UnitEngineTrackFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trackfile_test {
namespace {

using Lines = std::vector<std::string>;

// Concatenates the groups in the order given, so a test can put fixed blocks before or after its
// own lines.
Lines Join(std::initializer_list<Lines> parts) {
    Lines out;
    for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A whole CHECKPOINT block of thirteen lines: the name, the scale (4, 4, 4), the position (150, 0,
// 100), one further value, the camera (0, 5, 10) and a last line that sets AiCanGoNitro only when
// it reads AI_CAN_GO_NITRO.
Lines Checkpoint(const std::string& name, const std::string& nitro = "no") {
    return {"CHECKPOINT", name, "4", "4", "4", "150", "0", "100", "0", "0", "5", "10", nitro};
}

// Two checkpoints, the fewest a file can hold without being refused (the "one checkpoint" case
// below fails), so every other test starts from these.
const Lines kTwoCheckpoints = Join({Checkpoint("C1", "AI_CAN_GO_NITRO"), Checkpoint("C2")});

TEST(TrackFile, EveryKeywordTakesItsValueLinesAndOtherLinesArePassedOverAlone) {
    // "track_name" in lower case and " START_POINT" with a leading space are no keywords and are
    // each passed over alone. SUN_POS_Y is never given, which is why the set flags below read
    // {true, false, true}. Numbers take a decimal comma: "-1,5" reads as -1.5.
    const Lines lines = Join({
        {"TRACK_NAME", "Harbour", "TRACK_DESCRIPTION", "By the sea", "track_name", "TRACK_MAP", "map",
         "GROUND_FILE", "ground.3ds", "GROUND_TEXTURE", "ground", "CUBEMAPS", "sky", "SUN_POS_X", "356",
         "SUN_POS_Z", "-1,5", "SUN_DIFFUSE_GREEN", "0,75", "SUN_AMBIENT_BLUE", "0,25", "FOG_RED", "255",
         "FOG_GREEN", "128", "WATER_LEVEL", "2,5", "WATER_BLUE", "0,5", "GRAVITY", "20", "BOUNCE_FACTOR", "0,3",
         " START_POINT", "START_POINT", "S1", "1", "2", "3", "90"},
        kTwoCheckpoints,
        {"OBJECT", "tree", "leaves", "IS_MASTER", "no", "OPAQUE", "LOOPED",
         "PROXY", "P1", "tree", "2", "2", "2", "10", "0", "20", "45", "no",
         "PROXY", "P2", "rock", "1", "1", "1", "0", "0", "0", "0", "no",
         "COLL_BOX", "B", "1", "2", "3", "4", "5", "6", "30",
         "NITRO", "N", "1", "1", "1", "7", "8", "9", "0", "5",
         // n = 3 is the last index: four points, twelve lines, then the next keyword.
         "AIPATH", "3", "0", "0", "0", "1", "0", "0", "2", "0", "0", "3", "0", "0", "BOUNCE_FACTOR", "0,5",
         "VIEW_POSITION", "V", "10", "20", "30", "VT", "40", "50", "60"},
    });
    // false: no high detail, so any block marked HIGH_DETAIL is passed over.
    const TTrackFile t = ReadTrackFile(lines, "Harbour.trk", false);
    EXPECT_EQ(t.TrackName, "Harbour");
    EXPECT_EQ(t.Description, "By the sea");
    EXPECT_EQ(t.MapName, "map");
    EXPECT_EQ(t.GroundFile, "ground.3ds");
    EXPECT_EQ(t.GroundTexture, "ground");
    EXPECT_EQ(t.CubeMaps, "sky");
    // Each Set array records which of X, Y and Z the file named, so a component it left out can be
    // told from one that is zero.
    EXPECT_EQ(t.SunPositionSet, (std::array<bool, 3>{true, false, true}));
    EXPECT_FLOAT_EQ(t.SunPosition.X, 356);
    EXPECT_FLOAT_EQ(t.SunPosition.Z, -1.5f);
    EXPECT_EQ(t.SunDiffuseSet, (std::array<bool, 3>{false, true, false}));
    EXPECT_FLOAT_EQ(t.SunDiffuse.Y, 0.75f);
    EXPECT_FLOAT_EQ(t.SunAmbient.Z, 0.25f);
    EXPECT_EQ(t.FogSet, (std::array<bool, 3>{true, true, false}));
    EXPECT_EQ(t.Fog[0], 255);
    EXPECT_FLOAT_EQ(t.WaterLevel, 2.5f);
    EXPECT_FLOAT_EQ(t.WaterColour.Z, 0.5f);
    EXPECT_FLOAT_EQ(t.Gravity, 20);
    EXPECT_FLOAT_EQ(t.BounceFactor, 0.5f) << "the line after the path's last point is a keyword again";
    ASSERT_EQ(t.StartPoints.size(), 1u) << "a keyword must match exactly";
    // Points are read with w = 1 and scales with w = 0, as the checkpoint's Scale of (4, 4, 4, 0)
    // shows; path points also carry w = 0.
    EXPECT_EQ(t.StartPoints[0].Position, TVector(1, 2, 3, 1));
    EXPECT_FLOAT_EQ(t.StartPoints[0].Turn, 90);
    ASSERT_EQ(t.Checkpoints.size(), 2u);
    EXPECT_EQ(t.Checkpoints[0].Place.Scale, TVector(4, 4, 4, 0));
    EXPECT_EQ(t.Checkpoints[0].Camera, TVector(0, 5, 10, 1));
    EXPECT_TRUE(t.Checkpoints[0].AiCanGoNitro);
    EXPECT_FALSE(t.Checkpoints[1].AiCanGoNitro);
    ASSERT_EQ(t.Objects.size(), 1u);
    EXPECT_TRUE(t.Objects[0].Master);
    EXPECT_TRUE(t.Objects[0].Opaque);
    // The OBJECT lines are name, texture, master, high detail, opaque and animation; here the
    // high-detail slot reads "no", so HighDetail stays false.
    EXPECT_FALSE(t.Objects[0].HighDetail);
    EXPECT_EQ(t.Objects[0].Animation, TTrackAnimation::Looped);
    ASSERT_EQ(t.Proxies.size(), 2u);
    // A proxy refers to its object by index among the OBJECT blocks read, here 0 for tree; P2
    // names rock, which no block defined.
    EXPECT_EQ(t.Proxies[0].Object, 0);
    EXPECT_EQ(t.Proxies[0].Place.Scale, TVector(2, 2, 2, 0));
    EXPECT_FLOAT_EQ(t.Proxies[0].Place.Turn, 45);
    EXPECT_EQ(t.Proxies[1].Object, -1) << "no OBJECT rock was read";
    ASSERT_EQ(t.CollisionBoxes.size(), 1u);
    EXPECT_EQ(t.CollisionBoxes[0].Position, TVector(4, 5, 6, 1));
    ASSERT_EQ(t.Nitros.size(), 1u);
    EXPECT_FLOAT_EQ(t.Nitros[0].Respawn, 5);
    // AIPATH 3 is the last index, so 3 + 1 = 4 points of three lines each are read.
    ASSERT_EQ(t.Paths.size(), 1u);
    ASSERT_EQ(t.Paths[0].size(), 4u);
    EXPECT_EQ(t.Paths[0][3], TVector(3, 0, 0, 0));
    ASSERT_EQ(t.Views.size(), 1u);
    EXPECT_EQ(t.Views[0].TargetName, "VT");
    EXPECT_EQ(t.Views[0].Target, TVector(40, 50, 60, 1));
}

// A high-detail block this machine does not show is no block: its value lines are tried as
// keywords one by one, so a value line that reads like a keyword takes the lines after it.
TEST(TrackFile, HighDetailBlocksArePassedOverLineByLineWithoutHighDetail) {
    // The OBJECT block is marked HIGH_DETAIL in its fourth value slot and the second PROXY in its
    // last, so without high detail both are passed over line by line.
    const Lines lines = Join({kTwoCheckpoints,
                              {"OBJECT", "bush", "GRAVITY", "7", "HIGH_DETAIL", "OPAQUE", "no",
                               "PROXY", "P", "bush", "1", "1", "1", "0", "0", "0", "0", "no",
                               "PROXY", "TRACK_NAME", "x", "1", "1", "1", "0", "0", "0", "0", "HIGH_DETAIL"}});
    const TTrackFile low = ReadTrackFile(lines, "t.trk", false);
    EXPECT_TRUE(low.Objects.empty());
    EXPECT_FLOAT_EQ(low.Gravity, 7) << "the object's texture line was read as a keyword";
    ASSERT_EQ(low.Proxies.size(), 1u);
    EXPECT_EQ(low.Proxies[0].Object, -1) << "its object was passed over";
    EXPECT_EQ(low.TrackName, "x") << "the high-detail proxy's name line was read as a keyword";

    // With high detail both blocks are read whole, so their value lines never reach the keyword
    // check and GRAVITY and TRACK_NAME stay unset.
    const TTrackFile high = ReadTrackFile(lines, "t.trk", true);
    ASSERT_EQ(high.Objects.size(), 1u);
    EXPECT_EQ(high.Objects[0].Texture, "GRAVITY");
    EXPECT_TRUE(high.Objects[0].HighDetail);
    EXPECT_FLOAT_EQ(high.Gravity, 0);
    ASSERT_EQ(high.Proxies.size(), 2u);
    EXPECT_EQ(high.Proxies[0].Object, 0);
    EXPECT_TRUE(high.Proxies[1].HighDetail);
    EXPECT_EQ(high.TrackName, "");
}

// Each case names the keyword its message must contain and whether the failure is a conversion
// (EConvertError) or a structural one (ETrackFileError).
TEST(TrackFile, BrokenFilesRaiseErrorsNamingTheFileAndTheKeyword) {
    struct Case {
        const char* what;
        Lines lines;
        const char* keyword;
        bool conversion;
    };
    // AIPATH accepts indexes 0 to 65534. "beyond the lines" gives index 2, which needs nine value
    // lines, but only eight follow. "9.81" fails because the decimal mark is a comma, FOG_RED
    // takes whole numbers only, and 1e39 lies beyond the float range.
    const Case cases[] = {
        {"cut inside START_POINT", Join({kTwoCheckpoints, {"START_POINT", "S", "1", "2"}}), "START_POINT", false},
        {"cut inside CHECKPOINT", Join({Checkpoint("C1"), {"CHECKPOINT", "C2", "1"}}), "CHECKPOINT", false},
        {"cut inside the last value", {"TRACK_NAME"}, "TRACK_NAME", false},
        {"cut inside a high-detail OBJECT", Join({kTwoCheckpoints, {"OBJECT", "a", "b", "c"}}), "OBJECT", false},
        {"AIPATH below 0", Join({kTwoCheckpoints, {"AIPATH", "-1", "0", "0", "0"}}), "AIPATH", false},
        {"AIPATH above 65534", Join({kTwoCheckpoints, {"AIPATH", "65535", "0", "0", "0"}}), "AIPATH", false},
        {"AIPATH beyond the lines", Join({kTwoCheckpoints, {"AIPATH", "2", "0", "0", "0", "1", "1", "1", "2", "2"}}),
         "AIPATH", false},
        {"AIPATH of no number", Join({kTwoCheckpoints, {"AIPATH", "x"}}), "AIPATH", true},
        {"a point for a comma", Join({kTwoCheckpoints, {"GRAVITY", "9.81"}}), "GRAVITY", true},
        {"a fog of a fraction", Join({kTwoCheckpoints, {"FOG_RED", "1,5"}}), "FOG_RED", true},
        {"a float beyond its range", Join({kTwoCheckpoints, {"NITRO", "N", "1", "1", "1", "0", "0", "0", "0",
                                                             "1e39"}}),
         "NITRO", true},
        {"no checkpoint", {"TRACK_NAME", "t"}, "CHECKPOINT", false},
        {"one checkpoint", Checkpoint("C1"), "CHECKPOINT", false},
    };
    // Every case must throw; a read that returns is reported as a failure for that case.
    for (const Case& c : cases) {
        try {
            (void)ReadTrackFile(c.lines, "Broken.trk", false);
            ADD_FAILURE() << c.what << ": read";
        } catch (const EConvertError& e) {
            EXPECT_TRUE(c.conversion) << c.what << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find("Broken.trk"), std::string::npos) << c.what << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.keyword), std::string::npos) << c.what << ": " << e.what();
        } catch (const ETrackFileError& e) {
            EXPECT_FALSE(c.conversion) << c.what << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find("Broken.trk"), std::string::npos) << c.what << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.keyword), std::string::npos) << c.what << ": " << e.what();
        }
    }
    // The edges that still read.
    const TTrackFile edges = ReadTrackFile(Join({kTwoCheckpoints, {"AIPATH", "0", "1", "2", "3", "FOG_BLUE", "-0"}}),
                                           "Edge.trk", false);
    // AIPATH 0 is the lowest index and gives one point, and "-0" reads as a fog of 0.
    ASSERT_EQ(edges.Paths.size(), 1u);
    EXPECT_EQ(edges.Paths[0].size(), 1u);
    EXPECT_EQ(edges.Fog[2], 0);
}

}  // namespace
}  // namespace trackfile_test
