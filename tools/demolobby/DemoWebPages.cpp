/*
 * Builds the HTML pages the demo's web host serves: a help table of every game, and Top 100,
 * rating, profile and mail pages. DemoWebPage matches the request path and hands the still-encoded
 * query to one page builder; any other path gets 404. The builders read Game= and Alias= through
 * QueryValue, which decodes the value, and look the chosen game up in HelpRows, a table built once
 * on first use. Every page goes through Page, which fills kPage's title and body; text from the
 * rows and the query is escaped, while the markup built here goes in as it stands.
 */
#include "tools/demolobby/DemoWebPages.h"

#include "lobby/web/Browser.h"
#include "tools/demolobby/DemoLobby.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

namespace demolobby {

namespace {

// The charset matches the Content-Type header the web host sends. Page replaces the first {title}
// and the first {body}, so the template must keep one of each.
constexpr const char* kPage =
    "<!DOCTYPE html><html><head><meta charset=\"windows-1252\"><title>{title}</title><style>"
    "body{font:12px sans-serif;color:#1d2740;margin:8px}"
    "h1{font-size:17px;color:#23357a;margin:0 0 6px}"
    "p{margin:0 0 8px}"
    "table{border-collapse:collapse;width:100%}"
    "th{background:#23357a;color:#fff;text-align:left;padding:3px 4px}"
    "td{border-bottom:1px solid #c9cfe0;padding:3px 4px;vertical-align:top}"
    "tr.chosen td{background:#fff2b3}"
    ".note{color:#5a6378;font-style:italic}"
    "</style></head><body>{body}</body></html>";

// Escapes the characters that could open a tag or an entity or end a double-quoted attribute; the
// apostrophe passes, so escaped text belongs in element content or double-quoted attributes. Bytes
// of 128 and above pass as they are, being characters of the page's Windows-1252.
std::string Escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default:
                // Control bytes never reach the page.
                if (static_cast<unsigned char>(c) >= 32) out += c;
        }
    }
    return out;
}

// 7 and 6 are the lengths of the two placeholders. The title is escaped here, the body is not, so
// a caller escapes any text it puts into the body.
std::string Page(const std::string& title, const std::string& body) {
    std::string page = kPage;
    page.replace(page.find("{title}"), 7, Escaped(title));
    page.replace(page.find("{body}"), 6, body);
    return page;
}

// The first value of Key in a query, decoded; none when it is not there.
std::optional<std::string> QueryValue(std::string_view query, std::string_view key) {
    // The condition is <= so that an empty query, or an empty last item, is still visited. For
    // "Game=4&Alias=x%20y" and key Alias: "Game=4" fails, at becomes 7, and "Alias=x%20y" gives
    // PercentDecode("x%20y").
    for (std::size_t at = 0; at <= query.size();) {
        const std::size_t end = std::min(query.find('&', at), query.size());
        const std::string_view item = query.substr(at, end - at);
        // The key must be followed at once by '=': "GameX=1" does not match Game, and a bare
        // "Game" is skipped, while "Game=" matches with an empty value. Keys are compared before
        // decoding.
        if (item.size() > key.size() && item.substr(0, key.size()) == key && item[key.size()] == '=')
            return PercentDecode(item.substr(key.size() + 1));
        at = end + 1;
    }
    return std::nullopt;
}

// The game the page is about: Game= of the query; none when it names no game of the hall.
const HelpRow* ChosenGame(std::string_view query) {
    const std::optional<std::string> value = QueryValue(query, "Game");
    int number = 0;
    // A missing Game=, or a value that does not begin with a number, chooses no game.
    if (!value || std::from_chars(value->data(), value->data() + value->size(), number).ec != std::errc()) return nullptr;
    const auto& rows = HelpRows();
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const HelpRow& r) { return r.number == number; });
    // The pointer is into the static table, so it stays valid after this returns.
    return it == rows.end() ? nullptr : &*it;
}

