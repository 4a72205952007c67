/*
 * Provides a scroll bar, a row store and a multi-column list that draws its rows into its own
 * bitmap. TScrollbar has up and down rollover buttons, a thumb that can be dragged or paged around
 * it, and reports each change of position through OnChange. TListGrid keeps rows in blocks with
 * their starting rows, so inserts and deletes move only one block's rows, and may keep a fixed
 * header row at grid row 0. TMultilist writes cells into a TListGrid, numbering its data rows from
 * 0 and adding HeadRows() to reach grid rows. It keeps its bar in step through SyncScrollbar, with
 * the bar's OnChange detached while the list itself sets it. One 20 ms timer drives either a
 * smooth scroll to the first visible row or a sideways slide of a cell too wide for its column.
 */
#include "gfx/ComponentsList.h"

#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "gfx/ComponentsMarkup.h"
#include "gfx/ComponentsTexts.h"
#include "gfx/Form.h"
#include "gfx/MyApplication.h"
#include "platform/Text.h"
#include "platform/Window.h"

#include <algorithm>
#include <string_view>
#include <tuple>

// ==== Multi-column list and scroll bar ===============================================

namespace {

// The window system, once the application is there: the clipboard and the pointer.
platform::WindowSystem* ListWindows() { return Application ? &Application->Windows() : nullptr; }

// The bar style is only compared with fixed words and names pictures, whose names match in
// any case, so folding the ASCII letters is enough.
std::string UpperAscii(std::string s) {
    // Only a to z change; every other byte, including those above 127, is kept, so "up" becomes
    // "UP".
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

}  // namespace

// ---- Scroll bar ------------------------------------------------------------------------

TScrollbar::TScrollbar(TMygfx* owner, std::int32_t left, std::int32_t top, std::int32_t height,
                       TNotifyEvent onChange, const std::string& prefix)
    : OnChange(std::move(onChange)) {
    SetParent(owner);
    TMygfx::SetPosition(left, top);
    // The buttons' pictures are the prefix followed by "up" and "do"; each press moves the bar one
    // Step.
    upButton_ = new TRollover(this, "", "", prefix + "up", [this](TMyObject*) { StepUp(); }, 0);
    downButton_ = new TRollover(this, "", "", prefix + "do", [this](TMyObject*) { StepDown(); }, 0);
    upButton_->SetTransparent(true);
    downButton_->SetTransparent(true);
    // The bar is as wide as its down button.
    const std::int32_t width = downButton_->Width();
    TMygfx::SetSize(width, height);
    upButton_->SetPosition(0, 0);
    downButton_->SetPosition(0, height - downButton_->Height());
    // The thumb uses the picture prefix + "bar" when there is one.
    if (GfxExists(prefix + "bar"))
        thumb_ = TMyImage::CreateNamed(this, prefix + "bar");
    else
        thumb_ = TMyImage::Create(this, 0, 0);
    thumb_->Transparent = true;
    // The thumb is centred across the bar.
    thumbLeft_ = (width - thumb_->Width()) / 2;
    // Track is how far the thumb's top can travel, with a 2-pixel gap at each end: height 200,
    // buttons of 20 and a thumb of 16 give 200 - 40 - 16 - 4 = 140.
    track_ = height - upButton_->Height() - downButton_->Height() - thumb_->Height() - 4;
    thumb_->SetPosition(thumbLeft_, ThumbY());
    repeatTimer_ = new TMyTimer;
    repeatTimer_->SetInterval(50);
    // Every 50 ms the timer checks whether a button is still held.
    repeatTimer_->OnTimerCount = [this](TMyTimer*, std::int32_t) { RepeatTick(); };
}

TScrollbar::~TScrollbar() {
    // The holder is the owner's pointer to this bar; it is cleared so the owner no longer reaches
    // the freed bar.
    if (holder_) *holder_ = nullptr;
    FreeObject(repeatTimer_);
    FreeObject(thumb_);
    FreeObject(downButton_);
    FreeObject(upButton_);
}

// Below the up button and its 2-pixel gap.
std::int32_t TScrollbar::ThumbY() const { return thumbTop_ + upButton_->Height() + 2; }

bool TScrollbar::InThumbColumn(std::int32_t localX) const {
    return localX >= thumbLeft_ && localX < thumbLeft_ + thumb_->Width();
}

void TScrollbar::SetPosition(std::int32_t position) {
    // The position is kept between 0 and count - 1; with a count of 0 or 1 it is always 0.
    position = std::max(std::min(position, count_ - 1), 0);
    // Setting the position it already has sends no OnChange; SuppressChange uses the same one-shot
    // flag.
    if (position == position_) suppressChange_ = true;
    position_ = position;
    // Each button is shown only while there is room to move its way.
    if (position_ == 0)
        upButton_->Hide();
    else
        upButton_->Show();
    if (position_ + 1 >= count_)
        downButton_->Hide();
    else
        downButton_->Show();
    if (count_ > 1) {
        // A bar too short for its thumb has no track: the thumb stays at the top.
        thumbTop_ = track_ > 0 ? static_cast<std::int32_t>(std::int64_t(position_) * track_ / (count_ - 1)) : 0;
        thumb_->SetPosition(thumbLeft_, ThumbY());
        // During a drag the pointer is moved so it stays at the same spot on the thumb.
        if (dragging_) PlacePointerOnThumb();
    }
    // The flag covers one call only and is reset whether or not it held back a notification.
    if (suppressChange_) {
        suppressChange_ = false;
    } else Notify(OnChange, this);
}

void TScrollbar::PlacePointerOnThumb() {
    platform::WindowSystem* windows = ListWindows();
    auto* painter = dynamic_cast<TPaint*>(Painter());
    if (!windows || !painter || !painter->Form()) return;
    const TForm* form = painter->Form();
    // Form origin plus the bar's origin plus the grab point in the thumb gives the pointer's
    // screen position; the vertical grab offset is measured from the track's top below the up
    // button.
    windows->setPointerPosition({form->Left() + OriginX() + thumbLeft_ + dragOffsetX_,
                                 form->Top() + OriginY() + dragOffsetY_ + thumbTop_ + upButton_->Height()});
}

void TScrollbar::SetCount(std::int32_t count) {
    // An unchanged count keeps the position where it is.
    if (count == count_) return;
    count_ = count;
    if (count_ > 1)
        thumb_->Show();
    else
        thumb_->Hide();
    // A new count puts the position back at 0, with OnChange only if it was elsewhere.
    SetPosition(0);
    suppressChange_ = false;
}

void TScrollbar::StepUp() {
    SetPosition(position_ - Step);
    // The repeat timer starts only if the button is still showing, that is if there is more room
    // to step.
    if (upButton_->IsShowing()) repeatTimer_->SetEnabled(true);
}

void TScrollbar::StepDown() {
    SetPosition(position_ + Step);
    if (downButton_->IsShowing()) repeatTimer_->SetEnabled(true);
}

void TScrollbar::RepeatTick() {
    // The down button is checked first; when neither is held the repeat stops.
    if (downButton_->Pressed())
        StepDown();
    else if (upButton_->Pressed())
        StepUp();
    else
        repeatTimer_->SetEnabled(false);
}

void TScrollbar::SetZOrder(std::int32_t z) {
    TMygfx::SetZOrder(z);
    // The buttons follow the bar's z order.
    upButton_->SetZOrder(z);
    downButton_->SetZOrder(z);
}

void TScrollbar::MouseDown(TMygfx*, TMouseEventKind, TShiftState shift, std::int32_t, std::int32_t, std::int32_t,
                           std::int32_t localX, std::int32_t localY, bool inside, bool& handled) {
    // Only an unhandled left press inside the shown bar's thumb column is taken; the buttons
    // answer their own presses.
    if (!IsShowing() || handled || !(shift & ssLeft) || !inside || !InThumbColumn(localX)) return;
    const std::int32_t thumbY = ThumbY();
    // A page step of 0 pages by one entry.
    const std::int32_t page = PageStep == 0 ? 1 : PageStep;
    // A press on the thumb starts a drag, recording where in the thumb it was grabbed; with fewer
    // than 2 entries there is nothing to drag.
    if (count_ > 1 && localY >= thumbY && localY < thumbY + thumb_->Height()) {
        dragging_ = true;
        dragOffsetX_ = localX - thumbLeft_;
        dragOffsetY_ = localY - upButton_->Height() - thumbTop_;
    } else if (localY >= upButton_->Height() && localY < thumbY) {
        SetPosition(position_ - page);
    } else if (localY >= thumbY + thumb_->Height() && localY < Height() - downButton_->Height()) {
        SetPosition(position_ + page);
    } else {
        return;  // the buttons answer their own presses
    }
    handled = true;
}

void TScrollbar::MouseMove(TMygfx*, TMouseEventKind, TShiftState shift, std::int32_t, std::int32_t, std::int32_t,
                           std::int32_t localX, std::int32_t localY, bool, bool& handled) {
    // Any button state other than the left button alone ends a drag.
    if (shift != ssLeft) dragging_ = false;
    if (!dragging_) return;
    // Beyond 10 pixels to either side of the thumb's column the move is ignored, but the drag goes
    // on.
    if (localX < thumbLeft_ - 10 || localX >= thumbLeft_ + thumb_->Width() + 10) return;
    handled = true;
    // Without a track there is nothing to drag along.
    if (track_ <= 0 || count_ <= 1) return;
    const std::int32_t newTop = localY - upButton_->Height() - dragOffsetY_;
    // When there are fewer entries than track pixels, moves of under 2 pixels are ignored.
    if (count_ < track_ && std::abs(newTop - thumbTop_) < 2) return;
    if (newTop > thumbTop_) {
        // Down, the new top maps to newTop * (count - 1) / track, at least one past the current
        // position: track 140, count 11 and top 80 give 5, or 6 if 5 was already the position.
        std::int32_t p =
            static_cast<std::int32_t>(std::int64_t(std::min(track_, newTop)) * (count_ - 1) / track_);
        p = std::min(p, count_ - 1);
        if (p == position_) ++p;
        if (p < count_ && p > position_) SetPosition(p);
    } else if (newTop < thumbTop_) {
        // Up, the same mapping is taken from a top no lower than 0 and applied only if it lies
        // above the current position.
        const std::int32_t p =
            static_cast<std::int32_t>(std::int64_t(std::max(0, newTop)) * (count_ - 1) / track_);
        if (p < position_) SetPosition(p);
    }
}

void TScrollbar::MouseUp(TMygfx*, TMouseEventKind, TShiftState, std::int32_t, std::int32_t, std::int32_t,
                         std::int32_t, std::int32_t, bool, bool&) {
    dragging_ = false;
}

void TScrollbar::MouseWheel(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps,
                            std::int32_t x, std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside,
                            bool& handled) {
    // A wheel over the track moves the position by -steps * Step, so a positive step count moves
    // up.
    if (!handled && IsShowing() && inside && InThumbColumn(localX) && localY >= upButton_->Height() &&
        localY < Height() - downButton_->Height()) {
        SetPosition(position_ - wheelSteps * Step);
        handled = true;
    }
    // A wheel the bar does not take goes on to OnMouseWheel, called from a copy.
    if (!handled && OnMouseWheel) {
        const TMygfxMouseEvent handler = OnMouseWheel;
        handler(sender, kind, shift, wheelSteps, x, y, localX, localY, inside, handled);
    }
}

// ---- The list's cell store -------------------------------------------------------------

namespace {
// Out-of-range cells return a reference to this string, which lives for the whole program.
const std::string kNoText;
}

// A negative column count becomes 0; every column width starts at 0.
TListGrid::TListGrid(std::int32_t colCount)
    : colCount_(std::max(colCount, 0)), widths_(std::size_t(std::max(colCount, 0)), 0) {}

void TListGrid::AddFixedRow() {
    // There is at most one fixed row; it is inserted before FixedRows is raised, because InsertRow
    // keeps rows below the fixed rows.
    if (fixedRows_ > 0) return;
    InsertRow(0, {});
    fixedRows_ = 1;
}

std::pair<std::size_t, std::size_t> TListGrid::Locate(std::int32_t row) const {
    // Starts holds each block's first grid row in ascending order. With starts {0, 40, 90}, row 70
    // finds the block starting at 90 first after it, so block 1, index 30. The row must be within
    // range and at least one block must exist.
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), row);
    const auto block = static_cast<std::size_t>(after - starts_.begin()) - 1;
    return {block, static_cast<std::size_t>(row - starts_[block])};
}

