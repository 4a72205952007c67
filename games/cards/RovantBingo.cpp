/*
 * Shows a RovantBingo round and turns presses into marks, while the board decides the rules.
 * CreateGameControls builds from the layout the score table, the pattern grid, every card cell
 * (number, mark, highlight), the reels with their wobble timers and spin animations, and three
 * golden dot sprites; FreeGameControls frees them. The bingo init sets the spins and the points,
 * and a round's start gives the board its pattern and starts a spin. When a spin is done the board
 * draws the reels, and Evaluate, run again after every mark, then opens input for a mark, starts
 * the next spin or ends the round.
 */
#include "games/cards/RovantBingo.h"

#include "core/Exception.h"
#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "games/cards/RovantBingoTable.h"
#include "gfx/Components.h"

#include <algorithm>
#include <vector>

using namespace RovantBingoModel;

namespace {

// Every cell of the four cards, card by card, column by column.
template <class F>
void EachPlace(F&& f) {
    // Rows vary fastest (card 1, column 1, rows 1.., then column 2), the same order CellAt
    // searches in.
    for (std::int32_t card = 1; card <= Cards; ++card)
        for (std::int32_t column = 1; column <= Columns; ++column)
            for (std::int32_t row = 1; row <= Rows; ++row) f(TPlace{card, column, row});
}

TMyfont* FontOf(const TLayoutEntry& entry) {
    // A layout entry with nothing after its numbers uses font1.
    return EnsureFonts().GetFont(entry.Rest().empty() ? std::string("font1") : entry.Rest());
}

// The frames Base + First .. Base + Last of the game's pictures (counting down when First is
// the greater) at X, Y on Parent: transparent, on ZOrder, hidden.
TMyimagelist* HiddenFrames(TMygfx* parent, std::int32_t game, std::int32_t x, std::int32_t y, const std::string& base,
                           std::int32_t first, std::int32_t last, std::int32_t zOrder) {
    TMyimagelist* frames = TMyimagelist::Create(parent, x, y);
    // The step follows the direction: first 3 and last 1 add frames 3, 2, 1, which is how the
    // appearing dot plays the moving frames backwards.
    for (std::int32_t k = first; first <= last ? k <= last : k >= last; k += first <= last ? 1 : -1)
        frames->AddFrameNamed(GameKey(game, base + std::to_string(k)));
    frames->Transparent = true;
    frames->SetZOrder(zOrder);
    frames->Hide();
    return frames;
}

// A cell's mark in Frame over its number.
void ShowMark(TRovantBingo::TCellView& view, std::int32_t frame) {
    view.Number->Hide();
    view.Mark->ShowFrame(frame);
    view.Mark->Show();
}

// A cell not marked: its number, and its hint frame where the reels allow it.
void ShowUnmarked(TRovantBingo::TCellView& view, const TCell& cell) {
    view.Number->Show();
    // The hint uses the same Mark sprite, so a hint and a mark never show together.
    if (cell.Hint) {
        view.Mark->ShowFrame(FrameHint);
        view.Mark->Show();
    } else {
        view.Mark->Hide();
    }
}

}  // namespace

TRovantBingo::TRovantBingo(const TGameParams& params) : TSpinHallGame(params) {
    // The board draws its random numbers from the window's generator.
    Board.Random = [this](std::int32_t n) { return RandomInt(n); };
}

TRovantBingo::~TRovantBingo() = default;

void TRovantBingo::SetupIdentity() {
    GameName = "RovantBingo";
    BannerSlot = 22;
    DumpFile = "RovantBingo.txt";
}

// ---- The board's controls ----------------------------------------------------------------

