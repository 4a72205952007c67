#include "gfx/ComponentsKeyRepeat.h"

#include "core/MyTimer.h"
#include "gfx/Form.h"
#include "gfx/MyApplication.h"

#include <algorithm>

// ==== Symbol chooser and key repeat ==================================================

// ---- Key repeat ----------------------------------------------------------------------

TKeyhandler::TKeyhandler(TForm* form, std::int32_t intervalMs) : form_(form), hook_(std::make_shared<Hook>()) {
    if (!form_) throw Exception("No form in create a key handler");
    timer_ = new TMyTimer;
    timer_->SetInterval(intervalMs);
    timer_->OnTimer = [this](TMyTimer*) { RepeatTick(); };
    // The repeat's beat starts now; the timer sleeps while no key is held.
    timer_->SetEnabled(true);
    timer_->SetEnabled(false);
    hook_->owner = this;
    hook_->previousKeyDown = std::move(form_->OnKeyDown);
    form_->OnKeyDown = [hook = hook_](TForm* sender, std::uint16_t& key, std::uint32_t shift) {
        if (hook->owner) {
            hook->owner->FormKeyDown(sender, key, shift);
        } else if (hook->previousKeyDown) {
            const TKeyEvent call = hook->previousKeyDown;
            call(sender, key, shift);
        }
    };
    form_->OnKeyUp = [hook = hook_](TForm* sender, std::uint16_t& key, std::uint32_t shift) {
        if (hook->owner) hook->owner->FormKeyUp(sender, key, shift);
    };
    form_->AddFreeNotification(this, [this](TForm*) {
        form_ = nullptr;
        ClearKeys();
    });
    if (MyApplication) MyApplication->AddDeactivateHandler(this, [this](TApplication*) { ClearKeys(); });
}

TKeyhandler::~TKeyhandler() {
    if (MyApplication) MyApplication->RemoveDeactivateHandler(this);
    if (form_) form_->RemoveFreeNotification(this);
    hook_->owner = nullptr;
    FreeObject(timer_);
}

void TKeyhandler::ClearKeys() {
    keys_.clear();
    serials_.clear();
    if (timer_) timer_->SetEnabled(false);
}

void TKeyhandler::FormKeyDown(TForm* sender, std::uint16_t& key, std::uint32_t shift) {
    CallGuard guard(*this);
    const std::uint16_t code = key;
    // A key already held comes again only as the system's repeat.
    if (std::any_of(keys_.begin(), keys_.end(), [code](const TKey& k) { return k.KeyCode == code; })) return;
    keys_.push_back({code, 0, static_cast<std::int32_t>(FirstDelay)});
    serials_.push_back(nextSerial_++);
    timer_->Resume();
    if (hook_->previousKeyDown) {
        const TKeyEvent call = hook_->previousKeyDown;
        call(sender, key, shift);
    }
}

void TKeyhandler::FormKeyUp(TForm*, std::uint16_t& key, std::uint32_t) {
    const auto it = std::find_if(keys_.begin(), keys_.end(), [code = key](const TKey& k) { return k.KeyCode == code; });
    if (it == keys_.end()) return;
    serials_.erase(serials_.begin() + (it - keys_.begin()));
    keys_.erase(it);
    if (keys_.empty()) timer_->SetEnabled(false);
}

void TKeyhandler::RepeatTick() {
    CallGuard guard(*this);
    // A handler may release or press keys (a message box serves the loop meanwhile) or
    // free the handler. Serials grow with each press and the list keeps press order, so
    // the round goes on after the key it reported, wherever that now stands; keys pressed
    // during the round wait for the next tick.
    const std::uint64_t newest = nextSerial_;
    std::size_t i = 0;
    while (i < keys_.size() && serials_[i] < newest) {
        TKey& k = keys_[i];
        // Counted without overflow however long a key with delay 0 is held.
        k.Count = static_cast<std::int32_t>(static_cast<std::uint32_t>(k.Count) + 1u);
        if (k.Count != k.Delay) {
            ++i;
            continue;
        }
        k.Count = 0;
        k.Delay = 1;
        const std::uint64_t serial = serials_[i];
        std::uint16_t code = k.KeyCode;
        if (form_ && hook_->previousKeyDown) {
            const TKeyEvent call = hook_->previousKeyDown;
            call(form_, code, 0);
            if (ReleaseRequested()) return;
        }
        i = static_cast<std::size_t>(std::upper_bound(serials_.begin(), serials_.end(), serial) - serials_.begin());
    }
}
