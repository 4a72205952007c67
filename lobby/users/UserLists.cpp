/*
 * Builds the lobby's user lists (online users, user counts, friends, ignores) and the pop-up menus
 * that open on a clicked row, and carries out the menu's action, mostly by sending a lobby message
 * about TargetUser. Each Users row owns a heap TUser in the data of column 0. The row functions
 * keep gCounts in step as rows come, change and go, and UpdateUserStats copies those counts into
 * UserStats, posted at most once per burst by UserStatsChanged. A click sets TargetUser before a
 * menu opens, and the actions read it. The name searches are binary searches that rely on the
 * lists being sorted. Date and time strings of the form dd.mm.yyyy and hh:mm:ss are parsed into
 * day-based date-time values.
 */
#include "lobby/users/UserLists.h"

#include "core/CivilDays.h"
#include "core/Exception.h"
#include "core/MyStrings.h"
#include "gfx/Components.h"
#include "gfx/MessageUnit.h"
#include "lobby/net/Client.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/net/LobbyMessages.h"
#include "lobby/net/User.h"
#include "lobby/web/Webform.h"
#include "platform/EventLoop.h"
#include "platform/Text.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Column 0 holds the name and column 1 the icon cell; the data of column 0 is an owned TUser*,
// freed by DeleteUserRow and ClearUserRows.
TMultilist* Users = nullptr;
// Unsorted and not selectable; UpdateUserStats writes its count column.
TMultilist* UserStats = nullptr;
// Three columns: name, online or offline icon, face. The data of column 0 is the online flag and
// the data of column 1 is the friend number.
TMultilist* Userfriends = nullptr;
// Two columns: name and face.
TMultilist* UserIgnores = nullptr;
// The name of the last clicked row. It is set even on a right click, and every user action reads
// it.
std::string TargetUser;
TUserMenus UserMenus;
// WatchTableNumber asks its NextTableNumber, when one is set, for the number of a watched table.
TUserListLinks UserListLinks;

namespace {

namespace Out = LobbyMessages::Out;

// The lists' own views of the user icons, sharing the frames of UserIcons.
std::vector<TMyimagelist*> gIconViews;

// The rows of "UserStats" before the game types: all users, then one a kind of user.
constexpr std::int32_t kAllRow = 0, kKindOneRow = 1, kKindZeroRow = 2, kGuestRow = 3, kFirstGameRow = 4;
// The face icons the kind rows show: the first girl's and the first boy's plain face.
constexpr std::uint8_t kKindOneIcon = 11, kKindZeroIcon = 16;

// The counts behind "UserStats", kept as each row comes, changes and goes, so that no
// message of a logon burst walks the whole list: rows in all, rows by kind row, rows by
// icon.
struct TUserCounts {
    // The number of rows in Users.
    std::int32_t All = 0;
    // Indexed by StatsRowOfKind, so only 1 to 3 are used. Slot 0 stays 0, because the all-users
    // row reads All instead.
    std::array<std::int32_t, 4> ByKindRow{};
    // Indexed by the icon byte; with 256 slots every uint8_t icon is in range.
    std::array<std::int32_t, 256> ByIcon{};
    // True from the moment UserStatsChanged posts a refresh until UpdateUserStats runs. A direct
    // call to UpdateUserStats clears it, so the posted refresh then does nothing.
    bool RefreshPosted = false;
};
TUserCounts gCounts;

// Declared ahead because CountRow uses it.
std::int32_t StatsRowOfKind(std::int32_t kind);

// Delta is +1 when a row is counted in and -1 when it is counted out. A row without a record
// counts toward All and its icon but toward no kind row. For example, adding a guest (Kind 2) with
// icon 40 raises All, ByKindRow[3] and ByIcon[40] by one each.
void CountRow(const TUser* user, std::uint8_t icon, std::int32_t delta) {
    gCounts.All += delta;
    if (user) gCounts.ByKindRow[std::size_t(StatsRowOfKind(user->Kind))] += delta;
    gCounts.ByIcon[icon] += delta;
}

// Any kind other than 0 and 2 falls into the kind-one row; Kind 1 and Kind 7 both give row 1.
std::int32_t StatsRowOfKind(std::int32_t kind) {
    switch (kind) {
        case 0:
            return kKindZeroRow;
        case 2:
            return kGuestRow;
        default:
            return kKindOneRow;
    }
}

// Each list gets its own shared view of UserIcons when those are loaded. The view is kept in
// gIconViews so that DestroyUserLists can free it. Only the sorted lists are searched with
// FindSorted.
TMultilist* MakeList(TMygfx* page, std::int32_t columns, const std::string& key, bool sorted,
                     TMygfxMouseEvent onClick) {
    auto* list = new TMultilist(page, columns, "Chat", key, std::move(onClick));
    if (UserIcons) {
        TMyimagelist* icons = TMyimagelist::CreateShared(list, 0, 0, *UserIcons);
        icons->Transparent = true;
        list->Icons = icons;
        gIconViews.push_back(icons);
    }
    if (sorted) list->SetSortColumn(1);
    list->Show();
    return list;
}

// The first row of a list sorted by its first column whose name is Name in any letter
// case. The list inserts a row before the first one whose lower-case name is greater, so
// its names never decrease in lower-case byte order.
std::int32_t FindSorted(const TMultilist* list, std::string_view name) {
    // A missing list reads as "not found".
    if (!list) return -1;
    const TListGrid& grid = list->Grid();
    // List rows start below the grid's fixed header rows, so list row r is grid row r + head.
    const std::int32_t head = grid.FixedRows();
    std::int32_t low = 0, high = list->RowCount();
    // A lower-bound search. For the rows "anna", "bob", "carl" and the name "Bob", mid 1 compares
    // equal, so high becomes 1; mid 0 is smaller, so low becomes 1. The loop ends at row 1.
    while (low < high) {
        const std::int32_t mid = low + (high - low) / 2;
        if (platform::CompareTextCp1252(grid.Cell(0, mid + head), name) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    // The search stops at the first row that is not smaller, so this returns the first match, or
    // -1 when the name is absent.
    if (low < list->RowCount() && platform::CompareTextCp1252(grid.Cell(0, low + head), name) == 0) return low;
    return -1;
}

// A cell that is not an icon reads as icon 0, so such rows are counted under ByIcon[0].
std::uint8_t IconOfCell(const std::string& cell) {
    const FontMarkup::Cell read = FontMarkup::ReadCell(cell);
    return read.Kind == FontMarkup::CellKind::Icon ? read.Icon : 0;
}

// Packs a small number straight into pointer-sized cell data, with no allocation. Number 0 becomes
// a null pointer, which FriendIsOnline relies on.
void* NumberData(std::int32_t n) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(n)); }
std::int32_t DataNumber(const void* data) {
    return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(data));
}

