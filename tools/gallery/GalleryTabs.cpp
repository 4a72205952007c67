// Shots of the tab bar.
#include "core/MyStrings.h"
#include "gfx/Components.h"
#include "tools/gallery/Gallery.h"

#include <cstdint>
#include <string>

namespace gallery {

namespace {

// The room bar of the demo layout with its six rooms: scrolled one tab on, so both
// arrows show, the third room selected, the fourth blinking, and the sixth (hidden on
// the right) blinking too, so the right arrow blinks with it.
TBar* RoomBar(TMygfx* root) {
    auto* bar = new TBar(root, "GalleryTabs", "Rooms", {});
    std::string captions = GetLangText("GalleryTabs", "Rooms");
    for (std::int32_t tag = 1; !captions.empty(); ++tag) {
        std::string caption;
        NextCommaItem(captions, caption);
        bar->AddTab("Tab", caption, tag);
    }
    bar->Show();
    bar->SelectTab(3);
    bar->SetFirstShown(1);
    bar->GetTab(4)->StartBlink();
    bar->GetTab(6)->StartBlink();
    bar->Arrange();
    return bar;
}

}  // namespace

void ShotsTabs(Gallery& g) {
    // Both frames of the blink: the bright one, and the dim one a step later.
    g.Shot("tabs_bar", 420, 48, [](TMygfx* root) { RoomBar(root); });
    g.Shot("tabs_bar_blink_dim", 420, 48, [&](TMygfx* root) {
        RoomBar(root);
        g.Advance(200);
    });
    // The pointer over the long caption scrolls it within its slot.
    g.Shot("tabs_bar_hovered", 420, 48, [&](TMygfx* root) {
        TBar* bar = RoomBar(root);
        const TRect& r = bar->GetTab(4)->AbsRect();
        MouseAt(root, TMouseEventKind::Move, 0, (r.Left + r.Right) / 2, r.Bottom - 4);
        for (int i = 0; i < 50; ++i) g.Advance(16);
    });
}

}  // namespace gallery
