#include "gfx/MessageUnit.h"

#include "gfx/Components.h"
#include "gfx/Form.h"
#include "platform/EventLoop.h"

#include <algorithm>
#include <array>

namespace {

const std::array<const char*, 14> kButtonNames{
    "", "Yes", "Ok", "Cus1", "Cus2", "Cus3", "Cus4", "Cus5", "Cus6", "Cus7", "Cus8", "Cus9", "No", "Can"};

std::string boxKey(std::int32_t gameId, const std::string& name) { return std::to_string(gameId) + "_" + name; }

}  // namespace

std::string MsgButtonName(std::uint8_t number) {
    return number >= mbFirst && number <= mbLast ? kButtonNames[number] : std::string();
}

// ---- The box ---------------------------------------------------------------------------

TMsgform::TMsgform(TPaint* owner, std::int32_t gameId, MsgButtons buttons, std::uint8_t defaultButton)
    : TMyImage(owner, NamedBitmap(boxKey(gameId, "Message")), boxKey(gameId, "Message")),
      owner_(owner),
      default_(defaultButton),
      gameId_(gameId) {
    EnsureGreatBitmap().AddProgress(1);
    SetZOrder(BoxZOrder);
    if (owner) SetPosition((owner->Width() - Width()) / 2, (owner->Height() - Height()) / 2);

    text_ = TText::Create2(this, "Message", boxKey(gameId, "Messagetext"));
    caption_ = TText::Create2(this, "Message", boxKey(gameId, "From"));
    captionLabel_ = TText::Create2(this, "Message", boxKey(gameId, "Fromtext"));

    std::int32_t widest = 0;
    for (std::uint8_t n = mbFirst; n <= mbLast; ++n) {
        if (!(buttons & MsgButton(n))) continue;
        const std::string key = boxKey(gameId, "mb" + MsgButtonName(n));
        auto* button = new TRollover(this, "Message", key, key, [this](TMyObject* sender) { ButtonClick(sender); }, 0);
        button->Tag = n;
        buttons_.push_back(button);
        widest = std::max(widest, button->Width());
    }
    // One row, centred on the widest button's pitch; each keeps its own layout top.
    const auto count = static_cast<std::int32_t>(buttons_.size());
    const std::int32_t pitch = widest + 10;
    for (std::int32_t k = 0; k < count; ++k) {
        TRollover* button = buttons_[static_cast<std::size_t>(k)];
        button->SetLeft((Width() - pitch * count) / 2 + k * pitch);
        button->Show();
    }
}

TMsgform::~TMsgform() {
    // Never left as the painter's current box: a box that goes while current hands the
    // painter the one before it.
    if (OwnerAlive() && owner_->CurrentMsgform == this) owner_->CurrentMsgform = previous_;
    for (TRollover* button : buttons_) FreeObject(button);
    FreeObject(captionLabel_);
    FreeObject(caption_);
    FreeObject(text_);
}

TRollover* TMsgform::Button(std::uint8_t number) const {
    for (TRollover* button : buttons_)
        if (button->Tag == number) return button;
    return nullptr;
}

void TMsgform::FormKeyPress(char& key) {
    if (key == '\r' && default_ != 0) result_ = default_;
    key = 0;
}

void TMsgform::ButtonClick(TMyObject* sender) {
    if (auto* button = dynamic_cast<TRollover*>(sender)) result_ = static_cast<std::uint8_t>(button->Tag);
}

void TMsgform::MouseDown(TMygfx*, TMouseEventKind, TShiftState shift, std::int32_t, std::int32_t x, std::int32_t y,
                         std::int32_t, std::int32_t, bool, bool& handled) {
    if (!IsShowing()) return;
    if (!handled && (shift & ssLeft)) {
        grabX_ = x;
        grabY_ = y;
    }
    handled = true;
}

void TMsgform::MouseMove(TMygfx*, TMouseEventKind, TShiftState shift, std::int32_t, std::int32_t x, std::int32_t y,
                         std::int32_t, std::int32_t, bool, bool& handled) {
    if (!IsShowing()) return;
    if (!(shift & ssLeft)) {
        grabX_ = grabY_ = -1;
    } else if (!handled && grabX_ >= 0 && OwnerAlive()) {
        // The window moves under the pointer, which so stays on the grab point.
        if (TForm* form = owner_->Form())
            form->SetBounds(form->Left() + x - grabX_, form->Top() + y - grabY_, form->Width(), form->Height());
    }
    handled = true;
}

// ---- Running and asking ----------------------------------------------------------------

namespace {

// Runs a step when the scope ends, however it ends.
template <class F>
class ScopeExit {
public:
    explicit ScopeExit(F step) : step_(std::move(step)) {}
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;
    ~ScopeExit() { step_(); }

private:
    F step_;
};

// A modal wait also ends when the program is ending: closing the main form while a box
// waits on another window must end the program, not leave the box waiting.
bool programEnding() { return platform::MainLoop().QuitRequested() || (Application && Application->Terminated()); }

}  // namespace

