/*
 * Runs the logon window, from its name and password edits to the lobby connection it opens. The
 * constructor builds the edits, texts and rollover buttons on one painter and centres the window.
 * An automatic logon, when the command line brought a name and a password, starts right after the
 * first paint. TryLogon checks the two entries, and ConnectToLobby finds the lobby's host and
 * ports, puts a new Tnet into the global LobbyNet and waits in a modal box. LobbyConnected then
 * sends Init, and SendLogonMessage sends the name and password and marks the connection's logon as
 * asked.
 */
#include "lobby/windows/Logon.h"

#include "core/MyIni.h"
#include "core/MyStrings.h"
#include "gfx/Components.h"
#include "gfx/MyGfx.h"
#include "lobby/hall/Games.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/net/LobbyMessages.h"
#include "lobby/web/Webform.h"
#include "lobby/windows/LobbyDispatcher.h"
#include "lobby/windows/Serverform.h"
#include "lobby/windows/Update.h"

#include <charconv>

// Set by CreateLogon; the destructor clears it only while it still points at that window.
TLogon* Logon = nullptr;

namespace {

constexpr const char* kSection = "Tavaline";
constexpr const char* kVersion = "7.07.01";
// Any one of these characters refuses a name or a password in TryLogon, so "a=b" is refused.
constexpr const char* kForbidden = "[]=:,~`";
constexpr const char* kDefaultTestPorts = "9999";
constexpr std::int32_t kSendDelay = 100;
constexpr std::uint8_t kLobbyVariant = 2;

// Reads the "Generel" section; without an options file the default is answered, so the window can
// still be built.
std::string option(std::string_view key, std::string_view def) {
    return OptionsIni ? OptionsIni->ReadString("Generel", key, def) : std::string(def);
}

// The constant the lobby servers share with their clients: a setting, never built in.
std::uint32_t handshakeConstant() {
    const std::string text = OptionsIni ? OptionsIni->ReadString("Connection", "HandshakeConstant", "") : "";
    // When the setting is missing or does not start with decimal digits, from_chars leaves the
    // value at 0; "12x" gives 12.
    std::uint32_t value = 0;
    (void)std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

bool hasForbidden(const std::string& text) { return text.find_first_of(kForbidden) != std::string::npos; }

}  // namespace

TLogon::TLogon(platform::HttpClient& http) : http_(http) {
    OnShow = [this](TForm*) { FormShow(); };
    // Brought by the command line; the password is kept nowhere but in its edit.
    autoLogon_ = !StartUserName.empty() && !StartPassword.empty();
    painter_ = new TPaint(this, "Logon");
    // The painter paints the window; the automatic logon follows its first paint.
    if (auto paint = OnPaint) {
        // The painter's handler runs first, so FormPaint comes after the window is painted.
        OnPaint = [this, paint](TForm* sender, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
            paint(sender, l, t, r, b);
            FormPaint();
        };
    }

    nameEdit_ = new TMyedit(painter_, kSection, "Nameedit", MaxNameLength);
    nameEdit_->OnKeyPress = [this](TMyedit*, char& key) {
        // Enter in the name edit is swallowed (key 0) and moves to the password edit.
        if (key != '\r') return;
        key = 0;
        passwordEdit_->SetFocus();
    };
    passwordEdit_ = new TMyedit(painter_, kSection, "Passwordedit", MaxPasswordLength);
    passwordEdit_->PasswordChar = '*';
    passwordEdit_->OnKeyPress = [this](TMyedit*, char& key) {
        // Enter in the password edit is swallowed and starts the logon.
        if (key != '\r') return;
        key = 0;
        TryLogon();
    };
    nameEdit_->SetText(!StartUserName.empty() ? StartUserName : option("Name", ""));
    const std::string serverDefault =
        LayoutFile ? LayoutFile->ReadString(kSection, "Server-" + LanguageCode, LookupHostName()) : LookupHostName();
    server_ = option("Server", serverDefault);
    passwordEdit_->SetText(StartPassword);
    // Cleared once copied, so the password is held only in its edit.
    StartPassword.clear();
    nameEdit_->Show();
    passwordEdit_->Show();

    nameText_ = TText::Create2(painter_, kSection, "NameText");
    passwordText_ = TText::Create2(painter_, kSection, "PasswordText");
    helpText_ = TText::Create2(painter_, kSection, "HelpText");
    verText_ = TText::Create2(painter_, kSection, "VerText");
    verText_->SetText(FillPlaceholders(kVersion, verText_->Text()));

    okButton_ = new TRollover(painter_, kSection, "OK", "OK", [this](TMyObject*) { TryLogon(); }, 0);
    cancelButton_ = new TRollover(painter_, kSection, "Cancel", "Cancel", [this](TMyObject*) { Close(); }, 0);
    newButton_ = new TRollover(painter_, kSection, "New", "New",
                               [this](TMyObject*) { OpenWebPage("/user/Newuser.asp", 300, 600); }, 0);
    helpButton_ = new TRollover(painter_, kSection, "Forgot", "Help",
                                [this](TMyObject*) { OpenWebPage("/user/Login_Forgot.asp", 300, 300); }, 0);
    languageButton_ = new TRollover(painter_, kSection, "Language", "Roll", [this](TMyObject*) { LanguageClick(); }, 0);
    // The untouched pictures are kept shared, so each DrawSymbol starts from them and a later
    // ChooseServer never draws over an earlier symbol.
    languageNormal_ = BitmapRef::Share(languageButton_->GetNormalBitmap());
    languageHover_ = BitmapRef::Share(languageButton_->GetHoverBitmap());
    DrawSymbol(languageButton_, languageNormal_, languageHover_, SymbolOf(LanguageCode));
    serverButton_ = new TRollover(painter_, kSection, "Servers", "Roll", [this](TMyObject*) { ServerClick(); }, 0);
    serverNormal_ = BitmapRef::Share(serverButton_->GetNormalBitmap());
    serverHover_ = BitmapRef::Share(serverButton_->GetHoverBitmap());
    DrawSymbol(serverButton_, serverNormal_, serverHover_, SymbolOf(option("Serverlanguage", LanguageCode)));
    for (TRollover* button : {okButton_, cancelButton_, newButton_, helpButton_, languageButton_, serverButton_})
        button->Show();

    // The "WWW" option is read only while no web host has been set.
    if (WebHost.empty()) WebHost = option("WWW", WebHostAddress(LookupHostName(), ""));
    if (!Owner().Title().empty()) SetCaption(Owner().Title());
    const platform::Rect area = Owner().Windows().workArea();
    // Centres in the work area: an area at x 0, 1024 wide, and a window 400 wide give a left of
    // 312.
    SetBounds(area.x + (area.w - Width()) / 2, area.y + (area.h - Height()) / 2, Width(), Height());
}

TLogon::~TLogon() {
    if (Logon == this) Logon = nullptr;
    // The wait box closes before the elements go; they are freed in the reverse of their creation,
    // and the painter they sit on goes last.
    CloseMsgform(waitBox_);
    for (TMyObject* element : std::initializer_list<TMyObject*>{
             testButton_, serverButton_, languageButton_, helpButton_, newButton_, cancelButton_, okButton_, verText_,
             helpText_, passwordText_, nameText_, passwordEdit_, nameEdit_})
        FreeObject(element);
    FreeObject(painter_);
}

void TLogon::DrawSymbol(TRollover* button, const BitmapRef& normal, const BitmapRef& hover, std::uint8_t symbol) {
    TMyfont* font = EnsureFonts().GetFont("Font99");
    const std::string text(1, static_cast<char>(symbol));
    // Each picture is copied and the one-character symbol is centred on the copy: a width of 40
    // and a text width of 10 put it at x 15.
    const auto drawn = [&](const BitmapRef& picture) {
        BitmapRef copy = TMybitmap::CreateCopy(*picture);
        const std::int32_t w = copy->Width(), h = copy->Height();
        font->DrawText(*copy, {0, 0, w, h}, (w - font->TextWidth(text)) / 2, (h - font->Height()) / 2, text);
        return copy;
    };
    button->SetNormalBitmap(drawn(normal));
    button->SetHoverBitmap(drawn(hover));
}

void TLogon::FormShow() {
    nameEdit_->SetFocus();
    TGame* type = GameHall ? GameHall->TestEntryGame() : nullptr;
    // Only when the hall has a test-entry game, and only once: a later show finds testButton_ set.
    if (!type || testButton_) return;
    std::int32_t index = 0;
    while (index < GameHall->Count() && GameHall->GetGame(index) != type) ++index;
    testButton_ = new TRollover(painter_, "", "", "OK", [this](TMyObject* sender) { TestClick(sender); }, 0);
    testButton_->CaptionFont = languageButton_->CaptionFont;
    testButton_->SetPosition(5, languageButton_->Top());
    testButton_->Tag = index;
    testButton_->SetCaption("Test " + type->Name);
    testButton_->Show();
    verText_->Hide();
}

void TLogon::TestClick(TMyObject* sender) {
    // Tag holds the index FormShow found; GetGame turns it back into the game.
    TGame* type = GameHall ? GameHall->GetGame(static_cast<TRollover*>(sender)->Tag) : nullptr;
    // Sound goes on with the game, as the options would have it for a logged-on user.
    if (type) GameHall->StartTestGame(*type);
}

void TLogon::FormPaint() {
    if (!autoLogon_) return;
    // The flag and the start values are cleared, so a later paint never starts a second automatic
    // logon.
    autoLogon_ = false;
    StartUserName.clear();
    StartPassword.clear();
    // Right after this paint, not inside it: the logon waits in a box whose loop must be
    // free to paint the window.
    TMyCallBack::Create(static_cast<TMyObject*>(this), [](TMyObject* self, TMyObject*) {
        static_cast<TLogon*>(self)->TryLogon();
    });
}

void TLogon::TryLogon() {
    // Enter or OK pressed while the wait box is up starts no second attempt.
    if (connecting_) return;
    CallGuard guard(*this);
    const std::string& name = nameEdit_->Text();
    const std::string& password = passwordEdit_->Text();
    const char* problem = nullptr;
    // The checks run in order and only the first failure is shown: an empty name with an empty
    // password reports Errorname.
    if (name.empty())
        problem = "Errorname";
    else if (hasForbidden(name))
        problem = "Illegalname";
    else if (password.empty())
        problem = "Errorpassword";
    else if (hasForbidden(password))
        problem = "Illegalpassword";
    if (problem) {
        MsgBox(painter_, problem, "Error", MsgOk, mbOk);
        return;
    }
    // The session name keeps the typed name with each 'I' made 'i'.
    SessionName = ReplaceChar(name, 'I', 'i');
    ConnectToLobby();
}

void TLogon::ConnectToLobby() {
    CallGuard guard(*this);
    TPortList ports;
    // The "Test" setting takes the chosen server as it is and the ports from the options, "9999"
    // when none are set.
    if (OptionsIni && OptionsIni->ReadBool("Generel", "Test", false)) {
        lobbyHost_ = server_;
        ports = ParsePortList(option("Ports", kDefaultTestPorts));
        if (ports.empty()) {
            MsgBox(painter_, "ErrorConnectInvalidPorts", "Error", MsgOk, mbOk);
            return;
        }
    } else {
        TLobbyAddress address;
        if (!LookupLobby(http_, painter_, server_, address)) return;
        // A release asked for while the lookup ran ends the attempt before any connection is made.
        if (ReleaseRequested()) return;
        lobbyHost_ = address.Host;
        ports = address.Ports;
        WebHostPrefix = address.WebHostPrefix;
    }

    // An attempt begun before is over: its connection goes before the new one comes.
    if (LobbyNet) ReleaseLobbyNet(LobbyNet);
    auto* net = new Tnet();
    LobbyNet = net;
    net->SetSendDelay(kSendDelay);
    net->SetHost(lobbyHost_);
    net->SetHandshakeConstant(handshakeConstant());
    net->OnConnected = [this, net](TMyclientsocket*) { LobbyConnected(net); };
    // A disconnection frees this connection and clears LobbyNet if it still points there.
    net->OnDisconnected = [net](TMyclientsocket*) { ReleaseLobbyNet(net); };
    // Errors are not shown before LobbyConnected installs the handler.
    net->OnError = nullptr;
    net->OnDataError = OnDataError ? OnDataError : TClient::DataErrorEvent(ReportDataError);
    // The link is tested before the box and read after it; a null result ends the method without
    // touching the connection.
    const TMyLink<Tnet> attempt(net);
    connecting_ = true;
    ConnectLobby(*net, ports, OnLobbyMessage ? OnLobbyMessage : TClient::MessageEvent(DispatchLobbyMessage));

    // The box is shown only while the attempt is alive; otherwise the answer is 0 and no cancel is
    // handled.
    const std::uint8_t answer = attempt ? MsgBoxRef(painter_, "Connecttext", "System", MsgCancel, 0, 0, waitBox_) : 0;
    connecting_ = false;
    Tnet* current = attempt.Get();
    if (!current) return;
    if (answer == mbCan) {
        // Cancelled: a connection that is up says goodbye first; either way it goes.
        if (current->GetState() == TClient::Connected) current->Close();
        ReleaseLobbyNet(current);
    } else if (current->GetState() == TClient::Closed) {
        // Refused or broken while the box was up: nothing will use it again.
        ReleaseLobbyNet(current);
    }
}

void TLogon::LobbyConnected(Tnet* connection) {
    // A hook set for forgetting updates takes the place of clearing the update download.
    if (OnForgetUpdates)
        OnForgetUpdates();
    else if (UpdateDownload)
        UpdateDownload->Clear();
    // Init goes out first, then the error handler is installed, then the queued data is flushed.
    LobbyMessages::Send(*connection, LobbyMessages::Out::Init{});
    connection->OnError = OnConnectionError ? OnConnectionError : TClient::ErrorEvent(ShowConnectionError);
    connection->Flush();
}

void TLogon::SendLogonMessage() {
    if (!LobbyNet) return;
    LobbyMessages::Out::Connect message;
    message.Name = nameEdit_->Text();
    message.Password = passwordEdit_->Text();
    message.Gotfrom = Gotfrom;
    message.ComputerId = GetComputerId();
    // 1 when no name has been saved in the options yet.
    message.FirstLogon = option("Name", "").empty() ? 1 : 0;
    LobbyMessages::Send(*LobbyNet, message);
    LobbyNet->LogonState = Tnet::TLogonState::Asked;
}

void TLogon::ChooseServer(const std::string& server, const std::string& country) {
    server_ = server;
    // The symbol is drawn again from the kept originals.
    DrawSymbol(serverButton_, serverNormal_, serverHover_, SymbolOf(country));
}

void TLogon::CloseWaitBox() { CloseMsgform(waitBox_); }

void TLogon::ServerClick() {
    if (!Serverform) return;
    // A visible server window is only brought to the front; otherwise it is shown modally.
    if (Serverform->Visible()) {
        Serverform->BringToFront();
        return;
    }
    (void)Serverform->ShowModal();
}

void TLogon::LanguageClick() {
    if (OnLanguageClick) OnLanguageClick();
}

void TLogon::OpenWebPage(const std::string& path, std::int32_t width, std::int32_t height) {
    (void)TWebform::Create(painter_, width, height, WebHost + path, false);
}

TLogon* CreateLogon(platform::HttpClient& http) {
    Logon = new TLogon(http);
    return Logon;
}

void ConnectLobby(TClient& connection, const TPortList& ports, TClient::MessageEvent onMessage) {
    // The ports, message handler, acknowledgement and variant are all set before Open.
    connection.SetPorts(ports);
    connection.OnMessage = std::move(onMessage);
    connection.SetAcknowledged(true);
    connection.SetVariant(kLobbyVariant);
    connection.Open(true, true);
}

void ReleaseLobbyNet(Tnet* connection) {
    if (!connection) return;
    // LobbyNet is cleared only when it is this connection, so releasing an older attempt leaves
    // the current one in place.
    if (LobbyNet == connection) LobbyNet = nullptr;
    FreeObject(connection);
}