// Every row is listed with the id "game" and its number, and the chosen one also gets the class
// "chosen": Game=4 marks the row with id game4.
WebReply HelpPage(std::string_view query) {
    const HelpRow* chosen = ChosenGame(query);
    std::string body =
        "<h1>How to play</h1><p>Pick a game in the bar of the Games page, then: <b>Create</b> opens a table of your "
        "own (the demo users come to it: choose them and press Accept, or Play alone where the game allows it), "
        "<b>Join</b> takes a seat at Maja's open Yatzy table, <b>Alone</b> plays the game here against the computer, "
        "and a hall game's start button takes you into its hall. <b>Tours</b> lists the tournament you can join. "
        "A turn lasts 180 seconds (Ludo: 120); the window's close button leaves a game.</p>";
    body += "<table><tr><th>Game</th><th>Players</th><th>In the demo lobby</th><th>How to play</th></tr>";
    for (const HelpRow& row : HelpRows()) {
        // Comparing addresses works because chosen points into the same static vector this loop
        // walks.
        body += "<tr id=\"game" + std::to_string(row.number) + "\"" + (&row == chosen ? " class=\"chosen\"" : "") + ">";
        body += "<td><b>" + Escaped(row.name) + "</b></td><td>" + Escaped(row.players) + "</td><td>" + Escaped(row.reach) +
                "</td><td>" + Escaped(row.play) + "</td></tr>";
    }
    body += "</table>";
    return {200, Page("Help", body)};
}

// The demo lobby's players as a standings table: none of them has played here yet. The
// player the page was asked about (Alias=) is among them, marked.
std::string PlayersTable(std::string_view query) {
    // kHost and the first three of kJoiners always show; an Alias not among them is added as a
    // fifth row, and an empty one adds nothing.
    std::vector<std::string> names{kHost, kJoiners[0], kJoiners[1], kJoiners[2]};
    const std::string alias = QueryValue(query, "Alias").value_or("");
    if (!alias.empty() && std::find(names.begin(), names.end(), alias) == names.end()) names.push_back(alias);
    std::string table = "<table><tr><th>Player</th><th>Rating</th><th>Games</th></tr>";
    for (const std::string& name : names)
        table += std::string(name == alias ? "<tr class=\"chosen\">" : "<tr>") + "<td>" + Escaped(name) +
                 "</td><td>1500</td><td>0</td></tr>";
    return table + "</table>";
}

WebReply Top100Page(std::string_view query) {
    const HelpRow* game = ChosenGame(query);
    // With Game=4 the title is "Top 100: " and that row's name; a missing or unknown game leaves
    // "Top 100".
    const std::string title = game ? "Top 100: " + game->name : std::string("Top 100");
    const std::string body =
        "<h1>" + Escaped(title) + "</h1><p>The game hall's server keeps the hundred best players of every game, "
        "with the points their games brought them. The demo lobby keeps no scores: its players all stand at the "
        "rating a newcomer starts with.</p>" +
        PlayersTable(query) + "<p class=\"note\">Log on to the game hall's own server to see its Top 100.</p>";
    return {200, Page(title, body)};
}

WebReply RatingPage(std::string_view query) {
    const HelpRow* game = ChosenGame(query);
    const std::string title = game ? "Rating: " + game->name : std::string("Rating");
    const std::string body =
        "<h1>" + Escaped(title) + "</h1><p>The game hall's server rates every player by the games won and lost "
        "against players of each rating. The demo lobby rates nobody: every player keeps the rating of 1500 a "
        "newcomer starts with.</p>" +
        PlayersTable(query);
    return {200, Page(title, body)};
}

// A player's page: the maker's site shows the profile; the demo's says so, among its players.
WebReply ProfilePage(std::string_view query) {
    // A missing or empty Alias gives the title "Profile"; the alias is escaped both in the heading
    // and in Page.
    const std::string alias = QueryValue(query, "Alias").value_or("");
    const std::string title = alias.empty() ? std::string("Profile") : alias;
    const std::string body =
        "<h1>" + Escaped(title) + "</h1><p>The game hall's server shows a player's profile here: the face, the "
        "games played and what the player tells about himself. The demo lobby keeps no profiles.</p>" +
        PlayersTable(query);
    return {200, Page(title, body)};
}

// Takes no query: the mail page is the same for every request.
WebReply MailPage() {
    const std::string body =
        "<h1>Mail</h1><p>The game hall's server carries mail between friends; the demo lobby sends none. "
        "Its players read the lobby's chat and private rooms.</p>";
    return {200, Page("Mail", body)};
}

}  // namespace

