/*
 * Runs a backgammon window headless for tests. The constructor opens the demo pack the build
 * makes, loads the layout and text ini files from it into globals, registers the games in the
 * hall, and the destructor undoes this setup. Open or Watched create the TGammon through the hall
 * and collect each payload it sends in sent. Every input helper calls Armed first, which posts one
 * Answer onto the main loop so that any modal box the action opens gets answered. Answer re-arms
 * itself, so a chain of boxes is answered one per loop turn.
 */
#include "tests/games/board/GammonWindowFixture.h"

#include "tests/games/board/BoardMessages.h"

#include "tests/games/GameWindowFixture.h"

#include "core/MyMem.h"
#include "core/MyPack.h"
#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "gfx/Components.h"
#include "gfx/MyGfx.h"
#include "platform/EventLoop.h"

#include <filesystem>

namespace test {
namespace {

const std::string kDemoPack = TAV_BINARY_DIR "/data/data.pac";

std::unique_ptr<TInifile> IniFromPack(const std::string& name) {
    const std::unique_ptr<TMymem> data = Mypacks().LoadToStream(name);
    return TInifile::CreateFromStream({data->GetMemory(), static_cast<std::size_t>(data->GetSize())});
}

}  // namespace

platform::VirtualClock& GammonClock() { return GameClock(); }

std::string Msg(std::uint8_t code, std::initializer_list<std::int32_t> values) { return board::Msg(code, values); }

GammonWindow::GammonWindow() {
    InitGraphics(windows);
    AppFolder = scratch.Path();
    MainTimer().Tick();
    // Failing here stops the fixture at setup, rather than later with no layout or texts.
    if (!std::filesystem::exists(kDemoPack)) throw std::runtime_error(kDemoPack + " is made by the build");
    Mypacks().Open(kDemoPack);
    layout_ = IniFromPack("settings.ini");
    language_ = IniFromPack("text-en.ini");
    // The globals point into ini objects owned by this fixture, so the destructor nulls them
    // before the members are destroyed.
    LayoutFile = layout_.get();
    LanguageFile = language_.get();
    SoundEnabled = false;
    SetExeFolder(TAV_BINARY_DIR "/data/");
    lobby = new TForm();
    lobby->SetBounds(0, 0, 200, 100);
    RegisterGames(*hall);
    hall->ReadSettings();
}

// Clearing *self_ first means an Answer still posted on the main loop finds null and does nothing.
GammonWindow::~GammonWindow() {
    *self_ = nullptr;
    hall.reset();
    SetExeFolder("");
    FreeObject(lobby);
    LayoutFile = nullptr;
    LanguageFile = nullptr;
    Mypacks().Close(kDemoPack);
    DoneGraphics();
    AppFolder.clear();
    SoundEnabled = true;
    ResetSounds();
}

TGammon* GammonWindow::Open(std::int32_t playerNo, std::int32_t matchlength, std::vector<std::string> names) {
    TGame& type = *hall->FindGame(TGammon::Number);
    game = dynamic_cast<TGammon*>(hall->CreateGame(type, 2, playerNo, 1, matchlength, "", 0));
    if (!game) return nullptr;
    for (std::int32_t seat = 1; seat <= 2; ++seat) {
        // Seats past the given names get a default, e.g. names {"Me"} gives "Me" and "Player2".
        const std::string name =
            seat <= static_cast<std::int32_t>(names.size()) ? names[seat - 1] : "Player" + std::to_string(seat);
        game->GetPlayer(seat)->SetName(name);
    }
    game->OnSent = [this](const std::string& payload) { sent.push_back(payload); };
    // A travel waits on the virtual clock: the clock jumps to each point's time.
    game->Pace = [](std::int64_t due) {
        const std::int64_t now = GetMilliseconds();
        // With due 1500 and now 1200 the clock jumps 300 ms; a due time already past moves
        // nothing, so the clock never goes back.
        if (due > now) GammonClock().AdvanceMilliseconds(due - now);
    };
    // Armed before Start, so a box that Start opens is answered too.
    Armed();
    game->Start();
    return game;
}

TGammon* GammonWindow::Watched() {
    preview_.Table = 1;
    // The hall keeps a pointer to the member preview_ until StopWatching clears Previews.
    hall->Previews.push_back(&preview_);
    game = dynamic_cast<TGammon*>(hall->CreateGame(*hall->FindGame(TGammon::Number), 2, 1, 1, 5, "", 1));
    if (!game) return nullptr;
    game->OnSent = [this](const std::string& payload) { sent.push_back(payload); };
    game->Start();
    return game;
}

void GammonWindow::StopWatching() {
    // With game null, helpers that use game must wait for the next Open or Watched.
    game->LeaveGame();
    game = nullptr;
    hall->Previews.clear();
}

void GammonWindow::MyThreeAndOnePlay(const std::string& why) {
    TakeSent();
    Feed(Msg(TGammon::TurnOver));
    Feed(Msg(TGammon::Roll, {game->PlayerNo, 3, 1}));
    ASSERT_TRUE(game->MyTurn);
    TakeSent();
    // The model's position 17 goes out on the wire as 18, with the die's 3, in the expected Single
    // message.
    const auto [fx, fy] = CentreOf(Model().TopChecker(17, true));
    const auto [tx, ty] = PointCentre(20);
    Drag(fx, fy, tx, ty);
    EXPECT_EQ((std::vector<std::string>{Msg(TGammon::Single, {18, 3})}), TakeSent()) << why;
}

void GammonWindow::Armed() {
    // armed_ keeps at most one Answer queued; Answer clears it first so that its own re-arm posts
    // a new one.
    if (armed_) return;
    armed_ = true;
    // The lambda holds the shared pointer, not this, so it outlives the fixture without touching
    // it.
    platform::MainLoop().Post([self = self_] {
        if (*self) (*self)->Answer();
    });
}

void GammonWindow::Answer() {
    armed_ = false;
    // Only a box of this game while it is the hall's active one is answered; otherwise armed_
    // stays false until the next helper call.
    TMsgform* box = game && hall->ActiveGame == game ? game->Screen->CurrentMsgform : nullptr;
    if (!box) return;
    boxes.push_back(box->Text()->Text());
    if (OnBox) OnBox();
    // Default is the first button's Tag, or 0 with no buttons; a queued answer wins, and 0 closes
    // the box without a result.
    std::uint8_t answer = box->Buttons().empty() ? 0 : static_cast<std::uint8_t>(box->Buttons().front()->Tag);
    if (!answers.empty()) {
        answer = answers.front();
        answers.pop_front();
    }
    if (answer)
        box->SetResult(answer);
    else
        CloseMsgform(box);
    // A handler may open another box once this one is answered.
    Armed();
}

void GammonWindow::Feed(const std::string& payload) {
    Armed();
    game->ReceiveGameMessage(payload);
}

void GammonWindow::Advance(std::int64_t ms) {
    Armed();
    GammonClock().AdvanceMilliseconds(ms);
    MainTimer().Tick();
}

void GammonWindow::RunSeconds(std::int32_t seconds) {
    // Stops early once no game is active, e.g. if the game is left after 3 of 10 seconds, the
    // other 7 ticks are skipped.
    for (std::int32_t s = 0; s < seconds && hall->ActiveGame; ++s) Advance(1000);
}

void GammonWindow::Click(TMygfx* element) {
    const TRect& r = element->AbsRect();
    // Integer centre of the rect: Left 10 and Right 30 give x 20.
    ClickAt((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

void GammonWindow::ClickAt(std::int32_t x, std::int32_t y) {
    Armed();
    windows.click(game->Form->Window(), {x, y});
}

void GammonWindow::Drag(std::int32_t fromX, std::int32_t fromY, std::int32_t toX, std::int32_t toY) {
    Armed();
    const platform::Window& w = game->Form->Window();
    windows.mouseMove(w, {fromX, fromY});
    windows.mouseDown(w, {fromX, fromY});
    windows.mouseMove(w, {(fromX + toX) / 2, (fromY + toY) / 2});
    windows.mouseMove(w, {toX, toY});
    // The release is skipped when the moves left no active game.
    if (hall->ActiveGame) windows.mouseUp(w, {toX, toY});
}

void GammonWindow::RightClick(std::int32_t x, std::int32_t y) {
    Armed();
    windows.click(game->Form->Window(), {x, y}, platform::MouseButton::Right);
}

std::pair<std::int32_t, std::int32_t> GammonWindow::CentreOf(std::int32_t checker) const {
    const TBrick& b = *game->Board->Bricks[static_cast<std::size_t>(checker)];
    return {b.X + b.Width / 2, b.Y + b.Height / 2};
}

std::pair<std::int32_t, std::int32_t> GammonWindow::PointCentre(std::int32_t pos) const {
    const GammonModel::TBoardModel& m = game->Board->Model;
    const std::int32_t h = m.Height(pos);
    // The slot at the current height h, the one after the top checker.
    return {m.PointX(pos) + m.Geometry.BrickWidth / 2, m.SlotY(pos, h) + m.Geometry.BrickHeight / 2};
}

std::vector<std::string> GammonWindow::TakeSent() {
    std::vector<std::string> out;
    // Swapping empties sent, so each payload is returned once.
    out.swap(sent);
    return out;
}

std::vector<std::string> GammonWindow::ChatRows() const {
    std::vector<std::string> rows;
    TMultilist* view = game->Chat->View()->CurrentRoom()->View;
    for (std::int32_t r = 0; r < view->RowCount(); ++r) rows.push_back(view->GetCellText(0, r));
    return rows;
}

void GammonWindow::SetPosition(const std::vector<TPlace>& places) {
    GammonModel::TBoardModel& m = Model();
    m.Clear();
    for (const TPlace& p : places) m.Place(p.White, p.Index, p.Pos);
    // Relayout moves the bricks to the new model, so CentreOf reads their new places.
    game->Board->Relayout();
}

}  // namespace test
