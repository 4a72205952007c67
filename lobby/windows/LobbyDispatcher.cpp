/*
 * Turns each message from the lobby server into changes to the lobby's windows, user lists and
 * game hall. DispatchLobbyMessage takes the first byte as the message code, reads the rest into
 * the matching In:: structure and passes it to a handler here or straight to GameHall, Chat,
 * Chatform or UpdateDownload; any of these may be absent, and the step is then skipped. State
 * shared across messages lives in globals such as SessionName, OptionBits, the two once-a-run
 * flags and the operator picture windows. InstallLobbyDispatcher resets the flags and hooks the
 * restart offer. Connection events and the pack searches for operator pictures, fonts and sounds
 * are handled here as well.
 */
#include "lobby/windows/LobbyDispatcher.h"

#include "core/MyError.h"
#include "core/MyIni.h"
#include "core/MyMem.h"
#include "core/MyPack.h"
#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "gfx/Components.h"
#include "gfx/MessageUnit.h"
#include "gfx/MyGfx.h"
#include "lobby/calendar/Calendar.h"
#include "lobby/hall/BaseGame.h"
#include "lobby/hall/GamePreview.h"
#include "lobby/hall/Games.h"
#include "lobby/hall/Tour.h"
#include "lobby/net/Client.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/net/LobbyMessages.h"
#include "lobby/net/MessageFields.h"
#include "lobby/net/User.h"
#include "lobby/users/UserLists.h"
#include "lobby/web/Webform.h"
#include "lobby/windows/BarWindow.h"
#include "lobby/windows/Chatform.h"
#include "lobby/windows/ClientRestart.h"
#include "lobby/windows/Logon.h"
#include "lobby/windows/Update.h"
#include "platform/FileLookup.h"
#include "platform/ProcessStarter.h"
#include "platform/Text.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

// Other windows fill these links to supply the player-info, option, question and after-game views
// and the process starter; an unset member skips its step or, for the starter, falls back to a
// spawn starter.
TDispatcherLinks DispatcherLinks;