template <class M>
void SendToLobby(const M& message) {
    // With no lobby connection the message is dropped without notice.
    if (LobbyNet) LobbyMessages::Send(*LobbyNet, message);
}

// A message box of the lobby with an Ok button; a text with "{1}" gets the target's name.
void LobbyBox(const std::string& textKey, const std::string& captionKey, bool withName) {
    // Without a lobby painter no box is shown.
    if (!LobbyPainter) return;
    std::string text = textKey;
    if (withName) {
        // Replaced directly, not through a comma list: a name may hold a comma.
        text = GetLangTextDef("Message", textKey, textKey);
        // The next search resumes after the inserted name, so a name that itself holds "{1}" is
        // not replaced again. For example, "{1} is ignored" with TargetUser "Ann" becomes "Ann is
        // ignored".
        for (std::size_t at = text.find("{1}"); at != std::string::npos; at = text.find("{1}", at + TargetUser.size()))
            text.replace(at, 3, TargetUser);
    }
    (void)MsgBox(LobbyPainter, text, captionKey, MsgOk, mbOk);
}

// Opens Menu below the clicked row, at X of the painter.
void PopupAtRow(TGlide* menu, const TMultilist* list, std::int32_t x) {
    if (!menu) return;
    // Example: with a row height of 16, Selected 5 and FirstVisible 3, y lies (5-3+1)*16+8 = 56
    // below OriginY.
    const std::int32_t rowHeight = list->RowHeight();
    const std::int32_t y =
        list->OriginY() + (list->Selected() - list->FirstVisible() + 1) * rowHeight + rowHeight / 2;
    // Popup receives the position relative to the menu's owner, so the owner's origin is
    // subtracted.
    menu->Popup(x - menu->Owner()->OriginX(), y - menu->Owner()->OriginY());
}

// The item with that key of a menu, shown or hidden. A menu shows every item when it opens
// for the first time, so this comes after Popup.
void ShowItem(TGlide* menu, std::int32_t index, bool on) {
    if (!menu) return;
    // A missing menu or a missing item index is ignored.
    if (TRollover* item = menu->GetItem(index)) {
        if (on)
            item->Show();
        else
            item->Hide();
    }
}

// ---- Menus

struct MenuItem {
    const char* picture;
    const char* key;
    TUserAction action;
};

// The items are laid out row by row in a grid of columns by rows; slot names the TUserMenus field
// that receives the built menu.
struct MenuShape {
    TGlide* TUserMenus::*slot;
    std::int32_t columns, rows;
    std::uint8_t hAlign, vAlign;
    std::vector<MenuItem> items;
};

