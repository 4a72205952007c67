// Shots of the glide menu.
#include "core/MyPack.h"
#include "gfx/Components.h"
#include "tools/gallery/Gallery.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace gallery {

namespace {

// The menu's frame pictures are rendered into a cache pack in the program folder; the
// gallery keeps that pack in a folder of its own and removes it afterwards.
class CacheFolder {
public:
    CacheFolder()
        : path_(fs::temp_directory_path() / ("tav-gallery-glide-" + std::to_string(::getpid()))),
          previous_(AppFolder) {
        fs::create_directories(path_);
        AppFolder = path_.string() + "/";
    }
    ~CacheFolder() {
        Mypacks().Close(AppFolder + "DataGlide.pac");
        AppFolder = previous_;
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    CacheFolder(const CacheFolder&) = delete;
    CacheFolder& operator=(const CacheFolder&) = delete;

private:
    fs::path path_;
    std::string previous_;
};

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

// The frame is a picture element, drawn here under its items and title, which are
// drawn again over it.
void DrawMenu(TGlide* menu, TPBitmap& buffer) {
    TMyImage* frame = menu->Frame();
    if (!frame || !frame->IsShowing() || frame->AbsRect().IsEmpty()) return;
    const TRect& shown = frame->AbsRect();
    frame->Bitmap()->KeyedRectToPBitmap(shown.Left - frame->OriginX(), shown.Top - frame->OriginY(),
                                        shown.Right - frame->OriginX(), shown.Bottom - frame->OriginY(), buffer,
                                        shown.Left, shown.Top);
    for (TMygfx* child : frame->Children()) DrawTree(child, buffer, shown);
}

}  // namespace

void ShotsGlide(Gallery& g) {
    const CacheFolder cache;
    TGlide* menu = nullptr;
    g.Shot(
        "glide_open", 400, 220, [&](TMygfx* root) { menu = OpenMenu(g, root, 24); },
        [&](TPBitmap& buffer) { DrawMenu(menu, buffer); });
    g.Shot(
        "glide_opening", 400, 220, [&](TMygfx* root) { menu = OpenMenu(g, root, 12); },
        [&](TPBitmap& buffer) { DrawMenu(menu, buffer); });
}

}  // namespace gallery
