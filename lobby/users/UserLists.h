#pragma once
// The lobby's lists of people: every user online ("Users"), the counts of users by kind
// and by game ("UserStats"), the friends ("Userfriends") and the ignored users
// ("UserIgnores"), the pop-up menus a click on a user opens with their actions, and the
// small questions the dispatcher and the games ask about users and game types.
// Main thread only.
#include "gfx/MyGfx.h"
#include "lobby/net/LobbyGlobals.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class TGlide;
class TMultilist;
class TMyimagelist;
struct TUser;

// ---- The lists ----------------------------------------------------------------------------

// None until the lobby window has made them. Each is sorted by its name column, but for
// "UserStats"; rows are only ever added through AddCell and removed, never renamed in
// place, which keeps every list in the order the lookups below search in.
extern TMultilist* Users;        // name; icon cell. Cell (0, row) holds the row's TUser.
extern TMultilist* UserStats;    // icon cell; count
extern TMultilist* Userfriends;  // name; icon cell; face icon cell. Online and number in the data.
extern TMultilist* UserIgnores;  // name; face icon cell

// The icons of a friend's state in "Userfriends".
inline constexpr std::int32_t FriendOfflineIcon = FriendIconBase + 1;  // "Small_of"
inline constexpr std::int32_t FriendOnlineIcon = FriendIconBase + 2;   // "Small_on"

// The plain name of the user whose menu is open; every menu action works on it.
extern std::string TargetUser;

// What the lists ask of the game hall above them; InstallHallLinks fills it. Left empty,
// the lists answer alone.
struct TUserListLinks {
    // The hall's next local table number (one counter for every way of watching); none while
    // there is no hall.
    std::function<std::optional<std::int32_t>()> NextTableNumber;
};
extern TUserListLinks UserListLinks;

// The user menus, in the lobby's painter; none until made.
struct TUserMenus {
    TGlide* Full = nullptr;              // users one may contact
    TGlide* Guest = nullptr;
    TGlide* Basic = nullptr;             // other users
    TGlide* Self = nullptr;              // the own name
    TGlide* LeaveRoom = nullptr;         // the current room's tab, rooms of kind 0 and 1
    TGlide* LogoffRoom = nullptr;        // the current room's tab, rooms of kind 3
    TGlide* FriendOnlineFull = nullptr;  // online friends one may contact
    TGlide* FriendOnline = nullptr;
    TGlide* FriendOffline = nullptr;
    TGlide* Unignore = nullptr;
};
extern TUserMenus UserMenus;

// The frames of `UserIcons` in their order: the faces and the friend icons ("Gir1_gla" ..
// "Small_on", up to GameIconBase); then, once the game types are known, "SGame1" ..
// "SGame" + GameTypes and "Guest", which sets GuestIcon. A missing picture ends the
// program.
void AddUserStateIcons(TMyimagelist& icons);
void AddGameAndGuestIcons(TMyimagelist& icons, std::int32_t gameTypes);

// Made by the lobby window, in this order, once `UserIcons` holds the frames each needs:
// "Users" on Page (the lobby's "menu3" page) when the icons reach "Small_on";
void CreateUserList(TMygfx* page);
// "UserStats", "Userfriends" and "UserIgnores" on Page once the game icons and "Guest"
// are loaded and `GuestIcon` is set ("UserStats" has one row a registered game type);
void CreateUserStatsFriendsIgnores(TMygfx* page);
// the ten user menus in Painter (the lobby's painter).
void CreateUserMenus(TMygfx* painter);
// Frees the menus, the lists and every user record; the lists' page stays. For the end of
// a test: the lobby keeps its lists to the end of the process.
void DestroyUserLists();

// ---- Rows ---------------------------------------------------------------------------------

// Adds a user row (Name, icon cell of Icon) whose record User the row then owns; the
// index of the new row.
std::int32_t AddUserRow(const std::string& name, std::uint8_t icon, TUser* user);
// Deletes the row and frees its record; rows out of range are ignored.
void DeleteUserRow(std::int32_t row);
// Deletes every user row and frees the records.
void ClearUserRows();
// The record of a "Users" row, or none.
TUser* UserOfRow(std::int32_t row);
// The icon byte of a row's icon cell of "Users", or 0.
std::uint8_t UserRowIcon(std::int32_t row);
// Gives the row the icon.
void SetUserRowIcon(std::int32_t row, std::uint8_t icon);
// Gives the row the icon and its record the kind, member value and flags.
void SetUserRowRecord(std::int32_t row, std::uint8_t icon, std::int32_t kind, std::int32_t member, std::int32_t flags);

