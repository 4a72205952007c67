#pragma once
#include "gfx/ComponentsControls.h"
#include "gfx/MyGfx.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// ==== Glide menu =====================================================================

// The pop-up menu: a framed panel with a grid of buttons and an optional title that grows
// open from its centre at a point of its owner, with a sound, and closes on a click on an
// item, a click outside it, or when the pointer moves away from it.
class TGlide : public TMyObject {
public:
    // Item is the button clicked, Column and Row its cell (0-based).
    using TSelectEvent = std::function<void(TRollover* item, std::int32_t column, std::int32_t row)>;
    static constexpr std::uint8_t AlignBefore = 0, AlignCentre = 1, AlignAfter = 2;
    // Steps of the opening, 10 ms each.
    static constexpr std::int32_t GrowSteps = 24;

    // An empty Image is "Glide", an empty Section the Image. Rows 0: Columns is the
    // number of items to come, and the grid is chosen for it. The frame width and the
    // default font come from the layout section named after the Image.
    TGlide(TMygfx* owner, const std::string& section, const std::string& titleKey, const std::string& image,
           std::int32_t columns, std::int32_t rows, TSelectEvent onSelect, std::uint8_t hAlign, std::uint8_t vAlign);

    // A button with the picture ItemImage, captioned by the language text Key of the
    // section (the key itself when there is none) with Params filled in; Params is
    // emptied. Its font is the first field of the layout entry Key, else the menu's.
    // Items added after the first Popup are not placed.
    TRollover* AddItem(const std::string& itemImage, const std::string& key);
    // 0-based; none out of range.
    TRollover* GetItem(std::int32_t index) const;
    std::int32_t ItemCount() const { return static_cast<std::int32_t>(items_.size()); }

    // Opens the menu at (X, Y) of the owner; -1 for either takes the pointer's. A menu
    // without items or cells stays closed.
    void Popup(std::int32_t x = -1, std::int32_t y = -1);
    void Close();
    // One step of the opening.
    void AnimateTick();
    bool IsOpen() const;
    bool IsOpening() const;

    std::string Sound = "Glide.wav";
    // Comma list of the values of "{1}", "{2}", ... in the caption of the next item.
    std::string Params;
    std::uint8_t VAlign = AlignCentre;
    std::uint8_t HAlign = AlignCentre;
    TSelectEvent OnSelect;

    TMygfx* Owner() const { return owner_; }
    TMyImage* Frame() const { return frame_; }
    TText* Title() const { return title_; }
    TMyfont* Font() const { return font_; }
    TMyTimer* Timer() const { return timer_; }
    const std::string& Section() const { return section_; }
    const std::string& TitleKey() const { return titleKey_; }
    const std::string& Image() const { return image_; }
    std::int32_t PanelWidth() const { return panelWidth_; }
    std::int32_t PanelHeight() const { return panelHeight_; }
    std::int32_t CellWidth() const { return cellWidth_; }
    std::int32_t CellHeight() const { return cellHeight_; }
    std::int32_t Columns() const { return columns_; }
    std::int32_t Rows() const { return rows_; }
    std::int32_t AnchorX() const { return anchorX_; }
    std::int32_t AnchorY() const { return anchorY_; }
    std::int32_t GrowWidth() const { return growWidth_; }
    std::int32_t GrowHeight() const { return growHeight_; }
    std::int32_t PanelLeft() const { return panelLeft_; }
    std::int32_t PanelTop() const { return panelTop_; }
    std::int32_t FrameWidth() const { return frameWidth_; }
    std::int32_t TitleHeight() const { return titleHeight_; }
    std::int32_t OpenDistance() const { return openDistance_; }
    std::int32_t CentreX() const { return centreX_; }
    std::int32_t CentreY() const { return centreY_; }
    // The pointer when the menu opened, in the coordinates of the owner's window.
    std::int32_t CursorX() const { return cursorX_; }
    std::int32_t CursorY() const { return cursorY_; }

protected:
    ~TGlide() override;

private:
    void Build();
    BitmapRef RenderFrame() const;
    void ItemClick(TRollover* item);
    void DistanceTest(std::int32_t x, std::int32_t y);

    std::vector<TRollover*> items_;
    TMyTimer* timer_ = nullptr;
    std::int32_t panelWidth_ = 0, panelHeight_ = 0;
    std::int32_t cellWidth_ = 0, cellHeight_ = 0;
    std::int32_t columns_ = 0, rows_ = 0;
    std::int32_t anchorX_ = 0, anchorY_ = 0;
    std::int32_t growWidth_ = 0, growHeight_ = 0;
    std::int32_t panelLeft_ = 0, panelTop_ = 0;
    TMygfx* owner_ = nullptr;
    TMyImage* frame_ = nullptr;
    std::int32_t frameWidth_ = 0;
    std::int32_t cursorX_ = 0, cursorY_ = 0;
    TMyfont* font_ = nullptr;
    TText* title_ = nullptr;
    std::int32_t titleHeight_ = 0;
    std::string section_, titleKey_, image_;
    std::int32_t openDistance_ = 0;
    std::int32_t centreX_ = 0, centreY_ = 0;
};
