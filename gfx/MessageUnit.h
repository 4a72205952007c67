#pragma once
#include "core/MyObject.h"
#include "gfx/MyGfx.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// The drawn message box that asks and informs the user inside the program's own windows,
// and the one-shot deferred call. Main thread only.

class TForm;
class TPaint;
class TRollover;
class TText;

// A set of button numbers, bit n for button n.
using MsgButtons = std::uint16_t;

// The button numbers; a box answers with one of them, or 0 when it ended unanswered.
inline constexpr std::uint8_t mbYes = 1, mbOk = 2, mbCus1 = 3, mbCus9 = 11, mbNo = 12, mbCan = 13;
inline constexpr std::uint8_t mbFirst = 1, mbLast = 13;

constexpr MsgButtons MsgButton(std::uint8_t number) { return static_cast<MsgButtons>(1u << number); }
// The sets the program uses: errors and notices, questions, the logon's waiting box, a
// game's "Wrong control" box.
inline constexpr MsgButtons MsgOk = MsgButton(mbOk);
inline constexpr MsgButtons MsgYesNo = MsgButton(mbYes) | MsgButton(mbNo);
inline constexpr MsgButtons MsgCancel = MsgButton(mbCan);
inline constexpr MsgButtons MsgYes = MsgButton(mbYes);

// "Yes", "Ok", "Cus1" .. "Cus9", "No", "Can": the part of a button's layout key and picture
// name after the game id and "_mb". Empty for a number that names no button.
std::string MsgButtonName(std::uint8_t number);

class TMsgform;
// Where a caller keeps a box that other code may end: reads none once the box is gone or
// closing, so a wait that returns never writes to a variable freed meanwhile.
using TMsgformRef = TMyLink<TMsgform>;
using TMsgformEvent = std::function<void(TMsgform* sender)>;

// One message box: its picture (GameId + "_Message") centred in the painter's window and
// on top of everything there, the message and caption labels, and a centred row of
// buttons. While it is the painter's current box every character typed in the window
// reaches it first (Enter picks the default button) and it takes every mouse press and
// move its buttons leave, so nothing under it reacts; a drag moves the window.
class TMsgform : public TMyImage {
public:
    static constexpr std::int32_t BoxZOrder = 50000;

    // Made and placed, not shown; the labels and the buttons Buttons holds are shown. A
    // missing picture ends the program.
    TMsgform(TPaint* owner, std::int32_t gameId, MsgButtons buttons, std::uint8_t defaultButton);

    TText* Text() const { return text_; }
    TText* Caption() const { return caption_; }
    TText* CaptionLabel() const { return captionLabel_; }
    // The painter the box was made on. Its element tree holds the box; once the painter
    // is gone the box has no parent.
    TPaint* Owner() const { return owner_; }
    bool OwnerAlive() const { return owner_ && Parent() == owner_; }
    std::uint8_t Result() const { return result_; }
    void SetResult(std::uint8_t result) { result_ = result; }
    std::uint8_t Default() const { return default_; }
    const std::vector<TRollover*>& Buttons() const { return buttons_; }
    // The button of that number, or none.
    TRollover* Button(std::uint8_t number) const;
    std::int32_t GameId() const { return gameId_; }
    // The box that was current on the painter when this one became current.
    TMsgform* PreviousBox() const { return previous_; }
    std::int32_t GrabX() const { return grabX_; }
    std::int32_t GrabY() const { return grabY_; }

    // Enter with a default button answers with it; every key is swallowed.
    void FormKeyPress(char& key);
    void ButtonClick(TMyObject* sender);

    void MouseMove(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps, std::int32_t x,
                   std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside, bool& handled) override;
    void MouseDown(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps, std::int32_t x,
                   std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside, bool& handled) override;

protected:
    ~TMsgform() override;

private:
    friend std::uint8_t RunMsgform(TMsgform* box, bool nonModal, const TMsgformEvent& onIdle);