// Built once, on first call, as a function-local static, so the reference returned stays valid for
// the whole run. The fields are, in order, the number Game= is compared with, the name, the player
// count, how the demo reaches the game and how it is played.
const std::vector<HelpRow>& HelpRows() {
    static const std::vector<HelpRow> rows{
        {1, "Quadrel", "1 to 2", "Create: Olek joins as a computer seat (or Play alone against the table's); Alone",
         "Left and Right move the falling piece, Up turns it, Down drops it faster and Space at once; P pauses."},
        {2, "Backgammon", "1 to 2", "Create: Olek joins (or Play alone against the table's computer); Alone",
         "Roll, then drag a checker to its point; the right button moves it by one die. The cube doubles the stake."},
        {3, "Puzzle", "1 to 2", "Create: Olek joins as a computer seat (or Play alone against the table's); Alone",
         "Left and Right aim the launcher, Up or Space shoots; three of a colour pop, and what falls goes to your "
         "opponent."},
        {4, "Yatzy", "1 to 4", "Join Maja's open table; Create: Olek and Ines join; Alone",
         "Roll up to three times, click a die to hold it, click a free row of your column to score."},
        {5, "Painted", "1 to 4", "Create: Olek and Ines join; Alone",
         "As Yatzy, with five dice whose colours count in the colour rows."},
        {6, "Ludo", "1 to 4", "Create: Olek, Ines and Tarmo join, and your client plays their seats; Alone",
         "Roll the die, then click one of your pieces that can move; a 5 brings a piece out of its yard."},
        {7, "Racing", "2 to 6",
         "Create: choose the laps and the track, then accept Olek and Ines, who drive computer cars; Alone",
         "Up accelerates, Down brakes and reverses, Left and Right steer, Shift is the handbrake, Control the "
         "nitro, H the horn."},
        {8, "Spades", "1 to 4", "Create: Olek, Ines and Tarmo join (computer players take empty seats); Alone",
         "Click a card for your bid (the board for nil), then click a card to play it: follow suit, spades are "
         "trumps."},
        {9, "TripleYatzy", "1 to 2", "Create: Olek joins; Alone",
         "As Yatzy, in three columns that count once, twice and three times."},
        {10, "Yamb", "1 to 2", "Create: Olek joins; Alone",
         "As Yatzy, in four columns: from the top, free, from the bottom, and the row you call after the first roll."},
        {11, "PowerYatzy", "1 to 2", "Create: Olek joins; Alone",
         "As Yatzy, with a power die that multiplies the score, ends the rolling or grants a fourth roll."},
        {12, "SuperLudo", "1 to 4", "Create: Olek, Ines and Tarmo join, and your client plays their seats; Alone",
         "As Ludo, with the wheel's chances, the help panel and the bonus time."},
        {13, "RovantBingo", "1", "Its start button on the Games page: a hall with Maja, Olek, Ines and Tarmo; Alone: the same hall "
         "against CPU 1 to 3",
         "Buy before the round starts, then click the cells of your cards whose numbers the reels spin; the golden "
         "dot gives two more spins."},
        {14, "Pyramids", "1", "Its start button on the Games page: a hall with Maja, Olek, Ines and Tarmo; Alone: the same hall "
         "against CPU 1 to 3",
         "Buy before the round starts, then click a free card one above or below the waste card (ace and king "
         "wrap); the stock gives a new one."},
        {15, "Zarvo", "1", "Its start button on the Games page: a hall with Maja, Olek, Ines and Tarmo; Alone: the same hall "
         "against CPU 1 to 3",
         "Buy before the round starts, then click the cells of your cards whose numbers the spinners show; a full "
         "card pays."},
        {16, "PyramidsPlus", "1", "Its start button on the Games page: a hall with Maja, Olek, Ines and Tarmo; Alone: the same hall "
         "against CPU 1 to 3",
         "As Pyramids, in eight columns of five, with suit jokers."},
        {17, "BlockRovant", "1",
         "Its start button on the Games page, or Alone; its page comes from the game hall's web site, which the "
         "demo does not have",
         "Played in its web page."},
        {18, "Poker", "1 to 4",
         "Create: Olek joins; its page comes from the game hall's web site, which the demo does not have; Alone",
         "Played in its web page."},
    };
    return rows;
}

// Paths are compared whole and with case, so a trailing slash or other case gets 404.
WebReply DemoWebPage(const std::string& path, const std::string& query) {
    if (path == "/help/index.php") return HelpPage(query);
    if (path == "/hiscore/top.php") return Top100Page(query);
    if (path == "/hiscore/rating.php") return RatingPage(query);
    if (path == "/user/profile.php") return ProfilePage(query);
    if (path == "/user/mail.php") return MailPage();
    return {404, {}};
}

}  // namespace demolobby
