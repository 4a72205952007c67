// Shots of the lobby window: the whole window with demo rooms, users and lines, once with
// no menu page and once with each of the five pages open.
#include "gfx/Components.h"
#include "gfx/Form.h"
#include "lobby/Chatform.h"
#include "lobby/LobbyGlobals.h"
#include "tools/gallery/Gallery.h"

#include <cstdio>
#include <string>

namespace gallery {

namespace {

std::string font(int n) { return FontMarkup::FontSwitch(static_cast<std::uint8_t>(n)); }

// Rooms of every kind the lobby shows, the lobby's users and a conversation.
void FillDemoLobby(TChatform& lobby) {
    TChat& chat = *lobby.Chat;
    chat.AddRoom(300, 2, "Lobby", "Forum", 0);
    chat.AddRoom(301, 2, "Dice room", "Forum", 0);
    chat.AddRoom(302, 2, "Card room", "Forum", 0);
    chat.AddRoom(900, 1, "Quzle", "Forum", 0);
    chat.AddRoom(901, 0, "Bob", "Person", 0);
    chat.ShowRoom(1);
    TMyfont* plain = EnsureFonts().GetFont("font1");
    TMyfont* bold = EnsureFonts().GetFont("font2");
    const struct {
        const char* name;
        std::int32_t icon;
        TMyfont* font;
    } users[] = {{"Alice", 13, bold}, {"bob", 2, plain},     {"Carmen", 19, plain}, {"Dmitri", 24, plain},
                 {"Quzle", 5, bold},  {"zoe", 31, plain},    {"Guest17", GuestIcon, plain},
                 {"Mateo", GameIconBase + 4, plain},         {"Ingrid", 45, plain}};
    for (const auto& u : users) chat.AddUser(300, u.name, static_cast<std::uint8_t>(u.icon), u.font);
    chat.AddLine(300, 0, 8355711, "Welcome to the game hall! Be kind to each other.");
    chat.AddLine(300, 2, 1, "Alice: hi everybody " + font(99) + "\"" + font(255) + " who is up for a game of dice?");
    chat.AddLine(300, 2, 1, "bob: me, as soon as this card game is over");
    chat.AddLine(300, 2, 1, "Carmen: a long line wraps at the blanks after the name, and every row after the first is "
                            "moved in, so the speakers stand out at the left of the view");
    chat.AddLine(300, 2, 1, "Quzle ~> Carmen: your table is ready " + font(99) + "&");
    chat.AddLine(300, 2, 1, "Mateo: yatzy on the first roll!");
    // News in a room not shown makes its tab blink.
    chat.AddLine(901, 2, 1, "Bob: are you there?");
    lobby.ChatEdit->SetText("see you at the dice table " + font(99) + "#");
    // The web bars' tabs as the server's page groups make them.
    lobby.WebBars[0]->AddTab("Forum", "News", 0);
    lobby.WebBars[0]->AddTab("Forum", "Tournaments", 1);
    lobby.WebBars[0]->AddTab("Forum", "Help", 2);
    lobby.WebBars[1]->AddTab("Person", "Studio", 0);
    lobby.WebBars[1]->AddTab("Person", "Stage", 1);
}

}  // namespace

void ShotsLobby(Gallery& g) {
    // The demo pack has the icons of all eighteen game types.
    const TLobbyLinks saved = LobbyLinks;
    LobbyLinks.GameTypeCount = [] { return 18; };
    auto* lobby = new TChatform();
    // Pictures only: the options would have switched the sounds on again.
    SoundEnabled = false;
    FillDemoLobby(*lobby);
    lobby->Show();
    g.Windows().activate(lobby->Window());
    const struct {
        const char* name;
        std::int32_t tab;
    } pages[] = {{"lobby_window", 0},       {"lobby_page_games", 1}, {"lobby_page_watch", 2},
                 {"lobby_page_people", 3}, {"lobby_page_web", 4},   {"lobby_page_live", 5}};
    for (const auto& page : pages) {
        // As the user's click on the tab (the first shot: the window as it opens).
        if (page.tab) lobby->MenuBar->SelectTab(page.tab);
        g.Advance(10);
        lobby->Painter->InvalidateArea(0, 0, lobby->Width(), lobby->Height());
        g.Windows().paintAll();
        WritePng(g.OutDir() / (std::string(page.name) + ".png"), *lobby->Painter->BackBufferIfMade());
        std::printf("  %s.png\n", page.name);
    }
    FreeObject(lobby);
    LobbyLinks = saved;
}

}  // namespace gallery
