/*
 * Tests how chat lines become rows of font markup, and how a chat keeps rooms, tabs, user lists
 * and blinking in step. The line tests share one pack of four fixed-width fonts, opened once per
 * suite by ChatPack. Each test asks ChatLine for rows and compares them byte for byte. The room
 * tests first build and open a pack that also holds the tab, arrow and icon pictures. Each then
 * makes a fresh layout, root, bar and chat. The bar's select handler routes into the chat, so
 * selecting a tab shows its room. The global LayoutFile must point at the layout before the bar
 * and chat are made, and it is cleared in TearDown.
 */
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

namespace components_chat_test {

namespace {

// Height in pixels of every test font; it is also passed as the picture height of each font entry.
constexpr int kFontHeight = 10;

using Entry = test::PackEntry;

// A font whose every character, the blank too, is Advance pixels wide.
Entry font(const std::string& name, int advance) {
    // Codes 33 through 255 all get the same advance, so a string's width is its character count
    // times the advance.
    std::map<unsigned char, int> advances;
    for (int c = 33; c <= 255; ++c) advances[static_cast<unsigned char>(c)] = advance;
    // The glyph strip holds the 223 codes from 33 to 255 side by side; for example, advance 3
    // gives a strip 669 pixels wide.
    const int w = 223 * advance;
    return {name + ".f32",
            test::F32Body(advance, advances, std::vector<std::uint32_t>(std::size_t(w) * kFontHeight, 0x00FFFFFF)), w,
            kFontHeight};
}

// The line fonts of these tests: font1 (the views' font) 1 pixel a character, font2 2,
// font3 3, the symbol font 4; no font4.
std::vector<Entry> chatEntries() { return {font("font1", 1), font("font2", 2), font("font3", 3), font("font99", 4)}; }

// Markup that switches to font n; n is cast to a byte, so sw(255) is the switch the tests treat as
// going back to the text font.
std::string sw(int n) { return FontMarkup::FontSwitch(static_cast<std::uint8_t>(n)); }
// The two bytes every row must begin with; the random test checks each row's first two bytes
// against them.
const std::string kRich = "\x01\xFF";
// The markup that starts the later rows of a spoken line; the random test checks that its pixel
// count equals ChatLine::Indent.
const std::string kIndent = "\x01\xFD" "35\x01";

// Suite fixture that opens the font pack once for all ChatLineTest tests. EnsureFonts() can then
// find font1 and the other fonts by name.
class ChatPack : public testing::Test {
protected:
    // The folder is kept in a static pointer so it outlives every test of the suite; the pack file
    // lives inside it.
    static void SetUpTestSuite() {
        folder_ = new test::ScratchFolder;
        test::OpenPackOf(*folder_ / "chat.pac", chatEntries());
    }
    // The pack is closed before its folder is deleted, because its path is built from that folder.
    static void TearDownTestSuite() {
        Mypacks().Close(*folder_ / "chat.pac");
        delete folder_;
    }
    static test::ScratchFolder* folder_;
};
test::ScratchFolder* ChatPack::folder_ = nullptr;

using ChatLineTest = ChatPack;

// ---- Chat lines without a view -------------------------------------------------------

TEST(ChatLine, ViewFontNumberIsTheNumberAfterTheFirstFourCharacters) {
    // Only the digits after the first four characters count; names that are too short, or whose
    // rest is not all digits, give 1. For example, "font1x" gives 1 and "Font12" gives 12.
    const std::pair<const char*, std::int32_t> cases[] = {
        {"font2", 2}, {"Font12", 12}, {"font", 1}, {"fo", 1}, {"chatfont", 1}, {"font1x", 1}, {"font99", 99},
    };
    for (const auto& [name, number] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(number, ChatLine::ViewFontNumber(name));
    }
}

// Cases show the prefix length covering the name, the colon and the blank. Thirty characters are
// allowed without a whisper sign, more with one before the first ": ". A leading ": " is removed
// from the text.
TEST(ChatLine, SpeakerPrefixRules) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t prefix;
        std::string after;
    };
    const std::string name28(28, 'n'), name29(29, 'n'), name31(31, 'n');
    // name28 + ": " is 30 characters, which is just allowed. name29 + ": " is 31, which is
    // refused, so the prefix is 0 and the text is unchanged.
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

// Each font number is written in decimal and followed by byte 1, then the text. Out-of-range
// numbers such as -1 and 300 are kept as given.
TEST(ChatLine, RawLineHoldsBothFontNumbersAndTheText) {
    EXPECT_EQ("3\x01" "2\x01" "Bob: hi", ChatLine::RawLine(3, 2, "Bob: hi"));
    EXPECT_EQ("-1\x01" "300\x01", ChatLine::RawLine(-1, 300, ""));
}

// The first argument is the name font and the second the text font. The speaker part gets font 3
// and the rest font 2, all on one row because 200 pixels is plenty.
TEST_F(ChatLineTest, ShortSpokenLineIsOneRowWithNameAndTextFonts) {
    ChatLine::TChatFonts fonts(EnsureFonts().GetFont("font1"));
    const auto rows = ChatLine::LineRows(3, 2, "Bob: hi", 200, fonts);
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(kRich + sw(3) + "Bob: " + sw(2) + "hi", rows[0]);
}

// Trace: 15 for "Bob: " plus 26 for "one two three" is 41. Adding " four" would make 51, more than
// 46. The indented rows have 11 pixels: "four" takes 8, and " five" would need 10 more.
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

// With no speaker there is neither a name font switch nor an indent. The 26 pixels hold exactly
// thirteen characters, so each row is 13 characters long.
TEST_F(ChatLineTest, LineWithoutSpeakerWrapsWithoutIndent) {
    ChatLine::TChatFonts fonts(EnsureFonts().GetFont("font1"));
    const auto rows = ChatLine::LineRows(3, 2, "one two three four five six", 30, fonts);
    const std::vector<std::string> expected{kRich + sw(2) + "one two three", kRich + sw(2) + "four five six"};
    EXPECT_EQ(expected, rows);
}

// A word longer than the room left is cut at a character, not moved whole. 4 + 26*2 = 56 fills the
// first row, and 56 - 35 = 21 leaves room for ten letters on each indented row.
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

// If the blank inside "Big Bob" were a break point, the name could be split across rows. Instead
// the whole 27-pixel prefix stays together, 19 pixels remain, and nine x fit.
TEST_F(ChatLineTest, BlanksInTheNameAreNoPlaceToBreak) {
    ChatLine::TChatFonts fonts(EnsureFonts().GetFont("font1"));
    // 46 pixels: "Big Bob: " is 27 in font3, so nine of the x (2 each) fit beside it.
    const auto rows = ChatLine::LineRows(3, 2, "Big Bob: xxxxxxxxxxxx", 50, fonts);
    const std::vector<std::string> expected{kRich + sw(3) + "Big Bob: " + sw(2) + "xxxxxxxxx",
                                            kRich + kIndent + sw(2) + "xxx"};
    EXPECT_EQ(expected, rows);
}

// The blank line between the two line feeds gives a row with only the prefix and indent and no
// font switch, since it holds no characters.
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

// TChatFonts is built around font1, so any number with no font falls back to 1, whether negative,
// past a byte or huge. Both parts then share font 1, so the row holds only one switch.
TEST_F(ChatLineTest, FontNumbersWithoutAFontFallBackToTheViewFont) {
    ChatLine::TChatFonts fonts(EnsureFonts().GetFont("font1"));
    for (const std::int32_t missing : {4, 255, 256, 300, -1, 1 << 30}) {
        SCOPED_TRACE(missing);
        EXPECT_EQ(1, fonts.Resolve(missing));
        const auto rows = ChatLine::LineRows(missing, missing, "Al: x", 200, fonts);
        ASSERT_EQ(1u, rows.size());
        EXPECT_EQ(kRich + sw(1) + "Al: x", rows[0]);
    }
    // font99 is in the pack, so 99 resolves to itself rather than to the view font.
    EXPECT_EQ(99, fonts.Resolve(99));
}

// Each case is one row at width 400. A switch to 255 becomes the text font, and switches to
// missing fonts are dropped. Pixel skips, truncated markup, byte 1 at the end and bytes below 32
// are dropped too.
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
    // A fixed seed makes a failing round reproduce with the same text and widths.
    std::mt19937 rng(20261215);
    // The alphabet mixes markup bytes, digits, the speaker and whisper characters, blanks, line
    // feeds and NUL. This way truncated and forged markup, prefixes and breaks all come up often.
    const char alphabet[] = {'\x01', '\xFC', '\xFD', '\xFF', '\x63', '\x02', '\x04', ':', ' ', '\n', '3', '5', 'a',
                             '~', '>', '\0', '\xFE'};
    for (int round = 0; round < 400; ++round) {
        std::string text;
        const int length = static_cast<int>(rng() % 120);
        for (int i = 0; i < length; ++i) text += alphabet[rng() % sizeof alphabet];
        SCOPED_TRACE(testing::Message() << "round " << round);
        // The name font ranges from 0 to 7, so missing fonts come up. The width ranges from 0 to
        // 79, so some widths leave less room than the indent.
        for (const std::string& row : ChatLine::LineRows(static_cast<std::int32_t>(rng() % 8), 2, text,
                                                         static_cast<std::int32_t>(rng() % 80), fonts)) {
            // Every row, even an empty or indent-only one, must start with the rich prefix.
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
                    // A pixel skip is allowed only as the first token after the prefix, and only
                    // with the indent's width.
                    EXPECT_TRUE(first);
                    EXPECT_EQ(ChatLine::Indent, t.Pixels);
                    break;
                case FontMarkup::TokenKind::Other: ADD_FAILURE() << "code " << int(t.Byte); break;
                }
                first = false;
            }
            // The reader must have consumed the whole row after the prefix, so no row ends in
            // markup it cannot read.
            EXPECT_EQ(row.size() - 2, reader.Position());
        }
    }
}

