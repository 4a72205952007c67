#include "lobby/windows/Chatform.h"

#include "core/Exception.h"
#include "core/MyError.h"
#include "core/MyIni.h"
#include "core/MyMem.h"
#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "gfx/MessageUnit.h"
#include "gfx/MyApplication.h"
#include "gfx/MyGfx.h"
#include "lobby/calendar/Calendar.h"
#include "lobby/hall/BaseGame.h"
#include "lobby/hall/Games.h"
#include "lobby/net/Client.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/net/LobbyMessages.h"
#include "lobby/net/MessageFields.h"
#include "lobby/net/MySocket.h"
#include "lobby/net/User.h"
#include "lobby/users/UserLists.h"
#include "lobby/web/Browser.h"
#include "lobby/web/Camera.h"
#include "lobby/web/WebViewBars.h"
#include "lobby/windows/Infoform.h"
#include "lobby/windows/Logon.h"
#include "platform/EventLoop.h"
#include "platform/StorageFacts.h"
#include "platform/SystemInfo.h"
#include "platform/SystemMessage.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

TChatform* Chatform = nullptr;
TLobbyLinks LobbyLinks;

std::int32_t LobbyRoomCount() { return Chatform && Chat && Chatform->RoomsBar ? Chat->RoomCount() : 0; }

void SelectLobbyRoom(std::int32_t n) {
    if (n < 1 || n > LobbyRoomCount()) return;
    // Shown and focused first, so the room's edit takes the keys that follow.
    Chatform->Show();
    Chatform->BringToFront();
    // Selecting the tab runs the room switch once, as the program's own choice.
    Chatform->RoomsBar->SelectTab(n);
}

namespace {

namespace Out = LobbyMessages::Out;

// How long the orderly close after the close question may take before the program ends
// without waiting for the server any longer.
constexpr std::int64_t kCloseWaitMs = 3000;
constexpr std::int64_t kExitDelayMs = 100;

// The one pending end of the process (ExitOnDisconnect).
TMyTimer* gExitTimer = nullptr;

void CancelPendingExit() {
    FreeObject(gExitTimer);
    gExitTimer = nullptr;
}

std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

// The lines of a file whose lines end with CR LF; a last line without its end counts too.
std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    TMymem file;
    if (!std::filesystem::exists(path) || !file.LoadFromFile(path)) return lines;
    const std::string text(reinterpret_cast<const char*>(file.GetMemory()), static_cast<std::size_t>(file.GetSize()));
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find("\r\n", from);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(from, end - from));
        from = end + 2;
    }
    return lines;
}

// The first record of the error log that holds anything.
std::string FirstLogLine(const std::string& path) {
    for (const std::string& line : ReadLines(path))
        if (!line.empty()) return line;
    return {};
}

// Takes the first occurrence of Line (and every empty line) out of the log; a log left
// without records goes.
void RemoveLogLine(const std::string& path, const std::string& line) {
    std::vector<std::string> lines = ReadLines(path);
    bool removed = false;
    std::string text;
    for (const std::string& each : lines) {
        if (each.empty()) continue;
        if (!removed && each == line) {
            removed = true;
            continue;
        }
        text += each + "\r\n";
    }
    std::error_code ec;
    if (text.empty()) {
        std::filesystem::remove(path, ec);
        return;
    }
    TMymem out;
    out.WriteBuffer(text.data(), static_cast<std::int32_t>(text.size()));
    if (!out.SaveToFile(path)) throw EInOutError("cannot write the error log (" + path + ")", 0);
}

TRollover* TabOf(TMyObject* sender) { return dynamic_cast<TRollover*>(sender); }

// The logon window's painter while the window is on the screen.
TPaint* VisibleLogonPainter() { return Logon && Logon->Visible() ? Logon->Painter() : nullptr; }

}  // namespace

void ExitOnDisconnect(TMyclientsocket*) {
    if (gExitTimer) return;
    gExitTimer = new TMyTimer();
    gExitTimer->SetInterval(kExitDelayMs);
    gExitTimer->OnTimer = [](TMyTimer*) {
        CancelPendingExit();
        platform::ExitProgram(0);
    };
    gExitTimer->SetEnabled(true);
}

// ==== Making the window ===============================================================