using A = TUserAction;
// A function-local static, built once and never freed. The click handlers of CreateUserMenus keep
// pointers into its item vectors, so the table must outlive the menus.
const std::vector<MenuShape>& MenuShapes() {
    static const std::vector<MenuShape> shapes{
        {&TUserMenus::Full, 4, 2, TGlide::AlignBefore, TGlide::AlignCentre,
         {{"Info", "Userinfo", A::Info},
          {"Rum21", "Userprofil", A::Profile},
          {"Ignore", "Userignore", A::Ignore},
          {"Friend", "Userfriend", A::Friend},
          {"Person", "Userprivate", A::Private},
          {"Forum", "Userforum", A::Forum},
          {"PeekWin", "PeekWin", A::Peek}}},
        {&TUserMenus::Guest, 2, 1, TGlide::AlignBefore, TGlide::AlignCentre,
         {{"Info", "UserInfo", A::Info}, {"PeekWin", "PeekWin", A::Peek}}},
        {&TUserMenus::Basic, 4, 1, TGlide::AlignBefore, TGlide::AlignCentre,
         {{"Info", "UserInfo", A::Info},
          {"Rum21", "UserProfil", A::Profile},
          {"Ignore", "UserIgnore", A::Ignore},
          {"PeekWin", "PeekWin", A::Peek}}},
        {&TUserMenus::Self, 1, 1, TGlide::AlignBefore, TGlide::AlignCentre, {{"Info", "Userinfo", A::Info}}},
        {&TUserMenus::LeaveRoom, 1, 1, TGlide::AlignCentre, TGlide::AlignAfter,
         {{"Perdel", "Chatdelete", A::LeaveRoom}}},
        {&TUserMenus::LogoffRoom, 1, 1, TGlide::AlignCentre, TGlide::AlignAfter,
         {{"Perdel", "Chatlogoff", A::LogoffRoom}}},
        {&TUserMenus::FriendOnlineFull, 4, 2, TGlide::AlignBefore, TGlide::AlignCentre,
         {{"Info", "Userinfo", A::Info},
          {"Rum21", "Userprofil", A::Profile},
          {"Friendmail", "Usermail", A::Mail},
          {"Friendoff", "UserNotfriend", A::NotFriend},
          {"Person", "Userprivate", A::Private},
          {"Forum", "Userforum", A::Forum},
          {"PeekWin", "PeekWin", A::Peek}}},
        {&TUserMenus::FriendOnline, 3, 2, TGlide::AlignBefore, TGlide::AlignCentre,
         {{"Info", "Userinfo", A::Info},
          {"Rum21", "Userprofil", A::Profile},
          {"Friendmail", "Usermail", A::Mail},
          {"Friendoff", "UserNotfriend", A::NotFriend},
          {"PeekWin", "PeekWin", A::Peek}}},
        {&TUserMenus::FriendOffline, 2, 2, TGlide::AlignBefore, TGlide::AlignCentre,
         {{"Info", "Userinfo", A::Info},
          {"Rum21", "Userprofil", A::Profile},
          {"Friendmail", "Usermail", A::Mail},
          {"Friendoff", "UserNotfriend", A::NotFriend}}},
        {&TUserMenus::Unignore, 1, 1, TGlide::AlignAfter, TGlide::AlignCentre,
         {{"Ignoreoff", "Usernoignore", A::Unignore}}},
    };
    return shapes;
}

// The index of the PeekWin item in the menus that have one.
constexpr std::int32_t kGuestPeek = 1, kFullPeek = 6, kFriendOnlinePeek = 4;

// The hall's next local table number (one counter for every way of watching); a counter of
// its own while there is no hall.
std::uint8_t gLocalTable = 0;
// The hall's number is used when NextTableNumber is set and gives a value; that value is cut to
// one byte. Otherwise the local counter runs 1 to 255 and wraps to 1, never giving 0. Its first
// value is 1.
std::uint8_t WatchTableNumber() {
    if (UserListLinks.NextTableNumber)
        if (const std::optional<std::int32_t> number = UserListLinks.NextTableNumber())
            return static_cast<std::uint8_t>(*number);
    gLocalTable = gLocalTable == 255 ? 1 : gLocalTable + 1;
    return gLocalTable;
}

// A user's pages open in a web window of their own over the lobby.
void OpenUserWebPage(const std::string& address) {
    // Nothing opens without a lobby painter; the window is not kept here.
    if (LobbyPainter) (void)TWebform::Create(LobbyPainter, 412, 449, address, false);
}

// The same comparison as the list searches, so own-name checks match the lists in any letter case.
bool IsOwnName(std::string_view name) { return platform::CompareTextCp1252(name, SessionName) == 0; }

// ---- Actions

void SendInfo() { SendToLobby(Out::Info{TargetUser}); }

// A non-member (MemberFlag 0) gets an error box, and a name that is already ignored gets a box
// naming it. Only otherwise is the request sent.
void AskIgnore() {
    if (MemberFlag == 0) {
        LobbyBox("MemberOnly", "Error", false);
        return;
    }
    if (IsOnIgnoreList(TargetUser)) {
        LobbyBox("IgnoreAlready", "System", true);
        return;
    }
    SendToLobby(Out::AddIgnore{TargetUser});
}