// ---- Rooms, tabs and user lists ----------------------------------------------------------

std::vector<std::uint8_t> pictureBody(int w, int h, std::uint32_t pixel) {
    // The entry body is the R32 file without its first four bytes; width and height are passed
    // with the entry separately.
    const auto file = test::R32File(w, h, std::vector<std::uint32_t>(std::size_t(w) * h, pixel));
    return {file.begin() + 4, file.end()};
}

Entry picture(const std::string& name, int w, int h, std::uint32_t pixel) {
    return {name + ".r32", pictureBody(w, h, pixel), w, h};
}

// What the views, user lists and tabs draw with: the fonts, the scroll bars' and the
// bar's arrows, the blink overlay, room tabs (the "forum" ones only with Forum) and two
// user icons.
std::vector<Entry> roomEntries(bool forum) {
    // Starts from the font entries so the views and lists can resolve font1 to font99.
    std::vector<Entry> e = chatEntries();
    for (const char* name : {"Listupon", "Listupof", "Listdoon", "Listdoof"}) e.push_back(picture(name, 8, 8, 0x00303030));
    e.push_back(picture("Listbar", 8, 12, 0x00404040));
    for (const char* name : {"Barleon", "Barleof", "Barrigon", "Barrigof"}) e.push_back(picture(name, 10, 12, 0x00505050));
    for (const char* name : {"Blinkon", "Blinkof"}) e.push_back(picture(name, 20, 12, 0x00606060));
    for (const char* name : {"privateon", "privateof"}) e.push_back(picture(name, 20, 12, 0x00707070));
    // Only ChatRooms has the forum pictures, which lets the two fixtures differ in what a room
    // with a missing picture falls back to.
    if (forum)
        for (const char* name : {"forumon", "forumof"}) e.push_back(picture(name, 20, 12, 0x00808080));
    e.push_back(picture("usericon1", 6, 6, 0x00900000));
    e.push_back(picture("usericon2", 6, 6, 0x00A00000));
    return e;
}

