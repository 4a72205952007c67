/*
 * Runs the client side of a hall card game: a frame holding a banner, a user list, chat, a top-10
 * table and a message box, wrapped around a round that the derived game plays with its own
 * controls. BuildGameScreen creates the frame, sends Ready and starts the keep-alive. From then
 * on, each server payload enters HandleNetMessage, which restarts the keep-alive and dispatches on
 * the payload's first byte. A state of Joined, Waiting, Running and Over, checked by Expect, fixes
 * the order of the course messages: first an init, then wait starts, round starts, round ends and
 * scores in turn. A course message out of order, or one whose parse fails, closes the game through
 * CloseInactive, and every way out passes once through LeaveGame.
 */
#include "games/cards/HallGame.h"

#include "core/Exception.h"
#include "core/MyIni.h"
#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "gfx/Components.h"
#include "gfx/Form.h"
#include "gfx/MessageUnit.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/net/LobbyMessages.h"
#include "lobby/net/MessageFields.h"
#include "lobby/net/User.h"
#include "lobby/web/Browser.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <vector>

namespace {

// The message without the byte that ends it.
std::string Body(std::string rest) {
    // Only the last byte goes, whatever it is, so "5\x01" gives "5"; an empty message stays empty.
    if (!rest.empty()) rest.pop_back();
    return rest;
}

// The fields of a text, split at every byte 8 (empty ones kept).
std::vector<std::string> Fields(std::string_view text) {
    std::vector<std::string> fields;
    // An empty text has no fields at all, while a text made of one separator has two empty ones,
    // so "a", separator, "" gives {"a", ""}.
    if (text.empty()) return fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(THallGame::kSeparator, start);
        // When no separator is left, the rest of the text becomes the last field.
        fields.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return fields;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The names the message log writes before a message's handling.
const char* HandlerName(std::uint8_t code) {
    // A code with no name here is still handled; it only goes unlogged by name.
    switch (code) {
        case THallGame::ChatIn: return "ReceiveText";
        case THallGame::Banner: return "GetBanner";
        case THallGame::Init: return "DoMessageBingoInit";
        case THallGame::UserListMsg: return "DoMessageBingoUserList";
        case THallGame::Top10ListMsg: return "DoMessageBingoTop10List";
        case THallGame::WaitStart: return "DoWaitStartMessage";
        case THallGame::RoundStart: return "DoGameStartMessage";
        case THallGame::RoundEnd: return "DoGameEndMessage";
        case THallGame::Scores: return "DoShowScoreMessage";
        case THallGame::Top10Add: return "DoTop10AddMessage";
        case THallGame::Top10Remove: return "DoTop10RemoveMessage";
        case THallGame::PlayerCountMsg: return "DoPlayerCountMessage";
        case THallGame::UserEnter: return "CMessageBingoUserEnter";
        case THallGame::UserLeave: return "CMessageBingoUserLeave";
        case THallGame::Pong: return "Pong";
        case THallGame::TextAll: return "ReceiveTextAll";
        default: return nullptr;
    }
}

// What a top-3 list says, read in full before anything shows it.
struct TTop3 {
    // The caller's own place in the full list; 0 means there is no own line to show.
    std::int32_t Position = 0;
    std::string Score, Points;
    struct TEntry {
        std::string Name, Score, Points;
    };
    // Holds at most three entries, in list order.
    std::vector<TEntry> Entries;
};

}  // namespace

// Reads the whole field as a decimal int32, allowing one leading '+': "+12" gives 12, while "",
// "+", "12x" or a value beyond int32 throw an Exception that names what was being read. A leading
// '-' passes, as from_chars accepts it.
std::int32_t THallGame::ToNumber(std::string_view field, const char* what) {
    std::string_view digits = field;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        throw Exception(std::string("Hall message: ") + what + " '" + std::string(field) + "' is not a number");
    return value;
}

// Consumes four leading digits as minutes and seconds: "0130rest" gives 90 and leaves "rest" in
// text. Fewer than four bytes, or any non-digit among them, throws and leaves text untouched.
std::int32_t THallGame::TakeTime(std::string& text) {
    if (text.size() < 4 || !std::all_of(text.begin(), text.begin() + 4, IsDigit))
        throw Exception("Hall message: the time '" + text.substr(0, 4) + "' is not four digits");
    const std::int32_t minutes = (text[0] - '0') * 10 + (text[1] - '0');
    const std::int32_t seconds = (text[2] - '0') * 10 + (text[3] - '0');
    text.erase(0, 4);
    return minutes * 60 + seconds;
}

namespace {

// Reads the own place, own score and own points, then name, score and points triples from field 3
// on. An incomplete last triple and any triple past the third are dropped. For example, fields
// 5,800,20,A,900,40,B,850,30 give Position 5 and two entries. Only the own place is checked as a
// number, so that is the one field here that can throw; a negative place becomes 0.
TTop3 ParseTop3(const std::string& list) {
    TTop3 top;
    const std::vector<std::string> f = Fields(list);
    if (f.empty()) return top;
    top.Position = std::max(0, THallGame::ToNumber(f[0], "the own place"));
    top.Score = f.size() > 1 ? f[1] : std::string();
    top.Points = f.size() > 2 ? f[2] : std::string();
    for (std::size_t i = 3; i + 2 < f.size() && top.Entries.size() < 3; i += 3)
        top.Entries.push_back({f[i], f[i + 1], f[i + 2]});
    return top;
}

}  // namespace

// ---- THallGame ---------------------------------------------------------------------------

THallGame::THallGame(const TGameParams& params) : TBaseGame(params) {}

THallGame::~THallGame() {
    // The offline runner, built over this game, goes before the frame is freed.
    offlineRunner_.reset();
    FreeFrame();
    LogMessage("STOP");
}

void THallGame::BeforeDestruction() {
    // The game's board goes while the game still stands whole, before the frame it lies in.
    if (built_) FreeGameControls();
    TBaseGame::BeforeDestruction();
}

void THallGame::FreeFrame() {
    // The flag turns a second call into a no-op, so the destructor's call frees nothing twice.
    if (frameFreed_) return;
    frameFreed_ = true;
    FreeObject(KeepAliveTimer);
    FreeObject(AnswerTimer);
    KeepAliveTimer = AnswerTimer = nullptr;
    for (TTop3Row& row : Top3Rows) {
        FreeObject(row.Medal);
        FreeObject(row.Name);
        FreeObject(row.Score);
        FreeObject(row.Points);
    }
    for (TText* header : Top3Headers) FreeObject(header);
    FreeObject(Top3Line);
    FreeObject(OwnPosition);
    FreeObject(OwnName);
    FreeObject(OwnScore);
    FreeObject(OwnPoints);
    FreeObject(BuyButton);
    FreeObject(MessageBuy1Label);
    FreeObject(MessageBuy2Label);
    FreeObject(MessageTimer);
    FreeObject(MessageText);
    FreeObject(MessageBackground);
    FreeObject(GameTimer);
    // The owned tables go with the frame rather than later with the object.
    Top10.reset();
    Chat.reset();
    Users.reset();
    FreeObject(UsersLabel);
    FreeObject(ChatLabel);
    FreeObject(PlayerCount);
    FreeObject(CloseButton);
    FreeObject(MinimizeButton);
    FreeObject(BannerView);
}

std::string THallGame::GameText(const std::string& key) const { return GetGameLangText(GameName, key, GameNumber); }

std::int32_t THallGame::RandomInt(std::int32_t n) {
    // Below 1 this returns 0 without drawing from Random.
    if (n < 1) return 0;
    return static_cast<std::int32_t>(Random.Below(static_cast<std::uint32_t>(n)));
}

std::string THallGame::LogName() const {
    const TBasePlayer* own = GetPlayer(1);
    // With no player in seat 1 the name part is empty, so GameName "Hall" gives "Hall_.txt".
    return GameName + "_" + (own ? own->Name : std::string()) + ".txt";
}

void THallGame::LogMessage(const std::string& text) {
    // Nothing is written unless BuildGameScreen turned the log on.
    if (logOn_) WriteLog(LogName(), text, 0);
}

void THallGame::Send(const std::string& payload) {
    // A watched game sends nothing and tells OnSent nothing; SendLeave takes its own path for that
    // case.
    if (IsPreview()) return;
    // Offline, the payload goes straight to the local runner instead of the server.
    if (offlineRunner_)
        offlineRunner_->Receive(payload);
    else
        SendGame(payload);
    if (OnSent) OnSent(payload);
}

void THallGame::StartTestGame() {
    TBaseGame::StartTestGame();
    // Only a built, own game gets a table, and only once: a second start keeps the first table and
    // runner.
    if (IsPreview() || !built_ || offlineTable_) return;
    // The table's seed is drawn from the game's own Random, which BuildGameScreen seeds from
    // SeedSource when one is set.
    offlineTable_ = OfflineTable(static_cast<std::uint32_t>(RandomInt(0x7FFFFFFF)));
    if (!offlineTable_) return;
    // Bystanders are numbered from 1, so OfflineUsers 2 names them "<AIName> 1" and "<AIName> 2".
    for (std::int32_t k = 1; k <= OfflineUsers; ++k)
        offlineTable_->AddBystander(GetLangText("Games", "AIName") + " " + std::to_string(k), 0);
    offlineRunner_ = std::make_unique<TTestGameRunner>(*this, *offlineTable_, 1, TTestPump::Clocked, OfflineClockMs);
    // The window said it was ready while it was built, before its hall was there.
    offlineRunner_->Start();
}

void THallGame::SendLeave() {
    // A leave is one bare byte, with no number and no terminating byte.
    const std::string leave(1, static_cast<char>(Leave));
    if (!IsPreview()) {
        Send(leave);
        return;
    }
    // A watched hall leaves too, but its one byte is no move: the box the base shows for a
    // watched game that sends has nothing to tell here.
    if (Client) LobbyMessages::Send(*Client, LobbyMessages::Out::CurrentGame{static_cast<std::uint8_t>(GameNumber), leave});
    // OnSent still hears the leave, just as it would through Send.
    if (OnSent) OnSent(leave);
}

void THallGame::SendProgress(std::int32_t score) {
    // A progress report is the code byte, the decimal score and byte 1, so a score of 250 sends
    // the code, "250", then 1. Nothing limits how often it goes.
    Send(std::string(1, static_cast<char>(Progress)) + std::to_string(score) + '\x01');
}

bool THallGame::SendFinal(std::int32_t score) {
    // Only the first final is sent. Later calls return false and send nothing until finalSent_ is
    // reset, either at the build or at the start of a round the player bought.
    if (finalSent_) return false;
    finalSent_ = true;
    Send(std::string(1, static_cast<char>(Final)) + std::to_string(score) + '\x01');
    return true;
}

// ---- The build ---------------------------------------------------------------------------

void THallGame::BuildGameScreen() {
    SetupIdentity();
    const std::string& section = GameName;
    // A name that is no bare file name (a seat named "../x") has no log.
    logOn_ = OptionsIni && OptionsIni->ReadBool(section, "WriteLog", false) && !LogFilePath(LogName()).empty();
    LogMessage("START");
    InputActive = false;
    finalSent_ = false;
    // Every build starts in Joined, the only state that accepts the init, the user list and the
    // top-10 list.
    state_ = Joined;
    // A watched game builds no banner and no chat, sends no Ready and runs no keep-alive.
    const bool own = !IsPreview();

    if (own) {
        BannerView = new TBrowser(Screen, section, "Banner", 0);
        BannerView->LinksExternal = true;
        const auto slot = static_cast<std::uint8_t>(BannerSlot);
        BannerView->OnLoaded = [this, slot](TBrowser*) { SendBannerHit(slot); };
        BannerView->OnNewWindow = [this, slot](TBrowser*, bool&) { SendBannerClick(slot); };
        BannerView->Show();
    }
    MinimizeButton = new TRollover(Screen, section, "Minimize", "", {}, GameNumber);
    MinimizeButton->OnRelease = [this](TMyObject*) { MinimizeClick(); };
    MinimizeButton->Show();
    CloseButton = new TRollover(Screen, section, "Close", "", [this](TMyObject*) { CloseClick(); }, GameNumber);
    CloseButton->Show();
    PlayerCount = TText::Create2(Screen, section, "PlayerCount");
    PlayerCount->SetText("");
    UsersLabel = TText::Create2(Screen, section, "UsersLabel");
    UsersLabel->SetText(GameText("Users"));
    Users = std::make_unique<TUserList>(Screen, section);
    // The own player is listed at once; the user list and enter messages add the rest.
    if (const TBasePlayer* player = GetPlayer(1)) Users->Add(player->Name, OwnUser.Kind);
    ChatLabel = TText::Create2(Screen, section, "ChatLabel");
    ChatLabel->SetText(GameText("Chat"));
    if (own) {
        TGameChatSetup setup;
        setup.GameNumber = GameNumber;
        setup.Section = section;
        setup.EditKey = "ChatEdit";
        setup.WelcomeSection = section;
        setup.WelcomeKey = GameKey(GameNumber, "Start");
        setup.DumpFile = DumpFile;
        setup.LobbyPickerSize = true;
        Chat = std::make_unique<TGameChat>(Screen, setup, [this](const std::string& payload) { Send(payload); });
        // The hall's chat is open from the start.
        Chat->GameStarted();
    }
    GameTimer = new TCountdown(Screen, section, "GameTimer", {}, GameText("TimeLeft"));
    GameTimer->StopAndHide();
    Top10 = std::make_unique<TTop10Table>(Screen, section);
    KeepAliveTimer = new TMyTimer;
    // The keep-alive fires after KeepAliveMs without a message. The answer timer then allows
    // AnswerWaitMs for any message before the game closes.
    KeepAliveTimer->SetInterval(KeepAliveMs);
    KeepAliveTimer->OnTimer = [this](TMyTimer*) { KeepAliveFired(); };
    AnswerTimer = new TMyTimer;
    AnswerTimer->SetInterval(AnswerWaitMs);
    AnswerTimer->OnTimer = [this](TMyTimer*) { AnswerWaitOver(); };

    // Set before the derived controls are made, so BeforeDestruction frees them even if the build
    // stops later on.
    built_ = true;
    CreateGameControls();

    // The box lies above the rest by its z order and starts hidden, until the init says which
    // phase to show.
    BuildMessageBox();
    BuildTop3Box();
    HideMessageBox();

    // Seeded once all controls exist: a set SeedSource gives a fixed seed, otherwise the time in
    // milliseconds is used.
    Random.SetState(SeedSource ? SeedSource() : static_cast<std::uint32_t>(GetMilliseconds()));
    if (own) {
        // Ready goes last, once everything the server's answers touch already exists.
        Send(std::string(1, static_cast<char>(Ready)));
        KeepAliveTimer->SetEnabled(true);
    }
}

void THallGame::BuildMessageBox() {
    const std::string& section = GameName;
    MessageBackground = TMyImage::CreateForGame(Screen, "MessageBackground", GameNumber);
    TLayoutEntry at(section, "MessageBackground");
    // x goes into a variable first so that it is read before y; within the arguments of one call
    // the order of evaluation would be unspecified.
    const std::int32_t x = at.NextInt(0);
    MessageBackground->SetPosition(x, at.NextInt(0));
    MessageBackground->Transparent = true;
    // MessageZ keeps the background under its texts, which all use MessageZ + 1.
    MessageBackground->SetZOrder(MessageZ);
    // The parts lie on the background.
    MessageText = TText::Create2(Screen, section, "MessageText");
    MessageText->SetZOrder(MessageZ + 1);
    MessageTimer = new TCountdown(Screen, section, "MessageTimer", {}, "");
    MessageTimer->Label()->SetZOrder(MessageZ + 1);
    MessageBuy1Label = TText::Create2(Screen, section, "MessageBuy1Label");
    MessageBuy1Label->SetText(GameText("MessageBuy1"));
    MessageBuy1Label->SetZOrder(MessageZ + 1);
    MessageBuy2Label = TText::Create2(Screen, section, "MessageBuy2Label");
    MessageBuy2Label->SetText(GameText("MessageBuy2"));
    MessageBuy2Label->SetZOrder(MessageZ + 1);
    // The buy button is made here, but HideMessageBox hides it straight after the build.
    BuyButton = new TRollover(Screen, section, "Buy", "", [this](TMyObject*) { BuyClick(); }, GameNumber);
    BuyButton->SetZOrder(MessageZ + 1);
}

void THallGame::BuildTop3Box() {
    const std::string& section = GameName;
    // Header keys run from Top3Header1 up to the header count, and each key is also the key of its
    // language text.
    for (std::size_t i = 0; i < Top3Headers.size(); ++i) {
        const std::string key = "Top3Header" + std::to_string(i + 1);
        Top3Headers[i] = TText::Create2(Screen, section, key);
        Top3Headers[i]->SetText(GameText(key));
        Top3Headers[i]->SetZOrder(MessageZ + 1);
    }
    Top3Line = TMyImage::CreateForGame(Screen, "Top3Line", GameNumber);
    TLayoutEntry lineAt(section, "Top3Line");
    // x is read first for the same reason as in BuildMessageBox.
    const std::int32_t lineX = lineAt.NextInt(0);
    Top3Line->SetPosition(lineX, lineAt.NextInt(0));
    Top3Line->Transparent = true;
    Top3Line->SetZOrder(MessageZ + 1);

    // x, y, row height, row gap, medal width, name width, score width, points width, font.
    TLayoutEntry rows(section, "Top3");
    // Values absent from the layout take the defaults given, such as rows 20 high with a medal 24
    // wide. Declared in one statement, they are still read left to right.
    const std::int32_t x = rows.NextInt(0), y = rows.NextInt(0), height = rows.NextInt(20), gap = rows.NextInt(0),
                       medal = rows.NextInt(24), name = rows.NextInt(150), score = rows.NextInt(60),
                       points = rows.NextInt(60);
    // Whatever follows the numbers names the font; when nothing does, font1 is used.
    TMyfont* font = EnsureFonts().GetFont(rows.Rest().empty() ? std::string("font1") : rows.Rest());
    for (std::size_t i = 0; i < Top3Rows.size(); ++i) {
        TTop3Row& row = Top3Rows[i];
        // Each row sits height + gap below the one before it: y 100, height 20 and gap 4 put the
        // rows at 100, 124 and 148.
        const std::int32_t top = y + static_cast<std::int32_t>(i) * (height + gap);
        row.Medal = TMyImage::CreateForGame(Screen, "Medal" + std::to_string(i + 1), GameNumber);
        row.Medal->SetPosition(x, top);
        row.Medal->Transparent = true;
        // The texts start right of the medal's width and follow one another as name, score and
        // points.
        std::int32_t left = x + medal;
        row.Name = new TText(Screen, left, top, left + name, top + height, "", font, TText::KindPlain);
        left += name;
        row.Score = new TText(Screen, left, top, left + score, top + height, "", font, TText::KindMarqueeRight);
        left += score;
        row.Points = new TText(Screen, left, top, left + points, top + height, "", font, TText::KindMarqueeRight);
        for (TMygfx* part : {static_cast<TMygfx*>(row.Medal), static_cast<TMygfx*>(row.Name),
                             static_cast<TMygfx*>(row.Score), static_cast<TMygfx*>(row.Points)})
            part->SetZOrder(MessageZ + 1);
    }

    // x, y, row height, position width, gap, name width, score width, points width, font.
    TLayoutEntry own(section, "Top3User");
    const std::int32_t ox = own.NextInt(0), oy = own.NextInt(0), oh = own.NextInt(20), position = own.NextInt(30),
                       ogap = own.NextInt(0), oname = own.NextInt(150), oscore = own.NextInt(60),
                       opoints = own.NextInt(60);
    TMyfont* ownFont = EnsureFonts().GetFont(own.Rest().empty() ? std::string("font1") : own.Rest());
    // Kept so that ShowTop3 can put the own line back here after it has moved the line into a
    // top-three row.
    OwnLineTop = oy;
    OwnPosition = new TText(Screen, ox, oy, ox + position, oy + oh, "", ownFont, TText::KindMarqueeCentred);
    // Only the own line has a place column, and the gap lies between that column and the name.
    std::int32_t left = ox + position + ogap;
    OwnName = new TText(Screen, left, oy, left + oname, oy + oh, "", ownFont, TText::KindPlain);
    left += oname;
    OwnScore = new TText(Screen, left, oy, left + oscore, oy + oh, "", ownFont, TText::KindMarqueeRight);
    left += oscore;
    OwnPoints = new TText(Screen, left, oy, left + opoints, oy + oh, "", ownFont, TText::KindMarqueeRight);
    for (TText* part : {OwnPosition, OwnName, OwnScore, OwnPoints}) part->SetZOrder(MessageZ + 1);
}

// ---- The message box ---------------------------------------------------------------------

void THallGame::StartCountdown(TCountdown* countdown, std::int32_t seconds, std::int32_t warnAt) {
    if (!countdown) return;
    // A count of 0 or less shows a stopped 0 instead.
    if (seconds > 0) {
        countdown->Start(seconds, warnAt);
    } else {
        // Start would resume with what was left of the last count.
        countdown->Reset(0);
        countdown->Show();
    }
}

void THallGame::ShowBuyControls(bool show) {
    for (TMygfx* part : {static_cast<TMygfx*>(MessageBuy1Label), static_cast<TMygfx*>(MessageBuy2Label),
                         static_cast<TMygfx*>(BuyButton)}) {
        // Missing parts are skipped, so a call before BuildMessageBox does nothing.
        if (!part) continue;
        if (show)
            part->Show();
        else
            part->Hide();
    }
}

void THallGame::ShowMessage(const std::string& key) {
    if (MessageBackground) MessageBackground->Show();
    if (MessageText) {
        MessageText->SetText(GameText(key));
        MessageText->Show();
    }
}

void THallGame::HideTop3() {
    for (TText* header : Top3Headers)
        if (header) header->Hide();
    if (Top3Line) Top3Line->Hide();
    for (TTop3Row& row : Top3Rows)
        for (TMygfx* part : {static_cast<TMygfx*>(row.Medal), static_cast<TMygfx*>(row.Name),
                             static_cast<TMygfx*>(row.Score), static_cast<TMygfx*>(row.Points)})
            if (part) part->Hide();
    for (TText* part : {OwnPosition, OwnName, OwnScore, OwnPoints})
        if (part) part->Hide();
}

void THallGame::HideMessageBox() {
    if (MessageBackground) MessageBackground->Hide();
    HideTop3();
    if (MessageText) MessageText->Hide();
    if (MessageTimer) MessageTimer->StopAndHide();
    ShowBuyControls(false);
}

void THallGame::ShowWaitStart(bool bought, std::int32_t seconds) {
    ShowMessage("WaitStart");
    // warnAt is one less than the count, so a 30-second wait passes 29.
    StartCountdown(MessageTimer, seconds, seconds - 1);
    if (MessageTimer) MessageTimer->Show();
    // The buy controls show only to a player who has not bought.
    ShowBuyControls(!bought);
}

void THallGame::ShowWaitEnd(std::int32_t seconds) {
    ShowMessage("WaitEnd");
    StartCountdown(MessageTimer, seconds, seconds - 1);
    // This wait reaches only those outside a running round, so buying stays on offer.
    ShowBuyControls(true);
}

void THallGame::ShowWaitGameOver() {
    // The round's remaining time moves from the game timer to the box's timer; with none left, the
    // box timer is not started.
    const std::int32_t seconds = GameTimer ? GameTimer->Remaining() : 0;
    if (GameTimer) GameTimer->StopAndHide();
    ShowMessage("WaitGameOver");
    if (seconds > 0) StartCountdown(MessageTimer, seconds, seconds - 1);
}

void THallGame::ShowGameOver() {
    // Game over clears the top three and any buy offer; the scores message brings the next list.
    HideTop3();
    ShowMessage("GameOver");
    if (MessageTimer) MessageTimer->StopAndHide();
    ShowBuyControls(false);
}

void THallGame::ShowTop3(const std::string& list) {
    // The whole list is read before anything is hidden, so a list that throws leaves the box as it
    // was.
    const TTop3 top = ParseTop3(list);
    HideTop3();
    // The headers and the line show only when there is at least one entry.
    const bool any = !top.Entries.empty();
    for (TText* header : Top3Headers)
        if (header && any) header->Show();
    if (Top3Line && any) Top3Line->Show();
    for (std::size_t i = 0; i < top.Entries.size() && i < Top3Rows.size(); ++i) {
        TTop3Row& row = Top3Rows[i];
        // Every listed row shows its medal, including the row the own line takes over.
        row.Medal->Show();
        row.Name->SetText(top.Entries[i].Name);
        row.Score->SetText(top.Entries[i].Score);
        row.Points->SetText(top.Entries[i].Points);
        // The own row keeps its texts hidden, because the own line is drawn in their place below.
        if (top.Position == static_cast<std::int32_t>(i) + 1) continue;
        row.Name->Show();
        row.Score->Show();
        row.Points->Show();
    }
    // A place of 0 means there is no own line; the top three stay as they were set.
    if (top.Position <= 0) return;
    const TBasePlayer* player = GetPlayer(1);
    OwnName->SetText(player ? player->Name : std::string());
    OwnScore->SetText(top.Score);
    OwnPoints->SetText(top.Points);
    std::int32_t lineTop = OwnLineTop;
    // For example, place 2 moves the own name, score and points up to row 2's top, while place 7
    // writes "7." and stays at OwnLineTop.
    if (top.Position <= 3) {
        // My own row of the three, in the own line's font, where the row's texts would be.
        lineTop = Top3Rows[static_cast<std::size_t>(top.Position - 1)].Name->Top();
        // Shown again for when the list holds fewer entries than the own place, since the loop
        // then never showed this medal.
        Top3Rows[static_cast<std::size_t>(top.Position - 1)].Medal->Show();
    } else {
        OwnPosition->SetText(std::to_string(top.Position) + ".");
        OwnPosition->SetTop(lineTop);
        OwnPosition->Show();
    }
    for (TText* part : {OwnName, OwnScore, OwnPoints}) {
        part->SetTop(lineTop);
        part->Show();
    }
}

void THallGame::BuyClick() {
    // The buy offer hides as soon as the request goes, without waiting for the server's answer.
    Send(std::string(1, static_cast<char>(Buy)));
    ShowBuyControls(false);
}

void THallGame::MinimizeClick() {
    if (MinimizeButton) MinimizeButton->ShowNormal();
    if (Application) Application->Minimize();
}

void THallGame::CloseClick() {
    CallGuard guard(*this);
    const std::uint8_t answer = MsgBoxGame(Screen, GameText("CloseGame"), "System", MsgYesNo, mbYes, GameNumber);
    // Only a Yes leaves the game.
    if (answer == mbYes) LeaveGame();
}

// ---- Keep-alive and leaving --------------------------------------------------------------

void THallGame::RestartKeepAlive() {
    // Only an own, live game with its timers runs a keep-alive.
    if (IsPreview() || closing_ || left_ || !KeepAliveTimer) return;
    // Any message counts as the answer, so it ends the answer wait too.
    AnswerTimer->SetEnabled(false);
    // Turned off and then on, so the interval counts anew from this message.
    KeepAliveTimer->SetEnabled(false);
    KeepAliveTimer->SetEnabled(true);
}

void THallGame::KeepAliveFired() {
    // Fires once for each silence; only the next message starts it again.
    KeepAliveTimer->SetEnabled(false);
    if (closing_ || left_) return;
    // Started before the ping is sent, so an answer that arrives during Send itself still finds it
    // running to stop.
    AnswerTimer->SetEnabled(true);
    Send(std::string(1, static_cast<char>(Ping)));
}

void THallGame::AnswerWaitOver() {
    AnswerTimer->SetEnabled(false);
    // No message came within AnswerWaitMs of the ping.
    CloseInactive();
}

void THallGame::CloseInactive() {
    // A second wrong message while the box is open, or a message after the leave, ends
    // nothing more.
    if (closing_ || left_) return;
    // Set, with both timers stopped, before the box opens, so nothing restarts the keep-alive
    // while the box waits for OK.
    closing_ = true;
    if (KeepAliveTimer) KeepAliveTimer->SetEnabled(false);
    if (AnswerTimer) AnswerTimer->SetEnabled(false);
    CallGuard guard(*this);
    // A watched game closes without a box.
    if (!IsPreview() && Screen) (void)MsgBoxGame(Screen, GameText("CloseInactive"), "System", MsgOk, mbOk, GameNumber);
    LeaveGame();
}

void THallGame::LeaveGame() {
    // A second leave, or a leave after release has been requested, does nothing.
    if (left_ || ReleaseRequested()) return;
    left_ = true;
    closing_ = true;
    BeforeClose();
    if (KeepAliveTimer) KeepAliveTimer->SetEnabled(false);
    if (AnswerTimer) AnswerTimer->SetEnabled(false);
    if (GameTimer) GameTimer->Stop();
    if (MessageTimer) MessageTimer->Stop();
    // The leave goes before the runner stops, so an offline runner still receives it.
    SendLeave();
    if (offlineRunner_) offlineRunner_->Stop();
    TBaseGame::LeaveGame();
}

// ---- Messages ----------------------------------------------------------------------------

void THallGame::HandleNetMessage(std::string& payload) {
    // Empty payloads are dropped without being logged.
    if (payload.empty()) return;
    LogMessage(payload);
    // The caller's string is left empty whatever happens next, even when the message is then
    // ignored.
    const std::string message = std::move(payload);
    payload.clear();
    // Messages that arrive before the build or after closing are logged but not acted on.
    if (closing_ || left_ || !built_) return;
    // Every message, even an unknown one, counts as a sign of life.
    RestartKeepAlive();
    const auto code = static_cast<std::uint8_t>(message[0]);
    if (const char* name = HandlerName(code)) LogMessage(name);
    // The rest still ends with its terminating byte; each handler drops it where it needs to.
    std::string rest = message.substr(1);
    HandleMessage(code, rest);
}

bool THallGame::Expect(TState state) {
    // A course message in the wrong state closes the game: a round start before the init, for
    // example, finds Joined instead of Waiting and leaves.
    if (state_ == state) return true;
    CloseInactive();
    return false;
}

void THallGame::HandleMessage(std::uint8_t code, std::string& rest) {
    switch (code) {
        case ChatIn:
            // A watched game has no chat, so it drops relayed lines.
            if (Chat) Chat->HandleRelayedLine(rest);
            return;
        case TextAll:
            // The same line as 9 without the two bytes before the fonts.
            if (Chat) Chat->HandleRelayedLine(std::string(2, '\0') + rest);
            return;
        case Banner: {
            const std::uint8_t number = TakeByte(rest);
            std::string address;
            TakeField(rest, address);
            // Only banner slot 1 is shown; any other number is read and ignored.
            if (number == 1 && BannerView) {
                BannerView->Navigate(address);
                BannerView->Show();
            }
            return;
        }
        case Init:
            // Course messages whose parse can throw run inside HandleCourse, which closes the game
            // when they fail.
            HandleCourse([&] { HandleInit(rest); });
            return;
        case UserListMsg:
            // Lists are accepted only in Joined, before the init; once the init has come they
            // close the game.
            if (Expect(Joined)) HandleUserList(Body(rest));
            return;
        case Top10ListMsg:
            if (Expect(Joined)) HandleTop10List(Body(rest));
            return;
        case WaitStart:
            HandleCourse([&] { HandleWaitStart(rest); });
            return;
        case RoundStart:
            HandleCourse([&] { HandleRoundStart(rest); });
            return;
        case RoundEnd:
            HandleRoundEnd();
            return;
        case Scores:
            HandleCourse([&] { HandleScores(rest); });
            return;
        case Top10Add:
            HandleTop10Add(rest);
            return;
        case Top10Remove:
            // Top-10 changes, the player count and users entering or leaving are accepted in any
            // state.
            Top10->Remove(Body(rest));
            Top10Changed();
            return;
        case PlayerCountMsg:
            // The message body fills the placeholders of the language text.
            PlayerCount->SetText(FillPlaceholders(Body(rest), GameText("PlayerCount")));
            return;
        case UserEnter:
            HandleUserEnter(Body(rest));
            return;
        case UserLeave:
            Users->Remove(Body(rest));
            return;
        case Pong:
            return;
        case Deal: {
            std::string text = Body(rest);
            DoDealMessage(text);
            return;
        }
        default:
            // Unknown codes go to the base's wrong-control handling with the rest left intact.
            ShowWrongControl(code, rest, TWrongControlSpelling::SubControl);
            return;
    }
}

// Only a std::exception is caught. The game is closed first, and then the same exception goes on
// to the caller; any other throw passes through without closing.
void THallGame::HandleCourse(const std::function<void()>& handle) {
    std::exception_ptr error;
    try {
        handle();
    } catch (const std::exception&) {
        error = std::current_exception();
    }
    if (!error) return;
    CloseInactive();
    std::rethrow_exception(error);
}

void THallGame::HandleInit(std::string& rest) {
    if (!Expect(Joined)) return;
    std::string text = Body(rest);
    // CheckMessageBingoInit gives the length of the game's own part, which leads the text.
    const std::size_t partSize = CheckMessageBingoInit(text);
    if (partSize > text.size()) throw Exception("Hall message: the init's part of the game is cut short");
    std::string part = text.substr(0, partSize);
    text.erase(0, partSize);
    // After the part come a price byte, a phase byte and four time digits, then an optional
    // separator and the top-three list. For example, part, price 5, phase 1 and "0045" give a
    // 45-second wait start at price 5.
    if (text.size() < 6) throw Exception("Hall message: the init is cut short");
    const auto price = static_cast<std::uint8_t>(text[0]);
    const auto phase = static_cast<std::uint8_t>(text[1]);
    text.erase(0, 2);
    const std::int32_t seconds = TakeTime(text);
    // Phases 1 to 3 are the only ones; anything else throws before anything changes.
    if (phase < 1 || phase > 3) throw Exception("Hall message: the init's phase " + std::to_string(phase) + " is none");
    if (!text.empty() && text[0] == kSeparator) text.erase(0, 1);
    // Read whole before it changes anything.
    (void)ParseTop3(text);
    DoMessageBingoInit(part);
    // Every init starts as not bought, so phase 1 offers the buy.
    Bought = false;
    MessageBuy2Label->SetText(FillPlaceholders(std::to_string(price), GameText("MessageBuy2")));
    Phase = phase;
    ShowTop3(text);
    if (phase == 1)
        ShowWaitStart(false, seconds);
    else if (phase == 2)
        ShowWaitEnd(seconds);
    else
        ShowGameOver();
    // The phase number becomes the state, so phases 1, 2 and 3 stand for the TState values of the
    // same number.
    state_ = static_cast<TState>(phase);
}

void THallGame::HandleUserList(const std::string& rest) {
    const std::vector<std::string> f = Fields(rest);
    // Triples of name, an unread field and type; an incomplete last triple is dropped.
    for (std::size_t i = 0; i + 2 < f.size(); i += 3) {
        // The type is checked before the empty-name test, so a bad type throws even for an entry
        // that would be skipped.
        const std::int32_t type = ToNumber(f[i + 2], "the user's type");
        if (!f[i].empty()) Users->Add(f[i], type);
    }
}

void THallGame::HandleTop10List(const std::string& rest) {
    const std::vector<std::string> f = Fields(rest);
    for (std::size_t i = 0; i + 2 < f.size(); i += 3) {
        const std::int32_t score = ToNumber(f[i + 1], "the score");
        // Triples of name, score and a flag, which is true only for "1".
        if (!f[i].empty()) Top10->AddOrUpdate(f[i], score, f[i + 2] == "1");
    }
}

void THallGame::HandleWaitStart(std::string& rest) {
    if (!Expect(Waiting)) return;
    std::string text = Body(rest);
    if (text.empty()) throw Exception("Hall message: the wait is cut short");
    // Byte 1 means bought; any other value means not.
    const bool bought = text[0] == 1;
    text.erase(0, 1);
    const std::int32_t seconds = TakeTime(text);
    Phase = 1;
    ShowWaitStart(bought, seconds);
}

void THallGame::HandleRoundStart(std::string& rest) {
    if (!Expect(Waiting)) return;
    std::string text = Body(rest);
    // The common part is the last five bytes: the game's part may hold any byte.
    if (text.size() < 5) throw Exception("Hall message: the round's start is cut short");
    // For example, game part "ab", then byte 1 and "0300", gives a bought round of 180 seconds.
    std::string tail = text.substr(text.size() - 5);
    std::string part = text.substr(0, text.size() - 5);
    const bool bought = tail[0] == 1;
    tail.erase(0, 1);
    const std::int32_t seconds = TakeTime(tail);
    // The part is checked before any state changes.
    CheckGameStartMessage(part);
    Phase = 2;
    state_ = Running;
    Bought = bought;
    // The top-10 starts empty for each round.
    Top10->Clear();
    if (Bought) {
        // A buyer may send a new final this round.
        finalSent_ = false;
        HideMessageBox();
        StartCountdown(GameTimer, seconds, RoundWarnSeconds);
        GameTimer->Show();
    } else {
        ShowWaitEnd(seconds);
    }
    // The game sees the start last, once the hall's own state is set.
    DoGameStartMessage(part);
}

void THallGame::HandleRoundEnd() {
    if (!Expect(Running)) return;
    Phase = 3;
    state_ = Over;
    if (Bought) {
        Bought = false;
        InputActive = false;
        DoGameEndMessage();
        // The game's end handling may request release, and then nothing more of this frame is
        // touched.
        if (ReleaseRequested()) return;
        GameTimer->StopAndHide();
    }
    ShowGameOver();
}

void THallGame::HandleScores(std::string& rest) {
    if (!Expect(Over)) return;
    std::string text = Body(rest);
    // The same head as the wait start: a bought byte and four time digits, then an optional
    // separator and the top-three list.
    if (text.empty()) throw Exception("Hall message: the scores are cut short");
    const bool bought = text[0] == 1;
    text.erase(0, 1);
    const std::int32_t seconds = TakeTime(text);
    if (!text.empty() && text[0] == kSeparator) text.erase(0, 1);
    (void)ParseTop3(text);
    StopSounds();
    PlaySound("ShowScore.wav");
    Phase = 1;
    state_ = Waiting;
    Top10->Compact();
    ShowTop3(text);
    ShowWaitStart(bought, seconds);
}

void THallGame::HandleTop10Add(std::string& rest) {
    // One flag byte, then the name, a separator and the score running to the message's end.
    const bool present = TakeByte(rest) == 1;
    const std::size_t at = rest.find(kSeparator);
    // A message without a separator is dropped.
    if (at == std::string::npos) return;
    const std::string name = rest.substr(0, at);
    std::string score = rest.substr(at + 1);
    // The score runs to the end of the message; the byte that ends it is none of its digits.
    if (!score.empty() && !IsDigit(score.back())) score.pop_back();
    // The score is checked before the empty-name test, so a bad score throws even for an unnamed
    // entry.
    const std::int32_t value = ToNumber(score, "the score");
    if (name.empty()) return;
    Top10->AddOrUpdate(name, value, present);
    Top10Changed();
}

void THallGame::HandleUserEnter(const std::string& rest) {
    const std::vector<std::string> f = Fields(rest);
    const std::string name = f.empty() ? std::string() : f[0];
    (void)ToNumber(f.size() > 1 ? f[1] : std::string(), "the user's number");
    const std::int32_t type = ToNumber(f.size() > 2 ? f[2] : std::string(), "the user's type");
    if (!name.empty()) Users->Add(name, type);
}