const TListGrid::Row& TListGrid::RowAt(std::int32_t row) const {
    const auto [block, at] = Locate(row);
    return blocks_[block][at];
}

void TListGrid::Shift(std::size_t block, std::int32_t delta) {
    // Only the blocks after Block move; Block's own start stays.
    for (std::size_t b = block + 1; b < starts_.size(); ++b) starts_[b] += delta;
}

const std::string& TListGrid::Cell(std::int32_t col, std::int32_t row) const {
    if (col < 0 || col >= colCount_ || row < 0 || row >= RowCount()) return kNoText;
    return RowAt(row)[std::size_t(col)].text;
}

TMultiListObj* TListGrid::Object(std::int32_t col, std::int32_t row) const {
    if (col < 0 || col >= colCount_ || row < 0 || row >= RowCount()) return nullptr;
    return RowAt(row)[std::size_t(col)].object.get();
}

void TListGrid::SetCell(std::int32_t col, std::int32_t row, std::string text) {
    if (col < 0 || col >= colCount_ || row < 0 || row >= RowCount()) return;
    const auto [block, at] = Locate(row);
    blocks_[block][at][std::size_t(col)].text = std::move(text);
}

void TListGrid::InsertRow(std::int32_t row, std::vector<std::string> cells) {
    // A row is kept below the fixed rows and no later than the end: with one fixed row, row 0
    // becomes row 1.
    row = std::clamp(row, fixedRows_, RowCount());
    Row r(static_cast<std::size_t>(colCount_));
    // Texts beyond the column count are dropped, missing ones stay empty, and every cell gets its
    // own new object.
    for (std::size_t c = 0; c < r.size(); ++c) {
        if (c < cells.size()) r[c].text = std::move(cells[c]);
        r[c].object = std::make_unique<TMultiListObj>();
    }
    // The first row creates the first block, starting at grid row 0.
    if (blocks_.empty()) {
        blocks_.emplace_back();
        starts_.push_back(0);
    }
    // A row after the last goes to the end of the last block.
    std::size_t block = 0, at = 0;
    // No block holds the row past the end, so it cannot be located; it is appended to the last
    // block.
    if (row == RowCount()) {
        block = blocks_.size() - 1;
        at = blocks_[block].size();
    } else {
        std::tie(block, at) = Locate(row);
    }
    std::vector<Row>& rows = blocks_[block];
    rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), std::move(r));
    ++rowCount_;
    Shift(block, 1);
    // A block of more than twice kBlockRows rows keeps the first kBlockRows; the rest become a new
    // block starting kBlockRows later, which keeps each start equal to the rows before it.
    if (rows.size() > 2 * kBlockRows) {
        // A full block splits in halves.
        std::vector<Row> upper(std::make_move_iterator(rows.begin() + kBlockRows), std::make_move_iterator(rows.end()));
        rows.resize(kBlockRows);
        blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(block) + 1, std::move(upper));
        starts_.insert(starts_.begin() + static_cast<std::ptrdiff_t>(block) + 1,
                       starts_[block] + static_cast<std::int32_t>(kBlockRows));
    }
}

