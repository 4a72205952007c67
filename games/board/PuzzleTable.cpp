/*
 * Runs a two-seat bubble-shooter table. FromField relays each seat's shots and placed garbage to
 * the other seat, turns a fallen bubble into garbage for the other seat, and ends the game on a
 * loss. A computer seat is a TComputer whose TField plays by the same rules, with every animation
 * settled at once; what its field sends collects in a queue that DrainComputer relays in order.
 * Play moves table time forward, raises the level with played time and stands still through a
 * pause, and PlayComputer advances each computer on its own clock from one deadline to the next.
 */
#include "games/board/PuzzleTable.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <utility>

using namespace PuzzleModel;

namespace {

// The deadline meaning nothing is pending. As the smaller of two deadlines it is still above the
// end of any call, so PlayComputer's loop stops.
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
// After its shot has flown, a computer's field is still for this long (the pops and falls
// its opponent's window shows) before the shot counts as settled.
constexpr std::int32_t kSettleMs = 400;

}  // namespace

// A computer seat's field, its colours and when its shot lands and the next one goes.
struct TPuzzleTable::TComputer {
    // The field's Random points at this object's generator, so a TComputer must not be copied or
    // moved; it lives behind a unique_ptr.
    explicit TComputer(std::uint32_t seed) : random(seed) {
        field.Geometry = ComputerGeometry();
        field.Own = true;
        field.Random = &random;
        next = random.FirstColour();
    }

    TRandomSeq random;
    TField field;
    std::int32_t next = 1;
    TShot shot;
    // Clock is this computer's own time in ms. NextShot and Landing are deadlines on that clock,
    // and each is kNever when nothing is due.
    std::int64_t clock = 0, nextShot = kNever, landing = kNever;
    // What the field sent, relayed in order.
    std::deque<std::string> sent;
};

TPuzzleTable::TPuzzleTable(std::int32_t matchlength, std::uint32_t seed)
    : TArcadeTable(matchlength, seed), seed_(seed) {}

TPuzzleTable::~TPuzzleTable() = default;

// Level 1 (or below) gives 2400 ms, level 2 gives 1600 ms, and level 3 and above give 1000 ms.
std::int32_t TPuzzleTable::ShotMs(std::int32_t level) { return level >= 3 ? 1000 : level == 2 ? 1600 : 2400; }

TGeometry TPuzzleTable::ComputerGeometry() {
    TGeometry g;
    g.Left = 512;
    g.Top = 40;
    g.W = g.H = 32;
    g.Bottom = 542;
    g.Line = 338;
    return g;
}

TLauncher TPuzzleTable::ComputerLauncher() { return {592, 440, 40, 16, 96, 96}; }

const TField* TPuzzleTable::ComputerField(std::int32_t seat) const {
    return Valid(seat) && computers_[Slot(seat)] ? &computers_[Slot(seat)]->field : nullptr;
}

// Only Send is hooked, so the field's other hooks stay unset and what it sends waits in Sent until
// DrainComputer relays it. The lambda holds the raw object pointer, and that object is destroyed
// together with this hook when the slot is reset.
void TPuzzleTable::ComputerChanged(std::int32_t seat, bool computer) {
    auto& c = computers_[Slot(seat)];
    if (!computer) {
        c.reset();
        return;
    }
    // Each seat gets its own seed: a table seed of 100 gives 101 and 102. GameDecided later seeds
    // both computers with one shared seed.
    c = std::make_unique<TComputer>(seed_ + static_cast<std::uint32_t>(seat));
    TComputer* self = c.get();
    c->field.Hooks.Send = [self](const std::string& payload) { self->sent.push_back(payload); };
}