namespace {

namespace In = LobbyMessages::In;
namespace Out = LobbyMessages::Out;
namespace Code = LobbyMessages::Code;
using LobbyMessages::Read;

// The start help shows once a run, at the first logon reply.
bool gStartHelpShown = false;
// The restart is offered once; a second disconnection event meanwhile asks nothing.
bool gRestartOffered = false;

// ---- Where things go

TPaint* LogonPainterIfVisible() { return Logon && Logon->Visible() ? Logon->Painter() : nullptr; }

// The logon window while it shows, else the lobby.
TPaint* BoxOwner() {
    // The logon painter is used only while the logon window is visible, so boxes after a finished
    // logon appear over the lobby.
    if (TPaint* logon = LogonPainterIfVisible()) return logon;
    return LobbyPainter;
}

void CloseLogonWaitBox() {
    // Only a visible logon window has its wait box closed; a hidden one is left as it is.
    if (Logon && Logon->Visible()) Logon->CloseWaitBox();
}

// A box over the given painter; nothing without one (no window to show it on yet).
void Box(TPaint* on, const std::string& text, const std::string& caption) {
    // Without a painter the box is dropped, not kept for later.
    if (on) (void)MsgBox(on, text, caption, MsgOk, mbOk);
}

// A lobby box: caption "System", Ok.
void LobbyBox(const std::string& text) { Box(LobbyPainter, text, "System"); }

// Placeholders filled one value each: a server's text with a comma in it (a room's
// caption, a rating) fills its own placeholder whole.
std::string Fill(const std::string& templ, const std::vector<std::string>& values) {
    return FillPlaceholderValues(templ, values);
}

std::string MessageText(const std::string& key, const std::vector<std::string>& values) {
    return Fill(GetLangText("Message", key), values);
}

// A line in the room shown, in the fonts of the window's own lines.
void AddToCurrentRoom(const std::string& text) {
    // The lobby window's own system line is preferred; without that window, the line goes to room
    // 0 of Chat in the system fonts.
    if (Chatform) {
        Chatform->AddSystemLine(text);
    } else if (Chat) {
        Chat->AddLine(0, TChatform::SystemNameFont, TChatform::SystemTextFont, text);
    }
}

void AddToRoom(std::int32_t room, const std::string& text) {
    if (Chat) Chat->AddLine(room, TChatform::SystemNameFont, TChatform::SystemTextFont, text);
}

TChatroom* RoomById(std::int32_t id) {
    if (!Chat) return nullptr;
    const std::int32_t index = Chat->IndexOfRoom(id);
    // IndexOfRoom's result is taken as counting from 1, with values below 1 meaning no room, while
    // GetRoom counts from 0, hence index - 1.
    return index >= 1 ? Chat->GetRoom(index - 1) : nullptr;
}

const TLobbyTexts* Texts() { return Chatform ? &Chatform->Texts : nullptr; }
// The member pointer picks one text of the lobby window's loaded set; before that window exists,
// the same key is read from the language file's [Text] section.
std::string LobbyText(std::string TLobbyTexts::*text, const char* key) {
    const TLobbyTexts* texts = Texts();
    return texts ? texts->*text : GetLangText("Text", key);
}

// The friend notices are off while the options window's friend-status switch is on; the
// switch shows the option bit of value 16.
bool FriendNoticesHidden() { return (OptionBits & 16) != 0; }

// ---- Users

// The row of Users whose name is exactly Name; -1 when none. The list is sorted ignoring
// case, so every spelling of the name lies from the first row the search finds.
std::int32_t ExactUserRow(const std::string& name) {
    if (!Users) return -1;
    std::int32_t row = FindUserRow(name);
    if (row < 0) return -1;
    // For "anna" with rows "Anna", "anna", "Bob": the scan starts at "Anna", which differs only in
    // case and is passed over, then finds "anna"; reaching "Bob", which differs beyond case, ends
    // the scan with -1.
    for (; row < Users->RowCount(); ++row) {
        const std::string cell = Users->GetCell(0, row);
        if (cell == name) return row;
        if (platform::CompareTextCp1252(cell, name) != 0) break;
    }
    return -1;
}

std::vector<TChatroom*> Rooms() {
    std::vector<TChatroom*> rooms;
    if (!Chat) return rooms;
    for (std::int32_t i = 0; i < Chat->RoomCount(); ++i) rooms.push_back(Chat->GetRoom(i));
    return rooms;
}

// Rooms of kind 0 and 1 count as private; all other kinds are public here.
bool IsPrivate(const TChatroom* room) { return room->Kind < 2; }

// A room without a user list lists nobody; names match whatever their case.
bool ListsUser(const TChatroom* room, const std::string& name) { return room->Users && room->FindUserAnyCase(name) >= 0; }

void ForgetGone(TChatroom* room, const std::string& name) {
    // Every spelling of the name is removed, not just the first one found.
    std::erase_if(room->GoneUsers, [&](const std::string& gone) { return platform::CompareTextCp1252(gone, name) == 0; });
}

bool RemembersGone(const TChatroom* room, const std::string& name) {
    for (const std::string& gone : room->GoneUsers)
        if (platform::CompareTextCp1252(gone, name) == 0) return true;
    return false;
}

void NoteUserLeft(const std::string& name) {
    // Two passes: private rooms get the logoff line and remember the name while the user is still
    // listed; the second pass then removes the name from every room that lists it, public ones
    // included.
    for (TChatroom* room : Rooms()) {
        if (!IsPrivate(room) || !ListsUser(room, name)) continue;
        AddToRoom(room->RoomId, Fill(LobbyText(&TLobbyTexts::Logoff, "Logoff"), {name}));
        // Each room keeps a name once, so a later return gives one logon line per room.
        if (!RemembersGone(room, name)) room->GoneUsers.push_back(name);
    }
    for (TChatroom* room : Rooms())
        if (ListsUser(room, name)) Chat->RemoveUser(room->RoomId, name);
}

void RemoveFromJoins(const std::string& name) {
    if (GameHall) GameHall->RemoveFromJoins(name);
}

// The lobby's user list as Adduser changes it; whether Name was listed already.
bool UpdateUserRow(const std::string& name, std::uint8_t face, std::uint8_t kind, std::uint8_t member,
                   std::int64_t flags, std::uint8_t contact) {
    const std::int32_t row = FindUserRow(name);
    // Only the low 32 bits of flags are kept for the row record and the new TUser.
    const auto flags32 = static_cast<std::int32_t>(flags);
    if (row >= 0) {
        // Each change draws its own cell: the list is not drawn again as a whole.
        SetUserRowRecord(row, face, kind, member, flags32);
        Users->SetCellFont(0, row, nullptr);
        Users->SetCellFont(1, row, nullptr);
        return true;
    }
    (void)AddUserRow(name, face, new TUser(kind, member, flags32, contact));
    return false;
}

void FriendCameOnline(const std::string& name) {
    const std::int32_t row = FindFriendRow(name);
    // Only names on the friend list change state or give a notice.
    if (row < 0) return;
    SetFriendOnline(row, true);
    if (!FriendNoticesHidden()) AddToCurrentRoom(MessageText("FriendOnline", {name}));
}

void HandleDelUser(const In::DelUser& m) {
    // Only the row spelled exactly like the name is deleted, so a user whose name differs only in
    // case stays listed.
    DeleteUserRow(ExactUserRow(m.Name));
    // With StaysOnline 0, a listed friend is also shown offline, and the notice follows the
    // friend-notice switch; any other value changes only the lobby list.
    if (m.StaysOnline == 0) {
        const std::int32_t row = FindFriendRow(m.Name);
        if (row >= 0) {
            SetFriendOnline(row, false);
            if (!FriendNoticesHidden()) AddToCurrentRoom(MessageText("FriendOffline", {m.Name}));
        }
    }
    // After the lists change, private rooms get the logoff line and every room drops the user,
    // then the user leaves the game joins, and the user counts are redrawn last.
    NoteUserLeft(m.Name);
    RemoveFromJoins(m.Name);
    UserStatsChanged();
}

void HandleAdduser(const In::Adduser& m) {
    // Without the user list, the message changes nothing, the friend status included.
    if (!Users) return;
    (void)UpdateUserRow(m.Name, m.Face, m.Kind, m.Member, m.Flags, m.Contact);
    UserStatsChanged();
    FriendCameOnline(m.Name);
}

void HandleAddChatroomUser(const In::AddChatroomUser& m) {
    if (TChatroom* room = RoomById(m.Room)) {
        // The room itself lists the user only when its kind is below 3; other private rooms that
        // already list the name are given it again with the new icon.
        if (room->Kind < 3) Chat->AddUser(m.Room, m.Name, m.Icon, nullptr);
        for (TChatroom* other : Rooms())
            if (other != room && other->Kind < 2 && ListsUser(other, m.Name))
                Chat->AddUser(other->RoomId, m.Name, m.Icon, nullptr);
    }
    // The logon line is given only when the name is new to the lobby's user list, and only in
    // private rooms that remembered it as gone; those rooms then forget it.
    if (Users && !UpdateUserRow(m.Name, m.Icon, m.Kind, m.Member, m.Flags, m.Contact)) {
        for (TChatroom* room : Rooms()) {
            if (!IsPrivate(room) || !RemembersGone(room, m.Name)) continue;
            AddToRoom(room->RoomId, Fill(LobbyText(&TLobbyTexts::Logon, "Logon"), {m.Name}));
            ForgetGone(room, m.Name);
        }
    }
    UserStatsChanged();
}

void HandleSetface(const In::Setface& m) {
    // The friend list holds the icon in column 2 and the ignore list in column 1; a name on both
    // lists is updated in both.
    if (const std::int32_t row = FindFriendRow(m.Name); row >= 0) Userfriends->SetCell(2, row, IconCell(m.Face));
    if (const std::int32_t row = FindIgnoreRow(m.Name); row >= 0) UserIgnores->SetCell(1, row, IconCell(m.Face));
}

void HandleFriend(const In::Friend& m) {
    // The name is capitalized before the lookup, so the duplicate check and the new row use the
    // same spelling.
    const std::string name = Capitalize(m.Name);
    if (FindFriendRow(name) >= 0) return;
    // A FriendId that does not parse as a decimal number becomes 0.
    const std::int32_t number = static_cast<std::int32_t>(LobbyMessages::ParseDecimal(m.FriendId).value_or(0));
    (void)AddFriendRow(name, m.Online != 0, m.Icon, number);
}

void HandleFriendReply(const In::FriendReply& m) {
    // Results other than 2 and 3 show nothing.
    if (m.Result == 2)
        LobbyBox(MessageText("Friendalready", {m.Name}));
    else if (m.Result == 3)
        LobbyBox(MessageText("Friendaccept", {m.Name}));
}

void HandleIgnore(const In::Ignore& m) {
    const std::string name = Capitalize(m.Name);
    // A name already on the ignore list is not added twice, but the room notice still depends only
    // on Notify being 1.
    if (UserIgnores && UserIgnores->FindRow(0, name) < 0) (void)AddIgnoreRow(name, m.Icon);
    if (m.Notify == 1) AddToCurrentRoom(MessageText("ignore", {name}));
}

void HandleSetUserMark(const std::string& name, bool marked) {
    // A name missing from the user list changes no row, yet the room notices below still happen.
    if (const std::int32_t row = FindUserRow(name); row >= 0)
        if (TUser* user = UserOfRow(row)) user->Marked = marked ? 1 : 0;
    // Clearing a mark is handled like the user leaving: logoff lines, remembered as gone, removed
    // from the rooms.
    if (!marked) {
        NoteUserLeft(name);
        return;
    }
    for (TChatroom* room : Rooms()) {
        if (!IsPrivate(room) || !ListsUser(room, name)) continue;
        AddToRoom(room->RoomId, Fill(LobbyText(&TLobbyTexts::Logon, "Logon"), {name}));
        ForgetGone(room, name);
    }
}

// ---- Rooms

void HandleGetChatrooms(In::GetChatrooms m) {
    if (!Chat) return;
    // Kinds 0 and 1 always use the fixed pictures "Person" and "Forum", whatever picture the
    // server named.
    if (m.Kind == 0) m.Image = "Person";
    if (m.Kind == 1) m.Image = "Forum";
    // The picture's name becomes a pack entry's name: nothing outside the packs is read.
    if (!m.Image.empty() && !platform::IsBareFileName(m.Image)) return;
    if (TChatroom* room = RoomById(m.Room)) {
        // A known room changes only when its picture with "on" added, or "forumon", exists;
        // otherwise the message has no effect.
        if (!GfxExists(m.Image + "on") && !GfxExists("forumon")) return;
        room->Caption = m.Caption;
        room->UsersFrozen = false;
        if (TBar* bar = Chat->Bar()) {
            const std::int32_t tab = bar->IndexOfTag(m.Room);
            // A tab index below 1 leaves the bar unchanged, while the caption and the unfrozen
            // user list are still applied.
            if (tab >= 1) bar->ReplaceTab(tab, m.Image, m.Caption);
        }
        return;
    }
    (void)Chat->AddRoom(m.Room, m.Kind, m.Caption, m.Image, m.Extra);
}

void HandleChatclosed(const In::Chatclosed& m) {
    TChatroom* room = RoomById(m.Room);
    if (!room) return;
    AddToRoom(m.Room, Fill(LobbyText(&TLobbyTexts::Closed, "Closed"), {m.Name}));
    Chat->RemoveUser(m.Room, m.Name);
    // When the room's caption is the closer's name, the room's user list is frozen; a later
    // GetChatrooms for the room unfreezes it.
    if (room->Caption == m.Name) Chat->FreezeUsers(m.Room);
}

void HandleInviteChat(const In::InviteChat& m) {
    const TChatroom* room = RoomById(m.Room);
    // An unknown room still gives its line, with an empty caption.
    const std::string caption = room ? room->Caption : std::string();
    // Kinds other than 0 and 1 show nothing.
    if (m.Kind == 0) AddToCurrentRoom(Fill(LobbyText(&TLobbyTexts::Private, "Private"), {caption}));
    if (m.Kind == 1) AddToCurrentRoom(Fill(LobbyText(&TLobbyTexts::Forum, "Forum"), {caption}));
}

// ---- The logon

void HandleDone(const In::Done& m) {
    Tnet* net = LobbyNet;
    // Every Done sends the local time zone back to the server first, before any other state
    // changes.
    if (net) LobbyMessages::Send(*net, Out::SetUTC{TimeZoneBias()});
    SessionName = m.SessionName;
    WebKey = m.WebKey;
    if (Chatform) Chatform->Owner().SetTitle("Hall-" + m.TitleSuffix);
    ServerId = static_cast<std::int32_t>(m.ServerId);
    OwnUser.Kind = m.Kind;
    OwnUser.Face = m.Face;
    OwnUser.UserId = static_cast<std::int32_t>(m.UserId);
    // Only the reply to our own logon names the web host: the pages get the web key and,
    // after a refusal, the typed password. An empty address keeps the one we know.
    const bool reply = net && net->LogonState == Tnet::TLogonState::Asked;
    // LogonState moves from Asked to LoggedOn here, so a later Done is not taken as the logon
    // reply and cannot change the web host.
    if (net && reply) net->LogonState = Tnet::TLogonState::LoggedOn;
    // The host is replaced only when it differs ignoring case; a change of case alone keeps the
    // known spelling.
    if (reply && !m.WebHost.empty() && platform::CompareTextCp1252(m.WebHost, WebHost) != 0) {
        WebHost = m.WebHost;
        if (OptionsIni) OptionsIni->WriteString("Generel", "WWW", m.WebHost);
        if (Chatform) Chatform->UseWebHost(m.WebHost);
    }
    // The connection-loss, reconnect and resume handlers are hooked only when this Done ends a
    // visible logon window.
    if (Logon && Logon->Visible()) {
        Logon->Hide();
        Logon->CloseWaitBox();
        if (net) {
            net->OnDisconnected = OfferRestart;
            net->OnReconnecting = ShowReconnecting;
            net->OnResumed = ShowResumed;
        }
    }
    AddToCurrentRoom(GetLangText("Message", "logontext"));
    if (!Chatform) return;
    // The link is tested after the help box: if the lobby window is gone by then, nothing below
    // touches it.
    const TMyLink<TChatform> lobby(Chatform);
    Chatform->Show();
    if (Chatform->Painter) Chatform->Painter->InvalidateArea(0, 0, Chatform->Width(), Chatform->Height());
    if (!gStartHelpShown) {
        gStartHelpShown = true;
        Box(Chatform->Painter, "StartHelp", "Help");
        if (!lobby) return;
    }
    if (OptionsIni) {
        try {
            OptionsIni->WriteString("Generel", "Name", SessionName);
        } catch (const std::exception&) {
            // The name is only remembered for the next start; the logon stands without it.
        }
    }
    if (Tnet* now = LobbyNet) now->SetTimeSync(true);
    Chatform->ShowChatHeader();
    Chatform->SendFirstError();
}

void HandleLogonError(const In::LogonError& m) {
    CloseLogonWaitBox();
    TPaint* on = BoxOwner();
    const auto box = [&](const std::string& key) { Box(on, key, "Error"); };
    switch (m.ErrorCode) {
        case 1: box("Errorpass"); break;
        case 2: box("Errorconnected"); break;
        case 3: box("Errortoomany"); break;
        // Code 4 is the only one that returns at once: the logon window is not brought forward and
        // the connection stays open.
        case 4: box("Errorgame"); return;
        case 10: box("Errorband"); break;
        case 12: box("Erroruser"); break;
        case 13:
        case 14:
        case 15:
        case 16: {
            // Codes 13 to 16 open a web page instead of a box, with the typed name and password
            // taken from the logon window when it exists; without a painter no page opens.
            const std::string name = Logon ? Logon->NameEdit()->Text() : std::string();
            const std::string password = Logon ? Logon->PasswordEdit()->Text() : std::string();
            TRefusalPage page = RefusalPage(m, WebHost, name, password);
            if (on) (void)TWebform::Create(on, 300, 600, page.Address, false, std::move(page.Fields));
            break;
        }
        default: box("Error code " + std::to_string(m.ErrorCode)); break;
    }
    if (Logon && Logon->Visible()) Logon->BringToFront();
    // Every other code, the unknown ones included, closes the connection after its box or page.
    if (Tnet* net = LobbyNet) net->Close();
}

void HandlePrintMessage(const In::PrintMessage& m) {
    CloseLogonWaitBox();
    TPaint* on = BoxOwner();
    if (on) (void)MsgBox(on, m.Text, m.Caption, MsgOk, mbOk);
}

// ---- Files

std::string FindProgramInPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    // Without PATH a fixed list of three folders is searched; empty entries, as in "a::b", are
    // skipped.
    const std::string paths = path ? path : "/usr/local/bin:/usr/bin:/bin";
    for (const std::string& folder : SplitText(paths, ":")) {
        if (folder.empty()) continue;
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        std::error_code ec;
        // Filesystem errors go into ec instead of throwing and count as not found.
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate.string();
    }
    // When no folder holds the program, the path under /usr/bin is returned without checking it.
    return "/usr/bin/" + name;
}

