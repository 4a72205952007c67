#pragma once
#include "gfx/ComponentsControls.h"
#include "gfx/MyGfx.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TMyimagelist;

// ==== Multi-column list and scroll bar ===============================================

// The drawn vertical scroll bar of lists and multi-line labels: an arrow button at each
// end, a thumb between them, Count positions 0 .. Count - 1.
class TScrollbar : public TMygfx {
public:
    // The buttons are the pictures Prefix + "up" and Prefix + "do" (a missing one ends
    // the program), the thumb Prefix + "bar" (none: an empty thumb); all colour-keyed.
    // The bar is as wide as its down button. Not shown yet.
    TScrollbar(TMygfx* owner, std::int32_t left, std::int32_t top, std::int32_t height, TNotifyEvent onChange,
               const std::string& prefix);

    // Step of a click on the track; 0 steps by 1 (a list sets its visible row count).
    std::int32_t PageStep = 0;
    // Step of the arrow buttons and of one wheel notch.
    std::int32_t Step = 1;
    // Wheel events the bar does not use.
    TMygfxMouseEvent OnMouseWheel;
    TNotifyEvent OnChange;

    using TMygfx::SetPosition;
    // Kept to 0 .. Count - 1; fires OnChange when it changed, unless a suppression was
    // asked for. While the thumb is dragged the pointer is put back onto its grab point.
    void SetPosition(std::int32_t position);
    // A new count puts the position back to 0; the thumb shows only for more than one.
    void SetCount(std::int32_t count);
    // The next position change fires no OnChange.
    void SuppressChange() { suppressChange_ = true; }
    // The arrow buttons' presses: a step, then repeats every 50 ms while held.
    void StepUp();
    void StepDown();
    void RepeatTick();

    std::int32_t Position() const { return position_; }
    std::int32_t Count() const { return count_; }
    // Travel of the thumb in pixels; the thumb's offset in it.
    std::int32_t Track() const { return track_; }
    std::int32_t ThumbLeft() const { return thumbLeft_; }
    std::int32_t ThumbTop() const { return thumbTop_; }
    bool Dragging() const { return dragging_; }
    std::int32_t DragOffsetX() const { return dragOffsetX_; }
    std::int32_t DragOffsetY() const { return dragOffsetY_; }
    bool ChangeSuppressed() const { return suppressChange_; }
    TMyImage* Thumb() const { return thumb_; }
    TRollover* UpButton() const { return upButton_; }
    TRollover* DownButton() const { return downButton_; }
    TMyTimer* RepeatTimer() const { return repeatTimer_; }
    // The field of the control that made the bar: the bar lives in that control's owner,
    // and whoever frees the owner's children may free it first; the field is then
    // cleared, so the control does not free it again.
    void SetHolder(TScrollbar** holder) { holder_ = holder; }

    void SetZOrder(std::int32_t z) override;
    void MouseMove(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps, std::int32_t x,
                   std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside, bool& handled) override;
    void MouseDown(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps, std::int32_t x,
                   std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside, bool& handled) override;
    void MouseUp(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps, std::int32_t x,
                 std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside, bool& handled) override;
    void MouseWheel(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps, std::int32_t x,
                    std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside, bool& handled) override;

protected:
    ~TScrollbar() override;

private:
    // The thumb's top within the bar.
    std::int32_t ThumbY() const;
    bool InThumbColumn(std::int32_t localX) const;
    void PlacePointerOnThumb();

    TMyImage* thumb_ = nullptr;
    std::int32_t track_ = 0;
    std::int32_t thumbLeft_ = 0;
    std::int32_t thumbTop_ = 0;
    bool dragging_ = false;
    std::int32_t dragOffsetY_ = 0, dragOffsetX_ = 0;
    TRollover* upButton_ = nullptr;
    TRollover* downButton_ = nullptr;
    TMyTimer* repeatTimer_ = nullptr;
    std::int32_t position_ = 0;
    std::int32_t count_ = 0;
    bool suppressChange_ = false;
    TScrollbar** holder_ = nullptr;
};

