/*
 * Runs the gallery program into a scratch folder and checks its pictures. Every expected name must
 * come out as an 8-bit RGB PNG that decodes to width × height pixels of more than one colour.
 * ReadRgbPng is the only decoder: it walks the chunks, inflates the joined IDAT data with zlib and
 * undoes each row's filter, with Paeth as the helper for filter 4. After the per-file checks,
 * pairs of states are compared pixel for pixel. Most pairs must differ, button_normal and
 * button_disabled must match, and every two lobby pages must differ.
 */
#include "tests/support/PackBuilder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace gallery_test {

namespace {

namespace fs = std::filesystem;

// Reads four bytes as a big-endian unsigned number, the byte order PNG uses for chunk lengths and
// image sizes; p must point at four readable bytes.
std::uint32_t BigEndian(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// The PNG Paeth predictor: of left a, above b and upper-left c it returns the one nearest to a + b
// - c, with ties going to a, then b. For a=10, b=20, c=15, p is 15 and the distances are 5, 5 and
// 0, so c (15) is chosen.
int Paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// The pixels of an 8-bit RGB PNG as 0xRRGGBB values, rows top first; empty when the
// file is not one.
struct Image {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};

// Returns a default Image (width 0, no pixels) for a file it cannot read: a wrong signature, a
// chunk running past the end, a header other than bit depth 8, colour type 2 and no interlace, or
// data that does not inflate to exactly the expected size. The test's width check catches each of
// these.
Image ReadRgbPng(const std::string& path) {
    const test::Bytes file = test::ReadFile(path);
    Image image;
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (file.size() < 8 || !std::equal(signature, signature + 8, file.begin())) return image;
    test::Bytes idat;
    // Each chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, so a chunk takes 12
    // bytes beyond its data; the loop stops when fewer than 12 bytes remain.
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::uint32_t length = BigEndian(&file[at]);
        const std::string type(file.begin() + std::ptrdiff_t(at) + 4, file.begin() + std::ptrdiff_t(at) + 8);
        if (at + 12 + length > file.size()) return {};
        const std::uint8_t* data = &file[at + 8];
        if (type == "IHDR") {
            image.width = BigEndian(data);
            image.height = BigEndian(data + 4);
            // Bytes 8, 9 and 12 of IHDR are bit depth, colour type and interlace method; only 8, 2
            // (RGB) and 0 are decoded here.
            if (data[8] != 8 || data[9] != 2 || data[12] != 0) return {};
        } else if (type == "IDAT") {
            // IDAT chunks are joined, since one zlib stream may be split over several of them.
            idat.insert(idat.end(), data, data + length);
        }
        at += 12 + length;
    }
    const std::size_t stride = std::size_t(image.width) * 3;
    // Every row is led by one filter byte, so the inflated size is (3·width + 1)·height; a
    // 2-pixel-wide, 3-row image needs 21 bytes.
    std::vector<std::uint8_t> raw((stride + 1) * image.height);
    uLongf size = static_cast<uLongf>(raw.size());
    // uncompress writes the produced length back into size, so a short result is rejected as well
    // as a zlib error.
    if (uncompress(raw.data(), &size, idat.data(), static_cast<uLong>(idat.size())) != Z_OK || size != raw.size())
        return {};
    // previous starts as zeros, which is what the first row's filters see as the row above.
    std::vector<std::uint8_t> previous(stride, 0), row(stride);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        const std::uint8_t filter = raw[y * (stride + 1)];
        const std::uint8_t* in = &raw[y * (stride + 1) + 1];
        for (std::size_t i = 0; i < stride; ++i) {
            // a is the same channel one pixel to the left (3 bytes back), b the byte above and c
            // the one above-left; off the left edge a and c are 0.
            const int a = i >= 3 ? row[i - 3] : 0, b = previous[i], c = i >= 3 ? previous[i - 3] : 0;
            // Filters 1 to 4 are Sub, Up, Average (floored mean) and Paeth; 0 and any other value
            // add nothing.
            const int predictor = filter == 1 ? a : filter == 2 ? b : filter == 3 ? (a + b) / 2 : filter == 4 ? Paeth(a, b, c) : 0;
            // The sum wraps modulo 256 in the cast, as PNG filtering is defined on bytes.
            row[i] = static_cast<std::uint8_t>(in[i] + predictor);
        }
        for (std::uint32_t x = 0; x < image.width; ++x)
            image.pixels.push_back(std::uint32_t(row[x * 3]) << 16 | std::uint32_t(row[x * 3 + 1]) << 8 | row[x * 3 + 2]);
        previous = row;
    }
    return image;
}

