/*
 * Builds the start address and window of the web-page games. ValidWebHostPrefix guards the
 * lookup's prefix, BrowserGameAddress assembles the query, WebViewAddress escapes its high bytes
 * for the view, and BrowserGameDomain picks the host. TBrowserGame runs SetupIdentity before
 * anything reads GameName, then makes the buttons, then calls the game's CreateGameControls.
 * Teardown frees the view in BeforeDestruction while built_ is set, and frees the buttons in the
 * destructor. left_ makes leaving happen once; after it, net messages are only logged.
 */
#include "games/cards/BrowserGame.h"

#include "core/MyError.h"
#include "core/MyIni.h"
#include "core/MyStrings.h"
#include "gfx/Components.h"
#include "gfx/Form.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/net/LobbyLookup.h"
#include "lobby/net/MessageFields.h"
#include "lobby/web/Browser.h"
#include "platform/Text.h"

#include <algorithm>

namespace {

bool LabelByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// Leading blanks and tabs go; trailing blanks, tabs, CR and LF go too, so an ini value with a line
// end still reads.
std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return s;
}

// The codes the lobby sends these games that they have nothing to do with.
bool Ignored(std::uint8_t code) {
    return code == 9 || code == 85 || code == 187 || (code >= 233 && code <= 239) || (code >= 241 && code <= 246) ||
           code == 251 || code == 252;
}

}  // namespace

bool ValidWebHostPrefix(std::string_view prefix) {
    // Empty is allowed: the address then uses the domain alone.
    if (prefix.empty()) return true;
    std::size_t label = 0;
    for (const char c : prefix) {
        if (c == '.') {
            if (label == 0) return false;
            label = 0;
        } else if (LabelByte(c)) {
            ++label;
        } else {
            return false;
        }
    }
    // Example: "eu" and "a-b.c" pass; ".a", "a..b" and "a." fail on an empty label, and "a/b"
    // fails on the slash.
    return label > 0;
}

std::string BrowserGameAddress(std::string_view prefix, std::string_view domain, std::string_view game,
                               std::int32_t id, std::string_view name, std::string_view webKey) {
    if (!ValidWebHostPrefix(prefix)) return {};
    std::string address = "http://";
    if (!prefix.empty()) address += std::string(prefix) + ".";
    address += domain;
    address += "/startgame.php?game=" + std::string(game) +
               "&loader=950x735&tour=0&width=950&height=735&TopBanner=false&TowerBanner=false" + "&mode=" + "5" +
               "&gameId=" + std::to_string(id);
    // The name's letters outside ASCII stay UTF-8 bytes, as the game server reads them;
    // everything that could end the value or start another one is encoded.
    address += "&username=" + PercentEncode(platform::Cp1252ToUtf8(name));
    address += "&password=" + PercentEncode(webKey);
    return address;
}

std::string WebViewAddress(std::string_view utf8Address) {
    std::string out;
    out.reserve(utf8Address.size());
    for (const char c : utf8Address) {
        // Bytes below 128, including the % signs PercentEncode wrote, pass unchanged; the UTF-8
        // bytes C3 A9 each become "%" plus two hex digits.
        if (static_cast<std::uint8_t>(c) >= 128)
            out += "%" + ByteToHex(static_cast<std::uint8_t>(c));
        else
            out += c;
    }
    return out;
}

std::string BrowserGameDomain() {
    // No ini means no setting, and a value of only blanks counts as empty; both fall back to
    // MakerWebDomain.
    const std::string set = OptionsIni ? OptionsIni->ReadString("Generel", "WebDomain", "") : std::string();
    if (const std::string_view domain = Trimmed(set); !domain.empty()) return std::string(domain);
    return MakerWebDomain();
}

// ---- TBrowserGame ------------------------------------------------------------------------

TBrowserGame::TBrowserGame(const TGameParams& params) : TBaseGame(params) {}

TBrowserGame::~TBrowserGame() {
    // The view is already gone from BeforeDestruction, so only the buttons are left to free.
    FreeObject(CloseButton);
    FreeObject(MinimizeButton);
    CloseButton = MinimizeButton = nullptr;
    Log("STOP");
}

void TBrowserGame::BeforeDestruction() {
    // The view goes while the game still stands whole, before the window it lies in.
    if (built_) FreeGameControls();
    TBaseGame::BeforeDestruction();
}

void TBrowserGame::Log(const std::string& text) {
    if (!WriteLog) return;
    // Without a seat 1 the name part is empty, e.g. "Poker_.txt".
    const TBasePlayer* own = GetPlayer(1);
    ::WriteLog(GameName + "_" + (own ? own->Name : std::string()) + ".txt", text, 0);
}