    TText* text_ = nullptr;
    TText* caption_ = nullptr;
    TText* captionLabel_ = nullptr;
    TPaint* owner_ = nullptr;
    std::uint8_t result_ = 0;
    std::uint8_t default_ = 0;
    std::vector<TRollover*> buttons_;
    std::int32_t gameId_ = 0;
    // The painter form's key-press event and key preview while the box is current.
    std::function<void(TForm* sender, char& key)> savedKeyPress_;
    bool savedKeyPreview_ = false;
    TMsgform* previous_ = nullptr;
    std::int32_t grabX_ = -1, grabY_ = -1;
};

// Shows a made box and makes it the painter's current box. Modal: waits in a nested loop
// (timers, sockets, posted calls and other windows go on) until the box is answered, then
// gives the painter its previous box and the form its keys back; answers the button, or 0
// when the box, its painter or its window went (or the window was hidden) meanwhile.
// Boxes opened later on the same painter are answered first. OnIdle is called once, with
// the box, inside the wait. Non-modal: the box stays shown without the keyboard, and the
// answer is 0 at once.
std::uint8_t RunMsgform(TMsgform* box, bool nonModal, const TMsgformEvent& onIdle);

// Asks with a new box: the message and caption are language texts of section "Message"
// (a key without a text shows itself, so a literal text may be passed). Form holds the
// box while it is shown. A modal box is freed when its wait ends.
std::uint8_t MsgBoxIdle(TPaint* owner, const std::string& textKey, const std::string& captionKey,
                        MsgButtons buttons, std::uint8_t defaultButton, std::int32_t gameId, TMsgformRef& form,
                        bool nonModal, const TMsgformEvent& onIdle);
std::uint8_t MsgBoxRefMode(TPaint* owner, const std::string& textKey, const std::string& captionKey,
                           MsgButtons buttons, std::uint8_t defaultButton, std::int32_t gameId, TMsgformRef& form,
                           bool nonModal);
std::uint8_t MsgBoxRef(TPaint* owner, const std::string& textKey, const std::string& captionKey, MsgButtons buttons,
                       std::uint8_t defaultButton, std::int32_t gameId, TMsgformRef& form);
std::uint8_t MsgBoxGame(TPaint* owner, const std::string& textKey, const std::string& captionKey, MsgButtons buttons,
                        std::uint8_t defaultButton, std::int32_t gameId);
// A modal box of the lobby (game id 0).
std::uint8_t MsgBox(TPaint* owner, const std::string& textKey, const std::string& captionKey, MsgButtons buttons,
                    std::uint8_t defaultButton);

// Ends a shown box: it leaves the screen and goes (at once, or when the call that runs it
// returns); a modal wait on it then answers 0. None, and a box already closing, are left
// alone.
void CloseMsgform(TMsgform* form);
inline void CloseMsgform(const TMsgformRef& form) { CloseMsgform(form.Get()); }

// A call of a method on Target from the main loop, after everything already queued there,
// once; it is dropped when Target is gone or going by then. Calls made one after the other
// run in that order. The object frees itself after the call.
class TMyCallBack {
public:
    // The method's code, called with Target as its object and no sender.
    using TCode = std::function<void(TMyObject* target, TMyObject* sender)>;

    static TMyCallBack* Create(TMyObject* target, TCode code);
    template <class T>
        requires std::is_base_of_v<TMyObject, T>
    static TMyCallBack* Create(T* target, void (T::*method)(TMyObject* sender)) {
        return Create(static_cast<TMyObject*>(target),
                      [method](TMyObject* self, TMyObject* sender) { (static_cast<T*>(self)->*method)(sender); });
    }

    TMyCallBack(const TMyCallBack&) = delete;
    TMyCallBack& operator=(const TMyCallBack&) = delete;

    TMyObject* Target() const { return target_.Get(); }
    // The delivery of the posted call: the code, then the object goes.
    void Callback();

private:
    TMyCallBack(TMyObject* target, TCode code);
    ~TMyCallBack() = default;

    TMyObjectLink target_;
    TCode code_;
};