void TRovantBingo::CreateGameControls() {
    const std::string& section = GameName;
    CreateSpinControls("BingoArea", BingoArea, SpinMs);

    // The score table: eight labels, the values right of them, the total a little lower.
    TLayoutEntry table(section, "ScoreTable");
    // ScoreTable holds x, y, row step, the total's extra gap, label width and value width in that
    // order; its rest names the font.
    const std::int32_t sx = table.NextInt(0), sy = table.NextInt(0), step = table.NextInt(20), gap = table.NextInt(0),
                       labelWidth = table.NextInt(120), valueWidth = table.NextInt(80);
    TMyfont* scoreFont = FontOf(table);
    const std::vector<std::string> labels = SplitText(GameText("ScoreTable"), ",");
    for (std::int32_t row = 1; row <= ScoreRows; ++row) {
        TScoreLine& line = scoreLines_[Index(row)];
        // Only the Total row is pushed down by gap: with sy 0, step 20 and gap 6, row 2 lies at 20
        // and the Total row r at 20(r - 1) + 6.
        const std::int32_t top = sy + (row - 1) * step + (row == Total ? gap : 0);
        // Without a font a line is one step high.
        const std::int32_t height = scoreFont ? scoreFont->Height() : step;
        const auto at = Index(row);
        // Labels come from the comma list of the ScoreTable text; a row beyond the list gets an
        // empty label.
        line.Label = new TText(Screen, sx, top, sx + labelWidth, top + height, at < labels.size() ? labels[at] : "",
                               scoreFont, TText::KindPlain);
        line.Value = new TText(Screen, sx + labelWidth, top, sx + labelWidth + valueWidth, top + height, "", scoreFont,
                               TText::KindMarqueeRight);
        line.Label->Show();
        line.Value->Show();
    }

    // The round's pattern.
    TLayoutEntry pattern(section, "Pattern");
    // Each pattern cell is a square of size pixels: column 2, row 3 at size 16 lies at (px + 16,
    // py + 32).
    const std::int32_t px = pattern.NextInt(0), py = pattern.NextInt(0), size = pattern.NextInt(16);
    for (std::int32_t column = 1; column <= Columns; ++column)
        for (std::int32_t row = 1; row <= Rows; ++row) {
            TMyImage* cell = TMyImage::CreateForGame(Screen, "PatternTableCell", GameNumber);
            cell->SetPosition(px + (column - 1) * size, py + (row - 1) * size);
            cell->Transparent = true;
            patternCells_[Index(column)][Index(row)] = cell;
        }
    PatternLabel = TText::Create2(Screen, section, "PatternLabel");
    PatternLabel->SetText(GameText("Pattern"));
    SpinCount = TText::Create2(Screen, section, "SpinCount");
    SpinCount->SetText("");

    // The cards: the number in the middle of each cell, the mark and the pattern's highlight
    // at its corner.
    TLayoutEntry cellAt(section, "TableCell");
    // TableCell holds cell width and height, column and row gaps, then the mark's offset within
    // the cell.
    const std::int32_t cw = cellAt.NextInt(40), ch = cellAt.NextInt(32), cgap = cellAt.NextInt(0),
                       rgap = cellAt.NextInt(0);
    // The mark offset is kept because PlaceDot puts the golden dot on the same spot.
    markX_ = cellAt.NextInt(0);
    markY_ = cellAt.NextInt(0);
    TMyfont* cellFont = FontOf(cellAt);
    for (std::int32_t card = 1; card <= Cards; ++card) {
        TLayoutEntry origin(section, "Table" + std::to_string(card));
        const std::int32_t x = origin.NextInt(0), y = origin.NextInt(0);
        for (std::int32_t column = 1; column <= Columns; ++column)
            for (std::int32_t row = 1; row <= Rows; ++row) {
                TCellView& view = cells_[Index(card)][Index(column)][Index(row)];
                // Cells step by size plus gap: with cw 40 and cgap 2, column 3 lies at x + 84.
                const std::int32_t left = x + (column - 1) * (cw + cgap), top = y + (row - 1) * (ch + rgap);
                view.Rect = {left, top, left + cw, top + ch};
                view.Highlight = TMyImage::CreateForGame(Screen, "PatternCell", GameNumber);
                view.Highlight->SetPosition(left + markX_, top + markY_);
                view.Highlight->Transparent = true;
                // Z orders are highlight 1, number 2, mark 3 and golden dot 4, so the dot lies
                // over the mark and the mark over the number.
                view.Highlight->SetZOrder(1);
                view.Number = new TText(Screen, left, top, left + cw, top + ch, "", cellFont, TText::KindMarqueeCentred);
                view.Number->SetZOrder(2);
                // Frames Cell1..Cell4, hidden until a mark, a hint or a hover preview shows one.
                view.Mark = HiddenFrames(Screen, GameNumber, left + markX_, top + markY_, "Cell", 1, 4, 3);
            }
    }

    // The reels: a number or a symbol each, the blur over it while it spins.
    TLayoutEntry spinAt(section, "SpinCell");
    // SpinCell holds reel width and height, the gap between reels and the symbol's offset.
    const std::int32_t rw = spinAt.NextInt(40), rh = spinAt.NextInt(40), rgapX = spinAt.NextInt(0),
                       symbolX = spinAt.NextInt(0), symbolY = spinAt.NextInt(0);
    TMyfont* reelFont = FontOf(spinAt);
    for (std::int32_t r = 1; r <= ReelRows; ++r) {
        TLayoutEntry origin(section, "Spin" + std::to_string(r));
        const std::int32_t x = origin.NextInt(0), y = origin.NextInt(0);
        for (std::int32_t j = 1; j <= ReelsPerRow; ++j) {
            TReelView& reel = reels_[Index(r)][Index(j)];
            const std::int32_t left = x + (j - 1) * (rw + rgapX);
            reel.Rect = {left, y, left + rw, y + rh};
            reel.Number = new TText(Screen, left, y, left + rw, y + rh, "", reelFont, TText::KindMarqueeCentred);
            reel.Number->SetZOrder(1);
            // Frames Spin1..Spin3: ShowReels uses 1 for the wild and 2 or 3 for the column symbol.
            reel.Symbol = HiddenFrames(Screen, GameNumber, left + symbolX, y + symbolY, "Spin", 1, 3, 1);
            // BaseTop is the symbol's resting top, which StopWobble restores.
            reel.BaseTop = y + symbolY;
            reel.Wobble = new TMyTimer;
            reel.Wobble->SetInterval(WobbleMs);
            // Each timer's tick moves the reel it was made for.
            reel.Wobble->OnTimer = [this, &reel](TMyTimer*) { WobbleTick(reel); };
            reel.Motion = std::make_unique<TSpinAnimation>(Screen, "Motion", MotionFrames, GameNumber, reel.Rect,
                                                           [this](std::int32_t n) { return RandomInt(n); });
            reel.Motion->Sprite()->SetZOrder(2);
            // The spin animation stays stopped until StartSpin.
            reel.Motion->Stop();
        }
    }

    // The golden dot lies on a cell's mark.
    const auto dotSprite = [this](const std::string& base, std::int32_t first, std::int32_t last, std::int32_t ms) {
        // The dots start at 0, 0 on z order 4; PlaceDot moves them before they show.
        TMyimagelist* sprite = HiddenFrames(Screen, GameNumber, 0, 0, base, first, last, 4);
        sprite->FrameInterval = ms;
        return sprite;
    };
    StillDot = dotSprite("GoldenDot", 1, StillDotFrames, StillDotMs);
    VanishingDot = dotSprite("GoldenDotMove", 1, MovingDotFrames, MovingDotMs);
    // The appearing dot runs the moving frames from the last down to the first, the reverse of the
    // vanishing one.
    AppearingDot = dotSprite("GoldenDotMove", MovingDotFrames, 1, MovingDotMs);
    // The sprites chain: when the vanishing dot ends, the dot appears at dotTarget_, and when the
    // appearing dot ends, the still dot shows on the board's golden dot.
    VanishingDot->OnAnimationEnd = [this](TMyimagelist*) {
        VanishingDot->Hide();
        AppearDot();
    };
    AppearingDot->OnAnimationEnd = [this](TMyimagelist*) {
        AppearingDot->Hide();
        ShowStillDot();
    };

    ShowScores();
    // Cards and reels show once a round is bought.
    EachPlace([this](const TPlace& p) { CellView(p).Highlight->Hide(); });
    for (std::int32_t column = 1; column <= Columns; ++column)
        for (std::int32_t row = 1; row <= Rows; ++row) patternCells_[Index(column)][Index(row)]->Hide();
}