TChatform::TChatform() {
    Chatform = this;
    OnShow = [this](TForm* sender) { FormShow(sender); };
    OnCloseQuery = [this](TForm* sender, bool& canClose) { FormCloseQuery(sender, canClose); };
    OnClose = [this](TForm* sender, TCloseAction& action) { FormClose(sender, action); };
    try {
        FormCreate();
    } catch (...) {
        FreeEverything();
        throw;
    }
}

TChatform::~TChatform() { FreeEverything(); }

void TChatform::FormCreate() {
    // 1. The user record, the log, the application's main form.
    OwnUser = TUser();
    ErrorLogPath = ExeFolder() + "Errorlog.txt";
    if (MyApplication) MyApplication->MainForm = this;

    // 2. The painter; a press on nothing focuses the chat edit.
    Painter = new TPaint(this, "Chat");
    LobbyPainter = Painter;
    Painter->SetRoundCorners(11);
    Painter->OnMouseDown = [this](TMygfx*, TMouseEventKind, TShiftState, std::int32_t, std::int32_t, std::int32_t,
                                  std::int32_t, std::int32_t, bool, bool& handled) {
        if (handled || (SymbolChooser && SymbolChooser->IsShown())) return;
        if (TMyedit* edit = CurrentChatEdit()) edit->SetFocus();
    };
    const platform::Rect work = Owner().Windows().workArea();
    SetBounds(work.x + std::max(0, (work.w - Width()) / 2), work.y + std::max(0, (work.h - Height()) / 2), Width(),
              Height());
    if (Calendar) Calendar->AttachPlace("Chat", Painter);

    // 3. Time formats and the zone.
    TimeBias = TimeZoneBias();

    // 4. Every error of a timer handler or a platform callback comes here.
    InstallErrorHandlers();

    // 5. Options, texts and addresses.
    ReadOptions();
    ReadTexts();

    // 6-10. Buttons, tab bars, menu pages, web bars, the options button.
    BuildButtons();
    BuildBars();
    BuildMenuPages();

    // 11. The user icons, the user list and the hall views, then the game icons.
    BuildUserIcons();
    CreateUserList(Menu3);
    if (LobbyLinks.BuildHallViews) LobbyLinks.BuildHallViews(*this);
    AddGameAndGuestIcons(*UserIcons, GameHall ? GameHall->Count() : 0);
    // 12.
    CreateUserStatsFriendsIgnores(Menu3);
    // 13.
    BuildChatEdits();
    // 14.
    CreateUserMenus(Painter);
    // 15.
    UserWeb = new TBrowser(Menu3, "Chat", "UserWeb", 300);
    UserWeb->HasScrollbar = false;
    UserWeb->Navigate(Web.UserUrl);
    // 16.
    History.clear();
    HistoryIndex = 0;
    MenuPage = PageNone;
    // 17.
    BuildWebViews();
    // 18.
    Chat = new TChat(Painter, RoomsBar, "Chat", "Chat", UserListClick);
    // 19.
    SymbolChooser = new TCharselect(
        "font99", [this](TCharselect* sender, std::int32_t ch) { SymbolChosen(sender, ch); }, "");
    // 20.
    BannerTimer = new TMyTimer();
    BannerTimer->SetInterval(0);
    BannerTimer->OnTimer = [this](TMyTimer*) { RotateBanners(); };
}

void TChatform::InstallErrorHandlers() {
    MainTimer().OnError = [](TMyTimer* sender, const std::exception_ptr& error) {
        if (!Chatform) return;
        std::string message = "Unknown exception";
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            message = e.what();
        } catch (...) {
            // Not one of ours: the record says so in its description.
        }
        Chatform->HandleError(sender, message);
    };
    platform::SetCallbackErrorHook([](const std::string&, const std::string& message) {
        if (Chatform) Chatform->HandleError(nullptr, message);
    });
    // The web views' failures to start a page.
    SetWebErrorReporter([](TMyError& record) {
        if (Chatform) Chatform->AddErrorInfo(record);
    });
    // A sound or picture the packs lack: one record for the maker, no box for the user.
    SetMissingEntryReport([](const std::string& text) {
        if (!Chatform) return;
        TMyError record;
        record.Description = text;
        Chatform->AddErrorInfo(record);
    });
}