// Parses the text as an ini file held in memory.
std::unique_ptr<TInifile> IniOf(std::string_view text) { return TInifile::CreateFromStream(test::ToBytes(text)); }

// Forum chooses whether the pack holds the forum tab pictures. Each instantiation has its own
// static folder and pack.
template <bool Forum>
class RoomsPack : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new test::ScratchFolder;
        const std::string path = *folder_ / "rooms.pac";
        {
            TMypack pack("", path);
            for (const Entry& entry : roomEntries(Forum)) {
                TMymem mem;
                mem.WriteBuffer(entry.body.data(), static_cast<std::int32_t>(entry.body.size()));
                pack.AddFile(entry.name, mem, entry.width, entry.height);
            }
            pack.Save();
        }
        Mypacks().Open(path);
    }
    static void TearDownTestSuite() {
        Mypacks().Close(*folder_ / "rooms.pac");
        delete folder_;
    }

    // The layout puts the normal view at 0,20 with columns 104 wide, gives the big view 204, and
    // places the user lists beside the views.
    void SetUp() override {
        // Views 104 wide (rows of 100 pixels), ten rows of 10; user lists beside them.
        layout_ = IniOf(
            "[Chat]\r\nChat=font1,0,20,100,10\r\nChatcolwidths=104\r\nChatbig=font1,0,20,200,10\r\n"
            "Chatbigcolwidths=204\r\nChatusers=font1,120,20,100,10\r\nChatuserscolwidths=80\r\n"
            "Bar=0,0,300,2,font1\r\n");
        // Set before the bar and chat are made, since both are given only section and key names
        // from this layout.
        LayoutFile = layout_.get();
        root_ = new TMygfx;
        root_->SetSize(400, 300);
        root_->Show();
        MainTimer().Tick();
        // Counts selections, then shows the room whose id is the selected tab's Tag. chat_ is
        // still null while the bar is built, hence the check.
        bar_ = new TBar(root_, "Chat", "Bar", [this](TMyObject* sender) {
            ++selects_;
            if (chat_) chat_->ShowRoomById(static_cast<TRollover*>(sender)->Tag);
        });
        bar_->Show();
        chat_ = new TChat(root_, bar_, "Chat", "Chat", {});
    }
    // The chat is freed before the root it was made on. LayoutFile is cleared so it does not point
    // at layout_ once the fixture is gone.
    void TearDown() override {
        FreeObject(chat_);
        FreeObject(root_);
        LayoutFile = nullptr;
        test::TakeGfxMessages();
    }
    // Moves the test clock forward, then ticks the main timer so timed objects see the new time.
    static void Advance(std::int64_t milliseconds) {
        test::GfxClock().AdvanceMilliseconds(milliseconds);
        MainTimer().Tick();
    }
    // Tabs carry their room id as Tag, so a room's tab is found by its id.
    TBlink* Tab(std::int32_t roomId) const { return bar_->GetTabByTag(roomId); }
    // The names in a room's user list, top to bottom, with the icon number in front.
    std::vector<std::string> Users(std::int32_t roomId) const {
        std::vector<std::string> names;
        TMultilist* users = chat_->GetRoom(chat_->IndexOfRoom(roomId) - 1)->Users;
        for (std::int32_t row = 0; row < users->RowCount(); ++row) {
            const std::string cell = users->GetCell(0, row);
            names.push_back(std::to_string(static_cast<std::uint8_t>(cell.at(1))) + cell.substr(2));
        }
        return names;
    }

    static test::ScratchFolder* folder_;
    std::unique_ptr<TInifile> layout_;
    TMygfx* root_ = nullptr;
    TBar* bar_ = nullptr;
    TChat* chat_ = nullptr;
    int selects_ = 0;
};
template <bool Forum>
test::ScratchFolder* RoomsPack<Forum>::folder_ = nullptr;