void TListGrid::DeleteRow(std::int32_t row) {
    // Fixed rows and rows out of range are never deleted.
    if (row < fixedRows_ || row >= RowCount()) return;
    const auto [block, at] = Locate(row);
    std::vector<Row>& rows = blocks_[block];
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(at));
    --rowCount_;
    Shift(block, -1);
    // An emptied block is removed unless it is the only one, so Locate always has a block to find.
    if (rows.empty() && blocks_.size() > 1) {
        blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(block));
        starts_.erase(starts_.begin() + static_cast<std::ptrdiff_t>(block));
    }
}

// ---- Multi-column list -------------------------------------------------------------------

namespace {
// A greater than B in lower-case byte order.
bool LowerGreater(std::string_view a, std::string_view b) {
    // Bytes are compared after Windows-1252 lower-casing; when one text begins the other, the
    // longer is greater, so "ab" is greater than "A" and "abc" is not greater than "ABD".
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(platform::LowerCp1252(a[i]));
        const auto y = static_cast<unsigned char>(platform::LowerCp1252(b[i]));
        if (x != y) return x > y;
    }
    return a.size() > b.size();
}
}  // namespace

// The layout entry Key gives the list itself, Key + "colwidths" the columns and Key + "head" the
// header, whose titles are the language text of the same key.
TMultilist::TMultilist(TMygfx* owner, std::int32_t colCount, const std::string& section, const std::string& key,
                       TMygfxMouseEvent onMouseDown)
    : TMultilist(owner, colCount, GetLayoutEntry(section, key), GetLayoutEntry(section, key + "colwidths"),
                 GetLayoutEntry(section, key + "head"), GetLangText(section, key + "head"), std::move(onMouseDown)) {}

TMultilist* TMultilist::Create2(TMygfx* owner, std::int32_t colCount, const std::string& layout,
                                const std::string& colWidths, const std::string& headLayout,
                                const std::string& headTitles, TMygfxMouseEvent onMouseDown) {
    return new TMultilist(owner, colCount, layout, colWidths, headLayout, headTitles, std::move(onMouseDown));
}

TMultilist::TMultilist(TMygfx* owner, std::int32_t colCount, const std::string& layout,
                       const std::string& colWidths, const std::string& headLayout, const std::string& headTitles,
                       TMygfxMouseEvent onMouseDown)
    : OnMouseDown(std::move(onMouseDown)), colCount_(std::max(colCount, 1)), grid_(std::max(colCount, 1)) {
    Transparent = true;
    TMyAbstractImage::SetParent(owner);

    // The entry's fields in order: font, left, top, height (default 100), row height (default 10),
    // bar colour, hover slide flag, bar style, a skipped field, and the bar's picture prefix.
    TLayoutEntry entry(layout);
    font_ = EnsureFonts().GetFont(entry.NextText());
    const std::int32_t left = entry.NextInt(0), top = entry.NextInt(0);
    const std::int32_t height = entry.NextInt(100);
    std::int32_t rowHeight = entry.NextInt(10);
    barColour_ = static_cast<TColor>(entry.NextInt(0));
    hoverSlide_ = entry.NextBool() ? 1 : 0;
    barStyle_ = UpperAscii(entry.NextText());
    entry.NextText();
    std::string prefix = entry.NextText();
    if (prefix.empty()) prefix = "List";
    // An empty style or "FALSE" means no selection bar.
    const bool withBar = !barStyle_.empty() && barStyle_ != "FALSE";
    // A row height of 0 takes the font's height, plus 4 when there is a selection bar.
    if (rowHeight == 0) rowHeight = font_->Height() + (withBar ? 4 : 0);
    // A broken entry's negative height gives a list without rows rather than one that
    // draws upwards.
    rowHeight_ = std::max(rowHeight, 0);

    TLayoutEntry widths(colWidths);
    std::int32_t width = 0;
    // The list is as wide as the sum of the widths, but each column's text width is 2 less and the
    // last one's 4 less: widths 100 and 60 give a list 160 wide with columns of 98 and 56.
    for (std::int32_t c = 0; c < colCount_; ++c) {
        const std::int32_t w = widths.NextInt(10);
        width += w;
        grid_.SetColWidth(c, w - 2);
    }
    grid_.SetColWidth(colCount_ - 1, grid_.ColWidth(colCount_ - 1) - 2);

    // A header adds fixed grid row 0 holding the titles; its height 0 means the header font's
    // height plus 5, and the body starts below it.
    if (!headLayout.empty()) {
        TLayoutEntry head(headLayout);
        headFont_ = EnsureFonts().GetFont(head.NextText());
        headColour_ = static_cast<TColor>(head.NextInt(16777215));
        headHeight_ = head.NextInt(20);
        if (headHeight_ == 0) headHeight_ = headFont_->Height() + 5;
        grid_.AddFixedRow();
        TLayoutEntry titles(headTitles);
        for (std::int32_t c = 0; c < colCount_; ++c) grid_.SetCell(c, 0, titles.NextText());
        bodyTop_ = headHeight_;
        bodyHeight_ = height - headHeight_;
    } else {
        bodyTop_ = 0;
        bodyHeight_ = height;
    }
    // Only whole rows count: a body of 180 with rows of 18 shows 10.
    visibleRows_ = rowHeight_ > 0 ? bodyHeight_ / rowHeight_ : 0;
    TMygfx::SetPosition(left, top);
    TMygfx::SetSize(width, height);
    // The bar picture is one row high and as wide as the list, drawn by RenderSelectionBar.
    if (withBar)
        barBitmap_ = TMybitmap::Create(std::max(width, 0), rowHeight_,
                                       [this](TMybitmap& bar) { RenderSelectionBar(bar); });
    HoldBitmap(TMybitmap::Create(std::max(width, 0), std::max(height, 0)));

    // The bar stands 4 pixels right of the list, beside the body only, and pages by one screen of
    // rows.
    scrollBar_ = new TScrollbar(owner, left + width + 4, top + bodyTop_, bodyHeight_,
                                [this](TMyObject*) { ScrollbarChange(); }, prefix);
    scrollBar_->PageStep = visibleRows_;
    // The bar clears scrollBar_ when it is freed, so the list never reaches a freed bar.
    scrollBar_->SetHolder(&scrollBar_);
    timer_ = new TMyTimer;
    // One 20 ms timer serves both the scroll and the slide.
    timer_->SetInterval(20);
    timer_->OnTimerCount = [this](TMyTimer*, std::int32_t count) { ScrollTick(count); };
    SetSelected(0);
    SetFirstVisible(0);
    EnsureGreatBitmap().AddProgress(20);
}