void TChatform::ReadOptions() {
    MessageLog = OptionsIni ? OptionsIni->ReadBool("Generel", "MessageLog", false) : false;
    SoundEnabled = OptionsIni ? OptionsIni->ReadBool("Generel", "SoundOn", true) : true;
    WebHost = OptionsIni ? OptionsIni->ReadString("Generel", "www", "") : "";
    // Who may use the operator commands; nobody while empty, which is the default.
    OperatorName = OptionsIni ? OptionsIni->ReadString("Generel", "Operator", "") : "";
}

void TChatform::ReadTexts() {
    const auto text = [](const char* key) { return GetLangText("Text", key); };
    Texts = {text("Deny"),      text("Private"),   text("Forum"),     text("Logoff"),   text("Logon"),
             text("Closed"),    text("Closing"),   text("Entering"),  text("Entering1"), text("Entering2"),
             text("Entering3"), text("Loggedin"),  text("Nickchange")};
    const auto address = [this](const char* key) { return WebHost + GetLayoutEntry("Web", key); };
    Web = {address("Profileurl"), address("Mailurl"),         address("Helpurl"),    address("Hiscoreurl"),
           address("Ratingurl"),  address("Singleplayerurl"), address("Chatheader"), address("UserUrl")};
    PrivateColour = LayoutInt(GetLayoutEntry("Chat", "ColorPrivate"), 0);
    ProfileUrl = Web.Profileurl;
    MailUrl = Web.Mailurl;
}

void TChatform::BuildButtons() {
    CloseButton = new TRollover(Painter, "Chat", "Close", "Close", [this](TMyObject*) { Close(); }, 0);
    MinimiButton = new TRollover(Painter, "Chat", "Minimi", "Minimi", {}, 0);
    MinimiButton->OnRelease = [this](TMyObject*) {
        MinimiButton->ShowNormal();
        Owner().Minimize();
    };
    SymbolButton = new TRollover(Painter, "Chat", "Symbol", "Symbol", [this](TMyObject*) { ShowSymbols(); }, 0);
    CloseButton->Show();
    MinimiButton->Show();
    SymbolButton->Show();
}

void TChatform::BuildBars() {
    RoomsBar = new TBar(Painter, "Chat", "Rooms", [this](TMyObject* sender) { SelectRoom(sender); });
    RoomsBar->Show();
    MenuPage = PagePreviews;
    MenuBar = new TBar(Painter, "Chat", "Menu", [this](TMyObject* sender) { SelectMenu(sender); });
    const std::vector<std::string> captions = SplitText(GetLangText("Chat", "Menu"), ",");
    const char* pictures[] = {"Menu1", "Menu2", "Menu3", "Menu13", "Menu5"};
    for (std::size_t i = 0; i < std::size(pictures); ++i)
        MenuBar->AddTab(pictures[i], i < captions.size() ? captions[i] : std::string(), 0);
    MenuBar->Show();
}

void TChatform::BuildMenuPages() {
    TLayoutEntry point("Chat", "Menugfx");
    const std::int32_t x = point.NextInt(0), y = point.NextInt(0);
    const auto page = [this, x, y](const char* name) {
        TMyImage* image = TMyImage::CreateNamed(Painter, name);
        image->SetPosition(x, y);
        return image;
    };
    Menu1 = page("menu1");
    Menu1_2 = page("menu1-2");
    Menu2 = page("menu2");
    Menu3 = page("menu3");
    Menu4[0] = page("menu4");
    Menu4[1] = page("menu4");
    if (Calendar) {
        Calendar->AttachPlace("Preview", Menu2);
        Calendar->AttachPlace("Friends", Menu3);
    }
    WebBars = std::make_unique<TWebViewBars>(Menu4[0], Menu4[1], [this](TMyObject* sender) { SelectWebPage(sender); });
    OptionButton = new TRollover(Menu3, "Chat", "Option", "Option",
                                 [](TMyObject*) {
                                     if (LobbyLinks.ShowOptions) LobbyLinks.ShowOptions();
                                 },
                                 0);
    OptionButton->Show();
}