// What a list keeps with each cell beside its text.
struct TMultiListObj {
    // None: the list's font.
    TMyfont* Font = nullptr;
    // The owner's; the list never looks at it.
    void* Data = nullptr;
};

// The list's store of cell texts and cell objects: ColCount columns with their widths,
// an optional fixed header row at the top, then the data rows. Rows are kept in blocks of
// a few hundred, so that a row inserted or deleted anywhere moves only its block's rows:
// the user list takes thousands of sorted inserts in one burst.
class TListGrid {
public:
    explicit TListGrid(std::int32_t colCount);

    std::int32_t ColCount() const { return colCount_; }
    // Rows with the fixed one.
    std::int32_t RowCount() const { return rowCount_; }
    std::int32_t FixedRows() const { return fixedRows_; }
    // Adds the fixed header row (at most one).
    void AddFixedRow();
    std::int32_t ColWidth(std::int32_t col) const { return widths_.at(std::size_t(col)); }
    void SetColWidth(std::int32_t col, std::int32_t width) { widths_.at(std::size_t(col)) = width; }

    // Empty and none outside the grid.
    const std::string& Cell(std::int32_t col, std::int32_t row) const;
    TMultiListObj* Object(std::int32_t col, std::int32_t row) const;
    // Ignored outside the grid.
    void SetCell(std::int32_t col, std::int32_t row, std::string text);
    // A row of fresh cell objects at Row (fixed rows count), its texts from Cells.
    void InsertRow(std::int32_t row, std::vector<std::string> cells);
    void DeleteRow(std::int32_t row);

private:
    struct GridCell {
        std::string text;
        std::unique_ptr<TMultiListObj> object;
    };
    using Row = std::vector<GridCell>;
    static constexpr std::size_t kBlockRows = 256;

    // The block holding Row (0 .. RowCount - 1) and the row's place in it.
    std::pair<std::size_t, std::size_t> Locate(std::int32_t row) const;
    const Row& RowAt(std::int32_t row) const;
    // Block starts after block B changed size by Delta.
    void Shift(std::size_t block, std::int32_t delta);

    std::int32_t colCount_;
    std::int32_t fixedRows_ = 0;
    std::int32_t rowCount_ = 0;
    std::vector<std::int32_t> widths_;
    std::vector<std::vector<Row>> blocks_;
    // The first row of each block.
    std::vector<std::int32_t> starts_;
};

// The drawn multi-column list: user, table and tournament lists, chat views, the symbol
// chooser. Rows are drawn into a bitmap of its own, shown colour-keyed; an optional
// header row, sorting by a column, a selection bar, smooth scrolling, cell texts wider
// than their column that slide under the pointer, and icon and rich-text cells. Rows
// and columns are 0-based; a grid row counts the header row.
class TMultilist : public TMyAbstractImage {
public:
    // From the layout entries Key, Key + "colwidths" and Key + "head" of Section and the
    // titles in the language text Key + "head".
    TMultilist(TMygfx* owner, std::int32_t colCount, const std::string& section, const std::string& key,
               TMygfxMouseEvent onMouseDown = {});
    // Layout: font (must exist), left, top, height (100), row height (10; 0 = the font's,
    // 4 more with a bar style), bar colour, slide under the pointer ("TRUE"), bar style
    // ("UP", "DOWN", a picture name, "FALSE" or none), unused, the scroll bar's picture
    // prefix ("List"). ColWidths: one width a column (10). HeadLayout: font, line colour
    // (white), height (20; 0 = the head font's + 5); HeadTitles one a column.
    static TMultilist* Create2(TMygfx* owner, std::int32_t colCount, const std::string& layout,
                               const std::string& colWidths, const std::string& headLayout,
                               const std::string& headTitles, TMygfxMouseEvent onMouseDown = {});

