/*
 * Pops up a grid of rollover buttons on a framed panel over an owner and grows it open from its
 * centre. The constructor reads the frame width and font from the layout, AddItem makes the
 * buttons, and the first Popup runs Build once to size the panel and place the items. Each opening
 * then starts a 10 ms timer whose AnimateTick widens a centred clip rectangle until the whole
 * panel shows. A click on an item closes the menu and reports the item's column and row; a click
 * outside, or the pointer straying past the distance taken at opening, also closes it.
 */
#include "gfx/ComponentsGlide.h"

#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "gfx/ComponentsTexts.h"
#include "gfx/Form.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>

// ==== Glide menu =====================================================================

namespace {

// Rows x columns for a menu of Count items whose grid is left to the menu; Rows stays 0
// for counts beyond the table.
void ChooseGlideGrid(std::int32_t count, std::int32_t& columns, std::int32_t& rows) {
    // Each entry covers counts up to UpTo; the first entry that fits wins, so 5 items take {6, 2,
    // 3}: 2 rows of 3 columns.
    struct Grid {
        std::int32_t upTo, rows, columns;
    };
    static constexpr Grid grids[] = {{1, 1, 1},  {2, 1, 2},  {3, 1, 3},   {4, 2, 2},   {6, 2, 3},
                                     {9, 3, 3},  {12, 3, 4}, {16, 4, 4}, {20, 4, 5}};
    // A count below 1 leaves Columns and Rows as they came in.
    if (count < 1) return;
    for (const Grid& g : grids)
        if (count <= g.upTo) {
            rows = g.rows;
            columns = g.columns;
            return;
        }
}

// The pointer on the screen as the window of Element sees it: relative to that
// window's top-left corner.
platform::Point PointerInWindowOf(TMygfx* element) {
    // Without an application there is no window system to ask, and the point is (0, 0).
    if (!Application) return {};
    platform::Point p = Application->Windows().pointerPosition();
    // Only a painter that is a TPaint with a form gives a window to measure from; otherwise the
    // screen position is returned unchanged.
    if (auto* painter = dynamic_cast<TPaint*>(element->Painter()))
        if (TForm* form = painter->Form()) {
            p.x -= form->Left();
            p.y -= form->Top();
        }
    return p;
}

// Where a panel of Size starts on one axis of an owner of Extent, for an anchor and an
// alignment: before the anchor, centred on it, or after it; kept inside the owner.
std::int32_t GlidePlace(std::uint8_t align, std::int32_t anchor, std::int32_t size, std::int32_t extent) {
    std::int32_t start = 0;
    switch (align) {
        // The panel ends at the anchor, and is only kept from starting left of or above 0.
        case TGlide::AlignBefore:
            start = std::max(anchor - size, 0);
            break;
        case TGlide::AlignCentre:
            // Anchor 100, size 60 and extent 120 give start 70; 70 + 60 passes 120, so start
            // becomes 60.
            start = anchor - size / 2;
            if (start + size > extent) start = extent - size;
            start = std::max(start, 0);
            break;
        default:
            // Only the far edge is checked here, so the panel starts at the anchor unless it would
            // pass the extent.
            start = anchor;
            if (start + size > extent) start = extent - size;
            break;
    }
    return start;
}

}  // namespace

TGlide::TGlide(TMygfx* owner, const std::string& section, const std::string& titleKey, const std::string& image,
               std::int32_t columns, std::int32_t rows, TSelectEvent onSelect, std::uint8_t hAlign,
               std::uint8_t vAlign)
    : VAlign(vAlign),
      HAlign(hAlign),
      OnSelect(std::move(onSelect)),
      columns_(columns),
      rows_(rows),
      owner_(owner),
      titleKey_(titleKey),
      image_(image.empty() ? "Glide" : image) {
    // Section falls back to the image name after the image has already fallen back to "Glide".
    section_ = section.empty() ? image_ : section;
    // Rows 0 means Columns holds the item count, and ChooseGlideGrid replaces both with a grid;
    // beyond the table Rows stays 0 and the menu never opens.
    if (rows_ == 0) ChooseGlideGrid(columns, columns_, rows_);
    timer_ = new TMyTimer;
    // One opening step every 10 ms; GrowSteps of them open the panel fully.
    timer_->SetInterval(10);
    timer_->OnTimer = [this](TMyTimer*) { AnimateTick(); };
    // Both the frame width (0 when absent) and the font come from the layout section named after
    // the image, not after the menu's section.
    frameWidth_ = LayoutInt(GetLayoutEntry(image_, "Framewidth"), 0);
    const std::string fontName = GetLayoutEntry(image_, "Font");
    if (!fontName.empty()) font_ = EnsureFonts().GetFont(fontName);
}

