/*
 * Runs a two-seat falling-blocks table. Each well message reaches FromWell, which forwards it to
 * the other seat, counts cleared rows toward garbage and level-ups, and ends the game on a loss. A
 * computer seat owns a TOwnWell whose Send hook queues its messages in fromComputers_. Drain hands
 * those to FromWell in order after every computer event and every person's message. Play either
 * counts down a pause or advances each computer well on its own millisecond clock. GameDecided
 * halts the computer wells and reseeds them with the next game's seed.
 */
#include "games/board/QuadrelTable.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

using namespace QuadrelModel;

namespace {

// Garbage rows the other well gets for the rows one landing cleared.
std::int32_t GarbageFor(std::int32_t rows) {
    // One cleared row sends nothing, two send one, three send two, and four or more send four.
    if (rows < 2) return 0;
    return rows >= 4 ? 4 : rows - 1;
}

// Marks a timer that is off: std::min in PlayComputer never picks it while another timer is due,
// and the catch-up at the end of PlayComputer leaves it alone.
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

}  // namespace

// A computer seat's well and its plan for the falling piece.
struct TQuadrelTable::TComputer {
    // The well is built on pieces and garbage, which are declared before it and so are constructed
    // first; both generators start from the same seed.
    explicit TComputer(std::int32_t seed) : well(pieces, garbage) { Seed(seed); }
    void Seed(std::int32_t seed) {
        pieces.Init(seed, seed);
        garbage.Init(seed, seed);
    }

    TRandom pieces, garbage;
    TOwnWell well;
    TPlacement target;
    // A new piece came in since the last plan.
    bool fresh = false;
    // Rotations made toward the planned shape; the count stops the rotating after four tries.
    // Blocked is set once a sideways step fails, and it ends sideways moves for that piece.
    std::int32_t rotations = 0;
    bool blocked = false;
    // The well's own clock and when its tick, its next move and its position message are due.
    std::int64_t clock = 0;
    // Position messages stay off until the well's PositionTimer hook turns them on.
    std::int64_t nextTick = 0, nextMove = 0, nextPosition = kNever;
};

TQuadrelTable::TQuadrelTable(std::int32_t matchlength, std::int32_t seed)
    : TArcadeTable(matchlength, static_cast<std::uint32_t>(seed)), seed_(seed) {}

TQuadrelTable::~TQuadrelTable() = default;

// Level 3 or higher moves every 90 ms, level 2 every 180 ms, and any other level every 360 ms.
std::int32_t TQuadrelTable::MoveMs(std::int32_t level) { return level >= 3 ? 90 : level == 2 ? 180 : 360; }

void TQuadrelTable::ComputerChanged(std::int32_t seat, bool computer) {
    auto& c = computers_[Slot(seat)];
    if (!computer) {
        c.reset();
        return;
    }
    c = std::make_unique<TComputer>(seed_);
    // Every payload is queued rather than handled here, so it reaches FromWell through Drain in
    // the order sent; a new piece flags the seat for a fresh plan in ComputerMove.
    c->well.Hooks.Send = [this, seat](const std::string& payload) {
        if (ByteAt(payload, 0) == NewPieceCode) computers_[Slot(seat)]->fresh = true;
        fromComputers_.emplace_back(seat, payload);
    };
    TComputer* self = c.get();
    // Turning the timer on schedules a position message PositionMs after the well's own clock;
    // turning it off parks it at kNever.
    c->well.Hooks.PositionTimer = [self](bool on) { self->nextPosition = on ? self->clock + PositionMs : kNever; };
}

const TOwnWell* TQuadrelTable::ComputerWell(std::int32_t seat) const {
    // Null for an invalid seat and for a seat without a computer.
    return Valid(seat) && computers_[Slot(seat)] ? &computers_[Slot(seat)]->well : nullptr;
}