TMultilist::~TMultilist() {
    FreeObject(timer_);
    // The holder is dropped before the bar is freed, so its destructor writes nothing back.
    if (scrollBar_) {
        scrollBar_->SetHolder(nullptr);
        FreeObject(scrollBar_);
    }
}

// While a cell slides the timer belongs to the slide, not to a scroll.
bool TMultilist::Scrolling() const { return timer_ && timer_->GetEnabled() && !sliding_; }

std::int32_t TMultilist::ColumnLeft(std::int32_t col) const {
    // Each column starts 2 pixels after the previous one's width: widths 98 and 56 put column 0 at
    // 2 and column 1 at 102.
    std::int32_t x = 2;
    for (std::int32_t c = 0; c < col && c < colCount_; ++c) x += grid_.ColWidth(c) + 2;
    return x;
}

// A column's band includes the 2-pixel gap on its left.
std::int32_t TMultilist::BandLeft(std::int32_t col) const { return ColumnLeft(col) - 2; }

std::int32_t TMultilist::BandRight(std::int32_t col) const {
    // The last column's band reaches the list's right edge.
    return col >= colCount_ - 1 ? Width() : ColumnLeft(col) + grid_.ColWidth(col);
}

std::int32_t TMultilist::RowAt(std::int32_t localY) const {
    // Points above or below the body, or a list of rows with no height, give no row.
    if (rowHeight_ <= 0 || localY < bodyTop_ || localY >= bodyTop_ + bodyHeight_) return -1;
    // The scroll offset is added, so the row is counted from the top of the list, not of the view:
    // body top 20, rows of 18, offset 36 and y 30 give row (10 + 36) / 18 = 2.
    const std::int32_t row = (localY - bodyTop_ + scrollOffset_) / rowHeight_;
    return row < rowCount_ ? row : -1;
}

std::int32_t TMultilist::ColumnAt(std::int32_t localX) const {
    // A column takes its band up to and including its right gap; whatever lies beyond the others
    // is the last column's.
    for (std::int32_t c = 0; c < colCount_ - 1; ++c)
        if (localX < ColumnLeft(c) + grid_.ColWidth(c) + 2) return c;
    return colCount_ - 1;
}

std::int32_t TMultilist::TextWidth(const std::string& s) const { return font_->TextWidth(s); }
std::int32_t TMultilist::FontHeight() const { return font_->Height(); }

TMyfont* TMultilist::MarkupFont(std::uint8_t number, TMyfont* current) const {
    // Each markup font number is looked up once, and a missing font is remembered too; without one
    // the current font stays.
    if (!fontLooked_[number]) {
        fontLooked_[number] = true;
        fontCache_[number] = EnsureFonts().FindFont("font" + std::to_string(number));
    }
    return fontCache_[number] ? fontCache_[number] : current;
}

// ---- Rows and cells

std::int32_t TMultilist::AddCell(const std::string& text) {
    // Texts gather until a row's worth is there; until then -1 is returned.
    building_.push_back(text);
    if (++cellsInRow_ < colCount_) return -1;
    cellsInRow_ = 0;
    std::vector<std::string> cells = std::move(building_);
    building_.clear();

    std::int32_t row = rowCount_;
    // SortColumn is 1-based; 0, or a column out of range, appends the row at the end.
    if (sortColumn_ > 0 && sortColumn_ <= colCount_) {
        // Before the first row whose lower-case text is greater: rows are only ever put in
        // here, so the list stays in that order and the place is found by halves.
        const std::string& key = cells[std::size_t(sortColumn_ - 1)];
        const std::int32_t col = sortColumn_ - 1, head = HeadRows();
        // The search finds the first row whose text is greater, so a row goes after those with an
        // equal key: adding "banana" to "apple", "Banana", "cherry" puts it at row 2, after
        // "Banana".
        std::int32_t low = 0, high = rowCount_;
        while (low < high) {
            const std::int32_t mid = low + (high - low) / 2;
            if (LowerGreater(grid_.Cell(col, mid + head), key))
                high = mid;
            else
                low = mid + 1;
        }
        row = low;
    }
    // A slide on a row at or after the new one stops, because that row's grid index moves.
    if (sliding_ && slideRow_ - HeadRows() >= row) StopSlide();
    grid_.InsertRow(row + HeadRows(), std::move(cells));
    ++rowCount_;

    // The bar's OnChange is held back so the list's own changes to the bar do not come back as
    // ScrollbarChange; it is restored at the end.
    TNotifyEvent barChange = DetachBar();
    // A selection above the view at or after the new row moves with its row, without drawing.
    if (Selectable && selected_ >= row && selected_ < firstVisible_) {
        ++selected_;
        if (barRow_ >= 0) ++barRow_;
    } else if (Selectable && selected_ >= row && selected_ < firstVisible_ + visibleRows_) {
        // A selection in view moves down with its row; any running scroll is cut short and the
        // offset snapped to the first visible row.
        SetSelected(selected_ + 1);
        if (timer_->GetEnabled() && !sliding_) timer_->SetEnabled(false);
        scrollOffset_ = firstVisible_ * rowHeight_;
    } else if (FollowNew && rowCount_ == firstVisible_ + visibleRows_ + 1) {
        SetFirstVisible(firstVisible_ + 1);
    }
    // A row above the view moves the view one row too, so the same rows stay on screen.
    if (row < firstVisible_) {
        ++firstVisible_;
        scrollOffset_ += rowHeight_;
    } else if (row < firstVisible_ + visibleRows_ + 1 && !FollowNew) {
        DrawRows();
    }
    SyncScrollbar();
    AttachBar(std::move(barChange));
    return row;
}

TNotifyEvent TMultilist::DetachBar() {
    if (!scrollBar_) return {};
    TNotifyEvent change = std::move(scrollBar_->OnChange);
    scrollBar_->OnChange = nullptr;
    return change;
}

void TMultilist::AttachBar(TNotifyEvent change) {
    if (scrollBar_) scrollBar_->OnChange = std::move(change);
}