// A friend row: Name, the friend icon (online or offline), the face icon; Number is the
// friend's number the mail page takes.
std::int32_t AddFriendRow(const std::string& name, bool online, std::uint8_t face, std::int32_t number);
void SetFriendOnline(std::int32_t row, bool online);
bool FriendIsOnline(std::int32_t row);
std::int32_t FriendNumber(std::int32_t row);
// An ignore row: Name and the face icon.
std::int32_t AddIgnoreRow(const std::string& name, std::uint8_t face);

// The first row of the list whose name is Name in any letter case, -1 when none. A binary
// search of the sorted list: the dispatcher asks for every chat line.
std::int32_t FindUserRow(std::string_view name);
std::int32_t FindFriendRow(std::string_view name);
std::int32_t FindIgnoreRow(std::string_view name);

// The icon cell: byte 1 and the icon.
std::string IconCell(std::uint8_t icon);

// ---- Questions about users ----------------------------------------------------------------

// The record of the first "Users" row whose name is Name in any letter case, with its
// RowIndex set; none when there is none.
TUser* FindUser(std::string_view name);
// Whether the speaker of a chat line is ignored: the text before the first ":" when a user
// has that name, else the text before "~>" when a user has that one, else the text from the
// third character to the next blank. A user who is not online, or whose Flags hold the bit
// value 8, is never ignored; otherwise the answer is whether "UserIgnores" has the name.
bool IsIgnored(std::string_view line);
// "UserIgnores" has the name, in any letter case.
bool IsOnIgnoreList(std::string_view name);
// The name begins with "guest" in any letter case.
bool IsGuest(std::string_view name);
// The named user is online and offers contact (Contact 1) or is marked.
bool CanContact(std::string_view name);
// An icon byte of a registered game type: above GameIconBase and below GuestIcon.
bool IsGameIcon(std::int32_t icon);

// The first character upper case, the rest lower case (Windows-1252 letters).
std::string Capitalize(std::string_view text);

// Date and time fields from the server as date-time values: days since 30.12.1899, the
// time of day as the fraction. "dd.mm.yyyy"; "hh:mm:ss" (two digits at characters 1, 4
// and 7); "dd.mm.yyyy hh:mm:ss" (the time from character 12). A field that is not all
// digits, or a date or time that does not exist, raises an Exception naming the text, so
// the message that carried it is reported as a data error and changes nothing.
double ParseDate(std::string_view text);
double ParseTime(std::string_view text);
double ParseDateTime(std::string_view text);

// Shows the counts in "UserStats": all users, users of kind 1, of kind 0 and guests
// (kind 2), and per registered game type the users whose icon is that type's (guests'
// icons aside). The counts follow every row added, changed (through the routines above)
// or deleted; only their cells wait for this.
void UpdateUserStats();
// The counts changed: their cells are brought up to date once the messages being handled
// now are through, once however many there are.
void UserStatsChanged();

// ---- Clicks and actions -------------------------------------------------------------------

// The click handlers of "Users" (and every room's user list), "Userfriends" and
// "UserIgnores"; Sender is the list clicked.
void UserListClick(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps, std::int32_t x,
                   std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside, bool& handled);
void FriendListClick(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps,
                     std::int32_t x, std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside,
                     bool& handled);
void IgnoreListClick(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps,
                     std::int32_t x, std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside,
                     bool& handled);

// What a menu item does to TargetUser.
enum class TUserAction : std::uint8_t {
    Info,
    Profile,
    Ignore,
    Friend,
    Private,
    Forum,
    Peek,
    Mail,
    NotFriend,
    Unignore,
    LeaveRoom,
    LogoffRoom,
};
void RunUserAction(TUserAction action);

// The web pages of a user and of mail to a friend, each value percent-encoded.
std::string ProfileAddress(std::string_view user);
std::string MailAddress(std::int32_t friendNumber);