void TQuadrelTable::GameBegins(TOutList& out) {
    paused_ = false;
    lines_ = 0;
    rows_ = {};
    fromComputers_.clear();
    for (auto& c : computers_) {
        if (!c) continue;
        c->fresh = false;
        // The first tick and move are timed from each well's own clock, not from zero.
        c->nextTick = c->clock + TickMs;
        c->nextMove = c->clock + MoveMs(Level());
        c->well.Start(true);
        c->well.SetRunning(true);
    }
    // Forwards whatever the computer wells sent while starting.
    Drain(out);
}

void TQuadrelTable::ReceiveOwn(std::int32_t seat, std::string_view payload, TOutList& out) {
    switch (ByteAt(payload, 0)) {
        case Lost:
        case NewPieceCode:
        case FirstNext:
        case Position:
        case RowRemoved:
        case GarbageRow:
        case Exploded:
        case WeightLanded:
            // A well message counts only while a game is on, but the queue is drained either way
            // so nothing waits into the next message.
            if (phase_ == TPhase::Playing) FromWell(out, seat, payload);
            Drain(out);
            break;
        case Pause:
            // The first two bytes are forwarded, so a shorter payload is ignored; ready_ starts
            // from the computer seats.
            if (!Playing() || pausesLeft_[Slot(seat)] <= 0 || payload.size() < 2) break;
            --pausesLeft_[Slot(seat)];
            paused_ = true;
            pausedMs_ = 0;
            ready_ = Computers();
            To(out, Other(seat), std::string(payload.substr(0, 2)));
            // A computer seat is ready at once.
            if (Computer(Other(seat))) To(out, seat, Bytes(PauseReady, {1}));
            break;
        case PauseReady:
            if (!paused_) break;
            // Value 1 marks the sender ready and tells the other seat, and both seats ready ends
            // the pause; value 2 ends it at once.
            if (ByteAt(payload, 1) == 1) {
                ready_[Slot(seat)] = true;
                To(out, Other(seat), Bytes(PauseReady, {1}));
                if (ready_[0] && ready_[1]) EndPause(out);
            } else if (ByteAt(payload, 1) == 2) {
                EndPause(out);
            }
            break;
        default:
            break;
    }
}

void TQuadrelTable::FromWell(TOutList& out, std::int32_t seat, std::string_view payload) {
    const std::uint8_t code = ByteAt(payload, 0);
    if (code == Lost) {
        EndGame(out, seat);
        return;
    }
    To(out, Other(seat), std::string(payload));
    if (code == RowRemoved) {
        ++rows_[Slot(seat)];
        // The counter covers both wells, so rows from either seat bring the shared level-up
        // nearer.
        if (++lines_ % kLinesPerLevel == 0) LevelUp(out);
    } else if (code == NewPieceCode) {
        // The landing before this piece is over: its rows are counted.
        const std::int32_t garbage = GarbageFor(rows_[Slot(seat)]);
        rows_[Slot(seat)] = 0;
        // For example, three RowRemoved messages before the next NewPieceCode give GarbageFor(3) =
        // 2 rows to the other seat.
        for (std::int32_t n = 0; n < garbage && phase_ == TPhase::Playing; ++n) GarbageTo(out, Other(seat));
    }
}

void TQuadrelTable::GarbageTo(TOutList& out, std::int32_t seat) {
    // A computer well takes the row directly; a person's client is sent AddGarbage.
    if (auto& c = computers_[Slot(seat)])
        c->well.Garbage();
    else
        To(out, seat, Bytes(AddGarbage));
}

void TQuadrelTable::LevelUp(TOutList& out) {
    ToPersons(out, Bytes(LevelUpCode));
    for (auto& c : computers_)
        if (c) c->well.LevelUp();
}

void TQuadrelTable::GameDecided(std::uint32_t seed) {
    paused_ = false;
    seed_ = static_cast<std::int32_t>(seed);
    fromComputers_.clear();
    // Each computer well is halted and reseeded, so the next game starts from the new seed.
    for (auto& c : computers_)
        if (c) {
            c->well.Halt();
            c->Seed(seed_);
        }
}