void TMultilist::SyncScrollbar() {
    if (!scrollBar_) return;
    TNotifyEvent barChange = DetachBar();
    // A selectable list has one bar position per row; otherwise there is one per possible first
    // row: 25 rows with 10 visible give 16.
    scrollBar_->SetCount(Selectable ? rowCount_ : rowCount_ - visibleRows_ + 1);
    // The bar is set to the list's state without its own notification.
    scrollBar_->SuppressChange();
    scrollBar_->SetPosition(Selectable ? selected_ : firstVisible_);
    AttachBar(std::move(barChange));
    if (IsShowing()) ShowBarWhenNeeded(true);
}

void TMultilist::ShowBarWhenNeeded(bool showing) {
    if (!scrollBar_) return;
    // A list whose rows all fit has nothing to scroll: its bar would only stand in the way.
    const bool wanted = showing && ShowScrollbar && rowCount_ > visibleRows_;
    if (wanted && !scrollBar_->IsShowing())
        scrollBar_->Show();
    else if (!wanted && scrollBar_->IsShowing())
        scrollBar_->Hide();
}

void TMultilist::DeleteRow(std::int32_t row) {
    if (row < 0 || row >= rowCount_) return;
    if (sliding_ && slideRow_ - HeadRows() >= row) StopSlide();
    grid_.DeleteRow(row + HeadRows());
    --rowCount_;
    // Unless FollowNew is set, a selection at or after the deleted row, or now past the end, moves
    // up one row but not below 0.
    if (Selectable && !FollowNew && (selected_ >= row || selected_ >= rowCount_) && selected_ > 0) {
        if (selected_ < firstVisible_) {
            // A selection above the view moves with its row and leaves the view alone.
            --selected_;
            if (barRow_ > 0) --barRow_;
        } else {
            SetSelected(selected_ - 1);
        }
    }
    // Deleting above the view, or leaving fewer rows than would fill the view, moves the view up
    // one row if it can.
    if (row < firstVisible_ || (rowCount_ >= visibleRows_ && rowCount_ < visibleRows_ + firstVisible_)) {
        if (firstVisible_ > 0) {
            --firstVisible_;
            scrollOffset_ = std::max(0, scrollOffset_ - rowHeight_);
        }
        DrawRows();
    } else if (row < firstVisible_ + visibleRows_ + 1) {
        DrawRows();
    }
    SyncScrollbar();
}

void TMultilist::Clear() {
    // Deleting from the last row down keeps each index valid; the header row is not a data row and
    // stays.
    for (std::int32_t r = rowCount_ - 1; r >= 0; --r) DeleteRow(r);
}

std::string TMultilist::GetCell(std::int32_t col, std::int32_t row) const {
    if (row < 0 || row >= rowCount_) return {};
    return grid_.Cell(col, row + HeadRows());
}

std::string TMultilist::GetCellText(std::int32_t col, std::int32_t row) const {
    // Markup is removed: a font switch takes three bytes and, for the symbol font, the text up to
    // the next escape; a skip takes its code and everything through the next escape; other codes
    // take two bytes. A sequence cut off at the end stops the output there.
    const std::string raw = GetCell(col, row);
    std::string out;
    out.reserve(raw.size());
    std::size_t i = 0;
    const std::size_t n = raw.size();
    while (i < n) {
        if (raw[i] != FontMarkup::Escape) {
            out += raw[i++];
            continue;
        }
        if (i + 1 >= n) break;
        const auto code = static_cast<std::uint8_t>(raw[i + 1]);
        if (code == FontMarkup::SwitchCode) {
            if (i + 2 >= n) break;
            const auto font = static_cast<std::uint8_t>(raw[i + 2]);
            i += 3;
            if (font == FontMarkup::SymbolFont)
                while (i < n && raw[i] != FontMarkup::Escape) ++i;
        } else if (code == FontMarkup::SkipCode) {
            i += 2;
            while (i < n && raw[i] != FontMarkup::Escape) ++i;
            if (i < n) ++i;
        } else {
            i += 2;
        }
    }
    return out;
}

void TMultilist::SetCell(std::int32_t col, std::int32_t row, const std::string& text) {
    if (row < 0 || row >= rowCount_ || col < 0 || col >= colCount_) return;
    grid_.SetCell(col, row + HeadRows(), text);
    // The cell is redrawn at once.
    DrawCell(col, row + HeadRows());
}

// The font applies to that cell only; a cell without one uses the list's font.
void TMultilist::SetCellFont(std::int32_t col, std::int32_t row, TMyfont* font) {
    if (row < 0 || row >= rowCount_) return;
    if (TMultiListObj* obj = grid_.Object(col, row + HeadRows())) {
        obj->Font = font;
        DrawCell(col, row + HeadRows());
    }
}

void TMultilist::SetCellData(std::int32_t col, std::int32_t row, void* data) {
    if (row < 0 || row >= rowCount_) return;
    if (TMultiListObj* obj = grid_.Object(col, row + HeadRows())) obj->Data = data;
}

void* TMultilist::GetCellData(std::int32_t col, std::int32_t row) const {
    if (row < 0 || row >= rowCount_) return nullptr;
    const TMultiListObj* obj = grid_.Object(col, row + HeadRows());
    return obj ? obj->Data : nullptr;
}

// Unlike the other cell methods, this one takes a grid row, so header rows count.
TMultiListObj* TMultilist::GetCellObj(std::int32_t col, std::int32_t gridRow) const {
    return grid_.Object(col, gridRow);
}

std::int32_t TMultilist::FindRow(std::int32_t col, const std::string& text) const {
    // Only an exact match of the raw text, markup included, is found; the first matching row wins,
    // and -1 means none.
    for (std::int32_t r = 0; r < rowCount_; ++r)
        if (grid_.Cell(col, r + HeadRows()) == text) return r;
    return -1;
}

// ---- Selection and scrolling

void TMultilist::SetSelected(std::int32_t row) {
    // The row is kept within the list; an empty list selects row 0.
    row = rowCount_ == 0 ? 0 : std::clamp(row, 0, rowCount_ - 1);
    // Selecting the current row does nothing: no redraw, no OnChange.
    if (row == selected_) return;
    selected_ = row;
    // A row above the view becomes the first one shown; a row below becomes the last one: with 10
    // rows visible, row 15 makes row 6 the first.
    if (row < firstVisible_) {
        SetFirstVisible(row);
    } else if (row >= firstVisible_ + visibleRows_) {
        SetFirstVisible(std::max(0, row + 1 - visibleRows_));
    } else {
        // In view, the row that had the bar and the new row are redrawn.
        if (barRow_ >= 0) DrawRow(barRow_ + HeadRows());
        DrawRow(row + HeadRows());
    }
    // The bar's OnChange calls back ScrollbarChange with the same row, which returns at the check
    // above, so the loop ends.
    if (scrollBar_) scrollBar_->SetPosition(selected_);
    Notify(OnChange, this);
}

