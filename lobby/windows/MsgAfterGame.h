#pragma once
#include "core/MyObject.h"

#include <string>

class TMyTimer;

// A message for the lobby that waits until no game of my own runs (say the result of the
// game just ended, which must not pop up over the game's last moves), then shows in a box
// on the lobby and goes.
class TMsgAfterGame : public TMyObject {
public:
    // Starts waiting; the object frees itself once its box is answered.
    static TMsgAfterGame* Create(const std::string& text);

    // Every 50 ms: while a game runs, nothing; then the timer goes and the box is asked for
    // from the message loop.
    void Tick();
    // The box: Text as a key of section "Message" (a plain text shows itself), caption
    // "System", button Ok. Then the object goes.
    void Show(TMyObject* sender);

    const std::string& Text() const { return text_; }
    TMyTimer* Timer() const { return timer_; }

protected:
    ~TMsgAfterGame() override;

private:
    explicit TMsgAfterGame(std::string text);
    TMyTimer* timer_ = nullptr;
    std::string text_;
};
