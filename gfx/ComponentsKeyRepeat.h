#pragma once
#include "gfx/MyGfx.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// ==== Symbol chooser and key repeat ==================================================

// A key held on a form with a key handler: its virtual key, the timer ticks since it was
// last reported, and the ticks until the next report.
struct TKey {
    std::uint16_t KeyCode = 0;
    std::int32_t Count = 0;
    std::int32_t Delay = 0;
};

// A form's own key repeat, whatever the system's keyboard repeat does: a held key reaches
// the form's key-down handler once when pressed, then again every Delay ticks of a timer
// (FirstDelay ticks for the first repeat, one tick after that). The system's own repeats
// are dropped. Held keys are forgotten when the application loses the focus, since their
// key-ups then go to another program. Create with new after the form's key-down handler is
// set; free with FreeObject.
class TKeyhandler : public TMyObject {
public:
    using TKeyEvent = std::function<void(TForm* sender, std::uint16_t& key, std::uint32_t shift)>;

    // Takes over the form's key-down and key-up handlers. The timer keeps its beat from now
    // on but runs only while a key is held.
    TKeyhandler(TForm* form, std::int32_t intervalMs);

    // Ticks before a held key's first repeat.
    std::uint32_t FirstDelay = 1;

    // Forgets every held key.
    void ClearKeys();

    const std::vector<TKey>& Keys() const { return keys_; }
    TMyTimer* Timer() const { return timer_; }
    // None once the form has gone.
    TForm* Form() const { return form_; }
    const TKeyEvent& PreviousKeyDown() const { return hook_->previousKeyDown; }

    // The form's key events as the handler takes them.
    void FormKeyDown(TForm* sender, std::uint16_t& key, std::uint32_t shift);
    void FormKeyUp(TForm* sender, std::uint16_t& key, std::uint32_t shift);
    void RepeatTick();

protected:
    ~TKeyhandler() override;

private:
    // What the form's handlers reach; it stays with the form when the key handler goes, so
    // a form that outlives its key handler still gets its key-downs, only without repeats.
    struct Hook {
        TKeyhandler* owner = nullptr;
        TKeyEvent previousKeyDown;
    };
    std::vector<TKey> keys_;
    // One a held key: tells it apart from a key pressed later with the same code.
    std::vector<std::uint64_t> serials_;
    std::uint64_t nextSerial_ = 0;
    TMyTimer* timer_ = nullptr;
    TForm* form_ = nullptr;
    std::shared_ptr<Hook> hook_;
};
