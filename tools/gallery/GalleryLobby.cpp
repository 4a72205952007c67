// Shots of the lobby window: the whole window with demo rooms, users, lines, banners and
// web pages (on the scripted web engine, each page a drawn stand-in), once as it opens and
// once with each of the five menu pages open.
#include "games/GameRegistry.h"
#include "gfx/Components.h"
#include "gfx/Form.h"
#include "lobby/hall/Games.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/net/LobbyMessages.h"
#include "lobby/net/User.h"
#include "lobby/users/UserLists.h"
#include "lobby/web/Browser.h"
#include "lobby/web/WebViewBars.h"
#include "lobby/windows/Chatform.h"
#include "platform/FakeWebEngine.h"
#include "platform/HeadlessWindowBackend.h"
#include "tools/gallery/Gallery.h"
#include "tools/gallery/LobbyStage.h"

#include <cstdio>
#include <string>
#include <utility>

namespace gallery {

namespace {

std::string font(int n) { return FontMarkup::FontSwitch(static_cast<std::uint8_t>(n)); }

// Rooms of every kind the lobby shows, the lobby's users, friends and ignored users, a
// conversation, and the server's web-page groups.
void FillDemoLobby(TChatform& lobby) {
    TChat& chat = *Chat;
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
        std::int32_t kind;
        TMyfont* font;
    } users[] = {{"Alice", 13, 1, bold},          {"bob", 2, 0, plain},     {"Carmen", 19, 0, plain},
                 {"Dmitri", 24, 0, plain},        {"Quzle", 5, 1, bold},    {"zoe", 31, 1, plain},
                 {"Guest17", GuestIcon, 2, plain}, {"Mateo", GameIconBase + 4, 0, plain},
                 {"Ingrid", 45, 1, plain},        {"Oskar", GameIconBase + 2, 0, plain}};
    for (const auto& u : users) {
        chat.AddUser(300, u.name, static_cast<std::uint8_t>(u.icon), u.font);
        (void)AddUserRow(u.name, static_cast<std::uint8_t>(u.icon), new TUser(u.kind, 0, 0, 1));
    }
    UpdateUserStats();
    (void)AddFriendRow("Carmen", true, 19, 17);
    (void)AddFriendRow("Henrik", false, 26, 18);
    (void)AddIgnoreRow("Spammer", 2);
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

    LobbyMessages::In::Gethtml pages{1, {{"News", "Forum", "/news.php", 0, ""},
                                        {"Tournaments", "Forum", "/tours.php", 0, ""},
                                        {"Help", "Forum", "/help.php", 0, ""}}};
    lobby.WebBars->Rebuild(pages, false);
    LobbyMessages::In::Gethtml cameras{2, {{"Studio", "Person", "/studio.jpg", 30, "/studio.php"},
                                          {"Stage", "Person", "/stage.jpg", 30, "/stage.php"}}};
    lobby.WebBars->Rebuild(cameras, false);
    lobby.WebBars->SetCameras(true);
    // What the server's messages would show: the banners and the lobby's main page.
    for (TBrowser* banner : lobby.Banners) {
        banner->Navigate("/banner.php");
        banner->Show();
    }
    lobby.ChatHeader->Navigate("/lobby/start.php");
    lobby.ChatHeader->Show();
}

// A stand-in page: a banner's gradient with a button, or a page with a head and lines.
platform::PixelImage PagePicture(int w, int h, int salt) {
    platform::PixelImage page{w, h, std::vector<std::uint32_t>(std::size_t(w) * std::size_t(h))};
    const bool banner = h <= 64;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t c;
            if (banner) {
                const int t = x * 255 / std::max(1, w - 1);
                c = (std::uint32_t(200 - t / 3 + salt * 20) & 0xFF) << 16 | std::uint32_t(80 + t / 2) << 8 |
                    std::uint32_t(60 + (salt * 50) % 150);
                if (x > w - 90 && x < w - 14 && y > h / 2 - 10 && y < h / 2 + 10) c = 0xF0D040;
            } else {
                c = 0xF4F4F0;
                if (y < 28) c = 0x3050A0 + std::uint32_t(salt * 0x100810);
                const bool line = y > 40 && (y - 40) % 14 < 6 && x > 12 && x < w - 12 - ((y / 14) % 3) * 40;
                if (line) c = 0xB8B8C0;
            }
            page.pixels[std::size_t(y) * std::size_t(w) + std::size_t(x)] = c;
        }
    return page;
}

}  // namespace

void FinishPages(platform::FakeWebEngine& engine) {
    int salt = 0;
    for (bool more = true; more;) {
        more = false;
        for (platform::FakeWebView* view : engine.views())
            if (view->busy()) {
                const platform::Rect b = view->view().bounds();
                view->page = PagePicture(b.w, b.h, ++salt);
                view->finish(b.h);
                more = true;
                break;  // a swap may free views: look again from the start
            }
    }
}

void ShootLobby(Gallery& g, TChatform& lobby, platform::FakeWebEngine& engine, const std::string& name) {
    FinishPages(engine);
    g.Advance(10);
    lobby.Painter->InvalidateArea(0, 0, lobby.Width(), lobby.Height());
    g.Windows().paintAll();
    // What the screen would show: the window's content with the pages in its holes.
    const platform::PixelImage shown =
        platform::ComposeWithPages(platform::HeadlessWindowSystem::of(lobby.Window()), engine);
    TPBitmap picture;
    picture.SetSize(shown.width, shown.height);
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) picture.ScanLine(y)[x] = shown.at(x, y);
    WritePng(g.OutDir() / (name + ".png"), picture);
    std::printf("  %s.png\n", name.c_str());
}

void ShotsLobby(Gallery& g) {
    // The demo pack has the icons of all eighteen game types.
    LobbyStage stage;
    platform::FakeWebEngine& engine = stage.engine;
    auto* lobby = new TChatform();
    // Pictures only: the options would have switched the sounds on again.
    SoundEnabled = false;
    lobby->Show();
    g.Windows().activate(lobby->Window());
    FillDemoLobby(*lobby);
    const struct {
        const char* name;
        std::int32_t tab;
    } pages[] = {{"lobby_window", 0},       {"lobby_page_games", 1}, {"lobby_page_watch", 2},
                 {"lobby_page_people", 3}, {"lobby_page_web", 4},   {"lobby_page_live", 5}};
    for (const auto& page : pages) {
        // As the user's click on the tab (the first shot: the window as it opens).
        if (page.tab) lobby->MenuBar->SelectTab(page.tab);
        ShootLobby(g, *lobby, engine, page.name);
    }
    FreeObject(lobby);
}

}  // namespace gallery
