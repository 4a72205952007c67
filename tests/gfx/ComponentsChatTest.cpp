#include "gfx/Components.h"

#include "core/MyIni.h"
#include "core/MyMem.h"
#include "core/MyPack.h"
#include "core/MyTimer.h"
#include "tests/gfx/GfxTestSetup.h"
#include "tests/support/GfxFixtures.h"
#include "tests/support/PackBuilder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kFontHeight = 10;

struct Entry {
    std::string name;
    std::vector<std::uint8_t> body;
    int width = 0, height = 0;
};

// A font whose every character, the blank too, is Advance pixels wide.
Entry font(const std::string& name, int advance) {
    std::map<unsigned char, int> advances;
    for (int c = 33; c <= 255; ++c) advances[static_cast<unsigned char>(c)] = advance;
    const int w = 223 * advance;
    return {name + ".f32",
            test::F32Body(advance, advances, std::vector<std::uint32_t>(std::size_t(w) * kFontHeight, 0x00FFFFFF)), w,
            kFontHeight};
}

// The line fonts of these tests: font1 (the views' font) 1 pixel a character, font2 2,
// font3 3, the symbol font 4; no font4.
std::vector<Entry> chatEntries() { return {font("font1", 1), font("font2", 2), font("font3", 3), font("font99", 4)}; }

std::string sw(int n) { return FontMarkup::FontSwitch(static_cast<std::uint8_t>(n)); }
const std::string kRich = "\x01\xFF";
const std::string kIndent = "\x01\xFD" "35\x01";

class ChatPack : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new test::ScratchFolder;
        const std::string path = *folder_ / "chat.pac";
        {
            TMypack pack("", path);
            for (const Entry& entry : chatEntries()) {
                TMymem mem;
                mem.WriteBuffer(entry.body.data(), static_cast<std::int32_t>(entry.body.size()));
                pack.AddFile(entry.name, mem, entry.width, entry.height);
            }
            pack.Save();
        }
        Mypacks().Open(path);
    }
    static void TearDownTestSuite() {
        Mypacks().Close(*folder_ / "chat.pac");
        delete folder_;
    }
    static test::ScratchFolder* folder_;
};
test::ScratchFolder* ChatPack::folder_ = nullptr;

using ChatLineTest = ChatPack;

}  // namespace

// ---- Chat lines without a view -------------------------------------------------------

TEST(ChatLine, ViewFontNumberIsTheNumberAfterTheFirstFourCharacters) {
    const std::pair<const char*, std::int32_t> cases[] = {
        {"font2", 2}, {"Font12", 12}, {"font", 1}, {"fo", 1}, {"chatfont", 1}, {"font1x", 1}, {"font99", 99},
    };
    for (const auto& [name, number] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(number, ChatLine::ViewFontNumber(name));
    }
}

TEST(ChatLine, SpeakerPrefixRules) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t prefix;
        std::string after;
    };
    const std::string name28(28, 'n'), name29(29, 'n'), name31(31, 'n');
    const Case cases[] = {
        {"name and text", "Bob: hi there", 5, "Bob: hi there"},
        {"the first colon and blank ends it", "Bob: time: now", 5, "Bob: time: now"},
        {"no speaker", "Bob joined the room", 0, "Bob joined the room"},
        {"colon without a blank", "Bob:hi", 0, "Bob:hi"},
        {"a colon and blank at the start go", ": hi: there", 0, "hi: there"},
        {"prefix of 30 counts", name28 + ": x", 30, name28 + ": x"},
        {"prefix of 31 without a whisper does not", name29 + ": x", 0, name29 + ": x"},
        {"31 before the colon is text", name31 + ": x", 0, name31 + ": x"},
        {"long whisper counts", "Somebody with a long name ~> Bob: psst", 34, "Somebody with a long name ~> Bob: psst"},
        {"a whisper sign after the prefix does not count", name31 + ": ~> x", 0, name31 + ": ~> x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.text;
        EXPECT_EQ(c.prefix, ChatLine::TakeSpeakerPrefix(text));
        EXPECT_EQ(c.after, text);
    }
}