void TMultilist::SetFirstVisible(std::int32_t n) {
    if (n == firstVisible_) return;
    // A negative first row is refused with an exception.
    if (n < 0) throw Exception("FirstVisible must be greater than 0 - " + std::to_string(n));
    // A sliding cell would keep the timer from finishing the scroll.
    if (sliding_) StopSlide();
    slideOffset_ = 0;
    const bool down = n > firstVisible_;
    firstVisible_ = n;
    // While showing, the view starts one row from its target on the side it comes from, and the
    // timer moves it in at 2 pixels a tick: with rows of 18, going down to row 5 starts at 72 and
    // takes 9 ticks to reach 90. While hidden it jumps.
    if (IsShowing()) {
        scrollUp_ = !down;
        scrollOffset_ = (down ? n - 1 : n + 1) * rowHeight_;
        pauseTicks_ = 0;
        timer_->SetEnabled(true);
        DrawRows();
    } else {
        scrollOffset_ = n * rowHeight_;
    }
}

void TMultilist::PageUp() {
    // Paging goes through the bar, so its clamping and its OnChange do the rest.
    if (scrollBar_) scrollBar_->SetPosition(scrollBar_->Position() - scrollBar_->PageStep);
}

void TMultilist::PageDown() {
    if (scrollBar_) scrollBar_->SetPosition(scrollBar_->Position() + scrollBar_->PageStep);
}

void TMultilist::ScrollbarChange() {
    if (!scrollBar_) return;
    // The bar's position is the selected row in a selectable list and the first visible row
    // otherwise.
    if (Selectable)
        SetSelected(scrollBar_->Position());
    else
        SetFirstVisible(scrollBar_->Position());
}

void TMultilist::SetSortColumn(std::int32_t col) {
    if (col == sortColumn_) return;
    sortColumn_ = col;
    // Column 0 only turns sorting off for rows still to come; existing rows keep their order.
    if (col == 0 || rowCount_ == 0) return;
    if (sliding_) StopSlide();
    timer_->SetEnabled(false);
    selected_ = 0;
    barRow_ = -1;
    firstVisible_ = 0;
    scrollOffset_ = 0;
    slideOffset_ = 0;
    // Only the texts are kept; the re-added rows get new cell objects, so cell fonts and data are
    // not carried over.
    std::vector<std::string> texts;
    const std::int32_t rows = rowCount_;
    texts.reserve(std::size_t(rows) * std::size_t(colCount_));
    for (std::int32_t r = 0; r < rows; ++r)
        for (std::int32_t c = 0; c < colCount_; ++c) texts.push_back(GetCell(c, r));
    while (rowCount_ > 0) {
        // Deleting the first data row each time empties the list while keeping the header.
        grid_.DeleteRow(HeadRows());
        --rowCount_;
    }
    // A row only partly added is dropped.
    cellsInRow_ = 0;
    building_.clear();
    // Each text is added again through AddCell, which places every row by the new column.
    for (const std::string& text : texts) AddCell(text);
    DrawRows();
}

void TMultilist::ScrollTick(std::int32_t count) {
    // Ticks first pay off a pause, and any left over carry on: a pause of 5 and a count of 7 leave
    // 2 ticks to move.
    if (pauseTicks_ > 0) {
        pauseTicks_ -= count;
        if (pauseTicks_ >= 0) return;
        count = -pauseTicks_;
        pauseTicks_ = 0;
    }
    if (!sliding_) {
        const std::int32_t target = firstVisible_ * rowHeight_;
        // The view moves 2 pixels per tick toward the first visible row's offset, and the timer
        // stops on arrival.
        const std::int32_t stepBy = 2 * count;
        if (scrollOffset_ < target)
            scrollOffset_ = std::min(target, scrollOffset_ + stepBy);
        else if (scrollOffset_ > target)
            scrollOffset_ = std::max(target, scrollOffset_ - stepBy);
        if (scrollOffset_ == target) timer_->SetEnabled(false);
        DrawRows();
        return;
    }
    const std::int32_t width = grid_.ColWidth(slideCol_);
    const std::int32_t textWidth = CellTextWidth(slideCol_, slideRow_);
    // The text moves left 2 pixels a tick until its end shows, pauses 5 ticks, moves back to 0,
    // pauses, and starts again: a 130-pixel text in a 98 column slides 32 pixels in 16 ticks.
    if (slideForward_) {
        if (width + slideOffset_ >= textWidth) {
            slideForward_ = false;
            pauseTicks_ = 5;
        } else {
            slideOffset_ = std::min(slideOffset_ + 2 * count, textWidth - width);
        }
    } else {
        if (slideOffset_ <= 0) {
            slideForward_ = true;
            pauseTicks_ = 5;
        } else {
            slideOffset_ = std::max(0, slideOffset_ - 2 * count);
        }
    }
    DrawCell(slideCol_, slideRow_);
}

bool TMultilist::CanSlide(const std::string& text) const {
    // A text that starts with an escape whose code byte is 100 or more never slides.
    return !(text.size() >= 2 && text[0] == FontMarkup::Escape && static_cast<std::uint8_t>(text[1]) >= 100);
}

std::int32_t TMultilist::MeasureRich(std::string_view body, TMyfont* font) const {
    // Runs are measured in the current font, and pixel skips are added. The default-font code goes
    // back to the font before the last switch, one level only, so two of them in a row swap
    // between two fonts.
    TMyfont* previous = font;
    std::int32_t width = 0;
    std::string run;
    FontMarkup::Reader reader(body);
    FontMarkup::Token token;
    while (reader.Next(token)) {
        if (token.Kind == FontMarkup::TokenKind::Char) {
            run += static_cast<char>(token.Byte);
            continue;
        }
        width += font->TextWidth(run);
        run.clear();
        if (token.Kind == FontMarkup::TokenKind::FontSwitch) {
            TMyfont* next = token.Byte == FontMarkup::DefaultFont ? previous : MarkupFont(token.Byte, font);
            previous = font;
            font = next;
        } else if (token.Kind == FontMarkup::TokenKind::PixelSkip) {
            width += token.Pixels;
        }
    }
    return width + font->TextWidth(run);
}

std::int32_t TMultilist::CellTextWidth(std::int32_t col, std::int32_t gridRow) const {
    const std::string& text = grid_.Cell(col, gridRow);
    const TMultiListObj* obj = grid_.Object(col, gridRow);
    // Header cells use the header font; other cells use their own font, or the list's.
    TMyfont* font = gridRow < HeadRows() ? headFont_ : (obj && obj->Font ? obj->Font : font_);
    const FontMarkup::Cell cell = FontMarkup::ReadCell(text);
    switch (cell.Kind) {
        case FontMarkup::CellKind::Rich: return MeasureRich(cell.Body, font);
        case FontMarkup::CellKind::Icon: {
            // Icon numbers count from 1 into the icon frames; 0, or no icon list, means no icon.
            // The width is the text plus the icon plus 2.
            const TMybitmap* icon = Icons && cell.Icon > 0 ? Icons->GetFrame(cell.Icon - 1) : nullptr;
            return font->TextWidth(cell.Body) + (icon ? icon->Width() : 0) + 2;
        }
        case FontMarkup::CellKind::Plain: break;
    }
    return font->TextWidth(text);
}

void TMultilist::StopSlide() {
    // The cell is redrawn at offset 0, and the shared timer is stopped.
    if (!sliding_) return;
    sliding_ = false;
    slideOffset_ = 0;
    pauseTicks_ = 0;
    timer_->SetEnabled(false);
    DrawCell(slideCol_, slideRow_);
}

