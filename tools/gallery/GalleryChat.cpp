// Shots of the chat view.
#include "gfx/Components.h"
#include "tools/gallery/Gallery.h"

#include <string>

namespace gallery {

namespace {

std::string font(int n) { return FontMarkup::FontSwitch(static_cast<std::uint8_t>(n)); }

// The gallery's chat: four rooms with their tabs; the lobby is shown, with a few users.
TChat* MakeChat(Gallery& g, TMygfx* root) {
    TChat* chat = nullptr;
    auto* bar = new TBar(root, "GalleryChat", "Chatbar", [&chat](TMyObject* sender) {
        if (chat) chat->ShowRoomById(static_cast<TRollover*>(sender)->Tag);
    });
    bar->Show();
    chat = new TChat(root, bar, "GalleryChat", "Chat", {});
    g.Keep(chat);
    chat->AddRoom(1, 0, GetCaption("GalleryChat", "Lobby"), "forum", 0);
    chat->AddRoom(2, 0, GetCaption("GalleryChat", "Cards"), "forum", 0);
    chat->AddRoom(3, 0, GetCaption("GalleryChat", "Dice"), "forum", 0);
    chat->AddRoom(4, 1, GetCaption("GalleryChat", "Private"), "private", 0);
    chat->ShowRoom(1);

    TMyfont* plain = EnsureFonts().GetFont("font1");
    TMyfont* bold = EnsureFonts().GetFont("font2");
    chat->AddUser(1, "Alice", 1, bold);
    chat->AddUser(1, "bob", 3, plain);
    chat->AddUser(1, "Carmen", 2, plain);
    chat->AddUser(1, "Dmitri", 1, plain);
    chat->AddUser(1, "Operator", 4, bold);
    chat->AddUser(1, "zoe", 1, plain);

    // The view's own font (5) for the hall's notices; speakers in bold (2), their text
    // in the plain font (1); symbols of the symbol font (99) between the words.
    chat->AddLine(1, 5, 5, "Welcome to the game hall!");
    chat->AddLine(1, 2, 1, "Alice: hi everybody " + font(99) + "\"" + font(255) + " who is up for a game of dice tonight?");
    chat->AddLine(1, 2, 1, "bob: me, as soon as this card game is over");
    chat->AddLine(1, 2, 1, "Carmen: a long line wraps at the blanks after the name, and every row after the first is moved in");
    chat->AddLine(1, 2, 1, "Operator ~> Carmen: your table is ready " + font(99) + "&" + font(255) + " " + font(99) + "+");
    return chat;
}

}  // namespace

void ShotsChat(Gallery& g) {
    auto* icons = TMyimagelist::Create(nullptr, 0, 0);
    icons->AddSequence("usericon");
    UserIcons = icons;

    g.Shot("chat_room", 480, 256, [&](TMygfx* root) {
        MakeChat(g, root);
    });

    // A line in a room that is not shown makes its tab blink; the overlay caught lit.
    g.Shot("chat_tab_blinking", 480, 256, [&](TMygfx* root) {
        TChat* chat = MakeChat(g, root);
        chat->AddLine(3, 2, 1, "Dmitri: anyone for a game?");
        g.Advance(10);
    });

    UserIcons = nullptr;
    FreeObject(icons);
}

}  // namespace gallery
