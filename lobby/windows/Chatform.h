#pragma once
#include "gfx/Components.h"
#include "gfx/Form.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/net/LobbyMessagesChat.h"
#include "lobby/net/LobbyMessagesWeb.h"

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TBar;
class TBlink;
class TBrowser;
class TChat;
class TChatform;
class TChatroom;
class TCharselect;
class TClient;
class TMyclientsocket;
class TMyedit;
class TMyError;
class TMyImage;
class TMyimagelist;
class TMymem;
class TMyTimer;
class TPaint;
class TRollover;
class TWebViewBars;
namespace platform {
class StorageFacts;
class SystemInfo;
}  // namespace platform

// The lobby window: a borderless form drawn by one painter from the layout section "Chat".
// It holds the multi-room chat with its room tab bar, a menu bar over five menu pages (the
// game hall, the table previews, the user lists, two bars of web pages), the chat edits
// with their commands, the banners and the buttons; it is where every error of a timer
// handler or a platform callback ends up. Closing it ends the program. The dispatcher fills
// it from the server's messages. Main thread only.

// What the lobby window asks of the modules built around it: the hall's views, the options
// window and the dispatcher. (The game registry GameHall and the advent calendar Calendar
// it uses directly, when the start-up has made them.)
// Each module fills its part when the program starts, before the window is made; a part
// left empty is left out of the window, which then still stands on its own.
struct TLobbyLinks {
    // The hall's views made on the menu pages, the opening and closing of the hall page
    // and of the previews.
    std::function<void(TChatform& form)> BuildHallViews;
    std::function<void(bool open)> HallPage;
    std::function<void(bool open)> HallPreviews;

    // The options window.
    std::function<void()> ShowOptions;
    // The restart offer: the connection's disconnected event from the moment the lobby
    // shows.
    std::function<void(TMyclientsocket* sender)> OfferRestart;
};
extern TLobbyLinks LobbyLinks;

// Links the game hall GameHall with the lobby window around it and the lists beneath it: the
// hall's views, pages and hint in the window (LobbyLinks), the window's web addresses for the
// hall (HallLinks), the hall's table numbers for the lists (UserListLinks).
void InstallHallLinks();

// The lobby texts: language texts of section "Text".
struct TLobbyTexts {
    std::string Deny, Private, Forum, Logoff, Logon, Closed, Closing, Entering, Entering1, Entering2, Entering3,
        Loggedin, Nickchange;
};

// The maker's pages: the web host followed by the layout value [Web] key.
struct TWebAddresses {
    std::string Profileurl, Mailurl, Helpurl, Hiscoreurl, Ratingurl, Singleplayerurl, Chatheader, UserUrl;
};

class TChatform : public TForm {
public:
    static constexpr std::int32_t PageNone = 0, PageHall = 1, PagePreviews = 2, PageUsers = 3, PageWebBar1 = 4,
                                  PageWebBar2 = 5;
    // The most lines the input history keeps.
    static constexpr std::size_t HistoryLimit = 50;
    // The largest file the operator's upload takes into memory.
    static constexpr std::int64_t UploadLimit = 64 * 1024 * 1024;
    // The font of the chat's symbols.
    static constexpr std::int32_t SymbolFont = 99;
    // Fonts of the lines the window itself writes into the current room.
    static constexpr std::int32_t SystemNameFont = ::SystemNameFont, SystemTextFont = ::SystemTextFont;

    // Builds the whole window from the layout (FormCreate), hidden; the logon shows it.
    // The window becomes the global Chatform.
    TChatform();

    // The form's events.
    void FormCreate();
    void FormShow(TForm* sender);
    void FormCloseQuery(TForm* sender, bool& canClose);
    void FormClose(TForm* sender, TCloseAction& action);

    // The room tab bar's select handler (Sender: the tab); also the games' Alt+digit keys.
    void SelectRoom(TMyObject* sender);
    // The menu bar's select handler; the dispatcher and the game hall switch pages with it.
    // None closes the page shown.
    void SelectMenu(TMyObject* sender);
    // The web bars' select handler; none takes every web page and camera off the screen.
    void SelectWebPage(TMyObject* sender);
    // Asks the server for new banners in slots 1 and 2.
    void RotateBanners();
    // The window's report of the banner slots' pages: shown (Bannerhit), clicked (Bannerclick).
    void BannerShown(std::int32_t slot);
    void BannerClicked(std::int32_t slot);