// Pauses left are kept across games. A computer's generator and next colour stay as the
// constructor or the last GameDecided left them. Its first shot comes one shot interval after its
// current clock.
void TPuzzleTable::GameBegins(TOutList&) {
    pausedMs_ = -1;
    playedMs_ = 0;
    level_ = 1;
    for (auto& c : computers_) {
        if (!c) continue;
        c->field.Clear();
        c->field.Queue.clear();
        c->field.Credit = 0;
        c->field.Running = true;
        c->sent.clear();
        c->landing = kNever;
        c->nextShot = c->clock + ShotMs(ChosenLevel());
    }
}

// A pause needs a running, unpaused game and a pause left for that seat, and only the other seat
// is told. Field messages pass whenever the phase is Playing, paused or not.
void TPuzzleTable::ReceiveOwn(std::int32_t seat, std::string_view payload, TOutList& out) {
    switch (ByteAt(payload, 0)) {
        case PauseCode:
            if (!Playing() || pausesLeft_[Slot(seat)] <= 0) break;
            --pausesLeft_[Slot(seat)];
            pausedMs_ = 0;
            To(out, Other(seat), Bytes(PauseCode));
            break;
        case Lost:
        case ShotCode:
        case FallenCode:
        case PlacedCode:
            if (phase_ == TPhase::Playing) FromField(out, seat, payload);
            break;
        default:
            break;
    }
}

// A shot and a placed garbage bubble are checked and then relayed, cut to 5 and 4 bytes. A loss
// goes to EndGame with the seat that sent it.
void TPuzzleTable::FromField(TOutList& out, std::int32_t seat, std::string_view payload) {
    const std::uint8_t code = ByteAt(payload, 0);
    const std::int32_t other = Other(seat);
    switch (code) {
        case Lost:
            EndGame(out, seat);
            return;
        case ShotCode:
            if (payload.size() < 5 || !ValidColour(ByteAt(payload, 1)) || !ValidAim(ByteAt(payload, 2)) ||
                !ValidCell(ByteAt(payload, 3), ByteAt(payload, 4)))
                return;
            To(out, other, std::string(payload.substr(0, 5)));
            return;
        case PlacedCode:
            if (payload.size() < 4 || !ValidGarbage(ByteAt(payload, 1)) || !ValidCell(ByteAt(payload, 2), ByteAt(payload, 3)))
                return;
            To(out, other, std::string(payload.substr(0, 4)));
            return;
        case FallenCode: {
            const std::int32_t colour = ByteAt(payload, 1);
            if (payload.size() < 2 || !ValidGarbage(colour)) return;
            // A computer opponent takes the garbage at once. Settle ends its animations, and
            // DrainComputer relays whatever its field sent while doing so.
            if (TComputer* c = computers_[Slot(other)].get()) {
                c->field.AddGarbage(colour);
                c->field.Settle();
                DrainComputer(out, other);
            } else {
                To(out, other, Bytes(FallenCode, {colour}));
            }
            return;
        }
        default:
            return;
    }
}

// Both computers are reseeded with the same seed, so they draw the same colour order. Their fields
// are cleared only when the next game begins.
void TPuzzleTable::GameDecided(std::uint32_t seed) {
    pausedMs_ = -1;
    for (auto& c : computers_)
        if (c) {
            c->field.Running = false;
            c->field.SetShotFlying(false);
            c->sent.clear();
            c->landing = c->nextShot = kNever;
            c->random.Seed(seed);
            c->next = c->random.FirstColour();
        }
}

void TPuzzleTable::Play(std::int32_t ms, TOutList& out) {
    if (Paused()) {
        // The computer stands still while the minute runs; the time after it is played.
        pausedMs_ += ms;
        // Example: paused at 59980 ms, a 50 ms call reaches 60030 ms, which ends the pause and
        // plays the remaining 30 ms.
        if (pausedMs_ < PauseMs) return;
        ms = pausedMs_ - PauseMs;
        pausedMs_ = -1;
        if (ms == 0) return;
    }
    playedMs_ += ms;
    // Under 90 s of play this is level 1, from 90 s level 2 and from 180 s level 3, and only a
    // rise is announced. Level_ sets a computer shot's flight speed, while the time between its
    // shots follows the chosen level.
    const std::int32_t level = std::min(3, 1 + playedMs_ / LevelMs);
    if (level > level_) {
        level_ = level;
        ToPersons(out, Bytes(LevelCode, {level_}));
    }
    for (std::int32_t seat = 1; seat <= 2; ++seat)
        if (TComputer* c = computers_[Slot(seat)].get()) PlayComputer(*c, seat, ms, out);
}