TGlide::~TGlide() {
    FreeObject(timer_);
    for (TRollover* item : items_) FreeObject(item);
    FreeObject(title_);
    FreeObject(frame_);
}

TRollover* TGlide::AddItem(const std::string& itemImage, const std::string& key) {
    // Items are created on the owner and moved onto the frame only by Build; their clicks come
    // back to ItemClick to be mapped to a cell.
    auto* item = new TRollover(owner_, "", "", itemImage, [this](TMyObject* sender) {
        ItemClick(static_cast<TRollover*>(sender));
    }, -1);
    items_.push_back(item);
    TLayoutEntry entry(section_, key);
    const std::string fontName = entry.NextText();
    // The first field of the layout entry for Key picks the item's font; an empty field keeps the
    // menu's font.
    item->CaptionFont = fontName.empty() ? font_ : EnsureFonts().GetFont(fontName);
    item->SetCaption(FillPlaceholders(Params, GetLangTextDef(section_, key, key)));
    // Params is consumed by one item, so each caption needs its own values set before its AddItem.
    Params.clear();
    return item;
}

TRollover* TGlide::GetItem(std::int32_t index) const {
    if (index < 0 || index >= ItemCount()) return nullptr;
    return items_[static_cast<std::size_t>(index)];
}

bool TGlide::IsOpen() const { return frame_ && frame_->Visible(); }
// The timer runs only while the panel is still growing.
bool TGlide::IsOpening() const { return timer_->GetEnabled(); }

BitmapRef TGlide::RenderFrame() const {
    const BitmapRef picture = TMyImage::NamedBitmap(image_);
    return MakeFrameFromQuarters(*picture, panelWidth_, panelHeight_);
}

void TGlide::Build() {
    // A nonzero cell width marks the panel as built, so later calls return at once and items added
    // since are not placed.
    if (cellWidth_ != 0) return;
    std::int32_t w = 0, h = 0;
    for (const TRollover* item : items_) {
        w = std::max(w, item->Width());
        h = std::max(h, item->Height());
    }
    // Each cell is the largest item plus 4 pixels. Frame 6, items of at most 40x30 and a 3x2 grid
    // give 12 + 44*3 = 144 by 12 + 34*2 = 80.
    panelWidth_ = 2 * frameWidth_ + (w + 4) * columns_;
    titleHeight_ = !titleKey_.empty() && font_ ? font_->Height() : 0;
    panelHeight_ = 2 * frameWidth_ + (h + 4) * rows_ + titleHeight_;
    cellWidth_ = w + 4;
    cellHeight_ = h + 4;
    // A grid of no rows and no border is a panel of no area: there is no picture to make.
    if (panelWidth_ <= 0 || panelHeight_ <= 0) return;

    // The frame picture is cached under its size, so menus of one image and one size share it;
    // RenderFrame draws it on demand.
    frame_ = TMyImage::CreateCached(owner_, image_, std::to_string(panelWidth_) + "x" + std::to_string(panelHeight_),
                                    [this](TMygfx*, std::intptr_t) { return RenderFrame(); }, 0);
    frame_->Transparent = true;
    // A high z order keeps the panel above the owner's other graphics.
    frame_->SetZOrder(65000);
    // Nothing under an open menu reacts to the pointer over it.
    frame_->OnMouseMove = [](TMyImage*, std::int32_t, std::int32_t, bool& handled) { handled = true; };
    frame_->OnClick = [](TMyImage*, std::int32_t, std::int32_t, bool& handled) { handled = true; };
    // The frame reports clicks and moves outside itself: a click closes the menu, a move is
    // measured by DistanceTest.
    frame_->OnClickOutside = [this](TMyImage*, std::int32_t, std::int32_t, bool&) { Close(); };
    frame_->OnMouseMoveOutside = [this](TMyImage*, std::int32_t x, std::int32_t y, bool&) { DistanceTest(x, y); };

    if (!titleKey_.empty()) {
        title_ = new TText(frame_, frameWidth_, frameWidth_, panelWidth_ - 2 * frameWidth_, 0,
                           GetLangText(section_, titleKey_), font_, TText::KindPlain);
        title_->Show();
        // The title text's real height replaces the font height used for the panel's size and
        // shifts the items down by it.
        titleHeight_ = title_->Height();
    }
    for (std::size_t i = 0; i < items_.size(); ++i) {
        TRollover* item = items_[i];
        const auto n = static_cast<std::int32_t>(i);
        item->SetParent(frame_);
        // Item i sits in column i % Columns and row i / Columns, centred in its cell: in 3 columns
        // item 4 is column 1, row 1, at x = 44 + 6 + (44 - width) / 2.
        item->SetPosition((n % columns_) * cellWidth_ + frameWidth_ + (cellWidth_ - item->Width()) / 2,
                          (n / columns_) * cellHeight_ + frameWidth_ + (cellHeight_ - item->Height()) / 2 +
                              titleHeight_);
        item->Show();
    }
}