void TRovantBingo::BeforeClose() {
    if (!controls_) return;
    StopSpin(false);
    for (auto& row : reels_)
        for (TReelView& reel : row) StopWobble(reel);
}

void TRovantBingo::FreeGameControls() {
    // When FreeSpinControls reports nothing to free, the rest is left as it is.
    if (!FreeSpinControls()) return;
    FreeObject(StillDot);
    FreeObject(VanishingDot);
    FreeObject(AppearingDot);
    // Null pointers let HideDot skip the freed sprites.
    StillDot = VanishingDot = AppearingDot = nullptr;
    for (auto& row : reels_)
        for (TReelView& reel : row) {
            reel.Motion.reset();
            FreeObject(reel.Wobble);
            FreeObject(reel.Symbol);
            FreeObject(reel.Number);
            // The reset leaves Motion and Wobble null, which StopReels and StopWobble check.
            reel = TReelView{};
        }
    EachPlace([this](const TPlace& p) {
        TCellView& view = CellView(p);
        FreeObject(view.Highlight);
        FreeObject(view.Number);
        FreeObject(view.Mark);
        view = TCellView{};
    });
    for (auto& column : patternCells_)
        for (TMyImage*& cell : column) {
            FreeObject(cell);
            cell = nullptr;
        }
    for (TScoreLine& line : scoreLines_) {
        FreeObject(line.Label);
        FreeObject(line.Value);
        line = TScoreLine{};
    }
    FreeObject(SpinCount);
    FreeObject(PatternLabel);
    SpinCount = PatternLabel = nullptr;
}