    // Where the errors of timer handlers, platform callbacks and web views end up: one
    // record in the error log (sent to the server), and a box with the message on the logon
    // window while it shows, else on the lobby. While such a box is open further errors are only logged.
    void HandleError(TMyObject* sender, const std::string& message);
    // Completes a record with the client's facts, appends it to the error log and sends
    // the first logged error.
    void AddErrorInfo(TMyError& error);
    // Sends the first line of the error log while connected, unless a line sent earlier
    // on this connection still waits for the server's acknowledgement.
    void SendFirstError();
    // The server acknowledged the line in flight: that line leaves the log, and the next
    // one goes.
    void ErrorAcknowledged();

    // ---- What the server's messages change in the window (the dispatcher calls these).
    // Getbanner: banner view Slot (1-4) shows Url, and comes on the screen when it was
    // hidden; a new banner in slot 2 counts as a banner request and restarts the rotation.
    void ShowBanner(const LobbyMessages::In::Getbanner& message);
    // Bannerinterval: the seconds a user's click waits after the last banner request.
    void SetBannerInterval(const LobbyMessages::In::Bannerinterval& message);
    // BannerTimerinterval: the rotation's interval in minutes.
    void SetBannerRotation(const LobbyMessages::In::BannerTimerinterval& message);
    // Gethtml: the new contents of web bar 1 or 2 (other bars change nothing), shown at once
    // when that bar's page is the one on the screen.
    void RebuildWebBar(const LobbyMessages::In::Gethtml& message);
    // Camerastate: every camera tile of both web bars on (1) or off.
    void SetCameras(const LobbyMessages::In::Camerastate& message);
    // Setmenu: the menu bar's tab of that number (from 1); other numbers select nothing.
    void SetMenu(const LobbyMessages::In::Setmenu& message);
    // Gotochatroom: the room comes into view (its tab selected, which enters it); a room
    // whose tab is selected already is only shown.
    void GotoChatroom(const LobbyMessages::In::Gotochatroom& message);
    // Getfile: the server takes the next piece of the operator's upload (at most 25000
    // bytes); the upload is dropped once its last piece went. Nothing for anyone else.
    void SendUploadPiece();
    // Done: the lobby's main page on its start address, on the screen.
    void ShowChatHeader();
    // Done with another address of the maker's pages: the window's addresses follow it.
    void UseWebHost(const std::string& host);
    // Where the boxes of the server's messages go: the logon window while it is on the
    // screen, else the lobby.
    TPaint* BoxPainter() const;

    // The chat edits' key handler and its parts.
    void ChatKeyDown(TMyedit* sender, std::uint16_t& key, TShiftState shift);
    void AddToHistory(const std::string& line);
    void SendFile(const std::string& name);
    void ShowSymbols();
    void SymbolChosen(TCharselect* sender, std::int32_t ch);
    // Adds a line in the system's fonts to the current room.
    void AddSystemLine(const std::string& text);
    // The logged-on user may use the operator commands: the name equals the operator
    // setting exactly, and the setting is not empty.
    bool IsOperator() const;

    // The edit the user types into: the big one while it shows, else the normal one.
    TMyedit* CurrentChatEdit() const;
    // Objects other modules make for the window (lists, menus, views), freed with it,
    // newest first, before the window's own elements.
    void Adopt(TMyObject* object) { adopted_.push_back(object); }

    // ---- The window's state, read and changed by the dispatcher and the lobby's modules.
    std::int32_t HistoryIndex = 0;
    std::vector<std::string> History;
    TPaint* Painter = nullptr;

    std::string ErrorLogPath;
    bool MessageLog = false;
    std::string WebHost;
    TLobbyTexts Texts;
    TWebAddresses Web;
    std::int32_t PrivateColour = 0;
    std::string ShortTimeFormat = "hh:mm";
    std::string LongTimeFormat = "hh:mm:ss";
    std::int32_t TimeBias = 0;

