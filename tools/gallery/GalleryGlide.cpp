// Shots of the glide menu.
#include "gfx/Components.h"
#include "tools/gallery/Gallery.h"

#include <string>

namespace gallery {

namespace {

// A menu of six actions with a title, three columns in two rows, opened in the middle
// of the root; Steps opening steps are run (24 open it fully).
TGlide* OpenMenu(Gallery& g, TMygfx* root, int steps) {
    auto* menu = new TGlide(root, "GalleryGlide", "Title", "", 3, 2, {}, TGlide::AlignCentre, TGlide::AlignCentre);
    g.Keep(menu);
    menu->Params = "21";
    menu->AddItem("glideplay", "Play");
    menu->AddItem("glidewatch", "Watch");
    menu->AddItem("glidechat", "Chat");
    menu->AddItem("glideinfo", "Info");
    menu->AddItem("glidefriend", "Friend");
    menu->AddItem("glidemail", "Mail");
    menu->Popup(root->Width() / 2, root->Height() / 2);
    // The first step comes with the popup; each further one 10 ms later.
    g.Advance(1);
    for (int i = 1; i < steps; ++i) g.Advance(10);
    return menu;
}

}  // namespace

void ShotsGlide(Gallery& g) {
    const CacheFolder cache({"DataGlide.pac"});
    g.Shot("glide_open", 400, 220, [&](TMygfx* root) { OpenMenu(g, root, 24); });
    g.Shot("glide_opening", 400, 220, [&](TMygfx* root) { OpenMenu(g, root, 12); });
}

}  // namespace gallery