    // True: clicks select rows and the scroll bar moves the selection; false: the scroll
    // bar moves the view.
    bool Selectable = true;
    // The selection changed.
    TNotifyEvent OnChange;
    // Icon pictures of icon cells, frame k for icon k; the owner's.
    TMyimagelist* Icons = nullptr;
    // False: the list never shows its scroll bar; true: it shows it while the rows do not
    // all fit in the view.
    bool ShowScrollbar = true;
    // A row added just below a view that shows the last row scrolls the view to it.
    bool FollowNew = false;
    // After a click on a row has been handled; Sender is the list.
    TMygfxMouseEvent OnMouseDown;

    // Fills the next cell of the row being built: -1 until the row's last cell, then
    // the new row's index (where the sort put it).
    std::int32_t AddCell(const std::string& text);
    // Ignored beyond the last row.
    void DeleteRow(std::int32_t row);
    void Clear();
    // The raw text with its markup; empty beyond the last row.
    std::string GetCell(std::int32_t col, std::int32_t row) const;
    // The text without markup: no font switches (a switch to the symbol font takes the
    // symbols with it), pixel skips or icon prefixes.
    std::string GetCellText(std::int32_t col, std::int32_t row) const;
    // These take rows 0 .. RowCount - 1 and ignore others.
    void SetCell(std::int32_t col, std::int32_t row, const std::string& text);
    // None: the list's font.
    void SetCellFont(std::int32_t col, std::int32_t row, TMyfont* font);
    void SetCellData(std::int32_t col, std::int32_t row, void* data);
    void* GetCellData(std::int32_t col, std::int32_t row) const;
    TMultiListObj* GetCellObj(std::int32_t col, std::int32_t gridRow) const;
    // The first row whose raw cell is exactly Text; -1 when none.
    std::int32_t FindRow(std::int32_t col, const std::string& text) const;

    void SetSelected(std::int32_t row);
    // Scrolls so that row N comes first, the last row sliding in; at once when hidden.
    void SetFirstVisible(std::int32_t n);
    std::int32_t GetFirstVisible() const { return firstVisible_; }
    void PageUp();
    void PageDown();
    // 1-based; 0 unsorted. A new column sorts the rows again (their fonts and data go).
    void SetSortColumn(std::int32_t col);
    std::int32_t TextWidth(const std::string& s) const;
    std::int32_t FontHeight() const;

    // One call of the 20 ms timer: Count intervals elapsed.
    void ScrollTick(std::int32_t count);
    void ScrollbarChange();
    void DrawRows();
    void DrawRow(std::int32_t gridRow);
    void DrawCell(std::int32_t col, std::int32_t gridRow);
    void DrawFrame();
    void RenderSelectionBar(TMybitmap& bar);

    std::int32_t VisibleRows() const { return visibleRows_; }
    std::int32_t ColCount() const { return colCount_; }
    std::int32_t RowCount() const { return rowCount_; }
    std::int32_t RowHeight() const { return rowHeight_; }
    std::int32_t CellsInRow() const { return cellsInRow_; }
    std::int32_t Selected() const { return selected_; }
    std::int32_t SortColumn() const { return sortColumn_; }
    std::int32_t FirstVisible() const { return firstVisible_; }
    TMyfont* Font() const { return font_; }
    TMyfont* HeadFont() const { return headFont_; }
    TColor BarColour() const { return barColour_; }
    std::uint8_t HoverSlide() const { return hoverSlide_; }
    std::int32_t HeadHeight() const { return headHeight_; }
    std::int32_t BodyHeight() const { return bodyHeight_; }
    std::int32_t BodyTop() const { return bodyTop_; }
    const TListGrid& Grid() const { return grid_; }
    TColor HeadColour() const { return headColour_; }
    std::int32_t BarRow() const { return barRow_; }
    TMyTimer* Timer() const { return timer_; }
    std::int32_t ScrollOffset() const { return scrollOffset_; }
    std::int32_t SlideOffset() const { return slideOffset_; }
    bool Sliding() const { return sliding_; }
    std::int32_t SlideCol() const { return slideCol_; }
    std::int32_t SlideRow() const { return slideRow_; }
    bool SlideForward() const { return slideForward_; }
    bool ScrollUp() const { return scrollUp_; }
    std::int32_t PauseTicks() const { return pauseTicks_; }
    TScrollbar* ScrollBar() const { return scrollBar_; }
    TMybitmap* BarBitmap() const { return barBitmap_.get(); }
    const std::string& BarStyle() const { return barStyle_; }
    // A smooth scroll is under way.
    bool Scrolling() const;
    // Where column Col starts and how wide it is.
    std::int32_t ColumnLeft(std::int32_t col) const;
    std::int32_t ColumnWidth(std::int32_t col) const { return grid_.ColWidth(col); }

