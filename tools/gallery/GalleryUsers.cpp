// Shots of the user lists, a user menu and the game bar.
#include "gfx/Components.h"
#include "lobby/hall/GameSelect.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/net/User.h"
#include "lobby/users/UserLists.h"
#include "tools/gallery/Gallery.h"

#include <string>

namespace gallery {

namespace {

constexpr std::int32_t kGameTypes = 18;

// Keeps the lists for one shot: they go, with every user record and the menus, before
// the shot's painter frees what is left on it.
class UserListsShot : public TMyObject {
public:
    explicit UserListsShot(TMygfx* root) {
        CreateUserList(root);
        CreateUserStatsFriendsIgnores(root);
        CreateUserMenus(root);
    }

protected:
    ~UserListsShot() override { DestroyUserLists(); }
};

// A state icon: the face (1-5 girls, 6-10 boys) in state 0 (glasses) to 5.
std::uint8_t Face(int face, int state) { return static_cast<std::uint8_t>(state * 10 + face); }

// The lists with a few users of each kind, friends online and offline and one ignored
// user; the logged-on user is "Mia".
void MakeLists(Gallery& g, TMygfx* root) {
    g.Keep(new UserListsShot(root));
    SessionName = "Mia";
    struct Row {
        const char* name;
        std::int32_t kind;
        std::int32_t icon;
        std::int32_t contact;
    };
    for (const Row& r : {Row{"Anna", 1, Face(1, 1), 1}, Row{"Bella", 1, Face(3, 2), 1}, Row{"Carl", 0, Face(7, 1), 1},
                         Row{"Dmitri", 0, GameIconBase + 4, 1}, Row{"Elena", 1, Face(2, 4), 0},
                         Row{"Frank", 0, Face(10, 0), 1}, Row{"Guest17", 2, 0, 1}, Row{"Guest3", 2, GameIconBase + 2, 1},
                         Row{"Mia", 1, Face(5, 1), 1}, Row{"Oskar", 0, GameIconBase + 8, 1},
                         Row{"Troll", 0, Face(9, 3), 0}, Row{"Zoe", 1, Face(4, 5), 1}}) {
        const std::int32_t icon = r.kind == 2 && r.icon == 0 ? GuestIcon : r.icon;
        (void)AddUserRow(r.name, static_cast<std::uint8_t>(icon), new TUser(r.kind, 0, 0, r.contact));
    }
    UpdateUserStats();
    (void)AddFriendRow("Anna", true, Face(1, 1), 101);
    (void)AddFriendRow("Dmitri", true, Face(6, 1), 102);
    (void)AddFriendRow("Kasper", false, Face(8, 1), 103);
    (void)AddIgnoreRow("Troll", Face(9, 1));
}

// Opens the menu of the row at Row of a list as a click there does, then lets it grow
// open.
void ClickRow(Gallery& g, TMygfx* root, TMultilist* list, std::int32_t row) {
    const TRect& r = list->AbsRect();
    const std::int32_t x = r.Left + 10, y = r.Top + list->BodyTop() + row * list->RowHeight() + 3;
    MouseAt(root, TMouseEventKind::Down, ssLeft, x, y);
    MouseAt(root, TMouseEventKind::Up, ssLeft, x, y);
    for (int i = 0; i < TGlide::GrowSteps; ++i) g.Advance(10);
}

std::string GameName(std::int32_t n) {
    return GetLangTextDef("Game" + std::to_string(n), "Gamename", "Game " + std::to_string(n));
}

}  // namespace

void ShotsUsers(Gallery& g) {
    const CacheFolder cache({"DataGlide.pac"});
    auto* icons = TMyimagelist::Create(nullptr, 0, 0);
    AddUserStateIcons(*icons);
    AddGameAndGuestIcons(*icons, kGameTypes);
    UserIcons = icons;

    g.Shot("users_lists", 700, 360, [&](TMygfx* root) { MakeLists(g, root); });
    // Dmitri offers contact and sits at a table: the full menu, with the watch item.
    g.Shot("users_menu", 700, 360, [&](TMygfx* root) {
        MakeLists(g, root);
        ClickRow(g, root, Users, 3);
    });
    g.Shot("users_friend_menu", 700, 360, [&](TMygfx* root) {
        MakeLists(g, root);
        ClickRow(g, root, Userfriends, 1);
    });

    UserIcons = nullptr;
    FreeObject(icons);
    SessionName.clear();
    GuestIcon = GameIconBase + 1;

    // The game bar: every type with its players, the fourth of the second row selected.
    g.Shot("gamebar", 510, 180, [&](TMygfx* root) {
        auto* select = new TGameSelect(root, {});
        g.Keep(select);
        for (std::int32_t n = 1; n <= kGameTypes; ++n) select->AddGame(GameName(n), n);
        for (std::int32_t n = 1; n <= kGameTypes; ++n) select->SetCaption(n, GameName(n), (n * 7) % 23);
        select->Bar2()->SelectButton(4);
        select->SelectOnly(select->Bar2()->GetButton(4)->Tag);
        select->Show();
    });
}

}  // namespace gallery
