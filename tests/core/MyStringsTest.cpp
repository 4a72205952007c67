/*
 * Unit tests for the string, number, colour, geometry and path helpers in core/MyStrings.h, each
 * comparing fixed inputs against worked results. Table-driven tests wrap each case in SCOPED_TRACE
 * so a failure names its input. The point helpers fill a flat PointList of alternating x and y
 * values, which the local pairs() regroups so expected points can be written as pairs. The folder
 * test changes the folder set by SetExeFolder and ends with an empty string, after which ExeFolder
 * is expected to name the test binary's own folder.
 */
#include "core/MyStrings.h"

#include "core/Exception.h"
#include "platform/MachineFacts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <utility>
#include <zlib.h>

namespace my_strings_test {

using namespace std::string_literals;

namespace {

using Points = std::vector<std::pair<int, int>>;

// Walks two values at a time; the i + 1 < size bound drops an odd trailing value instead of
// reading past the end, so {1,2,3} gives only (1,2).
Points pairs(const PointList& list) {
    Points out;
    for (std::size_t i = 0; i + 1 < list.size(); i += 2) out.emplace_back(list[i], list[i + 1]);
    return out;
}

// Red goes in the lowest byte, green in the next and blue in the third, with the top byte zero:
// rgb(10,200,255) is 0x00FFC80A.
std::uint32_t rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return r | (g << 8) | (b << 16); }

TEST(MyStrings, NextFieldCutsAtByteOneOrTakesAll) {
    struct Case {
        std::string in, field, rest;
    };
    // Byte 1 separates fields: the field is everything before the first one and the rest is what
    // follows it, so "\x01\x01" leaves one separator behind, and input without a separator is all
    // field. The s suffix on the last case keeps its embedded zero bytes in the std::string.
    const Case cases[] = {
        {"ab\x01" "cd", "ab", "cd"},
        {"ab", "ab", ""},
        {"\x01" "cd", "", "cd"},
        {"", "", ""},
        {"\x01\x01", "", "\x01"},
        {"a\x00" "b\x01" "c"s, "a\x00" "b"s, "c"},  // a zero byte is data, not an end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.in));
        std::string s = c.in;
        EXPECT_EQ(NextField(s), c.field);
        EXPECT_EQ(s, c.rest);
    }
}

TEST(MyStrings, NextCharTakesOneUnsignedByte) {
    // The byte comes back unsigned, so 0xFF reads as 255 rather than -1; an empty string gives 0
    // and stays empty.
    std::string s = "\xFF\x05rest";
    EXPECT_EQ(NextChar(s), 255);
    EXPECT_EQ(NextChar(s), 5);
    EXPECT_EQ(s, "rest");
    std::string empty;
    EXPECT_EQ(NextChar(empty), 0);
    EXPECT_TRUE(empty.empty());
}

TEST(MyStrings, NextCommaItemKeepsEmptyAndUntrimmedItems) {
    std::string list = "a,, b ,";
    std::string item;
    std::vector<std::string> items;
    // "a,, b ," yields three items, not four: the final comma is consumed with " b " and leaves
    // the list empty, which ends the loop. The spaces around b are kept.
    while (!list.empty()) {
        NextCommaItem(list, item);
        items.push_back(item);
    }
    EXPECT_EQ(items, (std::vector<std::string>{"a", "", " b "}));

    list = "x";
    NextCommaItem(list, item);
    EXPECT_EQ(item, "x");
    EXPECT_EQ(list, "");
}

TEST(MyStrings, SplitTextDropsOnlyATrailingEmptyEntry) {
    struct Case {
        const char* text;
        std::vector<std::string> parts;
    };
    // Only a single empty part at the very end is dropped: "a,," keeps the middle empty part, ","
    // gives one empty string and empty text gives no parts.
    const Case cases[] = {
        {"a,b", {"a", "b"}},  {"a,b,", {"a", "b"}},   {",a", {"", "a"}},       {"", {}},
        {"a,,b", {"a", "", "b"}}, {"a,,", {"a", ""}}, {" a , b", {" a ", " b"}}, {",", {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SplitText(c.text, ","), c.parts);
    }
}

TEST(MyStrings, ReplaceCharAndWordToChars) {
    EXPECT_EQ(ReplaceChar("a\\b\\c", '\\', '/'), "a/b/c");
    // The low byte is written first, so 0x1234 becomes 0x34 then 0x12; the s suffix keeps both
    // zero bytes in the expected value.
    EXPECT_EQ(WordToChars(0x1234), "\x34\x12");
    EXPECT_EQ(WordToChars(0), "\0\0"s);
    EXPECT_EQ(WordToChars(0xFF01), "\x01\xFF");
}

TEST(MyStrings, FillPlaceholders) {
    struct Case {
        const char* name;
        std::string values, templ, result;
    };
    // Traced expectations: {1} does not eat the start of {10}, so items a to k give "ajkb"; an
    // item's own "{1}" is not filled again, but "{2}" brought in by item 1 is filled by item 2;
    // placeholders without an item, and templates with no values, keep their text; "{1{1}" fills
    // only the complete {1}.
    const Case cases[] = {
        {"a placeholder used twice", "Anna,3", "{1} has {2} points, {1}!", "Anna has 3 points, Anna!"},
        {"two-digit numbers replaced whole", "a,b,c,d,e,f,g,h,i,j,k", "{1}{10}{11}{2}", "ajkb"},
        {"item bringing its own placeholder", "{1}", "a{1}b", "a{1}b"},
        {"item bringing a later placeholder", "{2},x", "{1}", "x"},
        {"placeholder without an item stays", "A", "{1}{2}", "A{2}"},
        {"extra items ignored", "A,B,C", "{1}", "A"},
        {"empty item removes", ",B", "[{1}]{2}", "[]B"},
        {"no values", "", "{1}", "{1}"},
        {"unclosed placeholder", "A", "{1{1}", "{1A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FillPlaceholders(c.values, c.templ), c.result);
    }
}

TEST(MyStrings, Crc32StartsAtZeroWithoutFinalInversion) {
    // The expected values come from a CRC-32 that starts at zero and skips the final inversion;
    // empty input and a null buffer of length zero both give 0, and an inner zero byte is hashed
    // like any other.
    EXPECT_EQ(Crc32String("abc"), 3395655888u);
    EXPECT_EQ(Crc32String("123456789"), 0x2DFD2D88u);
    EXPECT_EQ(Crc32String(""), 0u);
    EXPECT_EQ(Crc32Buffer(nullptr, 0), 0u);
    const std::string withZero = "a\0b"s;
    EXPECT_EQ(Crc32Buffer(withZero.data(), 3), Crc32String(withZero));
    // Not zlib's checksum: a swap for crc32() would change every machine id.
    EXPECT_NE(Crc32String("abc"), static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>("abc"), 3)));
}

TEST(MyStrings, ByteToHexIsTwoUpperCaseDigits) {
    // 171 is 0xAB; values below 16 get a leading zero.
    EXPECT_EQ(ByteToHex(171), "AB");
    EXPECT_EQ(ByteToHex(5), "05");
    EXPECT_EQ(ByteToHex(0), "00");
    EXPECT_EQ(ByteToHex(255), "FF");
}

TEST(MyStrings, PercentEncodeEscapesPunctuationBelowLetters) {
    EXPECT_EQ(PercentEncode("a b/c"), "a%20b%2Fc");
    EXPECT_EQ(PercentEncode("Zo\xEB_1"), "Zo\xEB_1");
    // Each boundary of the two escaped ranges, both sides.
    EXPECT_EQ(PercentEncode("\0"s), "%00");
    // '/' lies just below '0', while ':' and '@' lie between '9' and 'A', so these are escaped and
    // 0, 9 and A pass.
    EXPECT_EQ(PercentEncode("/09:@A"), "%2F09%3A%40A");
    // Characters from '[' upward pass unchanged, including DEL and bytes above 0x7F.
    EXPECT_EQ(PercentEncode("[`~\x7F\x80\xFF"), "[`~\x7F\x80\xFF");
    EXPECT_EQ(PercentEncode("&=?%+#"), "%26%3D%3F%25%2B%23");
}

TEST(MyStrings, StrToFloatReadsDecimalCommasAndRaisesOnAnythingElse) {
    struct Good {
        const char* text;
        double value;
    };
    // The comma is the decimal separator; signs, exponents, a leading or trailing comma and
    // surrounding whitespace, even a carriage return as in " 0,3\r", are accepted.
    for (const Good c : {Good{"1,5", 1.5}, {"-2,25E2", -225}, {",5", 0.5}, {"3,", 3}, {"+7", 7}, {" 0,3\r", 0.3},
                         {"-0", 0}, {"1e-3", 0.001}, {"12,5e+1", 125}}) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(StrToFloat(c.text), c.value);
    }
    // "1.5" is the C locale's form, never the program's: racing files with a point must not
    // load as something else.
    for (const char* bad : {"1.5", "", " ", "x", "1,5,0", "1e", "1e+", "--1", "+", ",", "1 2", "0x10", "1e999", "inf",
                            "nan", "1,5 km"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW((void)StrToFloat(bad), EConvertError);
    }
    // Beyond raising, the message must quote the offending text in single quotes.
    try {
        (void)StrToFloat("1.5");
    } catch (const EConvertError& e) {
        EXPECT_NE(std::string(e.what()).find("'1.5'"), std::string::npos) << e.what();
    }
}

TEST(MyStrings, SecondsOfDayReadsTheTimeOfDay) {
    // The argument counts days with the time of day as its fraction; half a day is 43200 seconds.
    EXPECT_EQ(SecondsOfDay(0.5), 43200);
    EXPECT_EQ(SecondsOfDay(45000.0 + 3723.0 / 86400.0), 3723);  // 01:02:03
    EXPECT_EQ(SecondsOfDay(45000.0), 0);
    // 86399.9996 seconds rounds to 86400, a full day, which wraps back to 0.
    EXPECT_EQ(SecondsOfDay(45000.0 + 86399.9996 / 86400.0), 0);  // rounds up to midnight
    // The 0.25 after the minus sign is read as 0.25 of a day, 21600 seconds, not as 0.75.
    EXPECT_EQ(SecondsOfDay(-1.25), 21600);                        // before 1900 the fraction still counts forward
}

TEST(MyStrings, DarkenAndLightenClampEachChannelAndClearTheTopByte) {
    const std::uint32_t c = rgb(10, 200, 255);
    // Each channel moves by 20 and clamps: 10 - 20 becomes 0 and 255 + 20 stays 255.
    EXPECT_EQ(DarkenColor(c, 20), rgb(0, 180, 235));
    EXPECT_EQ(LightenColor(c, 20), rgb(30, 220, 255));
    // Even with an amount of zero the 0xFF top byte is cleared.
    EXPECT_EQ(DarkenColor(0xFF000000u | c, 0), c);
    EXPECT_EQ(LightenColor(0xFF000000u | c, 0), c);
    EXPECT_EQ(DarkenColor(c, 1000), 0u);
    EXPECT_EQ(LightenColor(c, 1000), rgb(255, 255, 255));
}

TEST(MyStrings, LinePointsEndWithADoubleStepAndRoundHalfToEven) {
    PointList list;
    // Count 5 over length 10 gives steps of 2 at x = 0, 2, 4 and 6, then the end point after a
    // double step.
    LinePoints(0, 0, 10, 0, list, 5);
    EXPECT_EQ(pairs(list), (Points{{0, 0}, {2, 0}, {4, 0}, {6, 0}, {10, 0}}));

    // Steps of 1.25: the third point lies at 2.5 and goes to the even neighbour.
    list.clear();
    // Steps of 1.25: 1.25 rounds to 1 and 2.5 rounds to the even 2, on both axes, before the end
    // (5,-5).
    LinePoints(0, 0, 5, -5, list, 4);
    EXPECT_EQ(pairs(list), (Points{{0, 0}, {1, -1}, {2, -2}, {5, -5}}));

    // Appends, and adds nothing for a count of zero.
    LinePoints(1, 1, 9, 9, list, 0);
    // A count of 1 appends only the end point, taking the list from 8 values to 10.
    LinePoints(1, 1, 9, 9, list, 1);
    EXPECT_EQ(list.size(), 10u);
    EXPECT_EQ(pairs(list).back(), (std::pair{9, 9}));
}

TEST(MyStrings, LinePointsBySpacingRoundsTheCount) {
    PointList list;
    // The line is 50 long, so spacing 10 gives 5 points (10 values); spacing 20 gives 2.5, rounded
    // half to even to 2 points.
    LinePointsBySpacing(0, 0, 30, 40, 10.0, list);
    EXPECT_EQ(list.size(), 10u);
    list.clear();
    LinePointsBySpacing(0, 0, 30, 40, 20.0, list);  // 2.5 points: two
    EXPECT_EQ(list.size(), 4u);
    list.clear();
    LinePointsBySpacing(0, 0, 30, 40, 0.0, list);
    LinePointsBySpacing(0, 0, 30, 40, -1.0, list);
    EXPECT_TRUE(list.empty());
}

TEST(MyStrings, CirclePointsRunOverHalfACircle) {
    // The starting (7,7) is gone afterwards, since exactly 16 points starting at (0,0) come back.
    PointList list = {7, 7};
    CirclePoints(10, list);
    const Points p = pairs(list);
    ASSERT_EQ(p.size(), 16u);
    EXPECT_EQ((Points{p.begin(), p.begin() + 4}), (Points{{0, 0}, {0, 1}, {0, 2}, {1, 3}}));
    EXPECT_EQ(p.back(), (std::pair{10, 0}));
    // The half circle of diameter 10 runs from (0,0) over positive y to (10,0), and its two middle
    // points both round to the top (5,5).
    EXPECT_EQ(std::count(p.begin(), p.end(), std::pair{5, 5}), 2);
    for (std::size_t i = 0; i < p.size(); ++i) {
        SCOPED_TRACE(i);
        // Mirror image about x = r, and never more than a pixel off the circle.
        EXPECT_EQ(p[i].first + p[p.size() - 1 - i].first, 10);
        EXPECT_EQ(p[i].second, p[p.size() - 1 - i].second);
        EXPECT_NEAR(std::hypot(p[i].first - 5, p[i].second), 5.0, 1.0);
    }
}

TEST(MyStrings, RotatePointsRoundsAboutTheOrigin) {
    PointList list = {10, 0, 1, 1};
    // Results are rounded to integers, which hides the small floating error of cos(pi/2); the
    // second call rotates the already rotated points.
    RotatePoints(list, std::numbers::pi / 2);
    EXPECT_EQ(pairs(list), (Points{{0, 10}, {-1, 1}}));
    RotatePoints(list, std::numbers::pi);
    EXPECT_EQ(pairs(list), (Points{{0, -10}, {1, -1}}));
}

TEST(MyStrings, ArcPointsRunFromStartToEndInEveryDirection) {
    struct Case {
        int x1, y1, x2, y2;
    };
    // Horizontal, vertical and diagonal chords in both directions, each plain and mirrored, must
    // all start and end exactly on the given points.
    const Case cases[] = {{0, 0, 10, 0}, {10, 0, 0, 0}, {0, 0, 0, 10}, {0, 10, 0, 0},
                          {0, 0, 6, -8}, {6, 8, 0, 0}, {3, 3, 9, 11}, {9, 3, 3, 11}};
    for (const Case& c : cases) {
        for (const bool mirror : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2
                                            << (mirror ? " mirrored" : ""));
            PointList list;
            // A count of 100, above the arc's 16 points, keeps all 16 including both ends.
            ArcPoints(c.x1, c.y1, c.x2, c.y2, 100, list, mirror);
            const Points p = pairs(list);
            ASSERT_EQ(p.size(), 16u);
            EXPECT_EQ(p.front(), (std::pair{c.x1, c.y1}));
            EXPECT_EQ(p.back(), (std::pair{c.x2, c.y2}));
        }
    }
}