    void SetParent(TMygfx* parent) override;
    void SetZOrder(std::int32_t z) override;
    void ShowHook() override;
    void HideHook() override;
    void MouseMove(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps, std::int32_t x,
                   std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside, bool& handled) override;
    void MouseDown(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps, std::int32_t x,
                   std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside, bool& handled) override;
    void MouseWheel(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps, std::int32_t x,
                    std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside, bool& handled) override;

protected:
    TMultilist(TMygfx* owner, std::int32_t colCount, const std::string& layout, const std::string& colWidths,
               const std::string& headLayout, const std::string& headTitles, TMygfxMouseEvent onMouseDown);
    ~TMultilist() override;

private:
    std::int32_t HeadRows() const { return headHeight_ > 0 ? 1 : 0; }
    // The data row under a point of the body, or -1.
    std::int32_t RowAt(std::int32_t localY) const;
    std::int32_t ColumnAt(std::int32_t localX) const;
    // The band a cell fills: from the gap before its column to the next column (the last
    // one to the right edge).
    std::int32_t BandLeft(std::int32_t col) const;
    std::int32_t BandRight(std::int32_t col) const;
    std::int32_t CellTextWidth(std::int32_t col, std::int32_t gridRow) const;
    bool CanSlide(const std::string& text) const;
    void StopSlide();
    // Count and position of the scroll bar, without events.
    void SyncScrollbar();
    // Shows the scroll bar while the list shows and its rows do not all fit, else hides it.
    void ShowBarWhenNeeded(bool showing);
    // Takes the bar's change handler off while the list moves it itself.
    TNotifyEvent DetachBar();
    void AttachBar(TNotifyEvent change);
    TMyfont* MarkupFont(std::uint8_t number, TMyfont* current) const;
    // Draws Text from X in the cell's font or the rich-text runs, clipped.
    std::int32_t DrawCellText(const std::string& text, TMyfont* font, std::int32_t x, std::int32_t y,
                              const TRect& clip);
    std::int32_t MeasureRich(std::string_view body, TMyfont* font) const;
    void InvalidateBand(const TRect& local);

    std::int32_t visibleRows_ = 0;
    std::int32_t colCount_ = 0;
    std::int32_t rowCount_ = 0;
    std::int32_t rowHeight_ = 10;
    bool drawingRows_ = false;
    std::int32_t cellsInRow_ = 0;
    std::vector<std::string> building_;
    std::int32_t selected_ = 0;
    std::int32_t sortColumn_ = 0;
    std::int32_t firstVisible_ = 0;
    TMyfont* font_ = nullptr;
    TMyfont* headFont_ = nullptr;
    TColor barColour_ = 0;
    std::uint8_t hoverSlide_ = 0;
    std::int32_t headHeight_ = 0, bodyHeight_ = 0, bodyTop_ = 0;
    TListGrid grid_;
    TColor headColour_ = 0x00FFFFFF;
    std::int32_t barRow_ = -1;
    TMyTimer* timer_ = nullptr;
    std::int32_t scrollOffset_ = 0;
    std::int32_t slideOffset_ = 0;
    bool sliding_ = false;
    std::int32_t slideCol_ = 0, slideRow_ = 0;
    bool slideForward_ = true;
    bool scrollUp_ = false;
    std::int32_t pauseTicks_ = 0;
    TScrollbar* scrollBar_ = nullptr;
    BitmapRef barBitmap_;
    std::string barStyle_;
    bool barOnCell_ = false;
    // Markup fonts by number once looked up; fonts never go once loaded.
    mutable std::array<TMyfont*, 256> fontCache_{};
    mutable std::array<bool, 256> fontLooked_{};
};
