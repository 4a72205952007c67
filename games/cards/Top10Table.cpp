/*
 * Draws the first ten places of a TTop10List as ten fixed row records, each with a name text, a
 * score text and its own slide timer. records_ never moves in memory, while rows_ maps places to
 * records. Every change to the standings rotates rows_ the same way the list moved the entry, then
 * starts slides so each record's texts travel to the top of their new place. Refresh then rewrites
 * the texts of the shown rows from the list. Slide, Remove and Compact first end any slides in
 * progress, so new targets are measured from rest positions. shown_ counts the visible rows.
 */
#include "games/cards/Top10Table.h"

#include "core/MyTimer.h"
#include "gfx/Components.h"
#include "gfx/MyGfx.h"

#include <algorithm>
#include <cstdlib>

TTop10Table::TTop10Table(TMygfx* parent, const std::string& section) {
    TLayoutEntry layout(section, "Top10");
    const std::int32_t x = layout.NextInt(0);
    y_ = layout.NextInt(0);
    step_ = layout.NextInt(20);
    const std::int32_t nameWidth = layout.NextInt(150);
    const std::int32_t scoreWidth = layout.NextInt(60);
    // A missing sixth field falls back to font1; when no font is found, the row step is used as
    // the text height.
    const std::string fontName = layout.Rest().empty() ? std::string("font1") : layout.Rest();
    TMyfont* font = EnsureFonts().GetFont(fontName);
    const std::int32_t height = font ? font->Height() : step_;
    for (std::int32_t i = 1; i <= Rows; ++i) {
        TRow& row = records_[static_cast<std::size_t>(i - 1)];
        // rows_ starts as the identity mapping: place i holds record i.
        rows_[static_cast<std::size_t>(i - 1)] = &row;
        const std::int32_t top = RowTop(i);
        row.Name = new TText(parent, x, top, x + nameWidth, top + height, "", font, TText::KindPlain);
        row.Score = new TText(parent, x + nameWidth, top, x + nameWidth + scoreWidth, top + height, "", font,
                              TText::KindMarqueeRight);
        row.Timer = new TMyTimer;
        row.Timer->SetInterval(TickMs);
        // The timer captures its own record, an element of records_ whose address never changes,
        // so every tick moves the same record whatever place it holds.
        row.Timer->OnTimer = [this, &row](TMyTimer*) { Tick(row); };
    }
}

TTop10Table::~TTop10Table() {
    for (TRow& row : records_) {
        FreeObject(row.Timer);
        FreeObject(row.Name);
        FreeObject(row.Score);
    }
}

std::int32_t TTop10Table::ScoreAt(std::int32_t row) const {
    const TTop10User* user = list_.Items(row - 1);
    return user ? user->Score : 0;
}

bool TTop10Table::Sliding() const {
    return std::any_of(records_.begin(), records_.end(), [](const TRow& row) { return row.Moving; });
}

void TTop10Table::SetTop(TRow& row, std::int32_t top) {
    row.Name->SetTop(top);
    row.Score->SetTop(top);
}

void TTop10Table::StartMove(TRow& row, std::int32_t targetTop) {
    const std::int32_t distance = targetTop - row.Name->Top();
    if (distance == 0) return;
    // Every slide takes about SlideMs whatever its length, at least a pixel a tick.
    std::int32_t step = distance * TickMs / SlideMs;
    // For a distance of 20 px, 20 * 15 / 500 = 0, so the step becomes 1 and the slide takes 20
    // ticks; for -200 px the step is -6, which takes 34 ticks, about 510 ms.
    if (step == 0) step = distance > 0 ? 1 : -1;
    row.TargetTop = targetTop;
    row.Step = step;
    row.Moving = true;
    row.Timer->SetEnabled(true);
}

void TTop10Table::Tick(TRow& row) {
    // A tick that arrives after EndSlides has already placed the row just turns the timer off.
    if (!row.Moving) {
        row.Timer->SetEnabled(false);
        return;
    }
    const std::int32_t top = row.Name->Top() + row.Step;
    // Arrival is checked in the direction of travel, so a step that would overshoot snaps to the
    // target instead of passing it.
    const bool arrived = row.Step < 0 ? top <= row.TargetTop : top >= row.TargetTop;
    if (!arrived) {
        SetTop(row, top);
        return;
    }
    SetTop(row, row.TargetTop);
    row.Timer->SetEnabled(false);
    row.Moving = false;
}

void TTop10Table::EndSlides() {
    for (TRow& row : records_) {
        if (!row.Moving) continue;
        SetTop(row, row.TargetTop);
        row.Timer->SetEnabled(false);
        row.Moving = false;
    }
}