platform::ProcessStarter& Starter() {
    // A starter set in DispatcherLinks wins; otherwise one spawn starter is made on first use and
    // kept for the rest of the run.
    if (DispatcherLinks.Starter) return *DispatcherLinks.Starter;
    static const std::unique_ptr<platform::ProcessStarter> starter = platform::MakeSpawnProcessStarter();
    return *starter;
}

void HandleGetErrors(const In::GetErrors& m) {
    const std::string errors = ExeFolder() + "Errors.txt";
    std::string text;
    // Each line, the last included, ends with CR LF.
    for (const std::string& line : m.Lines) text += line + "\r\n";
    TMymem file;
    file.WriteBuffer(text.data(), static_cast<std::int32_t>(text.size()));
    // A failed write throws before anything is started.
    if (!file.SaveToFile(errors)) throw EInOutError("cannot write the error list (" + errors + ")", 0);
    // The viewer lies beside the install folder.
    const std::filesystem::path install = std::filesystem::path(ExeParentFolder()).parent_path();
    const std::filesystem::path viewer = install.parent_path() / "Stackscope" / "Stackscope";
    std::error_code ec;
    platform::ProcessStart start;
    start.workingFolder = ExeFolder();
    if (std::filesystem::is_regular_file(viewer, ec)) {
        start.program = viewer.string();
    } else {
        // The desktop's default program for the file, started without a shell.
        start.program = FindProgramInPath("xdg-open");
    }
    start.arguments = {errors};
    // Only a negative result from Start throws; 0 counts as started here.
    if (Starter().Start(start) < 0) throw Exception("cannot start " + start.program + " for the error list");
}

