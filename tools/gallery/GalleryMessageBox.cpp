// Shots of the message boxes: one box of each button set the program uses, asked modally
// on a real painter of a headless window and drawn while its wait runs, and a non-modal
// notice left on the window.
#include "gfx/Components.h"
#include "gfx/Form.h"
#include "gfx/MessageUnit.h"
#include "platform/HeadlessWindowBackend.h"
#include "tools/gallery/Gallery.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace gallery {
namespace {

constexpr std::int32_t kWidth = 480, kHeight = 300;

// The window's pixels as the painter presented them, then the box's labels and buttons
// drawn as their painter will.
void CopyWindow(TPaint* painter, TMsgform* box, TPBitmap& buffer) {
    const TPBitmap* back = painter->BackBufferIfMade();
    if (!back) return;
    const std::int32_t w = std::min(back->Width(), buffer.Width()), h = std::min(back->Height(), buffer.Height());
    for (std::int32_t y = 0; y < h; ++y)
        std::memcpy(buffer.ScanLine(y), back->ScanLine(y), std::size_t(w) * 4);
    for (TMygfx* child : box->Children()) DrawTree(child, buffer, {0, 0, w, h});
}

struct BoxShot {
    const char* name;
    const char* text;     // key of [GalleryMessageBox]
    const char* caption;  // key of [GalleryMessageBox]
    MsgButtons buttons;
    std::uint8_t defaultButton;
    bool hoverFirst;  // the pointer over the first button
    bool nonModal;
};

void BoxShotOn(const BoxShot& shot, TPBitmap& buffer) {
    platform::HeadlessWindowSystem windows;
    InitGraphics(windows);
    auto* form = new TForm();
    auto* painter = new TPaint(form, "msgdemoback");
    form->Show();
    windows.activate(form->Window());
    const std::string text = GetLangTextDef("GalleryMessageBox", shot.text, shot.text);
    const std::string caption = GetLangTextDef("GalleryMessageBox", shot.caption, shot.caption);
    const auto draw = [&](TMsgform* box) {
        if (shot.hoverFirst && !box->Buttons().empty()) {
            const TRect& r = box->Buttons().front()->AbsRect();
            windows.mouseMove(form->Window(), {r.Left + 4, r.Top + 4});
        }
        windows.paintAll();
        CopyWindow(painter, box, buffer);
    };
    TMsgformRef ref;
    if (shot.nonModal) {
        (void)MsgBoxRefMode(painter, text, caption, shot.buttons, shot.defaultButton, 0, ref, true);
        if (TMsgform* box = ref.Get()) draw(box);
        CloseMsgform(ref);
    } else {
        // Drawn inside the modal wait, then ended from outside as a program would.
        (void)MsgBoxIdle(painter, text, caption, shot.buttons, shot.defaultButton, 0, ref, false,
                         [&](TMsgform* box) {
                             draw(box);
                             CloseMsgform(box);
                         });
    }
    painter->Release();
    form->Release();
    DoneGraphics();
}

}  // namespace

void ShotsMessageBox(Gallery& g) {
    const std::vector<BoxShot> shots{
        {"msgbox_ok", "Error", "Caption", MsgOk, mbOk, false, false},
        {"msgbox_yes_no", "Question", "Caption", MsgYesNo, mbYes, false, false},
        {"msgbox_yes_no_hovered", "Question", "Caption", MsgYesNo, mbYes, true, false},
        {"msgbox_yes", "Wrong", "GameCaption", MsgYes, mbYes, false, false},
        {"msgbox_cancel_notice", "Connecting", "Caption", MsgCancel, mbCan, false, true},
    };
    for (const BoxShot& shot : shots)
        g.Shot(shot.name, kWidth, kHeight, [](TMygfx*) {}, [&](TPBitmap& buffer) { BoxShotOn(shot, buffer); });
}

}  // namespace gallery
