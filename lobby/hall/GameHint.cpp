/*
 * Builds the lobby's clickable reminder of the running game. Create makes the "GameHint" picture
 * on the painter, centres it across the chat view (or the painter when there is none) and sets it
 * above its siblings at z-order 25. The constructor adds the game's icon when that graphic exists,
 * then the type's name in "Fontgame", starting after the icon. A click restores the game's form.
 * The destructor clears the hall's pointer to this hint.
 */
#include "lobby/hall/GameHint.h"

#include "gfx/Components.h"
#include "gfx/Form.h"
#include "lobby/hall/BaseGame.h"
#include "lobby/hall/Games.h"

#include <algorithm>
#include <string>

namespace {

constexpr std::int32_t kHintZ = 25;
constexpr std::int32_t kIconLeft = 20, kTextGap = 40, kTextMargin = 5, kBelowTop = 10;

}  // namespace

TGameHint* TGameHint::Create(TMygfx* painter, TMygfx* chatView, TBaseGame& game) {
    auto* hint = new TGameHint(painter, TMyImage::NamedBitmap("GameHint"), game);
    TMygfx* over = chatView ? chatView : painter;
    // Painter coordinates: the hint's parent is the painter.
    const std::int32_t left = chatView ? chatView->OriginX() : 0, top = chatView ? chatView->OriginY() : 0;
    // Centred across the view and offset by its origin: a view at (10, 50), 400 wide, with a
    // 200-wide hint puts the hint at (110, 60).
    hint->SetPosition(left + (over->Width() - hint->Width()) / 2, top + kBelowTop);
    hint->SetZOrder(kHintZ);
    hint->Show();
    return hint;
}

TGameHint::TGameHint(TMygfx* parent, BitmapRef bitmap, TBaseGame& game)
    : TMyImage(parent, std::move(bitmap), "GameHint"), game_(&game) {
    std::int32_t textLeft = kTextGap;
    const std::string icon = "G" + std::to_string(game.GameNumber) + "_POIOF";
    if (GfxExists(icon)) {
        icon_ = TMyImage::CreateNamed(this, icon);
        icon_->SetPosition(kIconLeft, (Height() - icon_->Height()) / 2);
        icon_->Show();
        // The text starts kTextGap past the icon's right edge; without an icon it starts at 40.
        textLeft = icon_->Width() + kTextGap;
    }
    if (GfxExists("Fontgame") && game.GameType) {
        TMyfont* font = EnsureFonts().GetFont("Fontgame");
        // A font taller than the picture would give a negative top, so the top stops at 0.
        const std::int32_t top = std::max(0, (Height() - font->Height()) / 2);
        // The right and bottom edges keep the box at least one pixel wide and high, even when the
        // hint is narrower than textLeft plus the margin.
        nameText_ = new TText(this, textLeft, top, std::max(textLeft + 1, Width() - kTextMargin),
                          std::max(top + 1, std::min(top + font->Height(), Height() - kTextMargin)), game.GameType->Name,
                          font, TText::KindPlain);
        nameText_->Show();
    }
    OnClick = [this](TMyImage*, std::int32_t, std::int32_t, bool& handled) {
        BringGameToFront();
        handled = true;
    };
}

TGameHint::~TGameHint() {
    // The lobby's painter frees what stands on it, this hint among them, while the game may
    // still run: the hall must not free it a second time.
    if (GameHall && GameHall->GameHint == this) GameHall->GameHint = nullptr;
    FreeObject(nameText_);
    FreeObject(icon_);
}

void TGameHint::BringGameToFront() {
    // Without a game or a form there is no window to bring back.
    if (!game_ || !game_->Form) return;
    if (game_->Form->Minimized()) game_->Form->Restore();
    if (!game_->Form->Visible()) game_->Form->Show();
    game_->Form->BringToFront();
}