// ---- Pictures the operator views list

// Pixels are blue, green, red from the low byte up.
bool Near(std::uint32_t pixel, std::int32_t red, std::int32_t green, std::int32_t blue, std::int32_t within) {
    // channel(16) is red, channel(8) green and channel(0) blue; pixel 0x00F8D8C0 gives 248, 216
    // and 192. The top byte is never compared, and each channel must lie within 'within' of its
    // target.
    const auto channel = [pixel](int shift) { return static_cast<std::int32_t>((pixel >> shift) & 0xFF); };
    return std::abs(channel(16) - red) <= within && std::abs(channel(8) - green) <= within &&
           std::abs(channel(0) - blue) <= within;
}

struct PackPicture {
    std::string name;  // without its extension
    std::int32_t width = 0, height = 0;
};

// The packs' graphic entries with that extension (".r32" pictures, ".f32" fonts).
std::vector<PackPicture> PackPictures(std::string_view extension = ".r32") {
    std::vector<PackPicture> pictures;
    TMypacks& packs = Mypacks();
    for (std::int32_t i = 0; i < packs.GetCount(); ++i) {
        if (!packs.GetIsGfx(i)) continue;
        std::string name = packs.GetFilename(i);
        const std::string lower = platform::LowerCp1252(name);
        // The name is lowered before the extension test, so ".R32" counts, while the extension
        // passed in must be lowercase; names of four characters or fewer are skipped.
        if (lower.size() <= 4 || lower.substr(lower.size() - 4) != extension) continue;
        // Four characters are cut, the length of both extensions used here.
        name.resize(name.size() - 4);
        PackPicture picture{name, 0, 0};
        // Entries whose size cannot be read are left out.
        if (!packs.GetGfxSizeWords(i, picture.width, picture.height)) continue;
        pictures.push_back(std::move(picture));
    }
    return pictures;
}

std::uint32_t TopLeftPixel(const std::string& name) {
    BitmapRef bitmap = TMybitmap::CreateNamed(name);
    // A bitmap with no width or height gives 0 without being loaded.
    if (bitmap->Width() < 1 || bitmap->Height() < 1) return 0;
    bitmap->EnsureLoaded();
    const std::uint32_t* pixels = bitmap->Pixels();
    return pixels ? pixels[0] : 0;
}

bool EndsWithAnyCase(const std::string& name, std::string_view end) {
    return name.size() >= end.size() && platform::CompareTextCp1252(std::string_view(name).substr(name.size() - end.size()), end) == 0;
}

// The operator's picture views: one window a number, refilled when the server asks again,
// and gone with the lobby window.
TMyLink<TBarWindows> gBarWindows;

void ShowIcons(std::int32_t number) {
    // The window set is made on the first request and given to the lobby window; later requests
    // reuse it while the link still holds it.
    TBarWindows* windows = gBarWindows.Get();
    if (!windows) {
        windows = new TBarWindows();
        gBarWindows = windows;
        if (Chatform) Chatform->Adopt(windows);
    }
    (void)ShowOperatorIcons(*windows, number);
}

void ShowChatFonts() {
    std::vector<PackPicture> fonts = PackPictures(".f32");
    for (PackPicture& p : PackPictures()) fonts.push_back(std::move(p));
    for (const PackPicture& p : fonts) {
        // Only entries 16 pixels high named "font" plus a number count: "font12" gives font 12,
        // while "font" alone, non-numbers, negatives, 20 and 99 are skipped.
        if (p.height != 16 || p.name.size() <= 4) continue;
        if (platform::CompareTextCp1252(std::string_view(p.name).substr(0, 4), "font") != 0) continue;
        const auto number = LobbyMessages::ParseDecimal(std::string_view(p.name).substr(4));
        if (!number || *number < 0 || *number == 20 || *number == 99) continue;
        // Each sample line uses the font for both the name and the text, so each font shows once
        // in room 0.
        if (Chat) Chat->AddLine(0, static_cast<std::int32_t>(*number), static_cast<std::int32_t>(*number),
                                std::to_string(*number) + " - ABCDEF12345!()%&*.");
    }
}