using ChatRooms = RoomsPack<true>;
using ChatWithoutForum = RoomsPack<false>;

TEST_F(ChatRooms, RoomsGetTabsAndOnlyTheCurrentRoomShows) {
    // AddRoom takes the id, kind, name, tab picture and extra value. The first room added becomes
    // current, so Current() is 1 and Extra is 7.
    ASSERT_TRUE(chat_->AddRoom(10, 0, "Lobby", "forum", 7));
    ASSERT_TRUE(chat_->AddRoom(20, 0, "Cards", "forum", 0));
    ASSERT_TRUE(chat_->AddRoom(0, 5, "News", "", 0));
    EXPECT_EQ(3, chat_->RoomCount());
    EXPECT_EQ(3, bar_->TabCount());
    EXPECT_EQ(20, bar_->GetTab(2)->Tag);
    EXPECT_EQ(1, chat_->Current());
    EXPECT_EQ(7, chat_->CurrentRoom()->Extra);
    EXPECT_EQ(nullptr, chat_->GetRoom(2)->Users);  // kind 5 has none
    // -1 means not found; HasRoom gives the id when found and 0 otherwise, so id 0 cannot be
    // looked up.
    EXPECT_EQ(-1, chat_->IndexOfRoom(0));          // not even with a room of id 0
    EXPECT_EQ(2, chat_->IndexOfRoom(20));
    EXPECT_EQ(20, chat_->HasRoom(20));
    EXPECT_EQ(0, chat_->HasRoom(30));
    // Nothing is shown until asked.
    EXPECT_FALSE(chat_->GetRoom(0)->View->Visible());

    // ShowRoom takes the 1-based position, not the id.
    chat_->ShowRoom(1);
    TChatroom* lobby = chat_->GetRoom(0);
    TChatroom* cards = chat_->GetRoom(1);
    EXPECT_TRUE(lobby->View->Visible());
    EXPECT_TRUE(lobby->Users->Visible());
    bar_->SelectTab(2);  // the bar's select handler shows the room
    EXPECT_EQ(2, chat_->Current());
    EXPECT_FALSE(lobby->View->Visible());
    EXPECT_FALSE(lobby->Users->Visible());
    EXPECT_TRUE(cards->View->Visible());
    EXPECT_TRUE(cards->Users->Visible());
    chat_->ShowRoom(9);  // out of range: the current room stays
    EXPECT_EQ(2, chat_->Current());
    EXPECT_TRUE(cards->View->Visible());

    EXPECT_EQ(0, chat_->ViewLeft());
    EXPECT_EQ(20, chat_->ViewTop());
    EXPECT_EQ(104, chat_->ViewWidth());
    chat_->SetZOrder(6);
    EXPECT_EQ(6, lobby->View->ZOrder());
    EXPECT_EQ(6, cards->View->ZOrder());
}