void TChatform::BuildUserIcons() {
    TMyimagelist* icons = TMyimagelist::Create(nullptr, 0, 0);
    AddUserStateIcons(*icons);
    icons->Transparent = true;
    FreeObject(UserIcons);
    UserIcons = icons;
}

void TChatform::BuildWebViews() {
    for (std::int32_t slot = 1; slot <= 4; ++slot) {
        auto* banner = new TBrowser(Painter, "Chat", "Reklame" + std::to_string(slot), 0);
        banner->HasScrollbar = false;
        if (slot <= 2) {
            banner->OnLoaded = [this, slot](TBrowser*) { BannerShown(slot); };
            banner->OnNewWindow = [this, slot](TBrowser*, bool&) { BannerClicked(slot); };
        }
        Banners[static_cast<std::size_t>(slot - 1)] = banner;
    }
    ChatHeader = new TBrowser(Painter, "Chat", "Chatheader", 300);
}

void TChatform::BuildChatEdits() {
    const auto edit = [this](const char* key) {
        auto* e = new TMyedit(Painter, "Chat", key, 200);
        e->AllowFonts = true;
        e->OnKeyDown = [this](TMyedit* sender, std::uint16_t& k, TShiftState shift) { ChatKeyDown(sender, k, shift); };
        return e;
    };
    ChatEdit = edit("Chatedit");
    ChatEditBig = edit("Chateditbig");
    ChatEdit->Show();
}

void TChatform::FreeEverything() {
    if (closeWatch_) FreeObject(closeWatch_);
    closeWatch_ = nullptr;
    CancelPendingExit();
    // What other modules made on the window (the hall's views) goes first, newest first,
    // while the pages and the painter it sits on still stand.
    while (!adopted_.empty()) {
        TMyObject* object = adopted_.back();
        adopted_.pop_back();
        FreeObject(object);
    }
    if (Chatform == this) {
        FreeObject(BannerTimer);
        BannerTimer = nullptr;
    }
    // What other modules put on the window's pages (the hall's views) goes first, while the
    // pages and the painter are still there; last adopted, first freed.
    for (auto it = adopted_.rbegin(); it != adopted_.rend(); ++it) FreeObject(*it);
    adopted_.clear();
    // The calendar's doors go off the surfaces before those go.
    if (Calendar) {
        if (Painter) Calendar->DetachPlace("Chat", Painter);
        if (Menu2) Calendar->DetachPlace("Preview", Menu2);
        if (Menu3) Calendar->DetachPlace("Friends", Menu3);
    }
    FreeObject(SymbolChooser);
    SymbolChooser = nullptr;
    // The chat owns the room bar.
    if (Chat && Chatform == this) {
        FreeObject(Chat);
        Chat = nullptr;
    }
    RoomsBar = nullptr;
    WebBars.reset();
    for (TBrowser*& view : Banners) {
        FreeObject(view);
        view = nullptr;
    }
    FreeObject(ChatHeader);
    ChatHeader = nullptr;
    FreeObject(UserWeb);
    UserWeb = nullptr;
    if (Chatform == this) DestroyUserLists();
    for (TMyObject* object :
         std::initializer_list<TMyObject*>{ChatEditBig, ChatEdit, OptionButton, MenuBar, SymbolButton, MinimiButton, CloseButton})
        FreeObject(object);
    ChatEditBig = ChatEdit = nullptr;
    OptionButton = SymbolButton = MinimiButton = CloseButton = nullptr;
    MenuBar = nullptr;
    for (TMyImage* page : {Menu4[1], Menu4[0], Menu3, Menu2, Menu1_2, Menu1}) FreeObject(page);
    Menu4 = {};
    Menu3 = Menu2 = Menu1_2 = Menu1 = nullptr;
    if (Painter) {
        // What other modules put on the painter and left there; each control frees the
        // parts it put beside itself, and those come after it.
        while (!Painter->Children().empty()) FreeObject(Painter->Children().front());
        if (LobbyPainter == Painter) LobbyPainter = nullptr;
        FreeObject(Painter);
        Painter = nullptr;
    }
    if (UserIcons && Chatform == this) {
        FreeObject(UserIcons);
        UserIcons = nullptr;
    }
    entered_.clear();
    if (Chatform == this) {
        Chatform = nullptr;
        if (TMaintimer* timer = MainTimerIfAny()) timer->OnError = nullptr;
        platform::SetCallbackErrorHook({});
        SetWebErrorReporter({});
        SetMissingEntryReport({});
    }
    if (MyApplication && MyApplication->MainForm == this) MyApplication->MainForm = nullptr;
}