void ShowSounds() {
    TMypacks& packs = Mypacks();
    for (std::int32_t i = 0; i < packs.GetCount(); ++i) {
        const std::string name = packs.GetFilename(i);
        if (EndsWithAnyCase(name, ".wav")) AddToCurrentRoom(name);
    }
}

// ---- Games and options

std::string GameName(std::int32_t number) {
    const TGame* type = GameHall ? GameHall->FindGame(number) : nullptr;
    return type ? type->Name : std::string();
}

void HandleInfo(const In::Info& m) {
    if (GameHall) {
        // Statistics go to game types by position: the type at index i takes the message's i-th
        // set.
        for (std::int32_t i = 0; i < GameHall->Count(); ++i) {
            TGame* type = GameHall->GetGame(i);
            const In::GameStats stats = m.GameAt(static_cast<std::size_t>(i));
            type->Stat1 = static_cast<std::int32_t>(stats.Stat1);
            type->Stat2 = static_cast<std::int32_t>(stats.Stat2);
            type->Stat3 = static_cast<std::int32_t>(stats.Stat3);
            type->Stat4 = static_cast<std::int32_t>(stats.Stat4);
            type->Stat5 = static_cast<std::int32_t>(stats.Stat5);
            // StatTotal is the sum of the first three counts, so 7, 1 and 0 give 8; Stat4 and
            // Stat5 stay out of it.
            type->StatTotal = type->Stat1 + type->Stat2 + type->Stat3;
        }
    }
    if (DispatcherLinks.ShowPlayerInfo) DispatcherLinks.ShowPlayerInfo(m);
}

void HandleOptions(const In::Options& m) {
    // Bit 1 switches sound and is written to Options.ini at once. Bits 1, 8, 16 and 32 go to the
    // option switches in that order, the last one only while MemberFlag is not 0.
    OptionBits = static_cast<std::int32_t>(m.Bits);
    SoundEnabled = (OptionBits & 1) != 0;
    if (OptionsIni) OptionsIni->WriteBool("Generel", "SoundOn", SoundEnabled);
    if (DispatcherLinks.ShowOptionSwitches)
        DispatcherLinks.ShowOptionSwitches((OptionBits & 1) != 0, (OptionBits & 8) != 0, (OptionBits & 16) != 0,
                                           MemberFlag != 0 && (OptionBits & 32) != 0);
}

void HandleGetanswer(const In::Getanswer& m) {
    if (!DispatcherLinks.AskQuestion) return;
    const std::int32_t chosen = DispatcherLinks.AskQuestion(m.Question, m.Answers);
    // Only answers from 1 to 255 are sent, so 0 or a negative result means no reply, and any sent
    // answer fits the single byte of the reply.
    if (chosen >= 1 && chosen <= 255)
        if (Tnet* net = LobbyNet) LobbyMessages::Send(*net, Out::Getanswer{static_cast<std::uint8_t>(chosen)});
}

void HandleDelGame(const In::DelGame& m) {
    if (!GameHall) return;
    GameHall->RemoveTable(m);
    // A table owned by this session also clears its own joins; DropJoins 1 also removes the owner
    // from the joins.
    if (m.Owner == SessionName) GameHall->ClearJoins(m.Game);
    if (m.DropJoins == 1) GameHall->RemoveFromJoins(m.Owner);
}

void HandleGetNewVersion(std::string_view body) {
    if (!UpdateDownload) return;
    In::GetNewVersion part;
    // The file size is read only with a file's first piece, before FileBegun turns true.
    part.WithFileSize = !UpdateDownload->FileBegun();
    LobbyMessages::ReadInto(body, part);
    const std::int64_t received = UpdateDownload->WriteChunk(part);
    // A piece that brings 0 bytes ends the file; otherwise the file name and the received count
    // are sent back to the server.
    if (received == 0) {
        UpdateDownload->FileDone();
        return;
    }
    if (Tnet* net = LobbyNet) LobbyMessages::Send(*net, Out::GetNewVersion{UpdateDownload->FileName(), received});
}

void HandleCompareDone() {
    // When a mandatory update starts, the logon message is held back; otherwise it goes out now,
    // if there is a logon window.
    if (UpdateDownload && UpdateDownload->StartMandatory()) return;
    if (Logon) {
        Logon->SendLogonMessage();
    }
}

// The tournament messages; those for a tournament the hall does not list change nothing.
void HandleTour(std::uint8_t code, std::string_view body) {
    if (!GameHall) return;
    TGames& hall = *GameHall;
    // Tournament ids and counts are narrowed to 32 bits for the hall.
    const auto tour = [&hall](std::int64_t id) { return hall.FindTour(static_cast<std::int32_t>(id)); };
    const auto small = [](std::int64_t value) { return static_cast<std::int32_t>(value); };
    switch (code) {
        case Code::Newtour: (void)hall.AddTour(Read<In::Newtour>(body)); return;
        case Code::Deltour: hall.RemoveTour(small(Read<In::Deltour>(body).TourId)); return;
        case Code::CMessageTourDelFinished: hall.RemoveTour(small(Read<In::CMessageTourDelFinished>(body).TourId)); return;
        case Code::TourJoin:
        case Code::TourLeave:
            // TourLeave is read with TourJoin's layout and only the code decides joined or not;
            // TourReady and TourNotReady below work the same way.
            if (TTour* t = tour(Read<In::TourJoin>(body).TourId)) t->SetJoined(code == Code::TourJoin);
            return;
        case Code::TourPlayers: {
            const auto m = Read<In::TourPlayers>(body);
            if (TTour* t = tour(m.TourId)) t->SetPlayers(small(m.Players));
            return;
        }
        case Code::TourStart: {
            const auto m = Read<In::TourStart>(body);
            if (TTour* t = tour(m.TourId)) {
                t->SetMaxPlayers(small(m.MaxPlayers));
                t->SetStarted(true);
            }
            // The count is updated even when the tournament is not listed.
            hall.UpdateTourCount();
            return;
        }
        case Code::TourRoundStarted: hall.TourRoundStarted(Read<In::TourRoundStarted>(body)); return;
        case Code::TourRoundStatus: {
            const auto m = Read<In::TourRoundStatus>(body);
            if (TTour* t = tour(m.TourId)) t->SetStatus(m.Line, m.StatusType, m.Value, m.Text);
            return;
        }
        case Code::TourReady:
        case Code::TourNotReady:
            if (TTour* t = tour(Read<In::TourReady>(body).TourId)) t->SetReady(code == Code::TourReady);
            return;
        case Code::TourInfo: {
            const auto m = Read<In::TourInfo>(body);
            hall.TourInfoBox(m.InfoKind, m.Value1, m.Value2);
            return;
        }
        case Code::TourFinished: hall.TourFinished(Read<In::TourFinished>(body)); return;
        case Code::TourAdded: hall.TourAdded(Read<In::TourAdded>(body)); return;
        case Code::TourDeleted: hall.TourDeleted(Read<In::TourDeleted>(body)); return;
        default: return;
    }
}

