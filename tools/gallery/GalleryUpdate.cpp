// The update window halfway through a download: its headline and the bar half revealed.
// The window is one of its own, so its painter's pixels are copied into the shot.
#include "gfx/Components.h"
#include "lobby/windows/Update.h"
#include "tools/gallery/Gallery.h"

#include <memory>

namespace gallery {

void ShotsUpdate(Gallery& g) {
    // No lobby connection: the request goes nowhere, and half a file is never written.
    std::unique_ptr<TUpdate> update = std::make_unique<TUpdate>(nullptr);
    update->AddEntry("0,gallery,200,gallery.upz");
    g.Shot(
        "update_half", 320, 110,
        [&](TMygfx*) {
            if (!update->StartMandatory()) return;
            LobbyMessages::In::GetNewVersion piece;
            piece.FileSize = 200;
            piece.Data = std::string(100, 'x');
            (void)update->WriteChunk(piece);
            g.Windows().activate(update->Window()->Window());
            g.Windows().paintAll();
        },
        [&](TPBitmap& buffer) {
            if (update->Painter()) CopyWindow(update->Painter(), buffer);
        });
    update.reset();
}

}  // namespace gallery