// ---- The hall's messages -----------------------------------------------------------------

std::size_t TRovantBingo::CheckMessageBingoInit(const std::string& text) const {
    // The spins byte, then the points up to the byte 8.
    const std::size_t end = text.find(kSeparator, 1);
    // The search starts at 1, so the spins byte is never taken as the separator. The length
    // returned includes the separator: the spins byte, "10,20" and the separator give 7.
    if (text.empty() || end == std::string::npos) throw Exception("Hall message: the bingo's settings are cut short");
    return end + 1;
}

void TRovantBingo::DoMessageBingoInit(std::string& text) {
    Board.SpinsPerRound = static_cast<std::uint8_t>(text[0]);
    // The part is the spins byte, the points and the separator, so the first and the last byte are
    // dropped: of 7 bytes, bytes 1..5 remain.
    Board.SetPoints(std::string_view(text).substr(1, text.size() - 2));
    if (controls_) ShowScores();
}

void TRovantBingo::CheckGameStartMessage(const std::string& text) {
    // An empty part checks as pattern 0.
    const std::int32_t pattern = text.empty() ? 0 : static_cast<std::uint8_t>(text[0]);
    if (!StoredPattern(pattern)) throw Exception("Hall message: the round's pattern " + std::to_string(pattern) + " is none");
}

void TRovantBingo::DoGameStartMessage(std::string& text) {
    // A round the user did not buy, or one without controls, shows nothing.
    if (!Bought || !controls_) return;
    Board.NewRound(static_cast<std::uint8_t>(text[0]));
    // The last round's hover and dot go before the new pattern, scores and numbers show; every
    // mark hides.
    hovered_ = {};
    HideDot();
    ShowPattern();
    ShowScores();
    ShowSpinCount(Board.SpinsLeft());
    EachPlace([this](const TPlace& p) {
        TCellView& view = CellView(p);
        view.Number->SetText(std::to_string(Board.Cell(p).Number));
        view.Number->Show();
        view.Mark->Hide();
    });
    StartSpin();
}

void TRovantBingo::DoGameEndMessage() {
    if (!controls_) return;
    // Animations stop before the board's score goes out as final; SendFinal's answer is not used.
    HideDot();
    StopSpin(false);
    for (auto& row : reels_)
        for (TReelView& reel : row) StopWobble(reel);
    (void)SendFinal(Board.Score());
}

