#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

// RovantBingo's rules without anything drawn: the user's four 5 x 5 cards, the two rows of
// five reels, the round's pattern, the marks and what they score, the golden dot and the
// spins. A round runs on the client alone; the server only hears the score.
//
// Cards are numbered 1..4 and laid out 1 2 over 3 4; reel row 1 serves cards 1 and 3, row 2
// cards 2 and 4. Column j of a card holds five different numbers of 15(j-1)+1 .. 15j. A reel
// shows a number of its column's range, the wild symbol (one mark on any card) or the column
// symbol (one mark in its column on either card of its row). Columns, rows and reels are
// 1-based throughout.
namespace RovantBingoModel {

constexpr std::int32_t Cards = 4, Columns = 5, Rows = 5;
constexpr std::int32_t ReelRows = 2, ReelsPerRow = 5;
constexpr std::int32_t PatternCount = 42;
constexpr std::int32_t ScoreRows = 8;
// What a reel shows besides a number.
constexpr std::int32_t ColumnSymbol = 100, Wild = 101;
// Which reel allows a cell's mark: a wild reel, a plain match, else the reel's number 1..10
// (reel j of row 1 is j, of row 2 j + 5).
constexpr std::int32_t SourceWild = 0, SourcePlain = -1;
// The mark sprite's frames: the hint on a markable cell, a mark a column symbol allows, one the
// wild allows, a mark made (a plain match shows it too while hovered).
constexpr std::int32_t FrameHint = 1, FrameColumn = 2, FrameWild = 3, FrameMarked = 4;
// The golden dot stays while at least this many cells are unmarked; marking it gives
// GoldenSpins more spins, once a round.
constexpr std::int32_t GoldenMinCells = 11, GoldenSpins = 2;

// The score table's rows.
enum TScoreRow : std::int32_t {
    MarkOutside = 1,  // a marked cell outside the round's pattern
    MarkInside,       // a marked cell inside it
    Line,             // a column, row or diagonal of a card completed
    CardPattern,      // a card whose pattern cells are all marked
    FullCard,         // all 25 cells of a card
    LargeX,           // the diagonals across the four cards (once a round)
    LargeFrame,       // the border round the four cards (once a round)
    Total,            // the sum
};
constexpr std::array<std::int32_t, ScoreRows> DefaultPoints{5, 10, 100, 350, 750, 600, 1000, 0};

// A 5 x 5 figure: [column][row], 0-based.
using TPattern = std::array<std::array<bool, Rows>, Columns>;
// The round patterns, five rows of five characters each ('#' a cell of the figure).
extern const std::array<const char*, PatternCount * Rows> PatternRows;
// Patterns from rows of text, five a pattern; a row shorter than five characters leaves its
// missing cells out, a missing row all five.
std::array<TPattern, PatternCount> BuildPatterns(std::span<const char* const> rows);
// Pattern N (1..42); none outside.
const TPattern* StoredPattern(std::int32_t n);

struct TCell {
    std::int32_t Number = 0;
    bool Marked = false;
    // A mark may be made here now.
    bool Markable = false;
    // Markable and not under the golden dot: the cell shows its frame.
    bool Hint = false;
    bool InPattern = false;
    bool GoldenDot = false;
    // The frame the mark shows while the pointer is over the cell.
    std::int32_t MarkFrame = 0;
    std::int32_t Source = SourcePlain;
};

struct TReel {
    // 1..75, ColumnSymbol or Wild; 0 before the first spin.
    std::int32_t Value = 0;
    // A symbol that paid its mark, or a column symbol whose column is full.
    bool Used = false;
};

// A cell by card, column and row; Card 0 is none.
struct TPlace {
    std::int32_t Card = 0, Column = 0, Row = 0;
    explicit operator bool() const { return Card != 0; }
    friend bool operator==(const TPlace&, const TPlace&) = default;
};

// What a spin's start did with the golden dot.
struct TDotMove {
    // Where it was and where it went; no To: it is gone (or was gone already).
    TPlace From, To;
    // Its first place of the round.
    bool First = false;
    // It went this spin for good: too few cells are left.
    bool Vanished = false;
};

// What the board asks for when it has been looked over after a spin or a mark.
enum class TNext {
    Mark,       // something is markable: the user's turn
    Spin,       // nothing is: the next spin (a progress score goes first)
    RoundOver,  // nothing is and no spin is left, or the cards are full: the user's round ends
};

// What one mark did.
struct TMarkResult {
    bool Made = false;
    // The golden dot lay there: two more spins.
    bool GoldenDot = false;
    // The reel the mark used up (1..10), 0 none.
    std::int32_t ReelUsed = 0;
    // The sound of the highest achievement of the mark, none without one.
    std::string Sound;
};

class TBoard {
public:
    // A uniform draw 0 .. N - 1.
    using TRandom = std::function<std::int32_t(std::int32_t n)>;

