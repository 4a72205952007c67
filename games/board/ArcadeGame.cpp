/*
 * Client side shared by the arcade games. The constructor points the lobby room hooks at the lobby
 * window. AskLevel either sends Ready at once or builds the level dialog, whose buttons call
 * LevelChosen. HandleNetMessage splits each table message into a code and the rest, handing losses
 * to LeaveGame, game ends to GameResult and everything else to the subclass. Send is the one way
 * out: it reaches the server, the OnSent listener and, offline, the test runner, which a Ready
 * starts. ShowResult sends Ready again after the result box.
 */
#include "games/board/ArcadeGame.h"

#include "games/board/ArcadeMessages.h"
#include "gfx/Components.h"
#include "gfx/Form.h"
#include "gfx/MyGfx.h"
#include "lobby/windows/Chatform.h"
#include "platform/VirtualKeys.h"

using namespace ArcadeMessages;
namespace vk = platform::vk;

namespace {

// Over everything else of the game.
constexpr std::int32_t kDialogZ = 100;

}  // namespace

TArcadeGame::TArcadeGame(const TGameParams& params, std::int32_t number, TLevelDialogPlace levelDialog)
    : TBaseGame(params), number_(number), levelDialog_(levelDialog) {
    // The :: prefix calls the free lobby functions, not these members of the same name, which
    // would call themselves.
    LobbyRoomCount = [] { return ::LobbyRoomCount(); };
    SelectLobbyRoom = [](std::int32_t room) { ::SelectLobbyRoom(room); };
}

// The level buttons and texts were created on the dialog and are freed before it.
TArcadeGame::~TArcadeGame() {
    CloseMsgform(WaitBox);
    testRunner_.reset();
    for (TText* text : LevelTexts) FreeObject(text);
    for (TRollover* button : LevelButtons) FreeObject(button);
    FreeObject(LevelDialog);
    FreeObject(MinimizeButton);
}

std::string TArcadeGame::Text(const std::string& key) const { return GetGameLangText("Message", key, number_); }

bool TArcadeGame::LevelDialogShown() const { return LevelDialog && LevelDialog->Visible(); }

void TArcadeGame::NoteOpponent() {
    // Only seats 1 and 2 are checked; a computer seat other than mine sets the flag, which a
    // preview forces to false. With no computer seat the flag keeps its value.
    for (std::int32_t seat = 1; seat <= 2; ++seat)
        if (const TBasePlayer* p = GetPlayer(seat); p && seat != PlayerNo && p->IsComputer)
            OpponentComputer = !IsPreview();
}

void TArcadeGame::MakeMinimizeButton(const std::string& section) {
    MinimizeButton = new TRollover(Screen, section, "Minimi", "", {}, number_);
    MinimizeButton->OnRelease = [this](TMyObject*) { MinimizeClick(); };
    MinimizeButton->Show();
}

TText* TArcadeGame::Label(const std::string& section, const std::string& key, std::int32_t z) {
    TText* text = TText::Create2(Screen, section, key);
    text->SetZOrder(z);
    return text;
}

void TArcadeGame::MinimizeClick() {
    MinimizeButton->ShowNormal();
    if (Application) Application->Minimize();
}