// ---- Spins -------------------------------------------------------------------------------

void TRovantBingo::StartSpin() {
    SpinTimer->SetEnabled(true);
    for (auto& row : reels_)
        for (TReelView& reel : row) {
            // Wobbles stop, and the reels' numbers and symbols hide while their spin animations
            // run.
            StopWobble(reel);
            reel.Number->Hide();
            reel.Symbol->Hide();
            reel.Motion->Start();
        }
    // The board's new spin may move the golden dot; MoveDot animates that move.
    MoveDot(Board.StartSpin());
    SpinSound(true);
}

void TRovantBingo::StopReels() {
    for (auto& row : reels_)
        for (TReelView& reel : row)
            if (reel.Motion) reel.Motion->Stop();
}

void TRovantBingo::SpinDone() {
    StopSpin(true);
    // The spin's view always stops; the reels are drawn only for a bought round that is not
    // finished.
    if (!Bought || Board.Finished()) return;
    Board.DrawReels();
    Evaluate();
}

void TRovantBingo::Evaluate() {
    const TNext next = Board.Evaluate();
    // Reels and cells are redrawn before the next step, so they match the board's state.
    ShowReels();
    ShowCells();
    switch (next) {
        case TNext::Mark:
            // Input opens and waits for a press; the hover is forgotten.
            InputActive = true;
            hovered_ = {};
            return;
        case TNext::RoundOver:
            EndOwnRound(Board.Score());
            return;
        case TNext::Spin:
            // Input closes during the spin; the progress score and the spins left go out before it
            // starts.
            InputActive = false;
            SendProgress(Board.Score());
            ShowSpinCount(Board.SpinsLeft());
            StartSpin();
            return;
    }
}

// ---- The reels ---------------------------------------------------------------------------

void TRovantBingo::ShowReels() {
    const bool wild = Board.WildSpin();
    for (std::int32_t r = 1; r <= ReelRows; ++r)
        for (std::int32_t j = 1; j <= ReelsPerRow; ++j) {
            const TReel& value = Board.Reel(r, j);
            TReelView& reel = ReelView(r, j);
            // An unused wild shows frame 1 and wobbles, its wobble started only when not already
            // running so the phase is kept; a used one hides and rests.
            if (value.Value == Wild) {
                reel.Number->Hide();
                reel.Symbol->ShowFrame(1);
                if (value.Used) {
                    StopWobble(reel);
                    reel.Symbol->Hide();
                } else {
                    reel.Symbol->Show();
                    if (!reel.Wobble->GetEnabled()) StartWobble(reel);
                }
            } else if (value.Value == ColumnSymbol) {
                reel.Number->Hide();
                // A column symbol shows frame 3 when used or in a wild spin, else frame 2, and
                // hides once used.
                reel.Symbol->ShowFrame(value.Used || wild ? 3 : 2);
                SetShown(reel.Symbol, !value.Used);
            } else {
                reel.Symbol->Hide();
                // A value of 0 or less leaves the reel blank.
                reel.Number->SetText(value.Value > 0 ? std::to_string(value.Value) : std::string());
                reel.Number->Show();
            }
        }
}

void TRovantBingo::StartWobble(TReelView& reel) {
    reel.WobbleState = 1;
    reel.FirstWobble = true;
    // The first tick comes after 10..309 ms and the later ones every WobbleMs, so reels started
    // together do not move in step.
    reel.Wobble->SetInterval(RandomInt(300) + 10);
    reel.Wobble->SetEnabled(true);
}

void TRovantBingo::StopWobble(TReelView& reel) {
    if (!reel.Wobble) return;
    reel.Wobble->SetEnabled(false);
    // The symbol goes back to its resting top, whatever step it stopped on.
    reel.Symbol->SetTop(reel.BaseTop);
}