    std::int32_t MenuPage = PageNone;
    TMyImage* Menu1 = nullptr;
    TMyImage* Menu1_2 = nullptr;
    TMyImage* Menu2 = nullptr;
    TMyImage* Menu3 = nullptr;
    // The first holds the web bars and shows web pages, the second camera tiles.
    std::array<TMyImage*, 2> Menu4{};
    TBar* RoomsBar = nullptr;  // owned by the chat (the global Chat)
    TBar* MenuBar = nullptr;
    // The two bars of web pages with their pages; the dispatcher fills them.
    std::unique_ptr<TWebViewBars> WebBars;
    // "Reklame1" .. "Reklame4"; the first two tell the server when they show and are
    // clicked.
    std::array<TBrowser*, 4> Banners{};
    // The lobby's main web page; the logon reply shows it.
    TBrowser* ChatHeader = nullptr;
    TBrowser* UserWeb = nullptr;
    TMyedit* ChatEdit = nullptr;
    TMyedit* ChatEditBig = nullptr;
    TCharselect* SymbolChooser = nullptr;
    TRollover* CloseButton = nullptr;
    TRollover* MinimiButton = nullptr;
    TRollover* SymbolButton = nullptr;
    TRollover* OptionButton = nullptr;
    // Seconds a user's click must wait after the last banner request before it asks
    // again; 0 until the server gives it.
    std::int32_t BannerInterval = 0;
    // The timer clock in milliseconds when banners were last asked for; none yet.
    std::optional<std::int64_t> LastBannerRequest;

    // The operator-name setting ([Generel] "Operator" of Options.ini, empty by default),
    // the operator's upload under way and the ping's start (low 32 bits of the timer clock).
    std::string OperatorName;
    std::unique_ptr<TMymem> UploadStream;
    std::uint32_t PingTime = 0;

    // What error records tell about the machine; the tests put fakes here.
    const platform::SystemInfo* SystemFacts = nullptr;
    const platform::StorageFacts* Storage = nullptr;

    // The error report in flight: the line, and the connection and session it went out on.
    const std::string& ReportInFlight() const { return reportLine_; }
    bool ErrorBoxOpen() const { return errorBoxOpen_; }

protected:
    ~TChatform() override;

private:
    void BuildButtons();
    void BuildBars();
    void BuildMenuPages();
    void BuildUserIcons();
    void BuildWebViews();
    void BuildChatEdits();
    void ReadOptions();
    void ReadTexts();
    void InstallErrorHandlers();
    // A user's click may ask for banners when the server's interval has passed.
    void MaybeRequestBanners(bool userClick);
    void ShowRoomCamera();
    void ClosePage(std::int32_t page);
    void OpenPage(std::int32_t page);
    void EnterLine(TMyedit* edit, const std::string& line);
    bool RunCommand(const std::string& line, const std::string& lower);
    void SendChatLine(const std::string& line, const std::string& lower);
    void NetStatus();
    void DumpChat();
    void ShowFilesNotLoaded();
    void HangUp();
    void RecordKeyError(std::uint16_t key, const std::string& message);
    void FreeEverything();

    std::vector<TMyObject*> adopted_;
    // Rooms entered once already: the first entry writes a line into the room.
    std::vector<TMyLink<TChatroom>> entered_;
    std::string reportLine_;
    TMyLink<TClient> reportClient_;
    std::uint32_t reportSession_ = 0;
    bool errorBoxOpen_ = false;
    // A line is being entered (its command may wait in a box meanwhile).
    bool enteringLine_ = false;
    // The orderly close after the close question: watches for the connection to go.
    TMyTimer* closeWatch_ = nullptr;
    std::int64_t closeStarted_ = 0;
};

// The lobby window, made by the start-up; none before and after.
extern TChatform* Chatform;

// The lobby's chat rooms as a game window's chat box reaches them (Alt+1..9): how many rooms
// the lobby window shows (0 without one), and room N (1-based) selected as the lobby's own
// Alt+N selects it, with the lobby window shown in front and focused.
std::int32_t LobbyRoomCount();
void SelectLobbyRoom(std::int32_t n);

// The connection's disconnected event once the user closed the lobby: the process ends
// 100 ms later (after the changed files are written), exit code 0.
void ExitOnDisconnect(TMyclientsocket* sender);
