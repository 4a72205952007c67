/*
 * Checks the font markup reader, its writers, the cell-prefix reader and the number taken from a
 * font name's end. Tokens turns a reader's whole output into one string: characters as themselves,
 * font switches as {f…}, skips as {s…} and other codes as {o…}. This lets each table case compare
 * a full token stream in a single expectation. The random-bytes test feeds every prefix of short,
 * sequence-heavy strings to the reader, checking that it ends exactly at the prefix's end and
 * yields no more tokens than bytes.
 */
#include "gfx/Components.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>

namespace components_markup_test {

namespace {

// Every token written out: characters as they are, sequences in braces.
std::string Tokens(std::string_view text) {
    FontMarkup::Reader reader(text);
    FontMarkup::Token t;
    std::string out;
    // Next fills t and returns false once nothing is left, so the loop reads to the end without a
    // separate length check.
    while (reader.Next(t)) {
        switch (t.Kind) {
        case FontMarkup::TokenKind::Char: out += static_cast<char>(t.Byte); break;
        case FontMarkup::TokenKind::FontSwitch: out += "{f" + std::to_string(t.Byte) + "}"; break;
        case FontMarkup::TokenKind::PixelSkip: out += "{s" + std::to_string(t.Pixels) + "}"; break;
        case FontMarkup::TokenKind::Other: out += "{o" + std::to_string(t.Byte) + "}"; break;
        }
    }
    // Every call also checks that the reader stopped exactly at the text's end, so a cut-off or
    // malformed tail is consumed and never left behind.
    EXPECT_EQ(text.size(), reader.Position());
    return out;
}

TEST(FontMarkup, ReaderSplitsCharactersSwitchesSkipsAndOtherCodes) {
    struct Case {
        const char* name;
        std::string text;
        std::string tokens;
    };
    // In the signed case the skip is dropped, "-" and "5" come out as characters, and the closing
    // byte 1 then pairs with 'd' (100) as an other code, giving "-5{o100}".
    const Case cases[] = {
        {"plain text", "ab c", "ab c"},
        {"symbol font and back", "\x01\xFC\x63xy\x01\xFC\xFF" "ab", "{f99}xy{f255}ab"},
        {"switch to the font byte 1", std::string("\x01\xFC\x01z"), "{f1}z"},
        {"indent of a chat row", "\x01\xFD" "35\x01" "a", "{s35}a"},
        {"widest skip taken", "\x01\xFD" "4096\x01", "{s4096}"},
        {"leading zeros", "\x01\xFD" "007\x01" "b", "{s7}b"},
        {"icon and rich prefixes", "\x01\x07" "a\x01\xFF" "b", "{o7}a{o255}b"},
        // Malformed or hostile input.
        {"byte 1 at the end", "a\x01", "a"},
        {"switch without its number", "a\x01\xFC", "a"},
        {"skip cut off after its code", "a\x01\xFD", "a"},
        {"skip cut off in its number", "a\x01\xFD" "35", "a"},
        {"skip not closed by byte 1", "\x01\xFD" "35xy", "xy"},
        {"skip wider than any window", "\x01\xFD" "4097\x01" "c", "c"},
        {"skip number beyond 64 bits", "\x01\xFD" "99999999999999999999999\x01" "c", "c"},
        {"skip without digits leaves the next sequence", "\x01\xFD\x01\xFC\x63" "x", "{f99}x"},
        {"skip with a sign", "\x01\xFD-5\x01" "d", "-5{o100}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.tokens, Tokens(c.text));
    }
}

TEST(FontMarkup, ReaderNeverReadsPastTheEndOfRandomBytes) {
    // Under AddressSanitizer any read past a prefix's end fails the run.
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> pick(0, 9);
    // Byte 1 fills three of the ten places, so it is drawn 30% of the time and sequences are
    // started and cut off often.
    const char alphabet[] = {'\x01', '\x01', '\x01', '\xFC', '\xFD', '\xFF', '3', '5', 'a', '\x00'};
    for (int round = 0; round < 200; ++round) {
        std::string text;
        for (int i = 0; i < 24; ++i) text += alphabet[pick(rng)];
        for (std::size_t n = 0; n <= text.size(); ++n) {
            const std::string prefix = text.substr(0, n);
            FontMarkup::Reader reader(prefix);
            FontMarkup::Token t;
            std::size_t tokens = 0;
            while (reader.Next(t)) ASSERT_LE(++tokens, n);
            ASSERT_EQ(n, reader.Position());
        }
    }
}

TEST(FontMarkup, WritersGiveWhatTheReaderReads) {
    EXPECT_EQ("\x01\xFC\x63", FontMarkup::FontSwitch(FontMarkup::SymbolFont));
    EXPECT_EQ("\x01\xFD" "35\x01", FontMarkup::PixelSkip(35));
    // Tokens of the joined writer output prove the reader takes back exactly what the writers
    // made.
    EXPECT_EQ("{f255}{s12}", Tokens(FontMarkup::FontSwitch(255) + FontMarkup::PixelSkip(12)));
}

TEST(FontMarkup, CellPrefixesMakeRichIconAndPlainCells) {
    struct Case {
        std::string text;
        FontMarkup::CellKind kind;
        int icon;
        std::string body;
    };
    // A cell starting with byte 1 then 0xFF is Rich with the rest as body; byte 1 then any other
    // byte is Icon with that byte as number. A lone byte 1 stays Plain and is kept whole.
    const Case cases[] = {
        {"name", FontMarkup::CellKind::Plain, 0, "name"},
        {"", FontMarkup::CellKind::Plain, 0, ""},
        {"\x01", FontMarkup::CellKind::Plain, 0, "\x01"},
        {"\x01\xFF\x01\xFC\x63x", FontMarkup::CellKind::Rich, 0, "\x01\xFC\x63x"},
        {"\x01\x03table 7", FontMarkup::CellKind::Icon, 3, "table 7"},
        // The switch and skip codes are icon numbers here.
        {"\x01\xFCz", FontMarkup::CellKind::Icon, 252, "z"},
        {"\x01\xFF", FontMarkup::CellKind::Rich, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        const FontMarkup::Cell cell = FontMarkup::ReadCell(c.text);
        EXPECT_EQ(c.kind, cell.Kind);
        EXPECT_EQ(c.icon, cell.Icon);
        EXPECT_EQ(c.body, cell.Body);
    }
}

TEST(FontMarkup, FontNumberIsTheNumberThatEndsTheName) {
    struct Case {
        const char* name;
        std::int32_t number;
    };
    // Only the digits that end the name count: "f12x" gives 0, "font1a2" gives 2, and a number too
    // large for 32 bits stops at the int32 maximum.
    const Case cases[] = {{"font2", 2},  {"Font99", 99}, {"chat12", 12},     {"arial", 0},
                          {"", 0},       {"f12x", 0},    {"007", 7},         {"font1a2", 2},
                          {"font99999999999", std::numeric_limits<std::int32_t>::max()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.number, FontMarkup::FontNumberOfName(c.name));
    }
}

}  // namespace

}  // namespace components_markup_test