void TRovantBingo::WobbleTick(TReelView& reel) {
    if (!reel.Wobble->GetEnabled()) return;
    if (reel.FirstWobble) {
        reel.FirstWobble = false;
        reel.Wobble->SetInterval(WobbleMs);
    }
    // Up, down, down, up: a pixel each way about the resting place.
    static constexpr std::int32_t kSteps[4] = {-1, 1, 1, -1};
    // The steps sum to 0: four ticks from BaseTop give -1, 0, +1, 0 against it, while the state
    // runs 1, 2, 3, 4, 1.
    reel.Symbol->SetTop(reel.Symbol->Top() + kSteps[(reel.WobbleState - 1) & 3]);
    reel.WobbleState = reel.WobbleState % 4 + 1;
}

// ---- The cards ---------------------------------------------------------------------------

void TRovantBingo::ShowCells() {
    bool sparkle = false;
    EachPlace([&](const TPlace& p) {
        const TCell& cell = Board.Cell(p);
        TCellView& view = CellView(p);
        if (cell.Marked) {
            ShowMark(view, FrameMarked);
            return;
        }
        ShowUnmarked(view, cell);
        // The dot sparkles while some unmarked, markable cell from a plain source holds it.
        if (cell.Markable && cell.Source == SourcePlain && cell.GoldenDot) sparkle = true;
    });
    // Only a shown still dot changes: it animates while such a cell exists and rests on frame 1
    // otherwise.
    if (StillDot->Visible()) {
        if (sparkle && !StillDot->IsAnimating())
            StillDot->Animate(0, 0, 0);
        else if (!sparkle && StillDot->IsAnimating()) {
            StillDot->StopAnimation();
            StillDot->ShowFrame(1);
        }
    }
}

void TRovantBingo::ShowScores() {
    std::int32_t total = 0;
    for (std::int32_t row = 1; row <= ScoreRows; ++row) {
        TText* value = scoreLines_[Index(row)].Value;
        // Lines are null before the controls exist and are skipped.
        if (!value) continue;
        if (row == Total) {
            total = Board.Score();
            // The total reads like "120 p.", and the other rows show count times points, as "3 x
            // 20".
            value->SetText(std::to_string(total) + " p.");
        } else {
            value->SetText(std::to_string(Board.Count(row)) + " x " + std::to_string(Board.Points(row)));
        }
    }
}

void TRovantBingo::ShowPattern() {
    // Both the small pattern grid and every card cell's highlight follow the board's pattern.
    for (std::int32_t column = 1; column <= Columns; ++column)
        for (std::int32_t row = 1; row <= Rows; ++row) SetShown(patternCells_[Index(column)][Index(row)], Board.InPattern(column, row));
    EachPlace([this](const TPlace& p) { SetShown(CellView(p).Highlight, Board.Cell(p).InPattern); });
}

// ---- The golden dot ----------------------------------------------------------------------

void TRovantBingo::PlaceDot(TMyimagelist* sprite, const TPlace& p) {
    const TRect& r = CellView(p).Rect;
    // The dot lies at the cell's mark offset, over the mark.
    sprite->SetPosition(r.Left + markX_, r.Top + markY_);
}

void TRovantBingo::HideDot() {
    for (TMyimagelist* dot : {StillDot, VanishingDot, AppearingDot}) {
        if (!dot) continue;
        dot->StopAnimation();
        dot->Hide();
    }
    // Clearing the target makes a pending AppearDot do nothing.
    dotTarget_ = {};
}

void TRovantBingo::MoveDot(const TDotMove& move) {
    // A move without a target hides the dot only when the board says it vanished; otherwise the
    // dot stays.
    if (!move.To) {
        if (move.Vanished) HideDot();
        return;
    }
    // Visibility is read before HideDot hides every sprite, and the target is set after it, since
    // HideDot clears it.
    const bool wasShown = StillDot->Visible() || AppearingDot->Visible();
    HideDot();
    dotTarget_ = move.To;
    // A first dot, one without a source or one that was not shown appears straight at the target;
    // otherwise it vanishes at the source and the end handler makes it appear.
    if (move.First || !move.From || !wasShown) {
        AppearDot();
        return;
    }
    PlaceDot(VanishingDot, move.From);
    VanishingDot->ShowFrame(1);
    VanishingDot->Show();
    VanishingDot->Animate(0, 0, 1);
}