void TArcadeGame::AskLevel() {
    if (IsPreview()) return;
    if (!OpponentComputer) {
        Send(Bytes(Ready, {1}));
        return;
    }
    // The game's controls stay hidden until LevelChosen brings them back.
    ShowControls(false);
    LevelDialog = TMyImage::CreateForGame(Screen, "LevelDialog", number_);
    LevelDialog->Transparent = true;
    LevelDialog->SetPosition(levelDialog_.Left, levelDialog_.Top);
    LevelDialog->SetZOrder(kDialogZ);
    TMyfont* font = EnsureFonts().GetFont("Font38");
    static constexpr const char* kTexts[] = {"LevelEasyText", "LevelMediumText", "LevelHardText"};
    for (std::size_t i = 0; i < LevelButtons.size(); ++i) {
        const auto level = static_cast<std::int32_t>(i) + 1;
        // Button tops are screen values made relative to the dialog: a top of 300 with the dialog
        // at 200 puts the button 100 down.
        const std::int32_t left = 77, top = levelDialog_.ButtonTops[i] - levelDialog_.Top;
        auto* button = new TRollover(LevelDialog, "", "", GameKey(number_, "LevelButton"),
                                     [this, level](TMyObject*) { LevelChosen(level); }, 0);
        button->SetPosition(left, top);
        button->SetTransparent(true);
        button->Show();
        LevelButtons[i] = button;
        auto* text = new TText(LevelDialog, left, top, left + 196, top + 51, Text(kTexts[i]), font,
                               TText::KindMarqueeCentred);
        text->Show();
        LevelTexts[i] = text;
    }
    LevelDialog->Show();
}

void TArcadeGame::LevelChosen(std::int32_t level) {
    // A second click after the dialog has hidden is ignored, so each showing sends one Ready.
    if (!LevelDialogShown() || !ValidLevel(level)) return;
    ChosenLevel = level;
    ShowControls(true);
    LevelDialog->Hide();
    Send(Bytes(Ready, {ChosenLevel}));
}

void TArcadeGame::ShowResult(const std::string& text) {
    CallGuard guard(*this);
    (void)MsgBoxGame(Screen, text, "System", MsgOk, mbOk, number_);
    // Closed meanwhile: nothing more.
    if (guard.unlock() || ReleaseRequested()) return;
    // The Ready repeats the level chosen earlier, so the table keeps it for the next game.
    Send(Bytes(Ready, {ChosenLevel}));
    // Stays until the next game starts.
    CloseMsgform(WaitBox);
    (void)MsgBoxIdle(Screen, Text("Waittext"), "System", 0, 0, number_, WaitBox, true, {});
}

bool TArcadeGame::LobbyRoomKey(std::uint16_t key, std::uint32_t shift) {
    if (!(shift & ssAlt) || (shift & ssCtrl) || key < vk::Key0 + 1 || key > vk::Key0 + 9) return false;
    // Alt+3 gives room 3, which is selected only when the lobby has at least 3 rooms; the key is
    // still reported as taken.
    const std::int32_t room = key - vk::Key0;
    if (LobbyRoomCount && SelectLobbyRoom && LobbyRoomCount() >= room) SelectLobbyRoom(room);
    return true;
}

void TArcadeGame::Send(const std::string& payload) {
    // A preview sends nothing, not even to OnSent.
    if (IsPreview()) return;
    SendGame(payload);
    if (OnSent) OnSent(payload);
    if (!testRunner_ || payload.empty()) return;
    // A Ready starts the runner, which RunTestTable left unstarted while the level dialog was up.
    if (static_cast<std::uint8_t>(payload[0]) == Ready) testRunner_->Start();
    testRunner_->Receive(payload);
}

void TArcadeGame::RunTestTable(TGameTable& table, std::int32_t intervalMs) {
    testRunner_ = std::make_unique<TTestGameRunner>(*this, table, 2, TTestPump::Clocked, intervalMs);
    if (!LevelDialogShown()) testRunner_->Start();
}

void TArcadeGame::StopTestTable() {
    if (testRunner_) testRunner_->Stop();
}

void TArcadeGame::HandleNetMessage(std::string& payload) {
    // Once a release is requested, incoming messages are ignored.
    if (payload.empty() || ReleaseRequested()) return;
    const auto code = static_cast<std::uint8_t>(payload[0]);
    const std::string rest = payload.substr(1);
    // The code and rest are copied out before clearing, so the caller sees the payload consumed.
    payload.clear();
    // MessageArrives runs for every code, Lost included.
    MessageArrives();
    switch (code) {
        case Lost:
            LeaveGame();
            return;
        case Won:
        case Defeated:
            GameResult(code == Won, rest);
            return;
        default:
            HandleMessage(code, rest);
    }
}