void TBrowserGame::Send(const std::string& payload) {
    // A watched table sends nothing, and OnSent hears only what was actually sent.
    if (IsPreview()) return;
    SendGame(payload);
    if (OnSent) OnSent(payload);
}

std::string TBrowserGame::StartAddress() {
    const std::string address = BrowserGameAddress(WebHostPrefix, BrowserGameDomain(), GameName, GameId, SessionName, WebKey);
    if (address.empty()) {
        // The prefix came from the lobby lookup; a page on a host it names would get the
        // web key.
        TMyError record;
        record.Description = GameName + ": the lobby lookup's host prefix is no host name; the game's page is not opened";
        record.AddParameter("BrowserGame.Prefix", WebHostPrefix);
        // Reported on every call with a bad prefix, with the prefix as a parameter.
        ReportWebError(record);
    }
    return address;
}

void TBrowserGame::BuildGameScreen() {
    // Runs first, since the ini section, the log name and the button layout all read GameName.
    SetupIdentity();
    WriteLog = OptionsIni && OptionsIni->ReadBool(GameName, "WriteLog", false);
    Log("START");
    MinimizeButton = new TRollover(Screen, GameName, "Minimize", "", {}, GameId);
    MinimizeButton->OnRelease = [this](TMyObject*) { MinimizeClick(); };
    MinimizeButton->Show();
    CloseButton = new TRollover(Screen, GameName, "Close", "", [this](TMyObject*) { CloseClick(); }, GameId);
    CloseButton->Show();
    built_ = true;
    CreateGameControls();
}

void TBrowserGame::MinimizeClick() {
    if (MinimizeButton) MinimizeButton->ShowNormal();
    if (Application) Application->Minimize();
}

void TBrowserGame::CloseClick() {
    // Already left, or the question is already open: a second click does nothing.
    if (left_ || closeQuestion_) return;
    // A leave asked for while the question is open waits for its answer.
    CallGuard guard(*this);
    const std::uint8_t answer = MsgBoxRef(Screen, GetGameLangText(GameName, "CloseGame", GameId), "System", MsgYesNo,
                                          mbYes, GameId, closeQuestion_);
    // Any answer but yes leaves the table open.
    if (answer == mbYes) LeaveGame();
}

void TBrowserGame::LeaveGame() {
    // left_ is set before BeforeClose and the send, so a leave reached again from inside them
    // returns here.
    if (left_ || ReleaseRequested()) return;
    left_ = true;
    BeforeClose();
    Send(std::string(1, static_cast<char>(Leave)));
    // A question still open has nothing left to ask.
    CloseMsgform(closeQuestion_);
    TBaseGame::LeaveGame();
}

void TBrowserGame::HandleNetMessage(std::string& payload) {
    if (payload.empty()) return;
    Log(payload);
    std::string rest = std::move(payload);
    // The payload is moved out and cleared, so the caller sees it consumed even when it is
    // dropped.
    payload.clear();
    // After leaving, messages are logged but not acted on.
    if (left_) return;
    const std::uint8_t code = TakeByte(rest);
    if (code == Closed || code == TableGone) {
        LeaveGame();
        return;
    }
    if (Ignored(code)) return;
    // Whatever is neither a closing code nor a passed-over one.
    ShowWrongControl(code, rest, TWrongControlSpelling::SubControl);
}

// ---- The games ---------------------------------------------------------------------------

void TBlockRovant::SetupIdentity() {
    GameName = "BlockRovant";
    GameId = Number;
    DumpName = "BlockRovant.txt";
}

void TBlockRovant::CreateGameControls() {
    View = new TBrowser(Screen, GameName, "Banner", 0);
    View->HasScrollbar = false;
    View->Show();
    // A watched table's window never shows; the address would seat the user at the game.
    if (!IsPreview())
        if (const std::string address = StartAddress(); !address.empty()) View->Navigate(WebViewAddress(address));
    // Shown a second time after Navigate; for a watched table the view stays blank.
    View->Show();
}

void TBlockRovant::FreeGameControls() {
    FreeObject(View);
    View = nullptr;
}

void TPoker::SetupIdentity() {
    GameName = "Poker";
    GameId = Number;
    DumpName = "Poker.txt";
}

void TPoker::CreateGameControls() {
    // The address, and any error record, comes before the view exists; a watched table gets no
    // address and a blank view.
    const std::string address = IsPreview() ? std::string() : StartAddress();
    View = new TBrowser(Screen, GameName, "Banner", 0);
    View->HasScrollbar = false;
    if (!address.empty()) View->Navigate(WebViewAddress(address));
    View->Show();
}

void TPoker::FreeGameControls() {
    FreeObject(View);
    View = nullptr;
}