// ==== Showing and closing ==============================================================

void TChatform::FormShow(TForm*) {
    if (VisibleLogonPainter()) {
        Logon->Hide();
        if (LobbyNet && LobbyLinks.OfferRestart) LobbyNet->OnDisconnected = LobbyLinks.OfferRestart;
    }
    OnCloseQuery = [this](TForm* sender, bool& canClose) { FormCloseQuery(sender, canClose); };
    if (Painter) Painter->InvalidateArea(0, 0, Width(), Height());
}

void TChatform::FormCloseQuery(TForm*, bool& canClose) {
    // The window never closes by itself: the process ends once the connection has gone.
    canClose = false;
    if (closeWatch_ || gExitTimer) return;
    const TMyLink<TChatform> self(this);
    const std::uint8_t answer =
        MsgBox(Painter, FillPlaceholders(SessionName, Texts.Closing), "System", MsgYesNo, mbYes);
    if (!self || answer != mbYes) return;
    // Off the screen rather than closed: closing the main form would end the main loop at
    // once, before the connection has gone in order.
    if (Logon) Logon->Hide();
    Tnet* net = LobbyNet;
    if (!net || net->GetState() == TClient::Closed) {
        ExitOnDisconnect(nullptr);
        return;
    }
    net->OnDisconnected = ExitOnDisconnect;
    net->Close();
    // An orderly close ends without a disconnection event of its own: the process ends
    // when the socket has closed (the server answered the close) or the wait ran out.
    closeStarted_ = GetMilliseconds();
    closeWatch_ = new TMyTimer();
    closeWatch_->SetInterval(kExitDelayMs);
    closeWatch_->OnTimer = [this](TMyTimer*) {
        Tnet* now = LobbyNet;
        const bool gone = !now || !now->Socket() || now->Socket()->Handle() == 0;
        if (!gone && GetMilliseconds() - closeStarted_ < kCloseWaitMs) return;
        closeWatch_->SetEnabled(false);
        ExitOnDisconnect(nullptr);
    };
    closeWatch_->SetEnabled(true);
}

void TChatform::FormClose(TForm*, TCloseAction&) { platform::ExitProgram(0); }

// ==== Rooms, menus, web pages, banners ==================================================

void TChatform::SelectRoom(TMyObject* sender) {
    TRollover* tab = TabOf(sender);
    if (!tab || !Chat) return;
    TChatroom* current = Chat->CurrentRoom();
    if (tab->Down()) {
        // A click on the current room's tab offers to leave it.
        TGlide* menu = !current              ? nullptr
                       : current->Kind < 2   ? UserMenus.LeaveRoom
                       : current->Kind == 3 ? UserMenus.LogoffRoom
                                            : nullptr;
        if (menu) menu->Popup();
        return;
    }
    TChatroom* target = nullptr;
    for (std::int32_t i = 0; i < Chat->RoomCount(); ++i)
        if (Chat->GetRoom(i)->RoomId == tab->Tag) target = Chat->GetRoom(i);
    if (!current || !target) return;
    MaybeRequestBanners(RoomsBar && RoomsBar->UserClick());
    if (LobbyNet) LobbyMessages::Send(*LobbyNet, Out::DelChatroomUser{static_cast<std::uint16_t>(current->RoomId)});
    Chat->ShowRoomById(target->RoomId);
    if (MenuBar && MenuBar->IsShowing() && (target->Extra & 1) != 0) ShowRoomCamera();
    if (!target->UsersFrozen && LobbyNet)
        LobbyMessages::Send(*LobbyNet, Out::AddChatroomUser{static_cast<std::uint16_t>(target->RoomId)});
    const bool seen =
        std::any_of(entered_.begin(), entered_.end(), [target](const TMyLink<TChatroom>& link) { return link == target; });
    if (seen) return;
    std::erase_if(entered_, [](const TMyLink<TChatroom>& link) { return !link; });
    entered_.emplace_back(target);
    const std::string* entry = target->Kind == 0   ? &Texts.Entering1
                               : target->Kind == 1 ? &Texts.Entering2
                               : target->Kind == 2 ? &Texts.Entering
                                                   : nullptr;
    if (entry) Chat->AddLine(target->RoomId, SystemNameFont, SystemTextFont, FillPlaceholders(target->Caption, *entry));
}