void TTop10Table::Slide(std::int32_t from, std::int32_t to) {
    if (from == to || from < 1 || to < 1 || from > Rows || to > Rows) return;
    // Every sliding record is first snapped to its target, so StartMove measures each distance
    // from a rest top.
    EndSlides();
    StartMove(At(from), RowTop(to));
    if (to < from) {
        for (std::int32_t r = to; r < from; ++r) StartMove(At(r), RowTop(r + 1));
        // From 5 to 2: the records at places 2 to 4 slide down one, and the rotate puts the record
        // of place 5 at index 1, shifting the others right.
        std::rotate(rows_.begin() + (to - 1), rows_.begin() + (from - 1), rows_.begin() + from);
    } else {
        for (std::int32_t r = from + 1; r <= to; ++r) StartMove(At(r), RowTop(r - 1));
        // From 2 to 5: the records at places 3 to 5 slide up one, and the record of place 2 ends
        // at index 4.
        std::rotate(rows_.begin() + (from - 1), rows_.begin() + from, rows_.begin() + to);
    }
}

void TTop10Table::ShowRow(std::int32_t row, bool show) {
    TRow& r = At(row);
    if (show) {
        r.Name->Show();
        r.Score->Show();
    } else {
        r.Name->Hide();
        r.Score->Hide();
    }
}

void TTop10Table::Refresh() {
    for (std::int32_t i = 1; i <= shown_; ++i) {
        const TTop10User* user = list_.Items(i - 1);
        TRow& row = At(i);
        // Texts are taken from the list in place order and are left empty where the list has fewer
        // entries.
        row.Name->SetText(user ? std::to_string(i) + ". " + user->Name : std::string());
        row.Score->SetText(user ? std::to_string(user->Score) : std::string());
    }
}

void TTop10Table::AddOrUpdate(const std::string& name, std::int32_t score, bool present) {
    // The old place is read before Update, which would otherwise lose it.
    const std::int32_t oldRow = list_.IndexOf(name) + 1;  // 0: a new name
    const std::int32_t newRow = list_.Update(name, score, present) + 1;
    // A place beyond ten changes nothing on screen: no slide and no refresh.
    if (newRow > Rows) return;
    if (oldRow == 0) {
        if (shown_ < Rows) {
            // One more row comes in from the bottom.
            ++shown_;
            ShowRow(shown_, true);
        }
        // With ten rows shown the tenth place drops off the table: its record takes the
        // newcomer.
        Slide(shown_, newRow);
    } else if (oldRow > Rows) {
        // An entry climbing from place eleven or lower takes over the tenth record, which slides
        // up to its new row; Refresh then overwrites that record's texts.
        Slide(Rows, newRow);
    } else {
        // When a known entry keeps its place, Slide does nothing and Refresh only rewrites the
        // score.
        Slide(oldRow, newRow);
    }
    Refresh();
}

void TTop10Table::Remove(const std::string& name) {
    const std::int32_t index = list_.IndexOf(name);
    if (index < 0) return;
    list_.Delete(index);
    const std::int32_t row = index + 1;
    // A removed place below the shown rows changes only the list.
    if (row <= shown_) {
        EndSlides();
        for (std::int32_t r = row + 1; r <= shown_; ++r) StartMove(At(r), RowTop(r - 1));
        // The freed record goes to the last shown place, hidden, ready for the next row.
        TRow& freed = At(row);
        // The freed record jumps straight to the last shown top while the records below slide up:
        // removing place 3 of 7 slides places 4 to 7 up to 3 to 6, puts the freed record at 7,
        // hides it and leaves 6 shown.
        SetTop(freed, RowTop(shown_));
        std::rotate(rows_.begin() + (row - 1), rows_.begin() + row, rows_.begin() + shown_);
        ShowRow(shown_, false);
        --shown_;
        // If the list still holds an entry beyond the shown rows, the hidden record at the bottom
        // comes back at its rest top to show it.
        if (list_.Count() > shown_ && shown_ < Rows) {
            ++shown_;
            ShowRow(shown_, true);
        }
    }
    Refresh();
}

void TTop10Table::Compact() {
    list_.RemoveAbsent();
    EndSlides();
    // After RemoveAbsent there are no slides: rows simply show or hide by count, and the texts are
    // refreshed in place.
    shown_ = std::min(list_.Count(), Rows);
    for (std::int32_t i = 1; i <= Rows; ++i) ShowRow(i, i <= shown_);
    Refresh();
}

void TTop10Table::Clear() {
    EndSlides();
    for (std::int32_t i = 1; i <= Rows; ++i) ShowRow(i, false);
    shown_ = 0;
    // The order of records in rows_ is kept; only visibility, the count and the list are reset.
    list_.Clear();
}