void TQuadrelTable::EndPause(TOutList& out) {
    paused_ = false;
    ToPersons(out, Bytes(PauseReady, {2}));
}

// FromWell can make a computer well send more, such as after a garbage row; that is appended and
// handled in this same loop, and anything drained outside Playing is dropped.
void TQuadrelTable::Drain(TOutList& out) {
    while (!fromComputers_.empty()) {
        auto [seat, payload] = std::move(fromComputers_.front());
        fromComputers_.pop_front();
        if (phase_ == TPhase::Playing) FromWell(out, seat, payload);
    }
}

void TQuadrelTable::Play(std::int32_t ms, TOutList& out) {
    // During a pause the computer clocks do not advance; the pause ends once PauseMs of play time
    // has passed.
    if (paused_) {
        pausedMs_ += ms;
        if (pausedMs_ >= PauseMs) EndPause(out);
        return;
    }
    for (auto& c : computers_)
        if (c) PlayComputer(*c, ms, out);
}

void TQuadrelTable::PlayComputer(TComputer& c, std::int32_t ms, TOutList& out) {
    // Events run in time order up to end; on a tie a tick comes before a move and a move before a
    // position message. For example, with clock 0, ms 100 and nextMove 90, ticks fire at 30, 60
    // and 90, then the move at 90, and the tick at 120 waits.
    const std::int64_t end = c.clock + ms;
    while (Playing() && !c.well.Stopped) {
        const std::int64_t due = std::min({c.nextTick, c.nextMove, c.nextPosition});
        if (due > end) break;
        c.clock = due;
        if (due == c.nextTick) {
            c.nextTick += TickMs;
            c.well.Tick();
        } else if (due == c.nextMove) {
            c.nextMove += MoveMs(Level());
            ComputerMove(c);
        } else {
            c.nextPosition += PositionMs;
            c.well.SendPosition();
        }
        // Each event's messages are handled before the next event, so a loss stops the loop
        // through Playing().
        Drain(out);
    }
    c.clock = end;
    // Timers left behind (the game stopped, or the well did) are pulled up to end, so time that
    // passed unplayed does not come back as a burst of events.
    c.nextTick = std::max(c.nextTick, end);
    c.nextMove = std::max(c.nextMove, end);
    if (c.nextPosition != kNever) c.nextPosition = std::max(c.nextPosition, end);
}

void TQuadrelTable::ComputerMove(TComputer& c) {
    TOwnWell& well = c.well;
    if (well.Current == kNone) return;
    if (c.fresh) {
        c.fresh = false;
        c.rotations = 0;
        c.blocked = false;
        // The plan is made on a copy without the falling piece, so the piece does not count as
        // part of the stack it lands on.
        TWell stack = well.Well;
        stack.Remove(well.Current, well.X, well.Y);
        c.target = ChoosePlacement(stack, well.Current);
        // At the easy level every third piece or so goes wherever it fits.
        if (Level() == 1 && Draw() % 3 == 0) {
            std::vector<TPlacement> places;
            std::int32_t turned = well.Current;
            // Every rotation and every column from -3 to kColumns - 1 that ScorePlacement accepts
            // is a candidate, and one is drawn at random.
            for (std::int32_t r = 0; r < 4; ++r, turned = Rotated(turned))
                for (std::int32_t x = -3; x < kColumns; ++x) {
                    double score = 0;
                    if (ScorePlacement(stack, turned, x, score)) places.push_back({turned, x, score});
                }
            if (!places.empty()) c.target = places[Draw() % places.size()];
        }
    }
    // One action per call: rotate toward the target shape, then step toward its column, then fall.
    if (c.target.Shape != kNone && well.Current != c.target.Shape && c.rotations < 4) {
        ++c.rotations;
        well.Rotate();
    } else if (c.target.Shape != kNone && well.X != c.target.X && !c.blocked) {
        c.blocked = !well.StepSideways(well.X < c.target.X ? 1 : -1);
    } else if (Level() == 1) {
        (void)well.StepDown();
    } else {
        well.HardDrop();
    }
}