// An existing friend gets a box. A name that is not in Users sends nothing and shows nothing.
void AskFriend() {
    if (FindFriendRow(TargetUser) >= 0) {
        LobbyBox("Friendalready", "System", true);
        return;
    }
    if (FindUser(TargetUser)) SendToLobby(Out::FriendReply{TargetUser});
}

// An existing private room (Kind 0) captioned with the target is brought forward by selecting its
// tab, and tab 0 is never chosen. If no such room is found, the server is asked for a new kind-0
// room with the target.
void OpenPrivate() {
    if (Chat && Chat->Bar()) {
        for (std::int32_t i = 0; i < Chat->RoomCount(); ++i) {
            const TChatroom* room = Chat->GetRoom(i);
            if (room->Kind != 0 || platform::CompareTextCp1252(room->Caption, TargetUser) != 0) continue;
            const std::int32_t tab = Chat->Bar()->IndexOfTag(room->RoomId);
            if (tab < 1) continue;
            Chat->Bar()->SelectTab(tab);
            return;
        }
    }
    SendToLobby(Out::Addchatroom{0, TargetUser});
}

// Looks for the user's own forum, a Kind 1 room captioned with the own name. The target is invited
// only when not already in it, and the search stops at the first such room either way. With no own
// forum, a kind-1 room with the target is requested.
void InviteToForum() {
    if (Chat) {
        for (std::int32_t i = 0; i < Chat->RoomCount(); ++i) {
            const TChatroom* room = Chat->GetRoom(i);
            if (room->Kind != 1 || !IsOwnName(room->Caption)) continue;
            if (room->FindUserAnyCase(TargetUser) < 0)
                SendToLobby(Out::InviteChat{static_cast<std::uint16_t>(room->RoomId), TargetUser});
            return;
        }
    }
    SendToLobby(Out::Addchatroom{1, TargetUser});
}

void LeaveCurrentRoom() {
    if (!Chat) return;
    const TChatroom* room = Chat->CurrentRoom();
    if (!room) return;
    // The flag and id are copied before DeleteRoom so that nothing reads the room afterwards. A
    // room whose users are frozen is closed without telling the server.
    const bool frozen = room->UsersFrozen;
    const std::int32_t id = room->RoomId;
    Chat->DeleteRoom(id);
    if (!frozen) SendToLobby(Out::Chatclosed{static_cast<std::uint16_t>(id)});
}

void LogoffCurrentRoom() {
    if (!Chat || !Chat->Bar()) return;
    TBar* bar = Chat->Bar();
    // Logging off here only moves the bar to the tab before the selected one.
    bar->SelectTab(bar->Selected() - 1);
}

}  // namespace

// ---- Making the lists and menus ---------------------------------------------------------------

void AddUserStateIcons(TMyimagelist& icons) {
    // Six states, each with five girls' and five boys' faces.
    for (const char* state : {"_gla", "", "_new", "_mut", "_zzz", "_psy"})
        for (const char* face : {"Gir", "Boy"})
            for (int n = 1; n <= 5; ++n) icons.AddFrameNamed(face + std::to_string(n) + state);
    // These three frames follow the 60 face frames (six states, two sexes, five faces). Changing
    // the order moves every icon number the lists use.
    for (const char* name : {"Neutral", "Small_of", "Small_on"}) icons.AddFrameNamed(name);
}

// One frame is added per game type, then the guest frame. GuestIcon is set to GameIconBase +
// gameTypes + 1, so with 3 game types the game icons are GameIconBase+1 to +3 and the guest is +4.
// That range is exactly the one IsGameIcon accepts.
void AddGameAndGuestIcons(TMyimagelist& icons, std::int32_t gameTypes) {
    for (std::int32_t n = 1; n <= gameTypes; ++n) icons.AddFrameNamed("SGame" + std::to_string(n));
    icons.AddFrameNamed("Guest");
    GuestIcon = GameIconBase + gameTypes + 1;
}

// Sorted and two columns; clicks go to UserListClick.
void CreateUserList(TMygfx* page) { Users = MakeList(page, 2, "Users", true, UserListClick); }

void CreateUserStatsFriendsIgnores(TMygfx* page) {
    // This reads GuestIcon, so AddGameAndGuestIcons must have run first.
    UserStats = MakeList(page, 2, "UserStats", false, {});
    UserStats->Selectable = false;
    // The first four rows in this order are the rows kAllRow to kGuestRow that UpdateUserStats
    // fills.
    for (const std::int32_t icon :
         {FriendIconBase, std::int32_t(kKindOneIcon), std::int32_t(kKindZeroIcon), GuestIcon}) {
        (void)UserStats->AddCell(IconCell(static_cast<std::uint8_t>(icon)));
        (void)UserStats->AddCell("0");
    }
    // One row a registered game type, whose icons lie between GameIconBase and GuestIcon.
    for (std::int32_t icon = GameIconBase + 1; icon < GuestIcon && icon <= 255; ++icon) {
        (void)UserStats->AddCell(IconCell(static_cast<std::uint8_t>(icon)));
        (void)UserStats->AddCell("0");
    }
    // Friends and ignores are sorted so that FindFriendRow and FindIgnoreRow can search them.
    Userfriends = MakeList(page, 3, "Userfriends", true, FriendListClick);
    UserIgnores = MakeList(page, 2, "UserIgnores", true, IgnoreListClick);
}