// ---- Drawing

void TMultilist::InvalidateBand(const TRect& local) {
    // Local band coordinates are moved by the list's origin before being invalidated.
    Invalidate({local.Left + OriginX(), local.Top + OriginY(), local.Right + OriginX(), local.Bottom + OriginY()});
}

void TMultilist::DrawRows() {
    // The body is cleared once, and DrawCell skips its own clearing while drawingRows_ is set.
    if (!IsShowing() || !Bitmap() || rowHeight_ <= 0) return;
    const TRect body{0, bodyTop_, Width(), bodyTop_ + bodyHeight_};
    Bitmap()->FillRect(body, 0);
    drawingRows_ = true;
    const std::int32_t first = scrollOffset_ / rowHeight_;
    // A view offset partway into a row shows one more, partly: offset 45 with rows of 18 starts at
    // row 2 and draws 11 rows for 10 visible.
    const std::int32_t rows = visibleRows_ + (scrollOffset_ % rowHeight_ != 0 ? 1 : 0);
    for (std::int32_t r = first; r < first + rows; ++r) DrawRow(r + HeadRows());
    drawingRows_ = false;
    InvalidateBand(body);
}

void TMultilist::DrawRow(std::int32_t gridRow) {
    // A negative grid row is refused with an exception.
    if (gridRow < 0) throw Exception("Row must be greater than 0 - " + std::to_string(gridRow));
    for (std::int32_t c = 0; c < colCount_; ++c) DrawCell(c, gridRow);
}

void TMultilist::DrawCell(std::int32_t col, std::int32_t gridRow) {
    TMybitmap* bitmap = Bitmap();
    if (!IsShowing() || !bitmap || col < 0 || col >= colCount_ || gridRow < 0) return;
    const bool header = gridRow < HeadRows();
    std::int32_t rowTop = 0, rowBottom = 0, textY = 0;
    TRect clip;
    if (header) {
        // The header cell ends 3 pixels above the body, above the lines DrawFrame puts there.
        rowTop = bodyTop_ - headHeight_;
        rowBottom = bodyTop_ - 3;
        textY = rowTop + (headHeight_ - 3 - font_->Height()) / 2;
        clip = {BandLeft(col), rowTop, BandRight(col), rowBottom};
    } else {
        if (rowHeight_ <= 0) return;
        const std::int32_t row = gridRow - HeadRows();
        // A row's top moves up by the scroll offset.
        rowTop = bodyTop_ + row * rowHeight_ - scrollOffset_;
        rowBottom = rowTop + rowHeight_;
        // Out of view: nothing of it lies in the body band.
        if (rowBottom <= bodyTop_ || rowTop >= bodyTop_ + bodyHeight_) return;
        textY = rowTop + (rowHeight_ - font_->Height()) / 2;
        // A row partly in view is cut to the body band.
        clip = {BandLeft(col), std::max(rowTop, bodyTop_), BandRight(col),
                std::min(rowBottom, bodyTop_ + bodyHeight_)};
    }
    clip = IntersectRect(clip, {0, 0, bitmap->Width(), bitmap->Height()});
    if (clip.IsEmpty()) return;

    const std::int32_t dataRow = gridRow - HeadRows();
    // The bar marks a row: an empty list, or the band below its last row, shows none.
    barOnCell_ = !header && Selectable && barBitmap_ && dataRow == selected_ && dataRow < rowCount_;
    if (barOnCell_) {
        // The bar's lines are taken relative to the row's top, so a row partly in view shows the
        // matching slice of the bar.
        barBitmap_->CopyRectTo(clip.Left, clip.Top - rowTop, clip.Right, clip.Bottom - rowTop, *bitmap, clip.Left,
                               clip.Top);
        // BarRow remembers where the bar was last drawn, so SetSelected can repaint that row.
        barRow_ = dataRow;
    } else if (!drawingRows_) {
        // Outside DrawRows, the cell band is cleared here.
        bitmap->FillRect(clip, 0);
    }

    const std::string& text = grid_.Cell(col, gridRow);
    const TMultiListObj* obj = grid_.Object(col, gridRow);
    TMyfont* font = header ? headFont_ : (obj && obj->Font ? obj->Font : font_);
    const std::int32_t columnLeft = ColumnLeft(col);
    // Text stays inside its column (the last one reaches the edge).
    const TRect textClip = IntersectRect(clip, {columnLeft, clip.Top, std::min(BandRight(col), columnLeft +
                                                                        std::max(grid_.ColWidth(col), 0)),
                                                clip.Bottom});
    if (font && !textClip.IsEmpty()) {
        // Only the sliding cell is drawn shifted left by the slide offset.
        const std::int32_t slide = sliding_ && col == slideCol_ && gridRow == slideRow_ ? slideOffset_ : 0;
        std::int32_t x = columnLeft - slide;
        const FontMarkup::Cell cell = FontMarkup::ReadCell(text);
        if (cell.Kind == FontMarkup::CellKind::Icon) {
            TMybitmap* icon = Icons && cell.Icon > 0 ? Icons->GetFrame(cell.Icon - 1) : nullptr;
            std::int32_t iconWidth = 0;
            if (icon) {
                iconWidth = icon->Width();
                // The icon is centred in the row and cut to the text clip.
                const std::int32_t iconY = rowTop + (rowBottom - rowTop - icon->Height()) / 2;
                const TRect ir = IntersectRect(textClip, {x, iconY, x + icon->Width(), iconY + icon->Height()});
                if (!ir.IsEmpty()) {
                    icon->EnsureLoaded();
                    const std::int32_t l = ir.Left - x, t = ir.Top - iconY, r = ir.Right - x, b = ir.Bottom - iconY;
                    // An icon with a mask is blended; one without is copied with its key colour
                    // left out.
                    if (icon->Mask())
                        icon->AlphaRectTo(l, t, r, b, *bitmap, ir.Left, ir.Top);
                    else
                        icon->KeyedRectTo(l, t, r, b, *bitmap, ir.Left, ir.Top);
                }
            }
            // The text follows the icon after a 2-pixel gap.
            font->DrawText(*bitmap, textClip, x + iconWidth + 2, textY, cell.Body);
        } else if (cell.Kind == FontMarkup::CellKind::Rich) {
            DrawCellText(std::string(cell.Body), font, x, textY, textClip);
        } else {
            font->DrawText(*bitmap, textClip, x, textY, text);
        }
    }
    // The bar flag holds only while this cell is drawn.
    barOnCell_ = false;
    InvalidateBand(clip);
}