TEST(ChatLine, RawLineHoldsBothFontNumbersAndTheText) {
    EXPECT_EQ("3\x01" "2\x01" "Bob: hi", ChatLine::RawLine(3, 2, "Bob: hi"));
    EXPECT_EQ("-1\x01" "300\x01", ChatLine::RawLine(-1, 300, ""));
}

TEST_F(ChatLineTest, ShortSpokenLineIsOneRowWithNameAndTextFonts) {
    ChatLine::TChatFonts fonts(EnsureFonts().GetFont("font1"));
    const auto rows = ChatLine::LineRows(3, 2, "Bob: hi", 200, fonts);
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(kRich + sw(3) + "Bob: " + sw(2) + "hi", rows[0]);
}

TEST_F(ChatLineTest, SpokenLineWrapsAtBlanksAndIndentsItsLaterRows) {
    ChatLine::TChatFonts fonts(EnsureFonts().GetFont("font1"));
    // Width 50 leaves 46 pixels: "Bob: " in font3 is 15, each character of the text 2;
    // the indented rows start at 35.
    const auto rows = ChatLine::LineRows(3, 2, "Bob: one two three four five", 50, fonts);
    const std::vector<std::string> expected{
        kRich + sw(3) + "Bob: " + sw(2) + "one two three",
        kRich + kIndent + sw(2) + "four",
        kRich + kIndent + sw(2) + "five",
    };
    EXPECT_EQ(expected, rows);
}

TEST_F(ChatLineTest, LineWithoutSpeakerWrapsWithoutIndent) {
    ChatLine::TChatFonts fonts(EnsureFonts().GetFont("font1"));
    const auto rows = ChatLine::LineRows(3, 2, "one two three four five six", 30, fonts);
    const std::vector<std::string> expected{kRich + sw(2) + "one two three", kRich + sw(2) + "four five six"};
    EXPECT_EQ(expected, rows);
}

TEST_F(ChatLineTest, WordWiderThanTheViewIsCutAtTheWidth) {
    ChatLine::TChatFonts fonts(EnsureFonts().GetFont("font1"));
    // 56 pixels: "Al: " takes 4 in font1, then 26 letters of 2; the indented row 10.
    const auto rows = ChatLine::LineRows(1, 2, "Al: abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN", 60, fonts);
    const std::vector<std::string> expected{
        kRich + sw(1) + "Al: " + sw(2) + "abcdefghijklmnopqrstuvwxyz",
        kRich + kIndent + sw(2) + "ABCDEFGHIJ",
        kRich + kIndent + sw(2) + "KLMN",
    };
    EXPECT_EQ(expected, rows);
}

TEST_F(ChatLineTest, BlanksInTheNameAreNoPlaceToBreak) {
    ChatLine::TChatFonts fonts(EnsureFonts().GetFont("font1"));
    // 46 pixels: "Big Bob: " is 27 in font3, so nine of the x (2 each) fit beside it.
    const auto rows = ChatLine::LineRows(3, 2, "Big Bob: xxxxxxxxxxxx", 50, fonts);
    const std::vector<std::string> expected{kRich + sw(3) + "Big Bob: " + sw(2) + "xxxxxxxxx",
                                            kRich + kIndent + sw(2) + "xxx"};
    EXPECT_EQ(expected, rows);
}

TEST_F(ChatLineTest, LineFeedEndsARowAndIsNotShown) {
    ChatLine::TChatFonts fonts(EnsureFonts().GetFont("font1"));
    const auto rows = ChatLine::LineRows(3, 2, "Bob: one\ntwo\n\nthree", 200, fonts);
    const std::vector<std::string> expected{
        kRich + sw(3) + "Bob: " + sw(2) + "one",
        kRich + kIndent + sw(2) + "two",
        kRich + kIndent,
        kRich + kIndent + sw(2) + "three",
    };
    EXPECT_EQ(expected, rows);
}

TEST_F(ChatLineTest, FontNumbersWithoutAFontFallBackToTheViewFont) {
    ChatLine::TChatFonts fonts(EnsureFonts().GetFont("font1"));
    for (const std::int32_t missing : {4, 255, 256, 300, -1, 1 << 30}) {
        SCOPED_TRACE(missing);
        EXPECT_EQ(1, fonts.Resolve(missing));
        const auto rows = ChatLine::LineRows(missing, missing, "Al: x", 200, fonts);
        ASSERT_EQ(1u, rows.size());
        EXPECT_EQ(kRich + sw(1) + "Al: x", rows[0]);
    }
    EXPECT_EQ(99, fonts.Resolve(99));
}

