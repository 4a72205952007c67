/*
 * Builds and drives the screen side of Zarvo over the board model in Board. TZarvo creates a
 * spinner row of TSpinCell objects and a TCardList that keeps one TCardData view per board card,
 * found by card id. Each view owns its cells, texts, timers and, on digit cards, a TCardSpinList.
 * Hall messages start a round, and the end of the spin timer calls SpinDone, which spins the
 * board, shows it and evaluates it. Presses mark cells through Board.Mark. A board change runs as
 * a chain of phases (fade out, fall, refill with fade in), each driven by its own timer, each
 * asking Board for the next step; Finish collapses whatever part of the chain is still running.
 */
#include "games/cards/Zarvo.h"

#include "core/Exception.h"
#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "games/cards/ZarvoTable.h"
#include "gfx/Components.h"

#include <algorithm>
#include <cmath>

using namespace ZarvoModel;

namespace {

// An empty name falls back to "font1", so a layout entry whose trailing font field is blank still
// gets a font.
TMyfont* FontNamed(const std::string& name, const std::string& fallback = "font1") {
    return EnsureFonts().GetFont(name.empty() ? fallback : name);
}

// The timer is returned disabled; callers enable it when its phase starts and free it with
// FreeObject. The timer argument of OnTimer is dropped, so the closure only sees what it captured.
TMyTimer* NewTimer(std::int32_t ms, std::function<void()> tick) {
    auto* timer = new TMyTimer;
    timer->SetInterval(ms);
    timer->OnTimer = [tick = std::move(tick)](TMyTimer*) { tick(); };
    return timer;
}

// Half-open test: the right and bottom edges are outside. For Hit {120, 230, 153, 264}, x = 153
// misses while x = 152 hits.
bool Inside(const TRect& r, std::int32_t x, std::int32_t y) {
    return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

// Cell sizes and where a cell's mark lies from its corner.
constexpr std::int32_t kCellW = 33, kCellH = 34, kMarkDx = -7, kMarkDy = -8;
// The texts of a card: the countdown, a cycling number, the big number, the points.
constexpr std::int32_t kCountW = 64, kCountH = 30, kCycleW = 64, kCycleH = 26, kPointsW = 34, kPointsH = 16;
// Offsets from the card's top left; the rect is 72 wide and 36 high.
constexpr TRect kBigNumber{100, 104, 172, 140};
// Card pictures lie under their texts, and marks and blurs lie over both.
constexpr std::int32_t kCardZ = 1, kTextZ = 2, kMarkZ = 3;

}  // namespace

// ---- TSpinCell, TSpinList ----------------------------------------------------------------

TSpinCell::TSpinCell(TZarvo& game, const TRect& rect, std::int32_t starX, std::int32_t starY, TMyfont* font) : Rect(rect) {
    Number = new TText(game.Screen, rect.Left, rect.Top, rect.Right, rect.Bottom, "", font, TText::KindMarqueeCentred);
    Number->SetZOrder(kTextZ);
    StarPicture = TMyImage::CreateForGame(game.Screen, "Star", game.GameNumber);
    StarPicture->SetPosition(rect.Left + starX, rect.Top + starY);
    StarPicture->Transparent = true;
    StarPicture->SetZOrder(kTextZ);
    StarPicture->Hide();
    // The random source captures game by reference, so a cell must not outlive its TZarvo. The
    // blur is stopped at once, so nothing moves before the first spin.
    Motion = std::make_unique<TSpinAnimation>(game.Screen, "Motion", TZarvo::MotionFrames, game.GameNumber, rect,
                                              [&game](std::int32_t n) { return game.RandomInt(n); });
    Motion->Sprite()->SetZOrder(kMarkZ);
    Motion->Stop();
}

TSpinCell::~TSpinCell() {
    Motion.reset();
    FreeObject(Number);
    FreeObject(StarPicture);
}

void TSpinCell::Start() {
    Number->Hide();
    StarPicture->Hide();
    Motion->Start();
}

void TSpinCell::Stop() { Motion->Stop(); }

// A star shows the star picture, 0 shows nothing, and any other value shows its number; Used hides
// both. Example: Value 7 with Used false shows "7"; with Used true the text stays "7" but is
// hidden.
void TSpinCell::Show(const TSpinner& spinner) {
    const bool star = spinner.Value == Star;
    SetShown(StarPicture, star && !spinner.Used);
    Number->SetText(star || spinner.Value == 0 ? std::string() : std::to_string(spinner.Value));
    SetShown(Number, !star && !spinner.Used && spinner.Value != 0);
}

TSpinList::TSpinList(TZarvo& game) {
    // Fields are read in order x, y, width, height, gap, star x, star y; whatever follows is the
    // font name.
    TLayoutEntry at(game.GameName, "Spinner");
    const std::int32_t x = at.NextInt(0), y = at.NextInt(0), w = at.NextInt(40), h = at.NextInt(40), gap = at.NextInt(0),
                       starX = at.NextInt(0), starY = at.NextInt(0);
    TMyfont* font = FontNamed(at.Rest());
    for (std::int32_t i = 0; i < Spinners; ++i) {
        // Example: x = 10, w = 40, gap = 5 puts cell 2 at left 10 + 2 * 45 = 100.
        const std::int32_t left = x + i * (w + gap);
        cells_[static_cast<std::size_t>(i)] = std::make_unique<TSpinCell>(game, TRect{left, y, left + w, y + h}, starX, starY, font);
    }
}

void TSpinList::Start() {
    for (auto& cell : cells_) cell->Start();
}

void TSpinList::Stop() {
    for (auto& cell : cells_) cell->Stop();
}

void TSpinList::Show(const TBoard& board) {
    // Board.Spins() is indexed by cell position, so it must hold at least as many spinners as
    // cells_.
    for (std::size_t i = 0; i < cells_.size(); ++i) cells_[i]->Show(board.Spins()[i]);
}

// ---- TCardSpinList -----------------------------------------------------------------------

TCardSpinList::TCardSpinList(TZarvo& game, bool small, std::int32_t left, std::int32_t top) {
    TLayoutEntry at(game.GameName, small ? "SmallCardSpinner" : "LargeCardSpinner");
    // The count is clamped to 1..9, so a missing or out-of-range value still gives at least one
    // spinner.
    const std::int32_t count = std::clamp(at.NextInt(3), 1, 9), x = at.NextInt(0), y = at.NextInt(0), w = at.NextInt(30),
                       h = at.NextInt(30), gap = at.NextInt(0);
    TMyfont* font = FontNamed(at.Rest());
    for (std::int32_t i = 0; i < count; ++i) {
        auto spinner = std::make_unique<TCardSpinData>();
        spinner->Rect = {x + i * (w + gap), y, x + i * (w + gap) + w, y + h};
        // Rect stays relative to the card so MoveTo can re-place it; abs is only the first
        // placement.
        const TRect abs{left + spinner->Rect.Left, top + spinner->Rect.Top, left + spinner->Rect.Right, top + spinner->Rect.Bottom};
        spinner->Number = new TText(game.Screen, abs.Left, abs.Top, abs.Right, abs.Bottom, "", font, TText::KindMarqueeCentred);
        spinner->Number->SetZOrder(kTextZ);
        spinner->Motion = std::make_unique<TSpinAnimation>(game.Screen, "SmallMotion", TZarvo::SmallMotionFrames,
                                                           game.GameNumber, abs,
                                                           [&game](std::int32_t n) { return game.RandomInt(n); });
        spinner->Motion->Sprite()->SetZOrder(kMarkZ);
        Spinners.push_back(std::move(spinner));
    }
}

TCardSpinList::~TCardSpinList() {
    for (auto& s : Spinners) {
        s->Motion.reset();
        FreeObject(s->Number);
    }
}

// The digit sits at the rect's corner and the blur is centred in it. Example: a rect 30 wide and a
// sprite 20 wide give an x offset of 5.
void TCardSpinList::MoveTo(std::int32_t left, std::int32_t top) {
    for (auto& s : Spinners) {
        s->Number->SetPosition(left + s->Rect.Left, top + s->Rect.Top);
        TMyimagelist* sprite = s->Motion->Sprite();
        s->Motion->SetPosition(left + s->Rect.Left + (s->Rect.Width() - sprite->Width()) / 2,
                               top + s->Rect.Top + (s->Rect.Height() - sprite->Height()) / 2);
    }
}

void TCardSpinList::Stop() {
    for (auto& s : Spinners) s->Motion->Stop();
}

// Spinners past the end of digits get an empty text, and digits past the spinner count are
// ignored.
void TCardSpinList::Show(const std::vector<std::int32_t>& digits) {
    Stop();
    for (std::size_t i = 0; i < Spinners.size(); ++i) {
        Spinners[i]->Number->SetText(i < digits.size() ? std::to_string(digits[i]) : std::string());
        Spinners[i]->Number->Show();
    }
}

void TCardSpinList::Hide() {
    for (auto& s : Spinners) {
        s->Motion->Stop();
        s->Number->Hide();
    }
}

// ---- TCardData ---------------------------------------------------------------------------

TCardData::TCardData(TZarvo& game, const TCard& card, std::int32_t left, std::int32_t top)
    : Id(card.Id), Top(top), Left(left), game_(game) {
    TMygfx* screen = game.Screen;
    const TKind& kind = card.Info();
    // Frames are added in order, one per kind of the card's size, and the card's Kind selects the
    // frame shown.
    Picture = TMyimagelist::Create(screen, left, top);
    const std::string base = card.Small ? "CardSmall" : "CardBig";
    for (std::int32_t k = 1; k <= (card.Small ? SmallKinds : BigKinds); ++k)
        Picture->AddFrameNamed(GameKey(game.GameNumber, base + std::to_string(k)));
    Picture->Transparent = true;
    Picture->ShowFrame(card.Kind);
    Picture->SetZOrder(kCardZ);
    // Only as many cells are made as both the card and its kind's positions have, so a view never
    // has more cells than its card.
    for (std::size_t k = 0; k < card.Cells.size() && k < kind.CellAt.size(); ++k) {
        TCellData cell;
        cell.At = kind.CellAt[k];
        const std::int32_t x = left + cell.At.X, y = top + cell.At.Y;
        // Example: a card at (100, 200) with a cell at At (20, 30) gets Hit {120, 230, 153, 264}.
        cell.Hit = {x, y, x + kCellW, y + kCellH};
        cell.Number = new TText(screen, x, y, x + kCellW, y + kCellH, std::to_string(card.Cells[k].Number),
                                game.Cards ? game.Cards->CellFont() : FontNamed(""), TText::KindMarqueeCentred);
        cell.Number->SetZOrder(kTextZ);
        // The mark lies 7 left and 8 above the cell's corner, with frames Cell1 to Cell3 in that
        // order.
        cell.Mark = TMyimagelist::Create(screen, x + kMarkDx, y + kMarkDy);
        for (std::int32_t f = 1; f <= 3; ++f) cell.Mark->AddFrameNamed(GameKey(game.GameNumber, "Cell" + std::to_string(f)));
        cell.Mark->Transparent = true;
        cell.Mark->SetZOrder(kMarkZ);
        cell.Mark->Hide();
        Cells.push_back(cell);
    }
    // Makes a text placed from the card's corner at text depth; the ones kept are gathered into
    // parts_ below and freed through it.
    const auto text = [&](std::int32_t dx, std::int32_t dy, std::int32_t w, std::int32_t h, const char* font,
                          std::int32_t kindOfText) {
        auto* t = new TText(screen, left + dx, top + dy, left + dx + w, top + dy + h, "", FontNamed(font), kindOfText);
        t->SetZOrder(kTextZ);
        return t;
    };
    switch (kind.Effect) {
        case TEffect::Countdown: {
            const TPoint at = CountdownAt(card.Small);
            CountdownText = text(at.X, at.Y, kCountW, kCountH, "font24", TText::KindPlain);
            CountdownText->SetText(std::to_string(card.Countdown));
            const std::int32_t id = Id;
            // Each tick asks the board to count this card down; when the board returns false the
            // timer disables itself. Id is copied so the closure does not depend on the view's
            // field.
            CountdownTimer = NewTimer(kind.CountMs, [this, id] {
                if (!game_.Board.CountDown(id)) {
                    CountdownTimer->SetEnabled(false);
                    return;
                }
                // The card may already have left the board, so the text is only refreshed while
                // Find still returns it.
                if (const TCard* c = game_.Board.Find(id)) CountdownText->SetText(std::to_string(c->Countdown));
            });
            CountdownTimer->SetEnabled(true);
            break;
        }
        case TEffect::Cycling: {
            for (std::size_t k = 0; k < CycleTexts.size(); ++k)
                CycleTexts[k] = text(CyclingX, CyclingTops[k], kCycleW, kCycleH, "font6", TText::KindPlain);
            BigNumber = text(kBigNumber.Left, kBigNumber.Top, kBigNumber.Width(), kBigNumber.Height(), "font24",
                             TText::KindMarqueeCentred);
            const std::int32_t id = Id;
            // Every 200 ms the board advances this card's cycle and the texts are redrawn from the
            // board's copy.
            CycleTimer = NewTimer(TZarvo::CycleMs, [this, id] {
                game_.Board.Cycle(id);
                if (const TCard* c = game_.Board.Find(id)) ShowCycle(*c);
            });
            CycleTimer->SetEnabled(true);
            // Fills the texts at once so the card does not show empty numbers until the first
            // tick.
            ShowCycle(card);
            break;
        }
        case TEffect::Share:
            // ShareRect is taken as left, top, right, bottom.
            ShareText = text(ShareRect[0], ShareRect[1], ShareRect[2] - ShareRect[0], ShareRect[3] - ShareRect[1], "font37",
                             TText::KindMarqueeCentred);
            ShowShare(card);
            break;
        case TEffect::Digits:
            Spinners = std::make_unique<TCardSpinList>(game, card.Small, left, top);
            break;
        default:
            break;
    }
    PointsText = text(kind.PointsAt.X, kind.PointsAt.Y, kPointsW, kPointsH, "fontcc4", TText::KindPlain);
    // A kind worth 0 points shows an empty text, not "0".
    PointsText->SetText(kind.Points ? std::to_string(kind.Points) : std::string());
    // Only the optional texts that exist go into parts_, so MoveTo, ShowParts, HideParts and the
    // destructor can treat them alike. Timers, cells and card spinners are handled on their own.
    for (TMygfx* part : {static_cast<TMygfx*>(CountdownText), static_cast<TMygfx*>(BigNumber),
                         static_cast<TMygfx*>(ShareText), static_cast<TMygfx*>(PointsText)})
        if (part) parts_.push_back(part);
    for (TText* t : CycleTexts)
        if (t) parts_.push_back(t);
}

// Timers are freed before the texts their ticks write, and the card spinners before the picture.
TCardData::~TCardData() {
    Spinners.reset();
    FreeObject(CountdownTimer);
    FreeObject(CycleTimer);
    for (TMygfx* part : parts_) FreeObject(part);
    for (TCellData& cell : Cells) {
        FreeObject(cell.Number);
        FreeObject(cell.Mark);
    }
    FreeObject(Picture);
}

void TCardData::MoveTo(std::int32_t left, std::int32_t top) {
    // The shift comes from the picture's current place; cell numbers, marks and parts move by it.
    // Hit rects are rebuilt from At, and the Top field is left to the fall code.
    const std::int32_t dx = left - Picture->Left(), dy = top - Picture->Top();
    Left = left;
    Picture->SetPosition(left, top);
    for (TCellData& cell : Cells) {
        cell.Number->SetPosition(cell.Number->Left() + dx, cell.Number->Top() + dy);
        cell.Mark->SetPosition(cell.Mark->Left() + dx, cell.Mark->Top() + dy);
        cell.Hit = {left + cell.At.X, top + cell.At.Y, left + cell.At.X + kCellW, top + cell.At.Y + kCellH};
    }
    for (TMygfx* part : parts_) part->SetPosition(part->Left() + dx, part->Top() + dy);
    if (Spinners) Spinners->MoveTo(left, top);
}

void TCardData::SetLevel(std::int32_t level) {
    Picture->SetAlphaLevel(level);
    // Repaints only a showing picture, so fading a hidden card costs no redraw.
    if (Picture->IsShowing()) Picture->Invalidate(Picture->AbsRect());
}

void TCardData::ShowParts(const TCard& card) {
    Picture->Show();
    for (std::size_t k = 0; k < Cells.size() && k < card.Cells.size(); ++k) {
        const TCell& c = card.Cells[k];
        // A marked cell hides its number. An unmarked markable one shows mark frame 1, and any
        // other mark hides.
        SetShown(Cells[k].Number, !c.Marked);
        if (!c.Marked && c.Markable) {
            Cells[k].Mark->ShowFrame(1);
            Cells[k].Mark->Show();
        } else {
            Cells[k].Mark->Hide();
        }
    }
    for (TMygfx* part : parts_) part->Show();
    if (Spinners) {
        // With no digits yet the card's spinners blur; otherwise they stop on the board's digits.
        if (card.Digits.empty()) {
            for (auto& s : Spinners->Spinners) {
                s->Number->Hide();
                s->Motion->Start();
            }
        } else {
            Spinners->Show(card.Digits);
        }
    }
}

void TCardData::HideParts() {
    for (TCellData& cell : Cells) {
        cell.Number->Hide();
        cell.Mark->Hide();
    }
    for (TMygfx* part : parts_) part->Hide();
    if (Spinners) Spinners->Hide();
}

// Timers are disabled, not freed, so the view can still be destroyed safely later.
void TCardData::StopClocks() {
    if (CountdownTimer) CountdownTimer->SetEnabled(false);
    if (CycleTimer) CycleTimer->SetEnabled(false);
    if (Spinners) Spinners->Stop();
}

void TCardData::Completed(const TCard& card) {
    // Clocks stop first so no tick overwrites the final values written next.
    StopClocks();
    if (CountdownText) CountdownText->SetText(std::to_string(card.Countdown));
    if (Spinners) Spinners->Show(card.Digits);
    if (ShareText) ShowShare(card);
    if (CycleTimer) ShowCycle(card);
}

void TCardData::ShowShare(const TCard& card) {
    if (ShareText) ShareText->SetText(std::to_string(card.Share));
}

void TCardData::ShowCycle(const TCard& card) {
    for (std::size_t k = 0; k < CycleTexts.size(); ++k)
        if (CycleTexts[k]) CycleTexts[k]->SetText(std::to_string(card.Cycle[k]));
    if (BigNumber)
        BigNumber->SetText(std::to_string(card.Cycle[static_cast<std::size_t>(std::clamp(card.Current, 1, CyclingCount) - 1)]));
}

// ---- TCardList ---------------------------------------------------------------------------

TCardList::TCardList(TZarvo& game) : game_(game) {
    TLayoutEntry at(game.GameName, "Cards");
    // Fields x, y, column step and row step are read with defaults 190; the rest is the cell font.
    const std::int32_t x = at.NextInt(0), y = at.NextInt(0), column = at.NextInt(190), row = at.NextInt(190);
    cellFont_ = FontNamed(at.Rest());
    for (std::int32_t place = 1; place <= Places; ++place) {
        // Places run down each column first. Example: place 5 gives column 1 and row 1, so with
        // the defaults its rect starts at (x + 190, y + 190).
        const std::int32_t c = (place - 1) / 3, r = (place - 1) % 3;
        places_[static_cast<std::size_t>(place - 1)] = {x + c * column, y + r * row, x + c * column + column, y + r * row + row};
    }
    // All three timers start disabled; each phase enables its own timer.
    FadeOutTimer = NewTimer(FadeMs, [this] { FadeOutTick(); });
    FallTimer = NewTimer(FallMs, [this] { FallTick(); });
    FadeInTimer = NewTimer(FadeMs, [this] { FadeInTick(); });
}

TCardList::~TCardList() {
    // Timers stop and views go before the timers are freed, so no tick can reach a freed view.
    Stop();
    views_.clear();
    FreeObject(FadeOutTimer);
    FreeObject(FallTimer);
    FreeObject(FadeInTimer);
}

// Linear search by id; an id with no view gives null, and callers skip it.
TCardData* TCardList::View(std::int32_t id) const {
    for (const auto& v : views_)
        if (v->Id == id) return v.get();
    return nullptr;
}

void TCardList::Stop() {
    for (TMyTimer* t : {FadeOutTimer, FallTimer, FadeInTimer})
        if (t) t->SetEnabled(false);
    for (const auto& v : views_) v->StopClocks();
}

void TCardList::Clear() {
    Stop();
    views_.clear();
    phase_ = Idle;
}

// New views start with their parts hidden and only the picture shown at level 1; ArriveAll later
// shows the rest. Ids the board cannot find are skipped.
void TCardList::Make(const std::vector<std::int32_t>& made) {
    for (const std::int32_t id : made) {
        const TCard* card = game_.Board.Find(id);
        if (!card) continue;
        const TRect place = PlaceRect(card->Place);
        auto view = std::make_unique<TCardData>(game_, *card, place.Left, place.Top);
        view->HideParts();
        view->SetLevel(1);
        view->Picture->Show();
        views_.push_back(std::move(view));
    }
}

void TCardList::Arrive(const std::vector<std::int32_t>& made) {
    Make(made);
    phase_ = FadingIn;
    // The fade-in runs level_ from 1 up to Levels, one step every 15 ms: 31 ticks.
    level_ = 1;
    FadeInTimer->SetEnabled(true);
}

void TCardList::StartChange() {
    // With nothing going the fade-out is skipped and the change starts at the fall, which may in
    // turn fall through to the refill and then to Idle.
    if (!game_.Board.StartGoing()) {
        StartFall();
        return;
    }
    for (const TCard& card : game_.Board.Cards()) {
        if (card.State != ZarvoModel::TState::Going) continue;
        if (TCardData* view = View(card.Id)) {
            view->HideParts();
            view->StopClocks();
            view->SetLevel(Levels);
        }
    }
    phase_ = FadingOut;
    level_ = Levels;
    FadeOutTimer->SetEnabled(true);
}

void TCardList::FadeOutTick() {
    // A tick that comes after the timer was disabled, for example by Finish, does nothing.
    if (!FadeOutTimer->GetEnabled()) return;
    --level_;
    for (const TCard& card : game_.Board.Cards())
        if (card.State == ZarvoModel::TState::Going)
            if (TCardData* view = View(card.Id)) view->SetLevel(level_);
    // level_ starts at 32 and drops each tick, so the fade ends on the 31st tick at level 1, and
    // then the cards are removed.
    if (level_ > 1) return;
    FadeOutTimer->SetEnabled(false);
    RemoveGone();
    StartFall();
}

void TCardList::RemoveGone() {
    // Views are dropped when the board lacks the card or it is going, and only then does the board
    // drop its own going cards.
    std::erase_if(views_, [this](const std::unique_ptr<TCardData>& v) {
        const TCard* card = game_.Board.Find(v->Id);
        return !card || card->State == ZarvoModel::TState::Going;
    });
    game_.Board.RemoveGone();
}

void TCardList::StartFall() {
    const std::vector<TFall> falls = game_.Board.Fall();
    if (falls.empty()) {
        StartRefill();
        return;
    }
    for (const TFall& f : falls)
        if (TCardData* view = View(f.Id)) {
            view->FallTarget = PlaceRect(f.To).Top;
            // The distance is split over 20 ticks. Example: from top 200 to 580 the step is 19.
            // Top is a double, so fractional steps add up and are rounded only when moved.
            view->FallStep = (view->FallTarget - view->Top) / FallTicks;
        }
    fallTick_ = 0;
    phase_ = Falling;
    FallTimer->SetEnabled(true);
}

void TCardList::FallTick() {
    if (!FallTimer->GetEnabled()) return;
    ++fallTick_;
    for (const TCard& card : game_.Board.Cards()) {
        if (card.State != ZarvoModel::TState::Falling) continue;
        if (TCardData* view = View(card.Id)) {
            view->Top += view->FallStep;
            view->MoveTo(view->Left, static_cast<std::int32_t>(std::lround(view->Top)));
        }
    }
    // After the 20th tick Land snaps each card to its place, so rounding drift is not kept.
    if (fallTick_ < FallTicks) return;
    FallTimer->SetEnabled(false);
    Land();
    StartRefill();
}

// Only falling cards move; each is set to the exact rect of its board place, then the board is
// told the fall has ended.
void TCardList::Land() {
    for (const TCard& card : game_.Board.Cards()) {
        if (card.State != ZarvoModel::TState::Falling) continue;
        if (TCardData* view = View(card.Id)) {
            const TRect place = PlaceRect(card.Place);
            view->Top = place.Top;
            view->MoveTo(place.Left, place.Top);
        }
    }
    game_.Board.Landed();
}

void TCardList::StartRefill() {
    const std::vector<std::int32_t> made = game_.Board.Refill();
    // When the board makes no cards the change ends here in Idle, with no fade-in.
    if (made.empty()) {
        phase_ = Idle;
        return;
    }
    Arrive(made);
}

void TCardList::FadeInTick() {
    if (!FadeInTimer->GetEnabled()) return;
    ++level_;
    for (const TCard& card : game_.Board.Cards())
        if (card.State == ZarvoModel::TState::Coming)
            if (TCardData* view = View(card.Id)) view->SetLevel(level_);
    // At Levels the fade-in ends and the new cards become whole.
    if (level_ >= Levels) ArriveAll();
}

void TCardList::ArriveAll() {
    FadeInTimer->SetEnabled(false);
    for (const TCard& card : game_.Board.Cards()) {
        if (card.State != ZarvoModel::TState::Coming) continue;
        if (TCardData* view = View(card.Id)) {
            // Level 0 leaves the picture unfaded, and ShowParts then shows its cells and texts.
            view->SetLevel(0);
            view->ShowParts(card);
        }
    }
    game_.Board.Arrived();
    phase_ = Idle;
}

void TCardList::Finish() {
    // Runs the remaining steps of a change at once. A fade-out still removes its cards; the
    // board's fall list is ignored because Land places cards straight at their places. A fall
    // lands and refills, and a fade-in only completes.
    if (phase_ == Idle) return;
    for (TMyTimer* t : {FadeOutTimer, FallTimer, FadeInTimer}) t->SetEnabled(false);
    if (phase_ == FadingOut) {
        RemoveGone();
        (void)game_.Board.Fall();
        phase_ = Falling;
    }
    if (phase_ == Falling) {
        Land();
        Make(game_.Board.Refill());
    }
    ArriveAll();
}

// ---- TZarvo ------------------------------------------------------------------------------

TZarvo::TZarvo(const TGameParams& params) : TSpinHallGame(params) {
    // Board randomness goes through the game's RandomInt, so board and views share one source.
    Board.Random = [this](std::int32_t n) { return RandomInt(n); };
}

TZarvo::~TZarvo() = default;

void TZarvo::SetupIdentity() {
    GameName = "Zarvo";
    BannerSlot = 24;
    DumpFile = "Zarvo.txt";
}

void TZarvo::CreateGameControls() {
    const std::string& section = GameName;
    CreateSpinControls("ReservedArea", ReservedArea, SpinMs);
    // Reads the same layout entries as TCardSpinList, with defaults 3 and 4, clamped to 1..9.
    Board.SmallDigits = std::clamp(TLayoutEntry(section, "SmallCardSpinner").NextInt(3), 1, 9);
    Board.LargeDigits = std::clamp(TLayoutEntry(section, "LargeCardSpinner").NextInt(4), 1, 9);
    ScoreText = TText::Create2(Screen, section, "ScoreText");
    SpinCount = TText::Create2(Screen, section, "SpinCount");
    // Cards is made before Spins; TCardData reads Cards for its cell font, so views made after
    // this use the list's font.
    Cards = std::make_unique<TCardList>(*this);
    Spins = std::make_unique<TSpinList>(*this);
    BonusStarPicture = TMyImage::CreateForGame(Screen, "Star", GameNumber);
    TLayoutEntry star(section, "BonusStar");
    // x is read into sx first because argument order is unspecified, and this keeps the reads as x
    // then y.
    const std::int32_t sx = star.NextInt(0);
    BonusStarPicture->SetPosition(sx, star.NextInt(0));
    BonusStarPicture->Transparent = true;
    BonusStarPicture->Hide();
    ShowScore();
    SpinCount->SetText("");
}

void TZarvo::BeforeClose() {
    // Nothing to stop when the controls were never made.
    if (!controls_) return;
    StopSpin(false);
    Cards->Stop();
}

void TZarvo::FreeGameControls() {
    // When FreeSpinControls returns false nothing is freed. The pointers are nulled after freeing
    // so ShowScore and ShowBonusStar find no stale object.
    if (!FreeSpinControls()) return;
    Cards.reset();
    Spins.reset();
    FreeObject(BonusStarPicture);
    FreeObject(ScoreText);
    FreeObject(SpinCount);
    BonusStarPicture = nullptr;
    ScoreText = SpinCount = nullptr;
}

// ---- The hall's messages -----------------------------------------------------------------

std::size_t TZarvo::CheckMessageBingoInit(const std::string& text) const {
    // Zarvo's part of the init is one byte; an empty text throws, and 1 is the length it takes.
    if (text.empty()) throw Exception("Hall message: Zarvo's spins are missing");
    return 1;
}

// The byte is read unsigned, so 0xC8 gives 200 spins and not a negative number.
void TZarvo::DoMessageBingoInit(std::string& text) { Board.SpinsPerRound = static_cast<std::uint8_t>(text[0]); }

void TZarvo::DoGameStartMessage(std::string&) {
    // Only a user who bought the round and has controls plays it.
    if (!Bought || !controls_) return;
    // Any change still running ends first, so the new round starts from a settled board.
    Cards->Finish();
    // The round's start emptied the top-10 table.
    Board.SetLeader(LeaderScore());
    std::vector<std::int32_t> made;
    // With old cards on the board they go first through a change; otherwise the cards NewRound
    // made simply arrive.
    const bool old = Board.NewRound(made);
    ShowBonusStar();
    ShowScore();
    ShowSpinCount(Board.SpinsLeft());
    if (old)
        Cards->StartChange();
    else
        Cards->Arrive(made);
    // The spin starts after the change, so Running() selects SpinChangeMs (1400 ms) over SpinMs
    // (1200 ms).
    StartSpin();
}

void TZarvo::DoGameEndMessage() {
    if (!controls_) return;
    StopSpin(false);
    Board.StopClocks();
    // Card clocks stop on both sides, so no countdown or cycle changes after the final score is
    // sent.
    for (const auto& view : Cards->Views()) view->StopClocks();
    (void)SendFinal(Board.Score());
}

void TZarvo::Top10Changed() {
    if (!Bought || !controls_) return;
    Board.SetLeader(LeaderScore());
    for (const TCard& card : Board.Cards())
        if (!card.Small && card.Info().Effect == TEffect::Share && !card.Frozen) {
            if (TCardData* view = Cards->View(card.Id)) view->ShowShare(card);
            break;
        }
}

std::int32_t TZarvo::LeaderScore() const {
    const TTop10List& list = Top10->List();
    const TTop10User* leader = list.Count() > 0 ? list.Items(0) : nullptr;
    return leader ? leader->Score : 0;
}

// ---- Spins -------------------------------------------------------------------------------

void TZarvo::StartSpin() {
    // The interval is set while the timer is disabled, then the timer is enabled again.
    SpinTimer->SetEnabled(false);
    SpinTimer->SetInterval(Cards->Running() ? SpinChangeMs : SpinMs);
    SpinTimer->SetEnabled(true);
    Spins->Start();
    SpinSound(true);
}

void TZarvo::StopReels() {
    if (Spins) Spins->Stop();
}

void TZarvo::SpinDone() {
    SpinTimer->SetEnabled(false);
    // A running change is finished before Board.Spin, so the views match the board that gets
    // evaluated.
    Cards->Finish();
    StopSpin(false);
    SpinSound(false);
    // A user who has not bought the round sees the spin stop but gets no result.
    if (!Bought) return;
    Board.Spin();
    Spins->Show(Board);
    Evaluate();
}

void TZarvo::Evaluate() {
    const TNext next = Board.Evaluate();
    ShowCells();
    ShowBonusStar();
    // Mark waits for presses; Spin sends progress, counts down and starts a change with the next
    // spin; RoundOver sends the final score.
    switch (next) {
        case TNext::Mark:
            InputActive = true;
            return;
        case TNext::Spin:
            InputActive = false;
            SendProgress(Board.Score());
            ShowSpinCount(Board.SpinsLeft());
            Cards->StartChange();
            StartSpin();
            return;
        case TNext::RoundOver:
            EndOwnRound(Board.Score());
            return;
    }
}

void TZarvo::ShowScore() {
    if (ScoreText) ScoreText->SetText(FillPlaceholders(std::to_string(Board.Score()), GameText("ScoreText")));
}

void TZarvo::ShowBonusStar() { SetShown(BonusStarPicture, Board.BonusStar()); }

void TZarvo::ShowCells() {
    for (const TCard& card : Board.Cards()) {
        // Cards going or coming are skipped, since their parts are hidden while they fade.
        if (card.State == ZarvoModel::TState::Going || card.State == ZarvoModel::TState::Coming) continue;
        TCardData* view = Cards->View(card.Id);
        if (!view) continue;
        for (std::size_t k = 0; k < view->Cells.size() && k < card.Cells.size(); ++k) {
            const TCell& c = card.Cells[k];
            TCellData& cell = view->Cells[k];
            SetShown(cell.Number, !c.Marked);
            if (!c.Marked && c.Markable) {
                cell.Mark->ShowFrame(1);
                cell.Mark->Show();
            } else {
                cell.Mark->Hide();
            }
        }
    }
}

// ---- The pointer -------------------------------------------------------------------------

bool TZarvo::CellAt(std::int32_t x, std::int32_t y, std::int32_t& id, std::int32_t& cell) const {
    // The first hit in the board's card order wins; cell is an index into the view's Cells.
    for (const TCard& card : Board.Cards()) {
        if (card.State == ZarvoModel::TState::Going || card.State == ZarvoModel::TState::Coming) continue;
        const TCardData* view = Cards->View(card.Id);
        if (!view) continue;
        for (std::size_t k = 0; k < view->Cells.size(); ++k)
            if (Inside(view->Cells[k].Hit, x, y)) {
                id = card.Id;
                cell = static_cast<std::int32_t>(k);
                return true;
            }
    }
    return false;
}

void TZarvo::PointerMove(std::int32_t x, std::int32_t y) {
    if (!controls_ || !InputActive) return;
    // Resets every mark first, so the hover frame of the previous cell goes away.
    ShowCells();
    std::int32_t id = 0, k = 0;
    if (!CellAt(x, y, id, k)) return;
    const TCard* card = Board.Find(id);
    // card is non-null because CellAt only returns ids of board cards, and k is in range because
    // views never have more cells than their card.
    const TCell& c = card->Cells[static_cast<std::size_t>(k)];
    // Hover shows only on unmarked cells the user may mark: frame 3 for a markable cell, frame 2
    // when the board lets any cell be marked.
    if (c.Marked || !(c.Markable || Board.AnyCell())) return;
    TCellData& cell = Cards->View(id)->Cells[static_cast<std::size_t>(k)];
    cell.Number->Hide();
    cell.Mark->ShowFrame(c.Markable ? 3 : 2);
    cell.Mark->Show();
}

void TZarvo::PointerDown(TShiftState shift, std::int32_t x, std::int32_t y, bool& handled) {
    if (!controls_) return;
    // A press strictly inside the reserved area, while the message background exists and is
    // hidden, is marked handled whether or not it marks anything.
    if (MessageBackground && !MessageBackground->Visible() && x > ReservedArea.Left && x < ReservedArea.Right &&
        y > ReservedArea.Top && y < ReservedArea.Bottom)
        handled = true;
    if (!InputActive || !Bought || Closing() || !(shift & ssLeft)) return;
    std::int32_t id = 0, k = 0;
    if (!CellAt(x, y, id, k)) return;
    // The board decides whether the mark counts; nothing changes on screen when it does not.
    const TMark mark = Board.Mark(id, k);
    if (!mark.Made) return;
    TCardData* view = Cards->View(id);
    view->Cells[static_cast<std::size_t>(k)].Number->Hide();
    view->Cells[static_cast<std::size_t>(k)].Mark->Hide();
    // Spinner numbers start at 1, and 0 means none; Cell takes the 1-based number and Spins() the
    // 0-based index.
    if (mark.Spinner) Spins->Cell(mark.Spinner).Show(Board.Spins()[static_cast<std::size_t>(mark.Spinner - 1)]);
    if (mark.Completed) {
        const TCard& card = *Board.Find(id);
        view->Completed(card);
        // An extra-spin card changes the spins left, so the count is redrawn.
        if (card.Info().Effect == TEffect::ExtraSpin) ShowSpinCount(Board.SpinsLeft());
    }
    ShowScore();
    // Evaluate decides after each mark whether input stays on, the next spin comes or the round
    // ends.
    Evaluate();
}

// Each call gives a new TZarvoTable seeded with seed.
std::unique_ptr<THallTable> TZarvo::OfflineTable(std::uint32_t seed) const { return std::make_unique<TZarvoTable>(seed); }