// Only the last line blinks a tab. Its room is hidden and not kind 2, and its text font is not the
// view's font 1. Kind 2 and lines in font 1 do not blink.
TEST_F(ChatRooms, ALineInARoomNotShownMakesItsTabBlink) {
    chat_->AddRoom(10, 0, "Lobby", "forum", 0);
    chat_->AddRoom(20, 1, "Bob", "private", 0);
    chat_->AddRoom(30, 2, "Tables", "forum", 0);
    chat_->ShowRoom(1);

    chat_->AddLine(10, 2, 3, "Al: in the room shown");
    EXPECT_FALSE(Tab(10)->Blinking());
    chat_->AddLine(20, 1, 1, "a notice in the view's font");
    EXPECT_FALSE(Tab(20)->Blinking());
    chat_->AddLine(20, 2, 1, "Bob: the text in the view's font");
    EXPECT_FALSE(Tab(20)->Blinking());
    chat_->AddLine(30, 2, 3, "Al: kind 2 never blinks");
    EXPECT_FALSE(Tab(30)->Blinking());
    chat_->AddLine(20, 2, 3, "Bob: psst");
    EXPECT_TRUE(Tab(20)->Blinking());

    // Showing the room stops it.
    bar_->SelectTab(2);
    EXPECT_EQ(2, chat_->Current());
    EXPECT_FALSE(Tab(20)->Blinking());
}

TEST_F(ChatRooms, AHiddenTabThatBlinksMakesTheArrowBlink) {
    // With tabs of this width only two fit on the bar, so room 4's tab is off to the right.
    for (std::int32_t id = 1; id <= 4; ++id) chat_->AddRoom(id, 0, "Room", "forum", 0);  // two shown at a time
    chat_->ShowRoom(1);
    chat_->AddLine(4, 2, 3, "Al: over here");
    EXPECT_TRUE(Tab(4)->Blinking());
    // The hidden tab passes its blinking to the right arrow.
    EXPECT_TRUE(bar_->RightArrow()->Blinking());
}

