// Shots of the message boxes: one box of each button set the program uses and the
// non-modal notice, on the shot's painter over a picture standing in for a window.
#include "gfx/Components.h"
#include "gfx/Form.h"
#include "gfx/MessageUnit.h"
#include "tools/gallery/Gallery.h"

#include <string>
#include <vector>

namespace gallery {

namespace {

struct BoxShot {
    const char* name;
    const char* text;     // key of [GalleryMessageBox]
    const char* caption;  // key of [GalleryMessageBox]
    MsgButtons buttons;
    std::uint8_t defaultButton;
    bool hoverFirst;  // the pointer over the first button
};

}  // namespace

void ShotsMessageBox(Gallery& g) {
    const std::vector<BoxShot> shots{
        {"msgbox_ok", "Error", "Caption", MsgOk, mbOk, false},
        {"msgbox_yes_no", "Question", "Caption", MsgYesNo, mbYes, false},
        {"msgbox_yes_no_hovered", "Question", "Caption", MsgYesNo, mbYes, true},
        {"msgbox_yes", "Wrong", "GameCaption", MsgYes, mbYes, false},
        {"msgbox_cancel_notice", "Connecting", "Caption", MsgCancel, mbCan, false},
    };
    for (const BoxShot& shot : shots)
        g.Shot(shot.name, 480, 300, [&](TMygfx* root) {
            auto* painter = static_cast<TPaint*>(root);
            TMyImage::CreateNamed(painter, "msgdemoback")->Show();
            // A box shows the same whether its caller waits for it or not; the shot keeps
            // it on the window, as the logon does with its waiting box.
            TMsgformRef box;
            (void)MsgBoxRefMode(painter, GetLangTextDef("GalleryMessageBox", shot.text, shot.text),
                                GetLangTextDef("GalleryMessageBox", shot.caption, shot.caption), shot.buttons,
                                shot.defaultButton, 0, box, true);
            if (shot.hoverFirst && box && !box->Buttons().empty() && painter->Form()) {
                const TRect& r = box->Buttons().front()->AbsRect();
                g.Windows().mouseMove(painter->Form()->Window(), {r.Left + 4, r.Top + 4});
            }
        });
}

}  // namespace gallery