void TRovantBingo::AppearDot() {
    // Nothing appears once HideDot has cleared the target.
    if (!dotTarget_) return;
    PlaceDot(AppearingDot, dotTarget_);
    AppearingDot->ShowFrame(1);
    AppearingDot->Show();
    AppearingDot->Animate(0, 0, 1);
}

void TRovantBingo::ShowStillDot() {
    const TPlace at = Board.GoldenDot();
    if (!at) return;
    PlaceDot(StillDot, at);
    StillDot->ShowFrame(1);
    StillDot->Show();
    const TCell& cell = Board.Cell(at);
    // The still dot sparkles only on a markable cell from a plain source.
    if (cell.Markable && cell.Source == SourcePlain) StillDot->Animate(0, 0, 0);
}

// ---- The pointer -------------------------------------------------------------------------

TPlace TRovantBingo::CellAt(std::int32_t x, std::int32_t y) const {
    // Rectangles are half-open and searched in EachPlace's order; a point in no cell gives the
    // empty place.
    for (std::int32_t card = 1; card <= Cards; ++card)
        for (std::int32_t column = 1; column <= Columns; ++column)
            for (std::int32_t row = 1; row <= Rows; ++row) {
                const TRect& r = cells_[Index(card)][Index(column)][Index(row)].Rect;
                if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) return {card, column, row};
            }
    return {};
}

void TRovantBingo::PointerMove(std::int32_t x, std::int32_t y) {
    if (!controls_ || !InputActive) return;
    // Every markable, unmarked cell first returns to its unmarked view, which clears the last
    // preview; the cell under the pointer then shows its own MarkFrame.
    EachPlace([this](const TPlace& p) {
        const TCell& cell = Board.Cell(p);
        if (!cell.Marked && cell.Markable) ShowUnmarked(CellView(p), cell);
    });
    const TPlace at = CellAt(x, y);
    if (at && !Board.Cell(at).Marked && Board.Cell(at).Markable) {
        ShowMark(CellView(at), Board.Cell(at).MarkFrame);
        // A new cell: any of card, column and row differs from the last one's.
        if (!hovered_ || hovered_ != at) PlaySound("RollOver.wav");
        hovered_ = at;
        return;
    }
    // Off any markable cell the hover is forgotten, so entering one again plays the sound.
    hovered_ = {};
}

void TRovantBingo::PointerDown(TShiftState shift, std::int32_t x, std::int32_t y, bool& handled) {
    if (!controls_) return;
    // A press on the board never drags the window while the box does not lie over it.
    if (MessageBackground && !MessageBackground->Visible() && x > BingoArea.Left && x < BingoArea.Right &&
        y > BingoArea.Top && y < BingoArea.Bottom)
        handled = true;
    // The drag guard above acts even while input is closed. Marks need open input, a window that
    // is not closing and the left button.
    if (!InputActive || Closing() || !(shift & ssLeft)) return;
    const TPlace at = CellAt(x, y);
    if (!at) return;
    const TCell& cell = Board.Cell(at);
    // A marked or unmarkable cell ignores the press, and so does a mark the board refuses.
    if (cell.Marked || !cell.Markable) return;
    const TMarkResult result = Board.Mark(at);
    if (!result.Made) return;
    // A mark that takes the golden dot redraws the spins left, hides the dot and notes it in the
    // chat when there is one.
    if (result.GoldenDot) {
        ShowSpinCount(Board.SpinsLeft());
        HideDot();
        if (Chat) Chat->AddNotice(GameText("GoldenDot"));
    }
    ShowMark(CellView(at), FrameMarked);
    ShowScores();
    if (!result.Sound.empty()) {
        // A mark's sound cuts off any other sound.
        StopSounds();
        PlaySound(result.Sound);
    }
    // Evaluate decides whether more marks, the next spin or the round's end follow.
    Evaluate();
}

std::unique_ptr<THallTable> TRovantBingo::OfflineTable(std::uint32_t seed) const { return std::make_unique<TRovantBingoTable>(seed); }