    explicit TBoard(TRandom random = {});

    TRandom Random;

    // ---- The hall's settings (the init) ----
    std::int32_t SpinsPerRound = 0;
    // The points of rows 1.. from a comma list: at most eight values; one that is no number
    // keeps the row's points.
    void SetPoints(std::string_view list);
    std::int32_t Points(std::int32_t row) const { return points_[Index(row)]; }
    std::int32_t Count(std::int32_t row) const { return counts_[Index(row)]; }
    // Rows 1..7, each count times points.
    std::int32_t Score() const;

    // ---- A round ----
    // New cards, no marks, the pattern (1..42; the caller checks it), the spins of a round.
    void NewRound(std::int32_t pattern);
    // The golden dot moves (or goes) as a spin starts.
    TDotMove StartSpin();
    // The reels stop: each draws its value.
    void DrawReels();
    // The reels' symbols and the cells after a spin or a mark; counts the spin on when
    // nothing is markable and a spin is left.
    TNext Evaluate();
    // Marks a markable, unmarked cell; anything else changes nothing.
    TMarkResult Mark(const TPlace& place);

    // ---- State ----
    const TCell& Cell(std::int32_t card, std::int32_t column, std::int32_t row) const {
        return cards_[Index(card)][Index(column)][Index(row)];
    }
    TCell& Cell(std::int32_t card, std::int32_t column, std::int32_t row) {
        return cards_[Index(card)][Index(column)][Index(row)];
    }
    const TCell& Cell(const TPlace& p) const { return Cell(p.Card, p.Column, p.Row); }
    TCell& Cell(const TPlace& p) { return Cell(p.Card, p.Column, p.Row); }
    const TReel& Reel(std::int32_t row, std::int32_t reel) const { return reels_[Index(row)][Index(reel)]; }
    TReel& Reel(std::int32_t row, std::int32_t reel) { return reels_[Index(row)][Index(reel)]; }
    // Reel row 1 serves cards 1 and 3, row 2 cards 2 and 4.
    static std::int32_t ReelRowOf(std::int32_t card) { return card % 2 == 1 ? 1 : 2; }
    std::int32_t Pattern() const { return pattern_; }
    bool InPattern(std::int32_t column, std::int32_t row) const { return patternCells_[Index(column)][Index(row)]; }
    // Some unused wild reel stands.
    bool WildSpin() const { return wild_; }
    std::int32_t SpinsAllowed() const { return spinsAllowed_; }
    std::int32_t SpinsUsed() const { return spinsUsed_; }
    std::int32_t SpinsLeft() const { return spinsAllowed_ - spinsUsed_; }
    bool GoldenDone() const { return goldenDone_; }
    TPlace GoldenDot() const { return dot_; }
    std::int32_t Unmarked() const;
    bool CardFull(std::int32_t card) const;
    bool AllFull() const;
    // The user's round is over (no spin left, or every card full).
    bool Finished() const { return finished_; }

private:
    static std::size_t Index(std::int32_t oneBased) { return static_cast<std::size_t>(oneBased - 1); }
    std::int32_t Draw(std::int32_t n);
    void DrawCard(std::int32_t card);
    bool ColumnFull(std::int32_t card, std::int32_t column) const;
    bool RowFull(std::int32_t card, std::int32_t row) const;
    bool DiagonalFull(std::int32_t card, bool main) const;
    bool PatternDone(std::int32_t card) const;
    bool LargeXDone() const;
    bool LargeFrameDone() const;
    void UseReel(std::int32_t source);

    std::array<std::array<std::array<TCell, Rows>, Columns>, Cards> cards_{};
    std::array<std::array<TReel, ReelsPerRow>, ReelRows> reels_{};
    std::array<std::int32_t, ScoreRows> points_ = DefaultPoints;
    std::array<std::int32_t, ScoreRows> counts_{};
    TPattern patternCells_{};
    std::int32_t pattern_ = 0;
    std::int32_t spinsAllowed_ = 0;
    std::int32_t spinsUsed_ = 0;
    bool firstPlacement_ = true;
    bool goldenDone_ = false;
    bool wild_ = false;
    bool finished_ = false;
    TPlace dot_;
};

}  // namespace RovantBingoModel