std::int32_t TMultilist::DrawCellText(const std::string& body, TMyfont* font, std::int32_t x, std::int32_t y,
                                      const TRect& clip) {
    TMybitmap* bitmap = Bitmap();
    TMyfont* previous = font;
    std::string run;
    FontMarkup::Reader reader(body);
    FontMarkup::Token token;
    const auto flush = [&] {
        // Each run is drawn in the current font, and x moves on by the width DrawText returns.
        if (!run.empty()) x += font->DrawText(*bitmap, clip, x, y, run);
        run.clear();
    };
    while (reader.Next(token)) {
        if (token.Kind == FontMarkup::TokenKind::Char) {
            run += static_cast<char>(token.Byte);
            continue;
        }
        flush();
        if (token.Kind == FontMarkup::TokenKind::FontSwitch) {
            // Font changes follow the same one-level rule as MeasureRich.
            TMyfont* next = token.Byte == FontMarkup::DefaultFont ? previous : MarkupFont(token.Byte, font);
            previous = font;
            font = next;
        } else if (token.Kind == FontMarkup::TokenKind::PixelSkip) {
            x += token.Pixels;
        }
        // A pixel skip far past the cell leaves nothing more to draw.
        if (x >= clip.Right) return x;
    }
    flush();
    return x;
}

void TMultilist::DrawFrame() {
    TMybitmap* bitmap = Bitmap();
    if (!bitmap) return;
    // Below the last whole row, the gaps between columns and the header band are cleared.
    const std::int32_t rowsBottom = bodyTop_ + visibleRows_ * std::max(rowHeight_, 0);
    bitmap->FillRect({0, rowsBottom, Width(), Height()}, 0);
    for (std::int32_t c = 0; c < colCount_; ++c) {
        const std::int32_t left = ColumnLeft(c);
        bitmap->FillRect({left - 2, bodyTop_, left, bodyTop_ + bodyHeight_}, 0);
    }
    if (headHeight_ > 0) {
        bitmap->FillRect({0, 0, Width(), headHeight_}, 0);
        DrawRow(0);
        // The header ends in three one-pixel lines: dark, header colour, dark.
        const TColor dark = DarkenColor(headColour_, 80);
        bitmap->FillRect({0, headHeight_ - 3, Width(), headHeight_ - 2}, dark);
        bitmap->FillRect({0, headHeight_ - 2, Width(), headHeight_ - 1}, headColour_);
        bitmap->FillRect({0, headHeight_ - 1, Width(), headHeight_}, dark);
    }
    InvalidateBand({0, 0, Width(), Height()});
}

void TMultilist::RenderSelectionBar(TMybitmap& bar) {
    const std::int32_t w = bar.Width(), h = bar.Height();
    if (w <= 0 || h <= 0) return;
    // UP and DOWN draw a bevel in the bar colour, light at top and left and dark at bottom and
    // right; DOWN swaps them.
    if (barStyle_ == "UP" || barStyle_ == "DOWN") {
        TColor light = LightenColor(barColour_, 180), dark = DarkenColor(barColour_, 180);
        if (barStyle_ == "DOWN") std::swap(light, dark);
        bar.FillRect({0, 0, w, h}, barColour_);
        bar.FillRect({0, 0, 1, h}, light);
        bar.FillRect({0, 0, w, 1}, light);
        bar.FillRect({0, h - 1, w, h}, dark);
        bar.FillRect({w - 1, 0, w, h}, dark);
        return;
    }
    // Any other style names a picture, copied from its top-left corner and cut to the bar's size.
    BitmapRef picture = TMyImage::NamedBitmap(barStyle_);
    picture->EnsureLoaded();
    const std::int32_t cw = std::min(w, picture->Width()), ch = std::min(h, picture->Height());
    if (cw > 0 && ch > 0) picture->CopyRectTo(0, 0, cw, ch, bar, 0, 0);
}

// ---- Showing and the mouse

void TMultilist::SetParent(TMygfx* parent) {
    TMyAbstractImage::SetParent(parent);
    // The bar shares the list's parent.
    if (scrollBar_) scrollBar_->SetParent(parent);
}

void TMultilist::SetZOrder(std::int32_t z) {
    TMyAbstractImage::SetZOrder(z);
    // The bar follows the list's z order.
    if (scrollBar_) scrollBar_->SetZOrder(z);
}

void TMultilist::ShowHook() {
    TMyAbstractImage::ShowHook();
    // The frame is drawn first, then the rows over it.
    DrawFrame();
    ShowBarWhenNeeded(true);
    DrawRows();
}

void TMultilist::HideHook() {
    // The slide is stopped while the list still shows, so its cell can still be redrawn at offset
    // 0.
    StopSlide();
    TMyAbstractImage::HideHook();
    ShowBarWhenNeeded(false);
}

void TMultilist::MouseMove(TMygfx*, TMouseEventKind, TShiftState, std::int32_t, std::int32_t, std::int32_t,
                           std::int32_t localX, std::int32_t localY, bool inside, bool&) {
    // Hover sliding needs the layout's flag, a shown list and no scroll running.
    if (!hoverSlide_ || !IsShowing() || Scrolling()) return;
    const std::int32_t row = inside ? RowAt(localY) : -1;
    if (row < 0) {
        StopSlide();
        return;
    }
    const std::int32_t col = ColumnAt(localX);
    const std::int32_t gridRow = row + HeadRows();
    // The same cell keeps sliding.
    if (sliding_ && slideCol_ == col && slideRow_ == gridRow) return;
    StopSlide();
    // Only a cell whose text is wider than its column, and that may slide, starts sliding.
    if (!CanSlide(grid_.Cell(col, gridRow)) || CellTextWidth(col, gridRow) <= grid_.ColWidth(col)) return;
    sliding_ = true;
    slideForward_ = true;
    slideOffset_ = 0;
    pauseTicks_ = 0;
    slideCol_ = col;
    slideRow_ = gridRow;
    timer_->SetEnabled(true);
    // The first step runs at once.
    ScrollTick(1);
}

void TMultilist::MouseDown(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps,
                           std::int32_t x, std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside,
                           bool& handled) {
    // Only an unhandled press inside a shown, selectable list chooses a row.
    if (!inside || !IsShowing() || !Selectable || handled) return;
    const std::int32_t row = RowAt(localY);
    if (row < 0 || !scrollBar_) return;
    // The row is chosen through the bar, whose OnChange reaches SetSelected.
    scrollBar_->SetPosition(row);
    // A right press also puts the selected row's first-column text, without markup and in quotes,
    // on the clipboard.
    if (shift & ssRight)
        if (platform::WindowSystem* windows = ListWindows())
            windows->setClipboardText("\"" + GetCellText(0, selected_) + "\"");
    if (OnMouseDown) {
        // The handler runs from a copy, with the list as the sender.
        const TMygfxMouseEvent handler = OnMouseDown;
        handler(this, kind, shift, wheelSteps, x, y, localX, localY, inside, handled);
    }
    (void)sender;
}

void TMultilist::MouseWheel(TMygfx*, TMouseEventKind, TShiftState, std::int32_t wheelSteps, std::int32_t,
                            std::int32_t, std::int32_t, std::int32_t localY, bool inside, bool& handled) {
    // The wheel works over the header and body, not below the body, and only with a bar.
    if (!inside || handled || !IsShowing() || !scrollBar_ || localY >= bodyTop_ + bodyHeight_) return;
    // A positive step count moves the bar's position up.
    scrollBar_->SetPosition(scrollBar_->Position() - wheelSteps);
    handled = true;
}