void TChatform::ShowRoomCamera() {
    for (std::int32_t bar = 1; bar <= 2; ++bar) {
        const std::vector<TWebPage>& pages = WebBars->Pages(bar);
        for (std::size_t i = 0; i < pages.size(); ++i) {
            if (!pages[i].Camera || !pages[i].Camera->On()) continue;
            WebBars->Bar(bar)->SelectTab(static_cast<std::int32_t>(i) + 1);
            MenuBar->SelectTab(PageUsers + bar);
            break;
        }
    }
}

void TChatform::MaybeRequestBanners(bool userClick) {
    if (!userClick || BannerInterval <= 0) return;
    // Elapsed time on the timer clock, which never jumps with the time of day.
    if (LastBannerRequest && (GetMilliseconds() - *LastBannerRequest) / 1000 <= BannerInterval) return;
    RotateBanners();
}

void TChatform::RotateBanners() {
    LastBannerRequest = GetMilliseconds();
    if (!LobbyNet) return;
    LobbyMessages::Send(*LobbyNet, Out::Getbanner{1});
    LobbyMessages::Send(*LobbyNet, Out::Getbanner{2});
}

void TChatform::BannerShown(std::int32_t slot) {
    if (LobbyNet && (slot == 1 || slot == 2))
        LobbyMessages::Send(*LobbyNet, Out::Bannerhit{static_cast<std::uint8_t>(slot)});
}

void TChatform::BannerClicked(std::int32_t slot) {
    if (LobbyNet && (slot == 1 || slot == 2))
        LobbyMessages::Send(*LobbyNet, Out::Bannerclick{static_cast<std::uint8_t>(slot)});
}

void TChatform::SelectMenu(TMyObject* sender) {
    if (!MenuBar) return;
    std::int32_t page = PageNone;
    if (sender) {
        for (std::int32_t i = 1; i <= MenuBar->TabCount(); ++i)
            if (MenuBar->GetTab(i) == sender) page = i;
        if (page == PageNone) return;
    }
    // The tab of the page on the screen does nothing; a tab held down over no page (the
    // first tab after the start) opens its page.
    if (page == MenuPage) return;
    MaybeRequestBanners(sender && MenuBar->UserClick());
    ClosePage(MenuPage);
    MenuPage = PageNone;
    OpenPage(page);
    MenuPage = page;
}

void TChatform::ClosePage(std::int32_t page) {
    switch (page) {
        case PageHall:
            if (LobbyLinks.HallPage) LobbyLinks.HallPage(false);
            // The hall shows one of its two pages; neither stays when another page opens.
            Menu1->Hide();
            Menu1_2->Hide();
            break;
        case PagePreviews:
            if (LobbyLinks.HallPreviews) LobbyLinks.HallPreviews(false);
            Menu2->Hide();
            break;
        case PageUsers:
            Menu3->Hide();
            if (UserWeb) UserWeb->Hide();
            break;
        case PageWebBar1:
        case PageWebBar2:
            SelectWebPage(nullptr);
            WebBars->Bar(page - PageUsers)->Hide();
            break;
        default:
            break;
    }
}

void TChatform::OpenPage(std::int32_t page) {
    switch (page) {
        case PageHall:
            Menu1->Show();
            if (LobbyLinks.HallPage) LobbyLinks.HallPage(true);
            break;
        case PagePreviews:
            Menu2->Show();
            if (LobbyLinks.HallPreviews) LobbyLinks.HallPreviews(true);
            break;
        case PageUsers:
            Menu3->Show();
            if (UserWeb) UserWeb->Show();
            break;
        case PageWebBar1:
        case PageWebBar2: {
            TBar* bar = WebBars->Bar(page - PageUsers);
            bar->Show();
            SelectWebPage(bar->GetTab(bar->Selected()));
            break;
        }
        default:
            break;
    }
}

