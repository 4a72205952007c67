// Shots of the labels, progress bar, countdown, buttons and check boxes.
#include "gfx/Components.h"
#include "tools/gallery/Gallery.h"

#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace gallery {

void ShotsControls(Gallery& g) {
    // Buttons: normal, hovered, pressed and disabled under the pointer.
    struct ButtonState {
        const char* name;
        std::function<void(TRollover*)> bring;
    };
    const std::vector<ButtonState> buttons{
        {"button_normal", [](TRollover*) {}},
        {"button_hovered", [](TRollover* b) { MouseAt(b->Parent(), TMouseEventKind::Move, 0, b->Left() + 5, b->Top() + 5); }},
        {"button_pressed",
         [](TRollover* b) {
             MouseAt(b->Parent(), TMouseEventKind::Move, 0, b->Left() + 5, b->Top() + 5);
             MouseAt(b->Parent(), TMouseEventKind::Down, ssLeft, b->Left() + 5, b->Top() + 5);
         }},
        {"button_disabled",
         [](TRollover* b) {
             b->SetEnabled(false);
             MouseAt(b->Parent(), TMouseEventKind::Move, 0, b->Left() + 5, b->Top() + 5);
         }},
    };
    for (const ButtonState& state : buttons)
        g.Shot(state.name, 136, 56, [&](TMygfx* root) {
            auto* button = new TRollover(root, "Gallery", "Button", "Button", [](TMyObject*) {}, 0);
            button->Show();
            state.bring(button);
        });

    // Labels of each kind; the marquee caught half-way through its run.
    g.Shot("label_plain", 200, 30, [](TMygfx* root) { TText::Create2(root, "Gallery", "Label"); });
    g.Shot("label_centred", 200, 30, [](TMygfx* root) { TText::Create2(root, "Gallery", "Centred"); });
    g.Shot("label_right", 200, 30, [](TMygfx* root) { TText::Create2(root, "Gallery", "Right"); });
    g.Shot("label_marquee", 120, 30, [](TMygfx* root) { TText::Create2(root, "Gallery", "Marquee"); });
    g.Shot("label_marquee_scrolled", 120, 30, [&](TMygfx* root) {
        TText::Create2(root, "Gallery", "Marquee");
        MouseAt(root, TMouseEventKind::Move, 0, 20, 15);
        for (int i = 0; i < 40; ++i) g.Advance(16);
    });
    g.Shot("label_wrapped", 160, 80, [](TMygfx* root) { TText::Create2(root, "Gallery", "Wrapped"); });

    // The progress bar at two thirds.
    g.Shot("progress", 220, 32, [](TMygfx* root) {
        auto* bar = new TProgress(root, 10, 10, "Progress", 0);
        bar->Max = 3;
        bar->Show();
        bar->SetPosition(2);
    });

    // The countdown after 10 of 75 seconds: 1:05.
    g.Shot("countdown", 80, 40, [&](TMygfx* root) {
        auto* countdown = new TCountdown(root, "Gallery", "Countdown", {}, "");
        g.Keep(countdown);
        countdown->Start(75, 10);
        g.Advance(10000);
    });

    // Check boxes in each state, with and without the pointer over them.
    for (const auto& [name, state, hover] :
         {std::tuple{"check_unchecked", 0, false}, std::tuple{"check_unchecked_hovered", 0, true},
          std::tuple{"check_checked", 1, false}, std::tuple{"check_checked_hovered", 1, true}})
        g.Shot(name, 180, 36, [&, state = state, hover = hover](TMygfx* root) {
            auto* check = new TCheck(root, "Gallery", "Check", "", {});
            check->Show();
            check->SetState(state);
            if (hover) MouseAt(root, TMouseEventKind::Move, 0, check->Left() + 4, check->Top() + 4);
            else check->ShowNormal();
        });

    // The text edit: focused with its caret, with a selection, as a password edit, and a
    // text longer than the edit scrolled so that the caret at its end shows.
    struct EditState {
        const char* name;
        const char* text;
        std::function<void(TMyedit*)> bring;
    };
    const std::vector<EditState> edits{
        {"edit_focused", "Hello there", [](TMyedit*) {}},
        {"edit_selection", "Hello there",
         [](TMyedit* e) {
             (void)e->MoveCaret(7, 0);
             (void)e->MoveCaret(12, ssShift);
         }},
        {"edit_password", "secret", [](TMyedit* e) { e->PasswordChar = '*'; }},
        {"edit_scrolled", "A text far longer than the edit, scrolled to the caret at its end",
         [](TMyedit* e) { (void)e->ScrollToCaret(); }},
    };
    for (const EditState& state : edits)
        g.Shot(state.name, 200, 32, [&](TMygfx* root) {
            auto* edit = new TMyedit(root, "Gallery", "Edit", 0);
            edit->Show();
            edit->SetFocus();
            edit->SetText(state.text);
            state.bring(edit);
            (void)edit->ScrollToCaret();
        });

    // The standard window frame of the pop-up banners, made from its picture's quarters.
    g.Shot("stdwindow_frame", 140, 110, [](TMygfx*) {}, [](TPBitmap& buffer) {
        BitmapRef frame = MakeStdwindowFrame(120, 90);
        if (frame->Mask())
            frame->AlphaRectToPBitmap(0, 0, frame->Width(), frame->Height(), buffer, 10, 10);
        else
            frame->KeyedRectToPBitmap(0, 0, frame->Width(), frame->Height(), buffer, 10, 10);
    });
}

}  // namespace gallery