// Each message leaves the queue before it is relayed. Relaying garbage to a computer opponent
// drains that opponent, whose own falls can add garbage here and drain this seat again, so a
// nested drain must not see the message a second time. The loop stops as soon as the phase is no
// longer Playing.
void TPuzzleTable::DrainComputer(TOutList& out, std::int32_t seat) {
    TComputer* c = computers_[Slot(seat)].get();
    while (c && !c->sent.empty() && phase_ == TPhase::Playing) {
        const std::string payload = std::move(c->sent.front());
        c->sent.pop_front();
        FromField(out, seat, payload);
    }
}

// Jumps from deadline to deadline up to the end of this call. It drains after each event, so
// messages leave in time order and a decided game stops the loop.
void TPuzzleTable::PlayComputer(TComputer& c, std::int32_t seat, std::int32_t ms, TOutList& out) {
    const std::int64_t end = c.clock + ms;
    const auto drain = [&] { DrainComputer(out, seat); };
    while (Playing()) {
        const std::int64_t due = std::min(c.landing, c.nextShot);
        if (due > end) break;
        c.clock = due;
        // A landing is handled before a shot due at the same moment.
        if (due == c.landing) {
            c.landing = kNever;
            c.field.Place(c.shot.Landing.Column, c.shot.Landing.Row, c.shot.Colour);
            c.field.Settle();
        } else if (c.landing != kNever) {
            // The last shot still flies: the next goes once it has landed.
            c.nextShot = c.landing;
        } else {
            c.nextShot = c.clock + ShotMs(ChosenLevel());
            // Picks a random launcher frame from 1 to 43, and Plan fits the aim from it.
            const std::int32_t frame = 1 + static_cast<std::int32_t>(Draw() % kAims);
            const TGeometry& g = c.field.Geometry;
            const TPoint start = StartPoint(ComputerLauncher(), g.W, g.H, frame);
            c.shot = c.field.Plan(start, frame, c.next);
            // The computer's shot would settle under the line, so the field flashes, no further
            // shots are scheduled, and the loss is queued.
            if (c.shot.Loses) {
                c.nextShot = kNever;
                c.field.FlashAll();
                c.field.Settle();
                c.sent.push_back(Bytes(Lost));
            } else {
                // A bomb uses up one credit before the next colour is drawn with the credit that
                // is left.
                if (c.shot.Colour == kBomb && c.field.Credit > 0) --c.field.Credit;
                c.sent.push_back(Bytes(ShotCode, {c.shot.Colour, c.shot.Aim, c.shot.Landing.Column, c.shot.Landing.Row}));
                c.next = c.random.NextColour(c.field.Credit);
                c.field.SetShotFlying(true);
                // Example: with ShotMs 1000 and a 1200 ms flight, the landing falls at +1600 ms.
                // The shot due at +1000 is moved to +1600, the landing is placed first, and then
                // the shot goes.
                const std::int64_t flight =
                    std::int64_t(TFlight::Length(g, start, c.shot.Aim, c.shot.Landing.Column, c.shot.Landing.Row)) *
                    MoveInterval(level_);
                c.landing = c.clock + flight + kSettleMs;
            }
        }
        drain();
    }
    // Deadlines the loop did not reach (because the game stopped mid-call) are raised to the
    // clock, so none is left behind it.
    drain();
    c.clock = end;
    if (c.nextShot != kNever) c.nextShot = std::max(c.nextShot, end);
    if (c.landing != kNever) c.landing = std::max(c.landing, end);
}