void TChatform::SelectWebPage(TMyObject* sender) {
    // Every page and camera off the screen, then the tab's entry on its page with its bar.
    (void)WebBars->Select(dynamic_cast<TBlink*>(sender));
}

// ==== What the server changes =========================================================

void TChatform::ShowBanner(const LobbyMessages::In::Getbanner& message) {
    if (message.Slot < 1 || message.Slot > Banners.size()) return;
    TBrowser* banner = Banners[message.Slot - 1u];
    banner->Navigate(message.Url);
    if (!banner->Wanted()) banner->Show();
    if (message.Slot != 2) return;
    LastBannerRequest = GetMilliseconds();
    if (BannerTimer) {
        BannerTimer->SetEnabled(false);
        BannerTimer->SetEnabled(true);
    }
}

void TChatform::SetBannerInterval(const LobbyMessages::In::Bannerinterval& message) {
    BannerInterval = static_cast<std::int32_t>(std::clamp<std::int64_t>(message.Seconds, 0, 24 * 3600));
}

void TChatform::SetBannerRotation(const LobbyMessages::In::BannerTimerinterval& message) {
    // A day at most: an odd figure must not overflow into a short interval.
    const std::int64_t minutes = std::clamp<std::int64_t>(message.Minutes, 0, 24 * 60);
    if (BannerTimer) BannerTimer->SetInterval(minutes * 60000);
}

void TChatform::RebuildWebBar(const LobbyMessages::In::Gethtml& message) {
    if (!WebBars || !WebBars->Bar(message.Bar)) return;
    WebBars->Rebuild(message, MenuPage == PageUsers + message.Bar);
}

void TChatform::SetCameras(const LobbyMessages::In::Camerastate& message) {
    if (WebBars) WebBars->SetCameras(message.On == 1);
}

void TChatform::SetMenu(const LobbyMessages::In::Setmenu& message) {
    if (MenuBar && message.MenuTab >= 1 && message.MenuTab <= MenuBar->TabCount()) MenuBar->SelectTab(message.MenuTab);
}

void TChatform::GotoChatroom(const LobbyMessages::In::Gotochatroom& message) {
    if (!Chat || !RoomsBar) return;
    const std::int32_t index = RoomsBar->IndexOfTag(message.Room);
    if (index < 1) return;
    if (index == RoomsBar->Selected())
        Chat->ShowRoomById(message.Room);
    else
        RoomsBar->SelectTab(index);
}

void TChatform::ShowChatHeader() {
    if (!ChatHeader) return;
    ChatHeader->Navigate(Web.Chatheader);
    ChatHeader->Show();
}

void TChatform::UseWebHost(const std::string& host) {
    WebHost = host;
    ReadTexts();
}

TPaint* TChatform::BoxPainter() const {
    TPaint* logon = VisibleLogonPainter();
    return logon ? logon : Painter;
}

// ==== Errors ============================================================================

void TChatform::HandleError(TMyObject*, const std::string& message) {
    TMyError error;
    error.CaptureStack();
    error.Description = message;
    AddErrorInfo(error);
    // A failure that repeats (a timer failing at every tick) must not stack boxes.
    if (errorBoxOpen_) return;
    TPaint* on = BoxPainter();
    if (!on) return;
    CallGuard guard(*this);
    errorBoxOpen_ = true;
    struct Reopen {
        bool& open;
        ~Reopen() { open = false; }
    } reopen{errorBoxOpen_};
    (void)MsgBox(on, message, "Error", MsgOk, mbOk);
}

