#pragma once
#include "games/cards/Top10List.h"

#include <array>
#include <cstdint>
#include <string>

class TMyTimer;
class TMygfx;
class TText;

// The first ten places of a round's standings beside a hall game's board: row i shows
// "i. " + name and the score of place i. A user who climbs slides from the row it held (or
// from the bottom) to its new row in about half a second while the rows it passes slide one
// down; a user who goes makes the rows below slide one up. Rows are records that move with
// their texts, so a slide never redraws a text it does not change.
// Layout: [section] "Top10" = x, y, row step, name width, score width, font.
class TTop10Table {
public:
    static constexpr std::int32_t Rows = 10;
    static constexpr std::int32_t TickMs = 15;
    static constexpr std::int32_t SlideMs = 500;

    struct TRow {
        bool Moving = false;
        std::int32_t TargetTop = 0;
        // Pixels a tick; negative upwards.
        std::int32_t Step = 0;
        TText* Name = nullptr;
        TText* Score = nullptr;
        TMyTimer* Timer = nullptr;
    };

    // The rows' texts on Parent, hidden.
    TTop10Table(TMygfx* parent, const std::string& section);
    ~TTop10Table();
    TTop10Table(const TTop10Table&) = delete;
    TTop10Table& operator=(const TTop10Table&) = delete;

    // Rows shown (0..10).
    std::int32_t Count() const { return shown_; }
    // The score of place Row (1-based); 0 where there is none.
    std::int32_t ScoreAt(std::int32_t row) const;
    // A score for the standings (TTop10List::Update); the rows follow when the user's place
    // is among the first ten, and nothing on the screen changes otherwise.
    void AddOrUpdate(const std::string& name, std::int32_t score, bool present);
    void Remove(const std::string& name);
    // The users who left go, the rows close up at once.
    void Compact();
    void Clear();

    const TTop10List& List() const { return list_; }
    TTop10List& List() { return list_; }
    // The record shown at place Row (1-based).
    const TRow& Row(std::int32_t row) const { return *rows_[static_cast<std::size_t>(row - 1)]; }
    // Where place Row's texts rest.
    std::int32_t RowTop(std::int32_t row) const { return y_ + (row - 1) * step_; }
    bool Sliding() const;

private:
    // The record at place From slides to place To; the records between move one place
    // towards From.
    void Slide(std::int32_t from, std::int32_t to);
    void StartMove(TRow& row, std::int32_t targetTop);
    void EndSlides();
    void Tick(TRow& row);
    static void SetTop(TRow& row, std::int32_t top);
    void Refresh();
    void ShowRow(std::int32_t row, bool show);

    TRow& At(std::int32_t row) { return *rows_[static_cast<std::size_t>(row - 1)]; }

    // The records stay where they are; rows_ holds them in the order of the places.
    std::array<TRow, Rows> records_{};
    std::array<TRow*, Rows> rows_{};
    std::int32_t shown_ = 0;
    TTop10List list_;
    std::int32_t y_ = 0;
    std::int32_t step_ = 0;
};