// Rows have 100 pixels. 15 + 39*2 = 93 fits "…seven eight", and " nine" would make 103. The
// indented row has 65 pixels, and "nine ten" takes 16.
TEST_F(ChatRooms, LinesAreWrappedIntoTheRoomWithTheSpeakerPrefix) {
    chat_->AddRoom(10, 0, "Lobby", "forum", 0);
    chat_->AddRoom(20, 0, "Cards", "forum", 0);
    chat_->ShowRoom(1);
    // Rows of 100 pixels: "Bob: " is 15 in font3, the text 2 a character.
    chat_->AddLine(20, 3, 2, "Bob: one two three four five six seven eight nine ten");
    TChatroom* cards = chat_->GetRoom(1);
    ASSERT_EQ(2, cards->View->RowCount());
    EXPECT_EQ(kRich + sw(3) + "Bob: " + sw(2) + "one two three four five six seven eight",
              cards->View->GetCell(0, 0));
    EXPECT_EQ(kRich + kIndent + sw(2) + "nine ten", cards->View->GetCell(0, 1));
    // One raw line is kept for each AddLine, not one for each row.
    ASSERT_EQ(1u, cards->RawLines.size());
    EXPECT_EQ("3\x01" "2\x01" "Bob: one two three four five six seven eight nine ten", cards->RawLines[0]);

    // An unknown room means the current one; an empty text nothing at all.
    chat_->AddLine(99, 1, 1, "to the room shown");
    chat_->AddLine(10, 1, 1, "");
    EXPECT_EQ(1, chat_->GetRoom(0)->View->RowCount());
    EXPECT_EQ(1u, chat_->GetRoom(0)->RawLines.size());

    cards->Clear();
    EXPECT_EQ(0, cards->View->RowCount());
    EXPECT_TRUE(cards->RawLines.empty());
}

TEST_F(ChatRooms, TheFiveHundredAndFirstLineDropsTheOldestRowAndRawLine) {
    chat_->AddRoom(10, 0, "Lobby", "forum", 0);
    chat_->ShowRoom(1);
    for (int i = 1; i <= 500; ++i) chat_->AddLine(10, 1, 1, "line " + std::to_string(i));
    TChatroom* room = chat_->CurrentRoom();
    EXPECT_EQ(500, room->View->RowCount());
    EXPECT_EQ(500u, room->RawLines.size());
    chat_->AddLine(10, 1, 1, "line 501");
    EXPECT_EQ(500, room->View->RowCount());
    ASSERT_EQ(500u, room->RawLines.size());
    EXPECT_EQ(kRich + sw(1) + "line 2", room->View->GetCell(0, 0));
    EXPECT_EQ(kRich + sw(1) + "line 501", room->View->GetCell(0, 499));
    EXPECT_EQ("1\x01" "1\x01" "line 2", room->RawLines.front());
    EXPECT_EQ("1\x01" "1\x01" "line 501", room->RawLines.back());

}