TEST(Gallery, DrawsEveryControlIntoAPictureThatShowsSomething) {
    test::ScratchFolder folder;
    const std::string out = folder / "gallery";
    // The program path and the output folder are single-quoted for the shell and stdout is
    // discarded; only a zero exit status counts.
    const std::string command = std::string("'") + TAV_BINARY_DIR + "/bin/gallery' '" + out + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::vector<std::string> expected{
        "button_normal",   "button_hovered", "button_pressed",  "button_disabled",       "label_plain",
        "label_centred",   "label_right",    "label_marquee",   "label_marquee_scrolled", "label_wrapped",
        "progress",        "countdown",      "check_unchecked", "check_unchecked_hovered", "check_checked",
        "check_checked_hovered", "stdwindow_frame", "edit_focused",  "edit_selection",  "edit_password",
        "edit_scrolled",
        "glide_open", "glide_opening",
        "tabs_bar", "tabs_bar_blink_dim", "tabs_bar_hovered",
        "users_lists", "users_menu", "users_friend_menu", "gamebar",
        "bar_window_rooms", "bar_window_menus", "logon_name_selected",
        "lobby_window", "lobby_page_games", "lobby_page_watch", "lobby_page_people", "lobby_page_web",
        "lobby_page_live", "lobby_demo_logon", "lobby_demo_tour_joined", "lobby_demo_reconnect",
        "web_window", "web_camera_off", "web_camera_on",
        "yatzy_mid_game", "painted_mid_game", "tripleyatzy_mid_game",
        "yamb_mid_game", "yamb_first_roll", "gammon_mid_game", "gammon_match_won", "poweryatzy_mid_game",
        "ludo_mid_game", "yatzy_zero_question",
        "superludo_wheel", "superludo_help",
        "quadrel_mid_game", "quadrel_level_dialog", "quadrel_paused",
        "puzzle_mid_game", "puzzle_level_dialog",
        "cards_fanned_hand", "cards_mid_rotation", "cards_medium_small_backs",
        "spades_bidding", "spades_mid_hand", "spades_score_box", "spades_test_game_result",
        "names_offline_yatzy", "names_offline_gammon", "names_offline_ludo", "names_offline_spades",
        "splash", "question", "language_chooser", "player_info", "options",
        "hall_tables", "hall_tables_play_alone", "hall_playto_menu", "hall_watch", "hall_watch_window", "hall_tournaments",
        "hall_frame_waiting", "hall_frame_round",
        "hall_play_now", "rovantbingo_mid_round", "rovantbingo_wild_spin",
        "poker_window", "poker_close_question", "blockrovant_no_page",
        "pyramids_mid_round", "pyramidsplus_mid_round", "zarvo_mid_change", "zarvo_effect_cards",
        "update_half", "scene_test",
        "scene_sky_water", "race_track", "race_tracks_above", "race_grid", "racing_window", "racing_lights",
        "racing_result", "racing_test_game"};
    for (const std::string& name : expected) {
        SCOPED_TRACE(name);
        const fs::path file = fs::path(out) / (name + ".png");
        // ASSERT stops the whole test at the first missing or unreadable file, and SCOPED_TRACE
        // names it.
        ASSERT_TRUE(fs::exists(file));
        const Image image = ReadRgbPng(file.string());
        ASSERT_GT(image.width, 0u);
        // A decoded image has exactly one pixel per width × height; a failed decode already
        // stopped at the width check above.
        ASSERT_EQ(image.pixels.size(), std::size_t(image.width) * image.height);
        // Something is drawn on the background: more than its one colour.
        const std::set<std::uint32_t> colours(image.pixels.begin(), image.pixels.end());
        EXPECT_GT(colours.size(), 1u);
    }
    // The states differ where they should.
    EXPECT_NE(ReadRgbPng(out + "/web_camera_off.png").pixels, ReadRgbPng(out + "/web_camera_on.png").pixels);
    EXPECT_NE(ReadRgbPng(out + "/button_normal.png").pixels, ReadRgbPng(out + "/button_hovered.png").pixels);
    // The disabled button is expected to draw exactly like the normal one, unlike the hovered
    // state above it.
    EXPECT_EQ(ReadRgbPng(out + "/button_normal.png").pixels, ReadRgbPng(out + "/button_disabled.png").pixels);
    EXPECT_NE(ReadRgbPng(out + "/check_unchecked.png").pixels, ReadRgbPng(out + "/check_checked.png").pixels);
    EXPECT_NE(ReadRgbPng(out + "/label_marquee.png").pixels, ReadRgbPng(out + "/label_marquee_scrolled.png").pixels);
    EXPECT_NE(ReadRgbPng(out + "/edit_focused.png").pixels, ReadRgbPng(out + "/edit_selection.png").pixels);
    EXPECT_NE(ReadRgbPng(out + "/glide_open.png").pixels, ReadRgbPng(out + "/glide_opening.png").pixels);
    EXPECT_NE(ReadRgbPng(out + "/tabs_bar.png").pixels, ReadRgbPng(out + "/tabs_bar_blink_dim.png").pixels);
    EXPECT_NE(ReadRgbPng(out + "/tabs_bar.png").pixels, ReadRgbPng(out + "/tabs_bar_hovered.png").pixels);
    EXPECT_NE(ReadRgbPng(out + "/users_lists.png").pixels, ReadRgbPng(out + "/users_menu.png").pixels);
    EXPECT_NE(ReadRgbPng(out + "/hall_tables.png").pixels, ReadRgbPng(out + "/hall_tables_play_alone.png").pixels);
    // The lobby the demo lobby fills is not the gallery's own.
    EXPECT_NE(ReadRgbPng(out + "/lobby_window.png").pixels, ReadRgbPng(out + "/lobby_demo_logon.png").pixels);
    // Each menu page shows something of its own.
    const std::vector<std::string> lobby{"lobby_window",     "lobby_page_games", "lobby_page_watch",
                                         "lobby_page_people", "lobby_page_web",   "lobby_page_live"};
    // Compares each unordered pair of the six lobby pictures once, 15 comparisons, and decodes
    // both files afresh each time.
    for (std::size_t i = 0; i < lobby.size(); ++i)
        for (std::size_t j = i + 1; j < lobby.size(); ++j) {
            SCOPED_TRACE(lobby[i] + " and " + lobby[j]);
            EXPECT_NE(ReadRgbPng(out + "/" + lobby[i] + ".png").pixels, ReadRgbPng(out + "/" + lobby[j] + ".png").pixels);
        }
}

}  // namespace

}  // namespace gallery_test