// Builds one TGlide for each entry of MenuShapes and stores it in the TUserMenus field named by
// the entry's slot.
void CreateUserMenus(TMygfx* painter) {
    for (const MenuShape& shape : MenuShapes()) {
        const std::vector<MenuItem>* items = &shape.items;
        const std::int32_t columns = shape.columns;
        auto* menu = new TGlide(
            painter, "", "", "Glide", shape.columns, shape.rows,
            [items, columns](TRollover*, std::int32_t column, std::int32_t row) {
                // The clicked grid cell maps to an item in row-major order. In Full's 4 by 2 grid,
                // column 3 of row 1 gives index 7, past its 7 items, so the click does nothing.
                const std::size_t index = static_cast<std::size_t>(row * columns + column);
                if (index < items->size()) RunUserAction((*items)[index].action);
            },
            shape.hAlign, shape.vAlign);
        for (const MenuItem& item : shape.items) (void)menu->AddItem(item.picture, item.key);
        UserMenus.*shape.slot = menu;
    }
}

// The menus are freed and their fields nulled. ClearUserRows then frees every TUser while Users
// still exists, and after that each list is freed.
void DestroyUserLists() {
    for (const MenuShape& shape : MenuShapes()) {
        TGlide*& menu = UserMenus.*shape.slot;
        if (menu) FreeObject(menu);
        menu = nullptr;
    }
    ClearUserRows();
    for (TMultilist** list : {&Users, &UserStats, &Userfriends, &UserIgnores}) {
        if (*list) {
            (*list)->Icons = nullptr;
            FreeObject(*list);
        }
        *list = nullptr;
    }
    for (TMyimagelist* icons : gIconViews) FreeObject(icons);
    // Emptied so that a later create and destroy cycle does not free the same views twice.
    gIconViews.clear();
    TargetUser.clear();
}

// ---- Rows -------------------------------------------------------------------------------------

std::string IconCell(std::uint8_t icon) { return std::string{FontMarkup::Escape, static_cast<char>(icon)}; }

// Takes ownership of user and deletes it when there is no list. The row index is the one returned
// by the second AddCell, which completes the two-column row; in a sorted list it is where that row
// ended up.
std::int32_t AddUserRow(const std::string& name, std::uint8_t icon, TUser* user) {
    if (!Users) {
        delete user;
        return -1;
    }
    (void)Users->AddCell(name);
    const std::int32_t row = Users->AddCell(IconCell(icon));
    Users->SetCellData(0, row, user);
    CountRow(user, icon, 1);
    return row;
}

// An out-of-range row is ignored. The row is counted out under its old kind and icon before the
// change and counted in again after it. For example, a Kind 0 row with icon 16 that becomes Kind 2
// with the guest icon moves one count from ByKindRow[2] and ByIcon[16] to ByKindRow[3] and
// ByIcon[GuestIcon]. Contact and Marked are left as they were.
void SetUserRowRecord(std::int32_t row, std::uint8_t icon, std::int32_t kind, std::int32_t member, std::int32_t flags) {
    if (!Users || row < 0 || row >= Users->RowCount()) return;
    TUser* user = UserOfRow(row);
    CountRow(user, UserRowIcon(row), -1);
    if (user) {
        user->Kind = kind;
        user->Flags = flags;
        user->Member = member;
    }
    Users->SetCell(1, row, IconCell(icon));
    CountRow(user, icon, 1);
}

// Null when there is no list or the row has no record.
TUser* UserOfRow(std::int32_t row) {
    if (!Users) return nullptr;
    return static_cast<TUser*>(Users->GetCellData(0, row));
}

void DeleteUserRow(std::int32_t row) {
    if (!Users || row < 0 || row >= Users->RowCount()) return;
    TUser* user = UserOfRow(row);
    // The row is counted out before its record is freed and the row removed.
    CountRow(user, UserRowIcon(row), -1);
    delete user;
    Users->DeleteRow(row);
}

// The counts are zeroed even when there is no list. The records are freed before Clear, because
// their pointers live only in the rows.
void ClearUserRows() {
    gCounts.All = 0;
    gCounts.ByKindRow = {};
    gCounts.ByIcon = {};
    if (!Users) return;
    for (std::int32_t row = 0; row < Users->RowCount(); ++row) delete UserOfRow(row);
    Users->Clear();
}

// Icon 0 when there is no list.
std::uint8_t UserRowIcon(std::int32_t row) { return Users ? IconOfCell(Users->GetCell(1, row)) : 0; }