// A room takes a screenful of one line and a bounded number of bytes in all, and a chat a
// bounded number of rooms: a server sending ever longer lines or ever new rooms grows
// neither. What was cut or refused is told once.
TEST_F(ChatRooms, LinesRoomsAndTheirBytesAreBounded) {
    chat_->AddRoom(10, 0, "Lobby", "forum", 0);
    chat_->ShowRoom(1);
    TChatroom* room = chat_->CurrentRoom();
    // The height of a screenful, at least 1, is how many rows one line may keep.
    const std::int32_t screenful = std::max(1, room->View->VisibleRows());
    // Stderr is captured to count the cut and refused messages at the end.
    testing::internal::CaptureStderr();

    // One line of 601 rows keeps only its first screenful, so the row count equals the screenful
    // and "first" stays at the top.
    std::string many = "first\n";
    for (int i = 0; i < 600; ++i) many += "w\n";
    chat_->AddLine(10, 1, 1, many);
    EXPECT_EQ(screenful, room->View->RowCount());
    EXPECT_EQ(kRich + sw(1) + "first", room->View->GetCell(0, 0)) << "a line is cut at its end";

    // One long line without breaks: its raw form is cut too.
    chat_->AddLine(10, 1, 1, "Al: " + std::string(100000, 'x'));
    ASSERT_FALSE(room->RawLines.empty());
    // The raw text is cut to ChatLine::MaxLineBytes including the "Al: " part, and its rows add a
    // second screenful.
    EXPECT_EQ(room->RawLines.back(), ChatLine::RawLine(1, 1, "Al: " + std::string(ChatLine::MaxLineBytes - 4, 'x')));
    EXPECT_EQ(2 * screenful, room->View->RowCount());

    // Many lines of the longest kind: the room keeps to its bytes.
    for (int i = 0; i < 200; ++i) chat_->AddLine(10, 1, 1, std::to_string(i) + " " + std::string(5000, 'y'));
    std::size_t raw = 0, rows = 0;
    for (const std::string& line : room->RawLines) raw += line.size();
    for (std::int32_t r = 0; r < room->View->RowCount(); ++r) rows += room->View->GetCell(0, r).size();
    EXPECT_LE(raw, ChatLine::MaxRoomBytes);
    EXPECT_LE(rows, ChatLine::MaxRoomBytes);
    // The newest line survives the byte limit; older ones are what gets dropped.
    EXPECT_EQ(room->RawLines.back().substr(0, 8), "1\x01" "1\x01" "199 ");

    // Lobby already counts, so the ids from 11 fill the chat to MaxRooms. The remaining ids,
    // including 11 + MaxRooms, are refused.
    for (std::int32_t id = 11; id < 11 + TChat::MaxRooms + 5; ++id) chat_->AddRoom(id, 0, "Room", "forum", 0);
    EXPECT_EQ(TChat::MaxRooms, chat_->RoomCount());
    EXPECT_EQ(0, chat_->HasRoom(11 + TChat::MaxRooms));
    chat_->DeleteRoom(11);
    EXPECT_TRUE(chat_->AddRoom(500, 0, "Room", "forum", 0)) << "a room that went makes room";

    const std::string told = testing::internal::GetCapturedStderr();
    auto count = [&](const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = told.find(what); at != std::string::npos; at = told.find(what, at + 1)) ++n;
        return n;
    };
    // Many lines were cut and several rooms refused, yet each message appears once.
    EXPECT_EQ(count("are cut"), 1u) << told;
    EXPECT_EQ(count("not opened"), 1u) << told;
}

TEST_F(ChatRooms, UserRowsPerRoomAddChangeAndRemoveInAnyCase) {
    chat_->AddRoom(10, 0, "Lobby", "forum", 0);
    chat_->AddRoom(20, 0, "Cards", "forum", 0);
    TMyfont* plain = EnsureFonts().GetFont("font1");
    TMyfont* bold = EnsureFonts().GetFont("font2");
    // AddUser takes the room id, name, icon number and font. Rows come out ordered by icon first;
    // the add to room 99 is ignored.
    chat_->AddUser(10, "carl", 2, plain);
    chat_->AddUser(10, "Anna", 2, plain);
    chat_->AddUser(10, "Bob", 1, plain);
    chat_->AddUser(20, "Zed", 1, plain);
    chat_->AddUser(99, "Nobody", 1, plain);  // no such room
    EXPECT_EQ((std::vector<std::string>{"1Bob", "2Anna", "2carl"}), Users(10));  // icon first, then name
    EXPECT_EQ((std::vector<std::string>{"1Zed"}), Users(20));

    TMultilist* users = chat_->GetRoom(0)->Users;
    // The same icon only changes the font.
    chat_->AddUser(10, "Anna", 2, bold);
    EXPECT_EQ((std::vector<std::string>{"1Bob", "2Anna", "2carl"}), Users(10));
    EXPECT_EQ(bold, users->GetCellObj(0, 1)->Font);
    // Another icon moves the row to its new place.
    chat_->AddUser(10, "carl", 1, bold);
    EXPECT_EQ((std::vector<std::string>{"1Bob", "1carl", "2Anna"}), Users(10));

    // Names differing in case are different users: the one named exactly is replaced.
    chat_->AddUser(10, "bob", 2, plain);
    chat_->AddUser(10, "bob", 1, plain);
    EXPECT_EQ((std::vector<std::string>{"1Bob", "1bob", "1carl", "2Anna"}), Users(10));

    // Removing finds a name in any case and deletes that very row.
    chat_->RemoveUser(10, "ANNA");
    EXPECT_EQ((std::vector<std::string>{"1Bob", "1bob", "1carl"}), Users(10));
    chat_->RemoveUser(10, "CARL");
    EXPECT_EQ((std::vector<std::string>{"1Bob", "1bob"}), Users(10));
    // The case-blind match removes one row, "Bob", and leaves "bob".
    chat_->RemoveUser(10, "bOB");
    EXPECT_EQ((std::vector<std::string>{"1bob"}), Users(10));
    chat_->RemoveUser(10, "nobody");
    EXPECT_EQ((std::vector<std::string>{"1bob"}), Users(10));
    EXPECT_EQ((std::vector<std::string>{"1Zed"}), Users(20));

    // Once a room's users are frozen, adds to it are ignored.
    chat_->FreezeUsers(20);
    chat_->AddUser(20, "Amy", 1, plain);
    EXPECT_EQ((std::vector<std::string>{"1Zed"}), Users(20));
}