// Codes the server may send that change nothing here.
bool Ignored(std::uint8_t code) { return code == Code::AcceptEror || code == Code::Divert; }

}  // namespace

std::vector<std::pair<std::string, std::string>> OperatorIcons(std::int32_t number) {
    std::vector<std::pair<std::string, std::string>> icons;
    for (const PackPicture& p : PackPictures()) {
        bool wanted = false;
        // Number 1 wants 35 by 35 pictures ending in "on" whose top-left pixel lies within 16 of
        // 248, 216 and 192; other numbers than 1 and 2 give an empty list.
        if (number == 1) {
            wanted = p.width == 35 && p.height == 35 && EndsWithAnyCase(p.name, "on") &&
                     Near(TopLeftPixel(p.name), 248, 216, 192, 16);
        } else if (number == 2 && p.width == 40 && p.height == 40 && EndsWithAnyCase(p.name, "of")) {
            const std::uint32_t pixel = TopLeftPixel(p.name);
            const auto blue = static_cast<std::int32_t>(pixel & 0xFF);
            // Blue is compared with itself, so only red and green must lie within 8 of 248 and
            // 176, and blue must be below 9.
            wanted = blue < 9 && Near(pixel, 248, 176, blue, 8);
        }
        // The caption is the name without its last two characters, the "on" or "of": "chaton"
        // gives "chat".
        if (wanted) icons.emplace_back(p.name, p.name.substr(0, p.name.size() - 2));
    }
    return icons;
}

TBarWindow* ShowOperatorIcons(TBarWindows& windows, std::int32_t number) {
    // A tab's picture is named without its state: the bar adds "on" and "of" itself.
    TBarWindow::Icons tabs;
    // The picture name is dropped; each tab uses the shortened name both as its picture and as its
    // caption.
    for (const auto& [picture, caption] : OperatorIcons(number)) tabs.emplace_back(caption, caption);
    return windows.Show(number, tabs);
}

TBarWindow* OperatorIconWindow(std::int32_t number) {
    const TBarWindows* windows = gBarWindows.Get();
    return windows ? windows->Find(number) : nullptr;
}

// ---- Texts ---------------------------------------------------------------------------------

std::string PlaysoundFileName(const std::string& name) {
    // The name is lowered, and ".wav" is added only when it appears nowhere in the name: "Bell"
    // gives "bell.wav".
    std::string file = platform::LowerCp1252(name);
    if (file.find(".wav") == std::string::npos) file += ".wav";
    return file;
}

std::string QuitAmountText(const std::string& amount) {
    // A decimal amount counts hundredths: 12345 gives "123.45", 1250 gives "12.5", 1200 gives "12"
    // and -5 gives "-0.05".
    const std::optional<std::int64_t> hundredths = LobbyMessages::ParseDecimal(amount);
    if (!hundredths) {
        // Not a whole number of hundredths: the value divided as it stands.
        char* end = nullptr;
        // strtod reads the leading number, which is then divided by 100, and "%.15g" drops
        // trailing zeros, so "12.5x" gives "0.125"; text with no leading number gives "0".
        const double value = std::strtod(amount.c_str(), &end);
        char text[64];
        std::snprintf(text, sizeof text, "%.15g", (end && end != amount.c_str()) ? value / 100.0 : 0.0);
        return text;
    }
    const bool negative = *hundredths < 0;
    // The magnitude is formed as -(v + 1) + 1 in unsigned form, so even the smallest int64 is
    // negated without overflow.
    const std::uint64_t magnitude =
        negative ? static_cast<std::uint64_t>(-(*hundredths + 1)) + 1 : static_cast<std::uint64_t>(*hundredths);
    std::string text = (negative ? "-" : "") + std::to_string(magnitude / 100);
    const std::uint64_t cents = magnitude % 100;
    if (cents != 0) {
        text += '.';
        text += static_cast<char>('0' + cents / 10);
        if (cents % 10 != 0) text += static_cast<char>('0' + cents % 10);
    }
    return text;
}

std::string AfterGameText(const In::Addpoint& m) {
    // Kind 2 uses the won texts and any other kind the lost texts; Points of exactly "0" picks
    // Won0 or Lost0, and a bonus that is neither empty nor "0" picks Wonbonus.
    if (m.Kind == 2) {
        if (m.Points == "0") return GetLangText("Message", "Won0");
        if (!m.Bonus.empty() && m.Bonus != "0")
            return MessageText("Wonbonus", {m.Points, m.Bonus, m.Value3, m.Value4});
        return MessageText("Won", {m.Points, m.Value4});
    }
    if (m.Points == "0") return GetLangText("Message", "Lost0");
    return MessageText("Lost", {m.Points});
}

TRefusalPage RefusalPage(const In::LogonError& m, const std::string& webHost, const std::string& name,
                         const std::string& password) {
    switch (m.ErrorCode) {
        case 13:
        case 14:
            // Codes 13 and 14 put the typed name in the address and the typed password in a field;
            // 15 and 16 use the server's Value1 as the user id and Value2 as the password field.
            // Values in the address are percent-encoded.
            return {webHost + "/user/Changelogin.asp?Alias=" + PercentEncode(name), {{"Password", password}}};
        case 15:
            return {webHost + "/user/EditUser.asp?Emailvalidated=false&UserID=" + PercentEncode(m.Value1),
                    {{"Password", m.Value2}}};
        case 16:
            return {webHost + "/user/EditUser.asp?Emailmissing=true&UserID=" + PercentEncode(m.Value1),
                    {{"Password", m.Value2}}};
        default:
            // Any other code gives an empty page.
            return {};
    }
}

std::string LobbyWrongControlText(std::uint8_t code, const std::string& rest) {
    return WrongControlText(code, rest, TWrongControlSpelling::Subcontrol);
}

// ---- The connection's events -----------------------------------------------------------------