void TChatform::AddErrorInfo(TMyError& error) {
    error.Version = ClientVersion;
    if (GreatBitmap) error.AddParameter("Createoffset", std::to_string(GreatBitmap->Progress()));
    error.AddDateTime("Clienttime", std::chrono::system_clock::now());
    const std::string folder = ExeFolder();
    error.AddParameter("Path", folder);
    const platform::StorageFacts& storage = Storage ? *Storage : platform::LiveStorageFacts();
    const auto free = [&storage](const std::string& path) { return std::to_string(storage.freeBytes(path).value_or(0)); };
    error.AddParameter("C: Free", free("/"));
    const std::string mount = storage.mountPoint(folder);
    if (!mount.empty() && mount != "/") error.AddParameter(mount + ": Free", free(folder));
    error.AddParameter("Options", "$" + Hex(static_cast<std::uint32_t>(OptionBits)));
    if (const TBaseGame* game = GameHall ? GameHall->ActiveGame : nullptr) {
        error.AddParameter("Playing.Game", game->GameType ? game->GameType->Name : std::string());
        if (!game->Level.empty()) error.AddParameter("Playing.Level", game->Level);
        error.AddParameter("Playing.Matchlength", std::to_string(game->Matchlength));
        error.AddParameter("Playing.Players", std::to_string(game->Players));
        error.AddParameter("Playing.PlayerNo", std::to_string(game->PlayerNo));
        for (std::int32_t seat = 1; seat <= game->Players; ++seat)
            if (const TBasePlayer* player = game->GetPlayer(seat))
                error.AddParameter("Playing.Player" + std::to_string(seat), player->Name);
    }
    if (SystemFacts)
        error.AddSystemInfo(*SystemFacts);
    else
        error.AddSystemInfo();
    error.AddParameter("Client.Language", LanguageCode);
    error.AddParameter("Client.bpp", std::to_string(PixelBits));
    error.AddParameter("ComputerID", std::to_string(GetComputerId()));
    try {
        error.AppendToFile(ErrorLogPath);
    } catch (const std::exception& e) {
        // The log is where errors go; with the log itself failing only stderr is left.
        std::fprintf(stderr, "Tavaline: %s\n", e.what());
        return;
    }
    SendFirstError();
}

void TChatform::SendFirstError() {
    Tnet* net = LobbyNet;
    if (!net || net->GetState() != TClient::Connected) return;
    if (!reportLine_.empty() && reportClient_ == net && reportSession_ == net->SessionNumber()) return;
    reportLine_.clear();
    const std::string line = FirstLogLine(ErrorLogPath);
    if (line.empty()) return;
    LobbyMessages::Send(*net, Out::ClientError{line});
    reportLine_ = line;
    reportClient_ = net;
    reportSession_ = net->SessionNumber();
}

void TChatform::ErrorAcknowledged() {
    const std::string sent = std::exchange(reportLine_, std::string());
    reportClient_ = {};
    // An acknowledgement without a report of ours in flight names no line we know of.
    if (!sent.empty()) RemoveLogLine(ErrorLogPath, sent);
    SendFirstError();
}

// ---- The hall's links ----------------------------------------------------------------------

namespace {

// Frees the hall's views with the lobby window that shows them.
class THallViewsOwner : public TMyObject {
public:
    explicit THallViewsOwner(TGames& hall) : hall_(hall) {}

protected:
    ~THallViewsOwner() override { hall_.FreeViews(); }

private:
    TGames& hall_;
};

}  // namespace

void InstallHallLinks() {
    LobbyLinks.BuildHallViews = [](TChatform& form) {
        // Packs without the hall's pictures leave the hall out; the lobby stands without it.
        if (!GameHall || !GfxExists("Createon")) return;
        GameHall->TimeBias = form.TimeBias;
        GameHall->BuildViews(form.Menu1, form.Menu1_2, form.Menu2, UserIcons, form.Menu1_2, form.Painter);
        form.Adopt(new THallViewsOwner(*GameHall));
    };
    LobbyLinks.HallPage = [](bool open) {
        if (GameHall) GameHall->OpenHallPage(open);
    };
    LobbyLinks.HallPreviews = [](bool open) {
        if (GameHall) GameHall->OpenPreviewPage(open);
    };
    HallLinks.WebAddress = [](const std::string& key) -> std::optional<std::string> {
        if (!Chatform) return std::nullopt;
        const TWebAddresses& web = Chatform->Web;
        if (key == "Hiscoreurl") return web.Hiscoreurl;
        if (key == "Helpurl") return web.Helpurl;
        if (key == "Ratingurl") return web.Ratingurl;
        if (key == "Singleplayerurl") return web.Singleplayerurl;
        return std::nullopt;
    };
    UserListLinks.NextTableNumber = []() -> std::optional<std::int32_t> {
        if (!GameHall) return std::nullopt;
        return GameHall->NextTableNumber();
    };
    InstallInfoformLinks();
}