void TGlide::Popup(std::int32_t x, std::int32_t y) {
    // A menu with nothing to show has no panel to build: it stays closed.
    if (items_.empty() || columns_ <= 0) return;
    Build();
    // Build leaves no frame when the panel would have no area.
    if (!frame_) return;
    frame_->SetPosition(0, 0);
    frame_->Show();
    // Each item gets a move event at (-1, -1), outside every item, so none starts with the pointer
    // taken to be over it.
    for (TRollover* item : items_) {
        bool handled = false;
        item->MouseMove(item, TMouseEventKind::Move, 0, 0, -1, -1, -1 - item->OriginX(), -1 - item->OriginY(), false,
                        handled);
    }
    const platform::Point pointer = PointerInWindowOf(owner_);
    cursorX_ = pointer.x;
    cursorY_ = pointer.y;
    // The pointer is in window coordinates, so the owner's origin is taken off to get an anchor in
    // the owner.
    anchorX_ = x == -1 ? cursorX_ - owner_->OriginX() : x;
    // With AlignBefore the panel ends at the anchor, here 16 pixels below the pointer.
    anchorY_ = y == -1 ? cursorY_ - owner_->OriginY() + (VAlign == AlignBefore ? 16 : 0) : y;
    // Starting at the remainder lets GrowSteps steps of Size / GrowSteps end exactly on the size:
    // 80 % 24 = 8, and 8 + 24 * 3 = 80.
    growWidth_ = panelWidth_ % GrowSteps;
    growHeight_ = panelHeight_ % GrowSteps;
    StopAllSounds();
    timer_->SetEnabled(true);
    PlaySoundByName(Sound);
    // The first step runs at once; the timer makes the others.
    AnimateTick();
}

void TGlide::Close() {
    timer_->SetEnabled(false);
    if (frame_) frame_->Hide();
}

void TGlide::AnimateTick() {
    if (!frame_) return;
    // Width and height grow by the same number of steps, so they reach full size on the same tick.
    growWidth_ = std::min(growWidth_ + panelWidth_ / GrowSteps, panelWidth_);
    growHeight_ = std::min(growHeight_ + panelHeight_ / GrowSteps, panelHeight_);
    // The place is worked out on every tick, so it follows the owner's current size.
    panelLeft_ = GlidePlace(HAlign, anchorX_, panelWidth_, owner_->Width());
    panelTop_ = GlidePlace(VAlign, anchorY_, panelHeight_, owner_->Height());
    centreX_ = panelLeft_ + panelWidth_ / 2;
    centreY_ = panelTop_ + panelHeight_ / 2;
    // The pointer was taken in the window's coordinates, the centre in the owner's.
    const double dx = double(cursorX_) - (owner_->OriginX() + centreX_);
    const double dy = double(cursorY_) - (owner_->OriginY() + centreY_);
    // The pointer's distance from the centre at opening, plus 1, becomes the radius DistanceTest
    // allows before closing.
    openDistance_ = static_cast<std::int32_t>(std::sqrt(dx * dx + dy * dy)) + 1;
    frame_->SetPosition(panelLeft_, panelTop_);
    frame_->Hide();
    // The clip is centred in the panel: a 144-wide panel with 60 grown shows columns 42 to 102.
    const std::int32_t left = (panelWidth_ - growWidth_) / 2, top = (panelHeight_ - growHeight_) / 2;
    frame_->SetClipRect({left, top, left + growWidth_, top + growHeight_});
    frame_->Show();
    // The timer stops once the width is full.
    if (growWidth_ >= panelWidth_) timer_->SetEnabled(false);
}

void TGlide::DistanceTest(std::int32_t x, std::int32_t y) {
    const double dx = double(x) - (owner_->OriginX() + centreX_);
    const double dy = double(y) - (owner_->OriginY() + centreY_);
    // The pointer may go 10 pixels farther from the centre than it was at opening; an opening
    // distance of 51 closes the menu past 61.
    if (std::sqrt(dx * dx + dy * dy) > openDistance_ + 10) Close();
}

void TGlide::ItemClick(TRollover* item) {
    const auto found = std::find(items_.begin(), items_.end(), item);
    // A button that is not one of this menu's items is ignored.
    if (found == items_.end()) return;
    const auto i = static_cast<std::int32_t>(found - items_.begin());
    // The menu closes before the handler runs.
    Close();
    if (OnSelect) {
        // The handler runs from a copy, so it can replace OnSelect while it runs.
        const TSelectEvent handler = OnSelect;
        // The index is mapped back to its cell: index 4 in 3 columns is column 1, row 1.
        handler(item, i % columns_, i / columns_);
    }
}