TEST_F(ChatRooms, DeletingARoomTakesItsTabAndKeepsTheCurrentRoom) {
    chat_->AddRoom(10, 0, "Lobby", "forum", 0);
    chat_->AddRoom(20, 0, "Cards", "forum", 0);
    chat_->AddRoom(30, 0, "Dice", "forum", 0);
    // Deleting a room before the current one keeps the same room current (id 30), now at position
    // 2. An unknown id changes nothing.
    chat_->ShowRoom(3);
    chat_->DeleteRoom(10);
    EXPECT_EQ(2, chat_->RoomCount());
    EXPECT_EQ(2, bar_->TabCount());
    EXPECT_EQ(-1, bar_->IndexOfTag(10));
    EXPECT_EQ(2, chat_->Current());
    EXPECT_EQ(30, chat_->CurrentRoom()->RoomId);
    chat_->DeleteRoom(99);
    EXPECT_EQ(2, chat_->RoomCount());
}

TEST_F(ChatRooms, ARoomWithoutItsPictureGetsTheForumTab) {
    // The "forum" tab pictures stand in for a missing picture.
    ASSERT_TRUE(chat_->AddRoom(10, 0, "Lobby", "nosuchpicture", 0));
    EXPECT_EQ(1, bar_->TabCount());
}

TEST_F(ChatWithoutForum, ARoomWithoutItsPictureOrTheForumOneIsNotMade) {
    // With neither picture the room is refused and no tab is left; a room whose own picture exists
    // is still made.
    EXPECT_FALSE(chat_->AddRoom(10, 0, "Lobby", "nosuchpicture", 0));
    EXPECT_EQ(0, chat_->RoomCount());
    EXPECT_EQ(0, bar_->TabCount());
    EXPECT_TRUE(chat_->AddRoom(20, 0, "Bob", "private", 0));
}

TEST_F(ChatRooms, BigModeViewsUseTheBigLayoutAndUserIconsAreShared) {
    // The user icons are set in the global UserIcons only while the room is made. The room's list
    // then shares their frames, and the global does not outlive the icons freed at the end.
    auto* icons = TMyimagelist::Create(root_, 0, 0);
    icons->AddSequence("usericon");
    UserIcons = icons;
    // In big mode the room's view takes the Chatbig layout, which is 204 wide.
    chat_->BigMode = true;
    chat_->AddRoom(10, 0, "Lobby", "forum", 0);
    UserIcons = nullptr;
    TChatroom* room = chat_->CurrentRoom();
    EXPECT_EQ(204, room->View->Width());
    ASSERT_NE(nullptr, room->Users->Icons);
    EXPECT_EQ(&icons->Frames(), &room->Users->Icons->Frames());
    EXPECT_TRUE(room->Users->Icons->Transparent);
    FreeObject(icons);
}

}  // namespace

}  // namespace components_chat_test
