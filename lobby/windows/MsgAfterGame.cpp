/*
 * A message box that waits its turn. The constructor starts a 50 ms timer. Each tick checks
 * whether GameHall has an active game; once none does, the tick frees the timer and queues Show
 * through TMyCallBack. Show puts up the box on LobbyPainter and frees the object.
 */
#include "lobby/windows/MsgAfterGame.h"

#include "core/MyTimer.h"
#include "gfx/MessageUnit.h"
#include "lobby/hall/Games.h"
#include "lobby/net/LobbyGlobals.h"

TMsgAfterGame* TMsgAfterGame::Create(const std::string& text) { return new TMsgAfterGame(text); }

TMsgAfterGame::TMsgAfterGame(std::string text) : text_(std::move(text)) {
    timer_ = new TMyTimer();
    timer_->SetInterval(50);
    timer_->OnTimerCount = [this](TMyTimer*, std::int32_t) { Tick(); };
    timer_->SetEnabled(true);
}

TMsgAfterGame::~TMsgAfterGame() {
    if (timer_) FreeObject(timer_);
}

void TMsgAfterGame::Tick() {
    if (!timer_ || (GameHall && GameHall->ActiveGame)) return;
    FreeObject(timer_);
    timer_ = nullptr;
    TMyCallBack::Create(this, &TMsgAfterGame::Show);
}

void TMsgAfterGame::Show(TMyObject*) {
    // With no lobby painter, no box appears, but the object still frees itself.
    if (LobbyPainter) MsgBox(LobbyPainter, text_, "System", MsgOk, mbOk);
    FreeObject(this);
}