TEST(MyStrings, ArcPointsBulgeToPositiveYUnlessMirrored) {
    PointList plain, mirrored;
    ArcPoints(0, 0, 10, 0, 100, plain, false);
    ArcPoints(0, 0, 10, 0, 100, mirrored, true);
    // Point 7 is the top of the arc over the chord from (0,0) to (10,0): 5 above it plain, 5 below
    // when mirrored.
    EXPECT_EQ(pairs(plain)[7], (std::pair{5, 5}));
    EXPECT_EQ(pairs(mirrored)[7], (std::pair{5, -5}));
}

TEST(MyStrings, ArcPointsThinToCountWithoutTheEnds) {
    PointList list = {1, 2};
    ArcPoints(0, 0, 10, 0, 3, list, false);
    // Points 4, 8 and 12 of the 16 on the half circle, after what the list held.
    EXPECT_EQ(pairs(list), (Points{{1, 2}, {2, 4}, {5, 5}, {9, 3}}));

    PointList none;
    // A chord of zero length, or a count of zero, adds nothing.
    ArcPoints(4, 4, 4, 4, 10, none, false);
    ArcPoints(0, 0, 10, 0, 0, none, false);
    EXPECT_TRUE(none.empty());
}

TEST(MyStrings, ComputerIdIsCrcOfTheFactsThatCouldBeRead) {
    struct Case {
        const char* name;
        platform::MachineFacts facts;
        std::string source;
    };
    // The hashed source joins the facts that are present in order, the volume id in decimal; a
    // missing fact adds nothing, while a volume id of 0 still adds "0".
    const Case cases[] = {
        {"all three", {"03/14/2019", "09/01/2018", 12345u}, "03/14/201909/01/201812345"},
        {"no video date", {"03/14/2019", std::nullopt, 12345u}, "03/14/201912345"},
        {"only the volume", {std::nullopt, std::nullopt, 4294967295u}, "4294967295"},
        {"volume id zero still counts", {std::nullopt, std::nullopt, 0u}, "0"},
        {"nothing readable", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetComputerId(c.facts), Crc32String(c.source));
    }
    // A fixed absolute value catches any change to the hash or to the joining order.
    EXPECT_EQ(GetComputerId({"03/14/2019", "09/01/2018", 12345u}), 192650874u);
    // Without arguments the facts are read from this machine.
    EXPECT_EQ(GetComputerId(), GetComputerId(platform::ReadMachineFacts()));
}

TEST(MyStrings, ExeParentFolderIsOneLevelUpAndTheRootItsOwn) {
    struct Case {
        const char* set;
        const char* exe;
        const char* parent;
    };
    // A missing trailing slash is added, the parent is one level up, and the root is its own
    // parent.
    const Case cases[] = {
        {"/games/Hall/", "/games/Hall/", "/games/"},
        {"/games/Hall", "/games/Hall/", "/games/"},
        {"/games/", "/games/", "/"},
        {"/", "/", "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        SetExeFolder(c.set);
        EXPECT_EQ(ExeFolder(), c.exe);
        EXPECT_EQ(ExeParentFolder(), c.parent);
    }
    // An empty string resets to the canonical folder of the running binary, which also keeps later
    // tests from seeing a leftover folder.
    SetExeFolder("");
    const std::string own = std::filesystem::canonical(TAV_BINARY_DIR "/tests").string() + "/";
    EXPECT_EQ(ExeFolder(), own);
    EXPECT_EQ(ExeParentFolder(), std::filesystem::canonical(TAV_BINARY_DIR).string() + "/");
}

}  // namespace

}  // namespace my_strings_test