void ShowConnectionError(TMyclientsocket*, const std::string& text) {
    CloseLogonWaitBox();
    Box(BoxOwner(), text, "Error");
}

void ReportDataError(TMyclientsocket*, const std::string& text, const std::string& detail) {
    TMyError record;
    record.CaptureStack();
    record.Description = text;
    // The logon reply and the refusal carry the web key and a password.
    const std::uint8_t code = detail.empty() ? 0 : static_cast<std::uint8_t>(detail.front());
    // For those two codes only the code byte is kept: a Done message of 40 bytes is recorded as
    // its first byte alone.
    record.Data = code == Code::Done || code == Code::LogonError ? detail.substr(0, 1) : detail;
    // While the lobby window exists, the record goes to its error list; before that, it is
    // appended to Errorlog.txt with the client version.
    if (Chatform) {
        Chatform->AddErrorInfo(record);
        return;
    }
    try {
        record.Version = ClientVersion;
        record.AppendToFile(ExeFolder() + "Errorlog.txt");
    } catch (const std::exception& e) {
        // Before the lobby exists the log is the only place; without it only stderr is left.
        std::fprintf(stderr, "Tavaline: %s\n", e.what());
    }
}

void ShowReconnecting(TMyclientsocket*) {
    if (Chat) Chat->AddLine(-1, 6, 7, "Reconnecting");
}

void ShowResumed(TMyclientsocket*) {
    // Said as the reconnect was: a line of the room, so the two read as a pair.
    if (Chat) Chat->AddLine(-1, 6, 7, GetLangTextDef("Message", "Reconnected", "Reconnected"));
}

void OfferRestart(TMyclientsocket*) {
    // The flag stays set after the first event; only InstallLobbyDispatcher resets it.
    if (gRestartOffered) return;
    gRestartOffered = true;
    if (Logon) Logon->CloseWaitBox();
    TPaint* on = BoxOwner();
    // Without a painter, no box shows and the answer is 0.
    const std::uint8_t answer = on ? MsgBox(on, "Disconnect", "Error", MsgYesNo, mbYes) : 0;
    // The logon window is read after the box: it may have gone meanwhile.
    if (answer == mbYes && Logon) {
        // The password travels privately, never on the copy's command line.
        if (!RestartClient({"Username=" + Logon->NameEdit()->Text()}, Logon->PasswordEdit()->Text()))
            std::fprintf(stderr, "Tavaline: the new copy could not be started\n");
    }
    // Reached on the first event whatever the answer, and whether or not the new copy started.
    ExitOnDisconnect(nullptr);
}

void InstallLobbyDispatcher() {
    // Hooks the restart offer for the connection layer and resets both once-a-run flags, so after
    // this the start help and the restart offer can each come once more.
    LobbyLinks.OfferRestart = OfferRestart;
    gStartHelpShown = false;
    gRestartOffered = false;
}

// ---- The dispatcher ------------------------------------------------------------------------------

