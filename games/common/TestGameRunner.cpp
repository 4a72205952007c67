/*
 * Runs an offline table for one game. The game's outgoing messages reach the table through
 * Receive, Take queues the answers meant for this seat, and Deliver on a timer tick later hands
 * them to the game. The queued pump turns its timer on only while answers wait and drains them in
 * one tick, unless a paced message makes it pause. The clocked pump ticks all the time and moves
 * the table on by one interval each tick. Stop turns the timer off and drops whatever waits.
 */
#include "games/common/TestGameRunner.h"

#include "core/MyTimer.h"
#include "lobby/hall/BaseGame.h"

#include <utility>

TTestGameRunner::TTestGameRunner(TBaseGame& game, TGameTable& table, std::int32_t seats, TTestPump pump,
                                 std::int32_t intervalMs)
    : game_(game), table_(table), pump_(pump), intervalMs_(intervalMs) {
    // A seat with no player gets an empty name and is not flagged as a computer.
    for (std::int32_t seat = 1; seat <= seats; ++seat) {
        const TBasePlayer* player = game_.GetPlayer(seat);
        table_.SetName(seat, player ? player->Name : std::string());
        table_.SetComputer(seat, player && player->IsComputer);
    }
    timer_ = new TMyTimer;
    timer_->SetInterval(intervalMs_);
    timer_->OnTimer = [this](TMyTimer*) { Deliver(); };
    // A queued pump stays off here; Take turns it on once answers arrive.
    if (pump_ == TTestPump::Clocked) timer_->SetEnabled(true);
}

TTestGameRunner::~TTestGameRunner() { FreeObject(timer_); }

void TTestGameRunner::SetPace(std::function<bool(const std::string& payload)> paced, std::int32_t paceMs) {
    paced_ = std::move(paced);
    paceMs_ = paceMs;
}

void TTestGameRunner::Start() {
    if (started_) return;
    started_ = true;
    Take(table_.Start());
}

void TTestGameRunner::Receive(std::string_view payload) { Take(table_.Receive(game_.PlayerNo, payload)); }

void TTestGameRunner::Take(TGameTable::TOutList out) {
    for (TGameTable::TOut& o : out)
        if (o.Seat == 0 || o.Seat == game_.PlayerNo) inbox_.push_back(std::move(o.Payload));
    // A paced wait that runs keeps its length; a new answer only wakes an idle pump.
    if (pump_ == TTestPump::Queued && !inbox_.empty() && !timer_->GetEnabled()) {
        timer_->SetInterval(intervalMs_);
        timer_->SetEnabled(true);
    }
}

void TTestGameRunner::Stop() {
    timer_->SetEnabled(false);
    inbox_.clear();
}

void TTestGameRunner::Deliver() {
    if (pump_ == TTestPump::Clocked) {
        // The game may leave on a message; it stays whole until this tick is done.
        CallGuard guard(game_);
        Take(table_.Advance(intervalMs_));
        // Swapping the queue out first means that replies the game sends during this tick are
        // queued by Take for the next tick.
        std::vector<std::string> inbox;
        inbox.swap(inbox_);
        for (std::string& payload : inbox) {
            // The game asked to be released: the rest of this tick's messages are dropped with the
            // local copy.
            if (game_.ReleaseRequested()) return;
            game_.ReceiveGameMessage(std::move(payload));
        }
        return;
    }
    // Turned off before draining. Replies the game sends meanwhile are appended by Take, which may
    // turn the timer on again, and this loop still hands them over now.
    timer_->SetEnabled(false);
    CallGuard guard(game_);
    while (!inbox_.empty() && !game_.ReleaseRequested()) {
        std::string payload = std::move(inbox_.front());
        inbox_.erase(inbox_.begin());
        const bool paced = paced_ && paced_(payload);
        game_.ReceiveGameMessage(std::move(payload));
        // The pause of paceMs_ is taken only while something is still queued; otherwise the timer
        // stays as Take left it.
        if (paced && !inbox_.empty() && !game_.ReleaseRequested()) {
            timer_->SetInterval(paceMs_);
            timer_->SetEnabled(true);
            return;
        }
    }
}
