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

}  // namespace

void ShotsGlide(Gallery& g) {
    const CacheFolder cache;
    g.Shot("glide_open", 400, 220, [&](TMygfx* root) { OpenMenu(g, root, 24); });
    g.Shot("glide_opening", 400, 220, [&](TMygfx* root) { OpenMenu(g, root, 12); });
}

}  // namespace gallery