TEST_F(ChatLineTest, SwitchesInTheTextShowSymbolsAndFallBackToTheTextFont) {
    ChatLine::TChatFonts fonts(EnsureFonts().GetFont("font1"));
    struct Case {
        const char* name;
        std::string text;
        std::string row;
    };
    const Case cases[] = {
        {"a symbol and back", "Al: hi " + sw(99) + "AB" + sw(255) + "!",
         kRich + sw(3) + "Al: " + sw(2) + "hi " + sw(99) + "AB" + sw(2) + "!"},
        {"a font that does not exist means the text font", "Al: a" + sw(4) + "b" + sw(7) + "c",
         kRich + sw(3) + "Al: " + sw(2) + "abc"},
        {"the switch back inside the name means the text font", "A" + sw(255) + "l: x",
         kRich + sw(3) + "A" + sw(2) + "l: x"},
        {"a switch in the name ends with it", sw(99) + "Al: x", kRich + sw(99) + "Al: " + sw(2) + "x"},
        {"a switch cut off at the end", "x" + std::string("\x01\xFC"), kRich + sw(2) + "x"},
        {"byte 1 at the end", "x\x01", kRich + sw(2) + "x"},
        {"pixel skips are not taken from a line", "x\x01\xFD" "4000\x01y\x01\xFD" "99999999999\x01z",
         kRich + sw(2) + "xyz"},
        {"a forged rich prefix and icon", "\x01\xFFx\x01\x05y", kRich + sw(2) + "xy"},
        {"control bytes are dropped", std::string("a\0b\rc\td\x1b" "e", 9), kRich + sw(2) + "abcde"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rows = ChatLine::LineRows(3, 2, c.text, 400, fonts);
        ASSERT_EQ(1u, rows.size());
        EXPECT_EQ(c.row, rows[0]);
    }
}

// Whatever bytes a line holds, each row it makes is a rich cell of its own whose only
// markup is the indent at its start and switches to fonts that exist.
TEST_F(ChatLineTest, RandomLinesOnlyEverMakeWellFormedRows) {
    ChatLine::TChatFonts fonts(EnsureFonts().GetFont("font1"));
    std::mt19937 rng(20261215);
    const char alphabet[] = {'\x01', '\xFC', '\xFD', '\xFF', '\x63', '\x02', '\x04', ':', ' ', '\n', '3', '5', 'a',
                             '~', '>', '\0', '\xFE'};
    for (int round = 0; round < 400; ++round) {
        std::string text;
        const int length = static_cast<int>(rng() % 120);
        for (int i = 0; i < length; ++i) text += alphabet[rng() % sizeof alphabet];
        SCOPED_TRACE(testing::Message() << "round " << round);
        for (const std::string& row : ChatLine::LineRows(static_cast<std::int32_t>(rng() % 8), 2, text,
                                                         static_cast<std::int32_t>(rng() % 80), fonts)) {
            ASSERT_EQ(kRich, row.substr(0, 2));
            FontMarkup::Reader reader(std::string_view(row).substr(2));
            FontMarkup::Token t;
            bool first = true;
            while (reader.Next(t)) {
                switch (t.Kind) {
                case FontMarkup::TokenKind::Char:
                    EXPECT_GE(t.Byte, 32);
                    break;
                case FontMarkup::TokenKind::FontSwitch: EXPECT_TRUE(fonts.Exists(t.Byte)) << int(t.Byte); break;
                case FontMarkup::TokenKind::PixelSkip:
                    EXPECT_TRUE(first);
                    EXPECT_EQ(ChatLine::Indent, t.Pixels);
                    break;
                case FontMarkup::TokenKind::Other: ADD_FAILURE() << "code " << int(t.Byte); break;
                }
                first = false;
            }
            EXPECT_EQ(row.size() - 2, reader.Position());
        }
    }
}