// Only the icon counts move; the row's kind, and so its kind count, stays the same.
void SetUserRowIcon(std::int32_t row, std::uint8_t icon) {
    if (!Users || row < 0 || row >= Users->RowCount()) return;
    gCounts.ByIcon[UserRowIcon(row)] -= 1;
    Users->SetCell(1, row, IconCell(icon));
    gCounts.ByIcon[icon] += 1;
}

// The online flag is stored as 1 or 0 in the data of column 0, and the friend number, which
// MailAddress uses, in the data of column 1.
std::int32_t AddFriendRow(const std::string& name, bool online, std::uint8_t face, std::int32_t number) {
    if (!Userfriends) return -1;
    (void)Userfriends->AddCell(name);
    (void)Userfriends->AddCell(IconCell(static_cast<std::uint8_t>(online ? FriendOnlineIcon : FriendOfflineIcon)));
    const std::int32_t row = Userfriends->AddCell(IconCell(face));
    Userfriends->SetCellData(0, row, NumberData(online ? 1 : 0));
    Userfriends->SetCellData(1, row, NumberData(number));
    return row;
}

void SetFriendOnline(std::int32_t row, bool online) {
    if (!Userfriends || row < 0 || row >= Userfriends->RowCount()) return;
    // The icon and the data flag are changed together so that the shown state and FriendIsOnline
    // agree.
    Userfriends->SetCell(1, row, IconCell(static_cast<std::uint8_t>(online ? FriendOnlineIcon : FriendOfflineIcon)));
    Userfriends->SetCellData(0, row, NumberData(online ? 1 : 0));
}

bool FriendIsOnline(std::int32_t row) { return Userfriends && Userfriends->GetCellData(0, row) != nullptr; }
std::int32_t FriendNumber(std::int32_t row) { return Userfriends ? DataNumber(Userfriends->GetCellData(1, row)) : 0; }

std::int32_t AddIgnoreRow(const std::string& name, std::uint8_t face) {
    if (!UserIgnores) return -1;
    (void)UserIgnores->AddCell(name);
    return UserIgnores->AddCell(IconCell(face));
}

// All three searches need their list sorted by name; an unsorted list gives false misses.
std::int32_t FindUserRow(std::string_view name) { return FindSorted(Users, name); }
std::int32_t FindFriendRow(std::string_view name) { return FindSorted(Userfriends, name); }
std::int32_t FindIgnoreRow(std::string_view name) { return FindSorted(UserIgnores, name); }

// ---- Questions about users --------------------------------------------------------------------

TUser* FindUser(std::string_view name) {
    const std::int32_t row = FindUserRow(name);
    // RowIndex is refreshed only here, so it is valid only until rows are added to or removed from
    // Users.
    TUser* user = row >= 0 ? UserOfRow(row) : nullptr;
    if (user) user->RowIndex = row;
    return user;
}

bool IsIgnored(std::string_view line) {
    // Chat lines come as "Name: text", whispers as "Name~>Other: text", and actions with
    // two characters before the name.
    const auto before = [line](std::string_view mark) {
        const std::size_t at = line.find(mark);
        return at == std::string_view::npos ? std::string_view{} : line.substr(0, at);
    };
    // Example: "Ann: hi" gives "Ann". For the whisper "Ann~>Bob: hi", the first try "Ann~>Bob"
    // fails and the second gives "Ann". A mark that is absent yields an empty name.
    const TUser* user = FindUser(before(":"));
    if (!user) user = FindUser(before("~>"));
    // Example: the action "* Ann waves" skips two characters and takes "Ann", up to the first
    // space.
    if (!user && line.size() > 2) {
        const std::string_view rest = line.substr(2);
        user = FindUser(rest.substr(0, rest.find(' ')));
    }
    // An unknown sender, or one with flag bit 8, is never ignored.
    if (!user || (user->Flags & 8) != 0) return false;
    // The ignore list is searched with the name as the Users row spells it, found through the
    // RowIndex that FindUser just set.
    return FindIgnoreRow(Users->Grid().Cell(0, user->RowIndex + Users->Grid().FixedRows())) >= 0;
}

bool IsOnIgnoreList(std::string_view name) { return FindIgnoreRow(name) >= 0; }

bool IsGuest(std::string_view name) {
    // "Guest123" and "GUESTx" count as guests; "gues" is too short and does not.
    return name.size() >= 5 && platform::CompareTextCp1252(name.substr(0, 5), "guest") == 0;
}

bool CanContact(std::string_view name) {
    const TUser* user = FindUser(name);
    // An unknown name gives false. A marked user can be contacted even when Contact is not 1.
    return user && (user->Contact == 1 || user->Marked != 0);
}

// Both ends are excluded: GameIconBase itself and the guest icon are not game icons.
bool IsGameIcon(std::int32_t icon) { return icon > GameIconBase && icon < GuestIcon; }

std::string Capitalize(std::string_view text) {
    // Example: "mIKE" becomes "Mike".
    std::string out = platform::LowerCp1252(text);
    if (!out.empty()) out[0] = platform::UpperCp1252(out[0]);
    return out;
}