void DispatchLobbyMessage(TMyclientsocket*, const std::string& message) {
    // What a message brings (a game's screen, a user's icon, a sound) never ends the session
    // for want of one picture: it is told once and stands in as nothing.
    const TMissingPictureStandIn standIn;
    // The message is logged before the empty check, so an empty message is logged too.
    if (Chatform && Chatform->MessageLog) LobbyMessages::LogLobbyMessage(message);
    if (message.empty()) return;
    // The first byte is the code and the rest the body; a one-byte message has an empty body.
    const auto code = static_cast<std::uint8_t>(message.front());
    const std::string_view body = std::string_view(message).substr(1);
    // read parses the body as the type of its argument; the argument's value is never used.
    const auto read = [body]<class M>(M) { return Read<M>(body); };
    Tnet* net = LobbyNet;

    switch (code) {
        case Code::Done: HandleDone(read(In::Done{})); return;
        case Code::SetUTC: ServerUtcOffset = static_cast<std::int32_t>(read(In::SetUTC{}).ServerUtcOffset); return;
        case Code::GetErrors: HandleGetErrors(read(In::GetErrors{})); return;
        case Code::DelUser: HandleDelUser(read(In::DelUser{})); return;
        case Code::ClientError:
            if (Chatform) Chatform->ErrorAcknowledged();
            return;
        case Code::ReceiveText: {
            const In::ReceiveText m = read(In::ReceiveText{});
            // A line that IsIgnored rejects is dropped before it reaches any room.
            if (Chat && !IsIgnored(m.Line)) Chat->AddLine(m.Room, m.NameFont, m.TextFont, m.Line);
            return;
        }
        case Code::AddGame: {
            const In::AddGame m = read(In::AddGame{});
            // A hall game is accepted at once with a reply to the server; any other game becomes a
            // table in the hall.
            if (IsHallGame(m.Game)) {
                if (net) LobbyMessages::Send(*net, Out::Accept{m.Game, {}});
            } else if (GameHall) {
                GameHall->AddTable(m);
            }
            return;
        }
        case Code::DelGame: HandleDelGame(read(In::DelGame{})); return;
        case Code::Adduser: HandleAdduser(read(In::Adduser{})); return;
        case Code::Join:
            if (GameHall) GameHall->AddJoiner(read(In::Join{}));
            return;
        case Code::StartGame:
            if (GameHall) GameHall->StartOwnGame(read(In::StartGame{}));
            return;
        case Code::PrintMessage: HandlePrintMessage(read(In::PrintMessage{})); return;
        case Code::Quit: {
            const In::Quit m = read(In::Quit{});
            LobbyBox(MessageText("Quit", {m.Name, QuitAmountText(m.Amount)}));
            return;
        }
        // GetNewVersion gets the raw body, because its layout depends on whether a file has
        // already begun.
        case Code::GetNewVersion: HandleGetNewVersion(body); return;
        case Code::Ping:
            if (Chatform)
                AddToCurrentRoom("Ping time: " +
                                 std::to_string(static_cast<std::uint32_t>(GetMilliseconds()) - Chatform->PingTime));
            return;
        case Code::InviteChat: HandleInviteChat(read(In::InviteChat{})); return;
        case Code::DelChatroomUser: {
            const In::DelChatroomUser m = read(In::DelChatroomUser{});
            if (Chat) Chat->RemoveUser(m.Room, m.Name);
            // The user counts are redrawn even without Chat.
            UserStatsChanged();
            return;
        }
        case Code::AddChatroomUser: HandleAddChatroomUser(read(In::AddChatroomUser{})); return;
        case Code::GetChatrooms: HandleGetChatrooms(read(In::GetChatrooms{})); return;
        case Code::Chatclosed: HandleChatclosed(read(In::Chatclosed{})); return;
        case Code::Gotochatroom:
            if (Chatform) Chatform->GotoChatroom(read(In::Gotochatroom{}));
            return;
        case Code::Getfile:
            if (Chatform) Chatform->SendUploadPiece();
            return;
        case Code::Setface: HandleSetface(read(In::Setface{})); return;
        case Code::Delchatroom:
            if (Chat) Chat->DeleteRoom(read(In::Delchatroom{}).Room);
            return;
        case Code::Info: HandleInfo(read(In::Info{})); return;
        case Code::Bannerinterval:
            if (Chatform) Chatform->SetBannerInterval(read(In::Bannerinterval{}));
            return;
        case Code::BannerTimerinterval:
            if (Chatform) Chatform->SetBannerRotation(read(In::BannerTimerinterval{}));
            return;
        case Code::CalendarDay: {
            const In::CalendarDay m = read(In::CalendarDay{});
            SetCalendarDay(m.Day, m.State != 0);
            return;
        }
        case Code::ChristmasGift: LobbyBox("ChristmasGift"); return;
        case Code::CurrentGame:
            // Own-game messages reach the hall only while a game is active; otherwise they are
            // dropped.
            if (GameHall && GameHall->ActiveGame) GameHall->HandleOwnGameMessage(read(In::CurrentGame{}).Payload);
            return;
        case Code::Peek:
            if (GameHall) GameHall->HandlePeek(read(In::Peek{}));
            return;
        case Code::StartPeek:
            // StartPeek gets the raw body rather than a parsed structure.
            if (GameHall) GameHall->StartPeek(body);
            return;
        case Code::Newgamerunning:
            if (GameHall) GameHall->AddRunning(read(In::Newgamerunning{}));
            return;
        case Code::CompareVersion:
            if (net) SendComponentVersion(*net, read(In::CompareVersion{}).Component);
            return;
        case Code::CompareDone: HandleCompareDone(); return;
        case Code::GetVersion:
            if (UpdateDownload) UpdateDownload->AddEntry(read(In::GetVersion{}).Entry);
            return;
        case Code::DelGamerunning:
            if (GameHall) GameHall->RemoveRunning(read(In::DelGamerunning{}));
            return;
        case Code::Getbanner:
            if (Chatform) Chatform->ShowBanner(read(In::Getbanner{}));
            return;
        case Code::PeekDone:
            if (GameHall) GameHall->LeavePreviewGame(read(In::PeekDone{}));
            return;
        case Code::Camerastate:
            if (Chatform) Chatform->SetCameras(read(In::Camerastate{}));
            return;
        case Code::Playsound: {
            const std::string file = PlaysoundFileName(read(In::Playsound{}).SoundName);
            // The name becomes a pack entry's: a bare name only, and only one the packs hold.
            if (platform::IsBareFileName(file) && Mypacks().Exists(file)) PlaySoundByName(file);
            return;
        }
        case Code::Setmenu:
            if (Chatform) Chatform->SetMenu(read(In::Setmenu{}));
            return;
        case Code::Gethtml:
            if (Chatform) Chatform->RebuildWebBar(read(In::Gethtml{}));
            return;
        case Code::Fanstatus: MemberFlag = read(In::Fanstatus{}).Member; return;
        case Code::Rating: {
            const In::Rating m = read(In::Rating{});
            // The Rating text is filled with the game's name, then Value2, then Value1; an unknown
            // game gives an empty name.
            AddToCurrentRoom(MessageText("Rating", {GameName(m.Game), m.Value2, m.Value1}));
            return;
        }
        case Code::Options: HandleOptions(read(In::Options{})); return;
        case Code::Addpoint:
            if (DispatcherLinks.ShowAfterGame) DispatcherLinks.ShowAfterGame(AfterGameText(read(In::Addpoint{})));
            return;
        case Code::Getanswer: HandleGetanswer(read(In::Getanswer{})); return;
        // Both requests share one window set; 1 and 2 choose the picture filter in OperatorIcons
        // and the window that shows it.
        case Code::ShowRoomIcons: ShowIcons(1); return;
        case Code::ShowMenuIcons: ShowIcons(2); return;
        case Code::ShowChatFonts: ShowChatFonts(); return;
        case Code::GetSounds: ShowSounds(); return;
        case Code::Newtour:
        case Code::Deltour:
        case Code::TourJoin:
        case Code::TourLeave:
        case Code::TourPlayers:
        case Code::TourStart:
        case Code::TourRoundStarted:
        case Code::TourRoundStatus:
        case Code::TourReady:
        case Code::TourNotReady:
        case Code::TourInfo:
        case Code::TourFinished:
        case Code::TourAdded:
        case Code::TourDeleted:
        case Code::CMessageTourDelFinished:
            HandleTour(code, body);
            return;
        case Code::Friend: HandleFriend(read(In::Friend{})); return;
        case Code::FriendReply: HandleFriendReply(read(In::FriendReply{})); return;
        case Code::RemoveFriend: {
            // The name is looked up as sent, not capitalized as Friend does before adding it.
            const std::int32_t row = FindFriendRow(read(In::RemoveFriend{}).Name);
            if (row >= 0) Userfriends->DeleteRow(row);
            return;
        }
        case Code::Ignore: HandleIgnore(read(In::Ignore{})); return;
        case Code::RemoveIgnore: {
            const std::string name = read(In::RemoveIgnore{}).Name;
            const std::int32_t row = UserIgnores ? UserIgnores->FindRow(0, name) : -1;
            if (row >= 0) UserIgnores->DeleteRow(row);
            return;
        }
        case Code::RemoveUserFromGames: RemoveFromJoins(read(In::RemoveUserFromGames{}).Name); return;
        case Code::SetUserMark: HandleSetUserMark(read(In::SetUserMark{}).Name, true); return;
        case Code::ClearUserMark: HandleSetUserMark(read(In::ClearUserMark{}).Name, false); return;
        case Code::JoinTable:
            if (GameHall) GameHall->JoinRequest(read(In::JoinTable{}));
            return;
        case Code::HallGameData: {
            TBaseGame* game = GameHall ? GameHall->ActiveGame : nullptr;
            // The active game gets the whole message, code byte included, and only when its type
            // is a hall game.
            if (game && game->GameType && game->GameType->HallGame) game->ReceiveGameMessage(message);
            return;
        }
        case Code::LogonError: HandleLogonError(read(In::LogonError{})); return;
        default: break;
    }
    // Codes with no case end up here; apart from the two in Ignored, each one gives an error box
    // built from the code and the body.
    if (Ignored(code)) return;
    const std::string text = LobbyWrongControlText(code, std::string(body));
    (void)ShowOneWrongControlBox(text, [&] { Box(BoxOwner(), text, "Error"); });
}
