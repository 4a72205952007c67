/*
 * The bingo round's state and rules: it builds the stored patterns from text rows, deals four
 * cards of 5×5 numbers, sets ten reels each spin, moves the golden dot, decides which cells may be
 * marked, and counts what each mark completes. NewRound resets everything and deals the cards. On
 * each spin, StartSpin moves the dot, DrawReels sets the reels (reading the dot StartSpin has just
 * placed), and Evaluate sets each unmarked cell's Markable flag and says whether to mark, spin
 * again or end the round. Mark records one click, uses up the reel behind it and adds to counts_.
 * Score weighs those counts by the points SetPoints stored.
 */
#include "games/cards/RovantBingoModel.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <utility>
#include <vector>

namespace RovantBingoModel {

// Pattern n is rows 5(n-1) .. 5(n-1)+4, top to bottom; in each the columns left to right.
const std::array<const char*, PatternCount * Rows> PatternRows{
    "..#..", ".#.#.", "#...#", "#####", "#...#",  // 1
    "####.", "#...#", "####.", "#...#", "####.",  // 2
    ".####", "#....", "#....", "#....", ".####",  // 3
    "####.", "#...#", "#...#", "#...#", "####.",  // 4
    "#####", "#....", "###..", "#....", "#####",  // 5
    "#####", "#....", "###..", "#....", "#....",  // 6
    ".###.", "#....", "#..##", "#...#", ".###.",  // 7
    "#...#", "#...#", "#####", "#...#", "#...#",  // 8
    "....#", "....#", "....#", "#...#", ".###.",  // 9
    "#..#.", "#.#..", "##...", "#.#..", "#..#.",  // 10
    "#....", "#....", "#....", "#....", "#####",  // 11
    "#...#", "##.##", "#.#.#", "#...#", "#...#",  // 12
    "#...#", "##..#", "#.#.#", "#..##", "#...#",  // 13
    "#####", "#...#", "#...#", "#...#", "#####",  // 14
    "####.", "#...#", "####.", "#....", "#....",  // 15
    "#####", "#....", "#####", "....#", "#####",  // 16
    "#####", "..#..", "..#..", "..#..", "..#..",  // 17
    "#...#", "#...#", "#...#", "#...#", "#####",  // 18
    "#...#", "#...#", "#...#", ".#.#.", "..#..",  // 19
    "#...#", ".#.#.", "..#..", ".#.#.", "#...#",  // 20
    "#...#", ".#.#.", "..#..", "..#..", "..#..",  // 21
    "#####", "...#.", "..#..", ".#...", "#####",  // 22
    "#####", "....#", "#####", "#....", "#####",  // 23
    "#####", "....#", "..###", "....#", "#####",  // 24
    "#...#", "#...#", "#####", "....#", "....#",  // 25
    "#####", "#....", "#####", "#...#", "#####",  // 26
    "#####", "#...#", "#####", "....#", "#####",  // 27
    "#####", "#....", "#....", "#....", "#....",  // 28
    "#...#", "#..##", "#.#.#", "##..#", "#...#",  // 29
    "#####", "#...#", "#...#", "#...#", "#...#",  // 30
    "#####", "#....", "#####", "#...#", "#...#",  // 31
    "#####", "....#", "....#", "....#", "#####",  // 32
    "#####", "....#", "....#", "....#", "....#",  // 33
    "....#", "....#", "....#", "....#", "#####",  // 34
    "#....", "#....", "#####", "#...#", "#...#",  // 35
    "....#", "....#", "#####", "#...#", "#...#",  // 36
    "#....", "#....", "#####", "#...#", "#####",  // 37
    "#####", "#...#", "#####", "....#", "....#",  // 38
    "....#", "....#", "#####", "#...#", "#####",  // 39
    "..#..", "..#..", "#####", "..#..", "..#..",  // 40
    ".....", ".###.", ".###.", ".###.", ".....",  // 41
    "..#..", ".###.", "..#..", "#####", "#####",  // 42
};

// Text row i fills row i % Rows of pattern i / Rows; for example, i = 7 fills the third row of the
// second pattern. A '#' sets a cell; any other character, a short string or a null entry leaves it
// unset. Rows past PatternCount * Rows are ignored. Patterns are indexed [column][row].
std::array<TPattern, PatternCount> BuildPatterns(std::span<const char* const> rows) {
    std::array<TPattern, PatternCount> patterns{};
    for (std::size_t i = 0; i < rows.size() && i < std::size_t(PatternCount * Rows); ++i) {
        const std::string_view text = rows[i] ? std::string_view(rows[i]) : std::string_view();
        TPattern& pattern = patterns[i / Rows];
        const std::size_t row = i % Rows;
        for (std::size_t column = 0; column < std::size_t(Columns) && column < text.size(); ++column)
            pattern[column][row] = text[column] == '#';
    }
    return patterns;
}

// The table is built once, on the first call. Numbers outside 1..PatternCount give nullptr; n = 1
// maps to index 0.
const TPattern* StoredPattern(std::int32_t n) {
    static const std::array<TPattern, PatternCount> patterns = BuildPatterns(PatternRows);
    if (n < 1 || n > PatternCount) return nullptr;
    return &patterns[static_cast<std::size_t>(n - 1)];
}

TBoard::TBoard(TRandom random) : Random(std::move(random)) {}

// Returns a value in 0..n-1. Without a generator, or with n below 1, it returns 0.
std::int32_t TBoard::Draw(std::int32_t n) {
    if (n < 1) return 0;
    const std::int32_t v = Random ? Random(n) : 0;
    // A generator that strays out of range still picks something of it.
    return std::clamp(v, 0, n - 1);
}

// Comma field k goes to score row k; for example, "5,,x,7" sets rows 1 and 4 and leaves rows 2 and
// 3 as they were. A field is stored only if it parses entirely as an integer. Fields beyond the
// score rows are ignored, and rows without a field keep their earlier points.
void TBoard::SetPoints(std::string_view list) {
    std::size_t row = 0;
    std::size_t start = 0;
    while (row < points_.size()) {
        const std::size_t comma = list.find(',', start);
        const std::string_view field = list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        std::int32_t value = 0;
        const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
        if (!field.empty() && error == std::errc() && end == field.data() + field.size()) points_[row] = value;
        ++row;
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
}

// Each count times its points is summed in 64 bits, and the total is clamped to the int32 range so
// a large table cannot wrap.
std::int32_t TBoard::Score() const {
    std::int64_t score = 0;
    for (std::int32_t row = MarkOutside; row <= LargeFrame; ++row)
        score += std::int64_t(Count(row)) * Points(row);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(score, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Column c holds numbers from 15(c-1)+1 to 15c, so column 3 draws from 31..45. Each pick is
// removed from the list, so no number repeats within a column. InPattern is copied from the
// current pattern, so the pattern must be set before the card is dealt.
void TBoard::DrawCard(std::int32_t card) {
    for (std::int32_t column = 1; column <= Columns; ++column) {
        // Five of the column's fifteen numbers, each taken out of what is left.
        std::vector<std::int32_t> left;
        for (std::int32_t k = 1; k <= 15; ++k) left.push_back(15 * (column - 1) + k);
        for (std::int32_t row = 1; row <= Rows; ++row) {
            const auto at = static_cast<std::size_t>(Draw(static_cast<std::int32_t>(left.size())));
            TCell& cell = Cell(card, column, row);
            cell = TCell{};
            cell.Number = left[at];
            cell.InPattern = InPattern(column, row);
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(at));
        }
    }
}

// spinsUsed_ starts at 1 because it counts the round's first spin. The pattern is stored before
// the cards are dealt because DrawCard reads it.
void TBoard::NewRound(std::int32_t pattern) {
    goldenDone_ = false;
    firstPlacement_ = true;
    finished_ = false;
    wild_ = false;
    dot_ = {};
    spinsUsed_ = 1;
    spinsAllowed_ = SpinsPerRound;
    pattern_ = pattern;
    const TPattern* cells = StoredPattern(pattern);
    // An unknown pattern number leaves every cell outside the pattern, so every mark counts as
    // MarkOutside.
    patternCells_ = cells ? *cells : TPattern{};
    counts_.fill(0);
    for (auto& row : reels_)
        for (TReel& reel : row) reel = TReel{};
    for (std::int32_t card = 1; card <= Cards; ++card) DrawCard(card);
}

std::int32_t TBoard::Unmarked() const {
    std::int32_t n = 0;
    for (const auto& card : cards_)
        for (const auto& column : card)
            for (const TCell& cell : column) n += cell.Marked ? 0 : 1;
    return n;
}

// Once goldenDone_ is set, the dot stays gone for the rest of the round and an empty move is
// returned. Otherwise the dot leaves its old cell (move.From). If fewer than GoldenMinCells cells
// are unmarked, it vanishes for good. move.First is true only for the round's first placement.
TDotMove TBoard::StartSpin() {
    TDotMove move;
    if (goldenDone_) return move;
    move.From = dot_;
    for (auto& card : cards_)
        for (auto& column : card)
            for (TCell& cell : column) cell.GoldenDot = false;
    dot_ = {};
    const std::int32_t count = Unmarked();
    if (count < GoldenMinCells) {
        goldenDone_ = true;
        move.Vanished = true;
        return move;
    }
    // The dot goes to the n-th unmarked cell, counted card by card, column by column.
    std::int32_t n = Draw(count) + 1;
    for (std::int32_t card = 1; card <= Cards && !dot_; ++card)
        for (std::int32_t column = 1; column <= Columns && !dot_; ++column)
            for (std::int32_t row = 1; row <= Rows && !dot_; ++row)
                if (!Cell(card, column, row).Marked && --n == 0) dot_ = {card, column, row};
    Cell(dot_).GoldenDot = true;
    move.To = dot_;
    move.First = firstPlacement_;
    firstPlacement_ = false;
    return move;
}

// Draw(17) gives 0..16. Values 0..14 are numbers in the reel's column range (for reel 2, v = 4
// gives 20), 15 is Wild and 16 is ColumnSymbol. For the reel whose column holds the dot on a card
// of that reel row, Draw(16) rules out the column symbol.
void TBoard::DrawReels() {
    for (std::int32_t row = 1; row <= ReelRows; ++row)
        for (std::int32_t j = 1; j <= ReelsPerRow; ++j) {
            // No column symbol where the golden dot lies in the reel's column.
            const bool dot = dot_ && ReelRowOf(dot_.Card) == row && dot_.Column == j;
            const std::int32_t v = Draw(dot ? 16 : 17);
            TReel& reel = Reel(row, j);
            reel.Value = v == 15 ? Wild : v == 16 ? ColumnSymbol : 15 * (j - 1) + 1 + v;
            reel.Used = false;
        }
}

bool TBoard::ColumnFull(std::int32_t card, std::int32_t column) const {
    for (std::int32_t row = 1; row <= Rows; ++row)
        if (!Cell(card, column, row).Marked) return false;
    return true;
}

bool TBoard::RowFull(std::int32_t card, std::int32_t row) const {
    for (std::int32_t column = 1; column <= Columns; ++column)
        if (!Cell(card, column, row).Marked) return false;
    return true;
}

// The main diagonal is (i, i); the other is (i, Rows+1-i), running from (1,5) to (5,1).
bool TBoard::DiagonalFull(std::int32_t card, bool main) const {
    for (std::int32_t i = 1; i <= Columns; ++i)
        if (!Cell(card, i, main ? i : Rows + 1 - i).Marked) return false;
    return true;
}

bool TBoard::PatternDone(std::int32_t card) const {
    for (std::int32_t column = 1; column <= Columns; ++column)
        for (std::int32_t row = 1; row <= Rows; ++row)
            if (InPattern(column, row) && !Cell(card, column, row).Marked) return false;
    return true;
}

bool TBoard::CardFull(std::int32_t card) const {
    for (std::int32_t column = 1; column <= Columns; ++column)
        if (!ColumnFull(card, column)) return false;
    return true;
}

bool TBoard::AllFull() const {
    for (std::int32_t card = 1; card <= Cards; ++card)
        if (!CardFull(card)) return false;
    return true;
}

bool TBoard::LargeXDone() const {
    return DiagonalFull(1, true) && DiagonalFull(4, true) && DiagonalFull(2, false) && DiagonalFull(3, false);
}

// The frame is the left columns of cards 1 and 3, the right columns of cards 2 and 4, the top rows
// of cards 1 and 2, and the bottom rows of cards 3 and 4.
bool TBoard::LargeFrameDone() const {
    return ColumnFull(1, 1) && ColumnFull(3, 1) && ColumnFull(2, Columns) && ColumnFull(4, Columns) && RowFull(1, 1) &&
           RowFull(2, 1) && RowFull(3, Rows) && RowFull(4, Rows);
}

// Only unmarked cells are recomputed; marked ones keep their state. A single unused wild on any of
// the ten reels makes every unmarked cell on all four cards markable, except the dot's cell. After
// the wild, the cell's own reel is tried: first a matching number, then an unused column symbol.
TNext TBoard::Evaluate() {
    // Wild symbols: an unused one makes the spin wild.
    wild_ = false;
    for (const auto& row : reels_)
        for (const TReel& reel : row)
            if (reel.Value == Wild && !reel.Used) wild_ = true;
    // Column symbols: one whose column is full on both its cards has nothing left to pay.
    for (std::int32_t r = 1; r <= ReelRows; ++r)
        for (std::int32_t j = 1; j <= ReelsPerRow; ++j) {
            TReel& reel = Reel(r, j);
            if (reel.Value != ColumnSymbol || reel.Used || wild_) continue;
            // Reel row r serves cards r and r+2. A column symbol is used up once both of those
            // columns are full, because it can mark nothing more there. This is skipped under a
            // wild, which marks everything anyway.
            if (ColumnFull(r, j) && ColumnFull(r + 2, j)) reel.Used = true;
        }
    bool any = false;
    for (std::int32_t card = 1; card <= Cards; ++card) {
        const std::int32_t r = ReelRowOf(card);
        for (std::int32_t column = 1; column <= Columns; ++column) {
            const TReel& reel = Reel(r, column);
            for (std::int32_t row = 1; row <= Rows; ++row) {
                TCell& cell = Cell(card, column, row);
                if (cell.Marked) continue;
                cell.Markable = false;
                cell.Hint = false;
                cell.MarkFrame = 0;
                cell.Source = SourcePlain;
                // The wild may mark any cell but the golden dot's, which the other rules
                // may still allow.
                if (wild_ && !cell.GoldenDot) {
                    cell.Markable = true;
                    cell.MarkFrame = FrameWild;
                    cell.Source = SourceWild;
                } else if (cell.Number == reel.Value) {
                    cell.Markable = true;
                    cell.MarkFrame = FrameMarked;
                    cell.Source = SourcePlain;
                } else if (reel.Value == ColumnSymbol && !reel.Used) {
                    cell.Markable = true;
                    cell.MarkFrame = FrameColumn;
                    // The source encodes the reel as (r-1)*ReelsPerRow + column, so row 2, reel 3
                    // gives 8. UseReel decodes the same form.
                    cell.Source = (r - 1) * ReelsPerRow + column;
                }
                // Every cell the spin lets the user mark says so; the golden dot's sparkles
                // instead.
                cell.Hint = cell.Markable && !cell.GoldenDot;
                any = any || cell.Markable;
            }
        }
    }
    // The next spin is counted only when no cell is markable and the round can go on; a full board
    // or no spins left ends the round instead.
    if (any) return TNext::Mark;
    if (AllFull() || spinsUsed_ >= spinsAllowed_) {
        finished_ = true;
        return TNext::RoundOver;
    }
    ++spinsUsed_;
    return TNext::Spin;
}

// A wild source uses the first unused wild, in reel-row order. A reel number outside
// 1..ReelRows*ReelsPerRow changes nothing. For example, 8 decodes to row index 1, reel index 2.
void TBoard::UseReel(std::int32_t source) {
    if (source == SourceWild) {
        for (auto& row : reels_)
            for (TReel& reel : row)
                if (reel.Value == Wild && !reel.Used) {
                    reel.Used = true;
                    return;
                }
        return;
    }
    if (source >= 1 && source <= ReelRows * ReelsPerRow)
        reels_[static_cast<std::size_t>((source - 1) / ReelsPerRow)][static_cast<std::size_t>((source - 1) % ReelsPerRow)]
            .Used = true;
}

// The result stays with Made false for a place off the board, a cell already marked or not
// markable, or a finished round. Marking the golden dot adds GoldenSpins and ends the dot for the
// round.
TMarkResult TBoard::Mark(const TPlace& p) {
    TMarkResult result;
    if (p.Card < 1 || p.Card > Cards || p.Column < 1 || p.Column > Columns || p.Row < 1 || p.Row > Rows) return result;
    TCell& cell = Cell(p);
    if (cell.Marked || !cell.Markable || finished_) return result;
    result.Made = true;
    if (cell.GoldenDot) {
        result.GoldenDot = true;
        spinsAllowed_ += GoldenSpins;
        goldenDone_ = true;
        cell.GoldenDot = false;
        dot_ = {};
    }
    cell.Marked = true;
    cell.Markable = false;
    cell.Hint = false;
    cell.MarkFrame = FrameMarked;
    // For a wild, the first unused wild is reported before UseReel uses it. Both pick the same
    // reel only in this order; swapping them would report the next wild instead.
    if (cell.Source != SourcePlain) {
        // Which reel the wild was: the first unused one, row 1 first.
        for (std::int32_t r = 1; r <= ReelRows && cell.Source == SourceWild && !result.ReelUsed; ++r)
            for (std::int32_t j = 1; j <= ReelsPerRow && !result.ReelUsed; ++j)
                if (Reel(r, j).Value == Wild && !Reel(r, j).Used) result.ReelUsed = (r - 1) * ReelsPerRow + j;
        if (cell.Source != SourceWild) result.ReelUsed = cell.Source;
        UseReel(cell.Source);
    }
    const auto add = [this](std::int32_t row) { ++counts_[Index(row)]; };
    // Lines through the cell: its column, its row and the diagonals it lies on.
    std::int32_t lines = (ColumnFull(p.Card, p.Column) ? 1 : 0) + (RowFull(p.Card, p.Row) ? 1 : 0);
    if (p.Column == p.Row && DiagonalFull(p.Card, true)) ++lines;
    if (p.Column + p.Row == Rows + 1 && DiagonalFull(p.Card, false)) ++lines;
    for (std::int32_t i = 0; i < lines; ++i) add(Line);
    // Later results overwrite the sound, so the highest one completed wins: Line, then Pattern,
    // then Table, then LargeX.
    if (lines > 0) result.Sound = "Line2.wav";
    if (cell.InPattern) {
        add(MarkInside);
        if (PatternDone(p.Card)) {
            add(CardPattern);
            result.Sound = "Pattern.wav";
        }
    } else {
        add(MarkOutside);
    }
    if (CardFull(p.Card)) {
        add(FullCard);
        result.Sound = "Table.wav";
    }
    // The large X runs through the main diagonals of cards 1 and 4 and the other diagonals
    // of cards 2 and 3.
    const bool onX = (p.Card == 1 || p.Card == 4) ? p.Column == p.Row : p.Column + p.Row == Rows + 1;
    if (Count(LargeX) == 0 && onX && LargeXDone()) {
        add(LargeX);
        result.Sound = "LargeX.wav";
    }
    if (Count(LargeFrame) == 0 && LargeFrameDone()) {
        add(LargeFrame);
        result.Sound = "LargeX.wav";
    }
    return result;
}

}  // namespace RovantBingoModel