std::uint8_t RunMsgform(TMsgform* box, bool nonModal, const TMsgformEvent& onIdle) {
    // Both stay alive until the box has handed back what it took, whatever the nested
    // loop releases meanwhile; a release asked for ends the wait.
    CallGuard boxGuard(*box);
    box->Show();
    if (!box->OwnerAlive()) return 0;
    TPaint* painter = box->owner_;
    CallGuard painterGuard(*painter);

    box->previous_ = painter->CurrentMsgform;
    painter->CurrentMsgform = box;
    TForm* form = painter->Form();
    const TMyLink<TForm> formLink(form);
    // However the run ends, a throw from the idle step or the wait included, the painter
    // gets its previous box and the form its keys back: a hook left in place would swallow
    // every key typed in that window from then on.
    const ScopeExit restore([&] {
        painter->CurrentMsgform = box->previous_;
        if (form && formLink.Get() == form && painter->Form() == form) {
            form->OnKeyPress = std::move(box->savedKeyPress_);
            form->KeyPreview = box->savedKeyPreview_;
        }
        box->savedKeyPress_ = nullptr;
    });
    if (form) {
        box->savedKeyPress_ = std::move(form->OnKeyPress);
        box->savedKeyPreview_ = form->KeyPreview;
        form->OnKeyPress = [link = TMsgformRef(box)](TForm*, char& key) {
            if (TMsgform* current = link.Get()) current->FormKeyPress(key);
        };
        form->KeyPreview = true;
    }

    if (!nonModal) {
        bool first = true;
        for (;;) {
            const bool windowGone = !formLink || painter->Form() != form || !form->Visible();
            if (box->ReleaseRequested() || painter->ReleaseRequested() || windowGone || programEnding()) {
                box->result_ = 0;
                break;
            }
            // A box opened later on this painter is answered first.
            if (box->result_ != 0 && painter->CurrentMsgform == box) break;
            if (first) {
                first = false;
                if (onIdle) {
                    onIdle(box);
                    continue;
                }
            }
            // Blocks until something was dispatched: every change that can end the wait
            // comes from an event of the loop.
            platform::MainLoop().PumpOnce(true);
        }
    }
    return box->result_;
}

std::uint8_t MsgBoxIdle(TPaint* owner, const std::string& textKey, const std::string& captionKey,
                        MsgButtons buttons, std::uint8_t defaultButton, std::int32_t gameId, TMsgformRef& form,
                        bool nonModal, const TMsgformEvent& onIdle) {
    auto* box = new TMsgform(owner, gameId, buttons, defaultButton);
    // Set before the wait and never written after it: the variable may belong to an object
    // that a handler frees meanwhile. A freed box reads as none by itself.
    form = TMsgformRef(box);
    box->Text()->SetText(GetLangTextDef("Message", textKey, textKey));
    box->Caption()->SetText(GetLangTextDef("Message", captionKey, captionKey));
    CallGuard guard(*box);
    std::uint8_t result = 0;
    try {
        result = RunMsgform(box, nonModal, onIdle);
    } catch (...) {
        // A box whose run failed is of no further use, modal or not.
        if (!guard.unlock()) box->Release();
        throw;
    }
    if (!guard.unlock() && !nonModal) box->Release();
    return result;
}

std::uint8_t MsgBoxRefMode(TPaint* owner, const std::string& textKey, const std::string& captionKey,
                           MsgButtons buttons, std::uint8_t defaultButton, std::int32_t gameId, TMsgformRef& form,
                           bool nonModal) {
    return MsgBoxIdle(owner, textKey, captionKey, buttons, defaultButton, gameId, form, nonModal, {});
}

std::uint8_t MsgBoxRef(TPaint* owner, const std::string& textKey, const std::string& captionKey, MsgButtons buttons,
                       std::uint8_t defaultButton, std::int32_t gameId, TMsgformRef& form) {
    return MsgBoxRefMode(owner, textKey, captionKey, buttons, defaultButton, gameId, form, false);
}

std::uint8_t MsgBoxGame(TPaint* owner, const std::string& textKey, const std::string& captionKey, MsgButtons buttons,
                        std::uint8_t defaultButton, std::int32_t gameId) {
    TMsgformRef form;
    return MsgBoxRef(owner, textKey, captionKey, buttons, defaultButton, gameId, form);
}

std::uint8_t MsgBox(TPaint* owner, const std::string& textKey, const std::string& captionKey, MsgButtons buttons,
                    std::uint8_t defaultButton) {
    return MsgBoxGame(owner, textKey, captionKey, buttons, defaultButton, 0);
}

void CloseMsgform(TMsgform* form) {
    if (!form || form->ReleaseRequested()) return;
    // Off the screen now, even while a wait still holds it (a box opened over it runs).
    form->Hide();
    form->Release();
}

// ---- Deferred call ---------------------------------------------------------------------

TMyCallBack::TMyCallBack(TMyObject* target, TCode code) : target_(target), code_(std::move(code)) {}

TMyCallBack* TMyCallBack::Create(TMyObject* target, TCode code) {
    // The queued call owns the object: it goes after the call, or with the queue.
    std::shared_ptr<TMyCallBack> call(new TMyCallBack(target, std::move(code)),
                                      [](TMyCallBack* p) { delete p; });
    TMyCallBack* result = call.get();
    platform::MainLoop().Post([call] { call->Callback(); });
    return result;
}

void TMyCallBack::Callback() {
    // Exactly once, and never on a target that went meanwhile.
    const TCode code = std::move(code_);
    code_ = nullptr;
    TMyObject* target = target_.Get();
    if (!code || !target) return;
    // A target that frees itself in the call goes once the call has returned.
    CallGuard guard(*target);
    code(target, nullptr);
}