namespace {

[[noreturn]] void NotA(std::string_view what, std::string_view text) {
    // Every parse error names the whole input text, not just the field that failed.
    throw Exception("'" + std::string(text) + "' is not a valid " + std::string(what));
}

// The decimal number of Count digits at Start (0-based) of Field; Text names the whole
// value in the error.
std::int32_t DigitsAt(std::string_view field, std::size_t start, std::size_t count, std::string_view what,
                      std::string_view text) {
    // Exactly count decimal digits are required. "1.05.2020" fails, because the day field "1."
    // holds a dot.
    const std::string_view digits = start < field.size() ? field.substr(start, count) : std::string_view{};
    if (digits.size() != count) NotA(what, text);
    std::int32_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') NotA(what, text);
        value = value * 10 + (c - '0');
    }
    return value;
}

bool IsLeapYear(std::int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

double DateOf(std::string_view field, std::string_view text) {
    // The layout is dd?mm?yyyy; the characters at positions 2 and 5 are not checked.
    const std::int32_t day = DigitsAt(field, 0, 2, "date", text);
    const std::int32_t month = DigitsAt(field, 3, 2, "date", text);
    const std::int32_t year = DigitsAt(field, 6, 4, "date", text);
    static constexpr std::array<std::int32_t, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // February 29 passes only in a leap year: "29.02.2024" is accepted and "29.02.2023" is
    // rejected.
    if (year < 1 || month < 1 || month > 12 || day < 1 ||
        day > kDays[std::size_t(month - 1)] + (month == 2 && IsLeapYear(year) ? 1 : 0))
        NotA("date", text);
    // Date-time values count days from 30.12.1899.
    return static_cast<double>(DaysFromCivil(year, month, day) - DaysFromCivil(1899, 12, 30));
}

double TimeOf(std::string_view field, std::string_view text) {
    const std::int32_t hours = DigitsAt(field, 0, 2, "time", text);
    const std::int32_t minutes = DigitsAt(field, 3, 2, "time", text);
    const std::int32_t seconds = DigitsAt(field, 6, 2, "time", text);
    if (hours > 23 || minutes > 59 || seconds > 59) NotA("time", text);
    // The result is a fraction of a day: "12:00:00" gives 0.5. The separators at positions 2 and 5
    // are not checked.
    return (hours * 3600 + minutes * 60 + seconds) / 86400.0;
}

}  // namespace

double ParseDate(std::string_view text) { return DateOf(text, text); }
double ParseTime(std::string_view text) { return TimeOf(text, text); }

double ParseDateTime(std::string_view text) {
    const double date = DateOf(text, text);
    // The date is read from positions 0 to 9 and the time from position 11 on; position 10 is not
    // checked. "01.01.1900 06:00:00" gives 2 + 0.25 = 2.25. A text of 11 characters or fewer has
    // an empty time field and throws.
    return date + TimeOf(text.size() > 11 ? text.substr(11) : std::string_view{}, text);
}

void UpdateUserStats() {
    gCounts.RefreshPosted = false;
    // The flag is cleared first, so this call also cancels a refresh that is still posted. A
    // UserStats list with fewer than the four fixed rows is left alone.
    if (!UserStats || UserStats->RowCount() < kFirstGameRow) return;
    for (std::int32_t row = 0; row < UserStats->RowCount(); ++row) {
        std::int32_t count = 0;
        if (row == kAllRow) {
            count = gCounts.All;
        } else if (row < kFirstGameRow) {
            count = gCounts.ByKindRow[std::size_t(row)];
        } else {
            // The game rows' icons follow GameIconBase, below the guest's.
            const std::int32_t icon = GameIconBase + 1 + (row - kFirstGameRow);
            if (icon < 256 && icon != GuestIcon) count = gCounts.ByIcon[std::size_t(icon)];
        }
        const std::string text = std::to_string(count);
        // Only cells whose text changed are rewritten.
        if (UserStats->GetCell(1, row) != text) UserStats->SetCell(1, row, text);
    }
}

void UserStatsChanged() {
    // Calls that come while a refresh is still posted are merged into it, so a burst of a hundred
    // new rows leads to one update.
    if (gCounts.RefreshPosted) return;
    gCounts.RefreshPosted = true;
    platform::MainLoop().Post([] {
        if (gCounts.RefreshPosted) UpdateUserStats();
    });
}

// ---- Clicks and actions -----------------------------------------------------------------------

void UserListClick(TMygfx* sender, TMouseEventKind, TShiftState shift, std::int32_t, std::int32_t, std::int32_t,
                   std::int32_t, std::int32_t, bool, bool& handled) {
    auto* list = dynamic_cast<TMultilist*>(sender);
    if (!list) return;
    const bool fromUsers = list == Users;
    // A click from a list other than Users is ignored while the current room's kind is 3 to 5.
    if (!fromUsers && Chat)
        if (const TChatroom* room = Chat->CurrentRoom(); room && room->Kind >= 3 && room->Kind <= 5) return;
    const std::int32_t row = list->Selected();
    TargetUser = list->GetCellText(0, row);
    // A right click still sets TargetUser, but opens no menu and leaves handled false.
    if (shift & ssRight) return;
    // Users keeps the icon in column 1; the other lists read it from column 0.
    const std::int32_t icon = IconOfCell(list->GetCell(fromUsers ? 1 : 0, row));
    const std::int32_t x = list->OriginX();
    // The checks go in order: own name, then a guest name, then a user who can be contacted, and
    // otherwise the Basic menu.
    if (IsOwnName(TargetUser)) {
        PopupAtRow(UserMenus.Self, list, x);
    } else if (IsGuest(TargetUser)) {
        PopupAtRow(UserMenus.Guest, list, x);
        // Peek is offered to a guest unless the row shows the guest icon, and to a contactable
        // user only when the row shows a game icon.
        ShowItem(UserMenus.Guest, kGuestPeek, icon != GuestIcon);
    } else if (CanContact(TargetUser)) {
        PopupAtRow(UserMenus.Full, list, x);
        ShowItem(UserMenus.Full, kFullPeek, IsGameIcon(icon));
    } else {
        PopupAtRow(UserMenus.Basic, list, x);
    }
    handled = true;
}

void FriendListClick(TMygfx* sender, TMouseEventKind, TShiftState shift, std::int32_t, std::int32_t, std::int32_t,
                     std::int32_t, std::int32_t, bool, bool& handled) {
    auto* list = dynamic_cast<TMultilist*>(sender);
    if (!list) return;
    const std::int32_t row = list->Selected();
    TargetUser = list->GetCellText(0, row);
    if (shift & ssRight) return;
    // The friend menus open at the list's right edge instead of its left.
    const std::int32_t x = list->OriginX() + list->Width();
    if (list->GetCellData(0, row)) {
        const std::int32_t userRow = FindUserRow(TargetUser);
        // Whether a friend is playing comes from that friend's icon in Users; a friend missing
        // from Users counts as not playing.
        const bool playing = userRow >= 0 && IsGameIcon(UserRowIcon(userRow));
        TGlide* menu = CanContact(TargetUser) ? UserMenus.FriendOnlineFull : UserMenus.FriendOnline;
        PopupAtRow(menu, list, x);
        // The Peek item sits at index 6 in the full menu and at index 4 in the short one.
        ShowItem(menu, menu == UserMenus.FriendOnlineFull ? kFullPeek : kFriendOnlinePeek, playing);
    } else {
        PopupAtRow(UserMenus.FriendOffline, list, x);
    }
    handled = true;
}

void IgnoreListClick(TMygfx* sender, TMouseEventKind, TShiftState shift, std::int32_t, std::int32_t, std::int32_t,
                     std::int32_t, std::int32_t, bool, bool& handled) {
    auto* list = dynamic_cast<TMultilist*>(sender);
    if (!list) return;
    TargetUser = list->GetCellText(0, list->Selected());
    if (shift & ssRight) return;
    PopupAtRow(UserMenus.Unignore, list, list->OriginX());
    handled = true;
}

std::string ProfileAddress(std::string_view user) {
    // The user name is percent-encoded, so spaces or ampersands in it cannot break the query.
    return ProfileUrl + "&Alias=" + PercentEncode(user) + "&Popup=true";
}

std::string MailAddress(std::int32_t friendNumber) {
    return MailUrl + "&Receiver=" + PercentEncode(std::to_string(friendNumber)) +
           "&Popup=true&Origin=" + PercentEncode("/?CmdClose=true");
}

// Every action works on TargetUser as the last click left it. Mail opens only while the target
// still has a row in the friend list.
void RunUserAction(TUserAction action) {
    switch (action) {
        case TUserAction::Info:
            SendInfo();
            break;
        case TUserAction::Profile:
            OpenUserWebPage(ProfileAddress(TargetUser));
            break;
        case TUserAction::Ignore:
            AskIgnore();
            break;
        case TUserAction::Friend:
            AskFriend();
            break;
        case TUserAction::Private:
            OpenPrivate();
            break;
        case TUserAction::Forum:
            InviteToForum();
            break;
        case TUserAction::Peek:
            SendToLobby(Out::Peek{TargetUser, WatchTableNumber(), 1});
            break;
        case TUserAction::Mail:
            if (const std::int32_t row = FindFriendRow(TargetUser); row >= 0)
                OpenUserWebPage(MailAddress(FriendNumber(row)));
            break;
        case TUserAction::NotFriend:
            SendToLobby(Out::RemoveFriend{TargetUser});
            break;
        case TUserAction::Unignore:
            SendToLobby(Out::RemoveIgnore{TargetUser});
            break;
        case TUserAction::LeaveRoom:
            LeaveCurrentRoom();
            break;
        case TUserAction::LogoffRoom:
            LogoffCurrentRoom();
            break;
    }
}
