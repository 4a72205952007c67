#pragma once
#include "gfx/Form.h"

#include <cstdint>
#include <functional>

class TCheck;
class TMyObject;
class TPaint;
class TRollover;
class TText;

// The options window the lobby's "Option" button opens: four switches that take effect at
// once and tell the server (sound, the graphics option, the friend status, ignoring tells
// from strangers, the last for members only), the user's face picture, the button to the
// web page that edits the account, and the close button that sends the face. Layout:
// sections "options" (the switches) and "Options", picture "Option". Made once by the
// start-up; it keeps the switches' states between openings.
class TOptionsform : public TForm {
public:
    // The option bytes of the Option message and the bits of OptionBits.
    static constexpr std::uint8_t SoundOption = 1, GfxOption = 8, FriendStatusOption = 16, IgnoreTellOption = 32;

    TOptionsform();

    // The face boxes take clicks only for members; users of kind 0 see the boy faces, the
    // others the girl faces, on the face the server holds (OwnUser's).
    void FormShow();
    // Sends the face of the box that shows (Setface), which becomes OwnUser's, and closes.
    void Closeclick(TMyObject* sender);
    // Opens the account page in a web window of 600 x 300 on this window.
    void Changeclick(TMyObject* sender);

    void SoundChanged(TMyObject* sender);
    void GfxChanged(TMyObject* sender);
    void FriendStatusChanged(TMyObject* sender);
    // A non-member turning it on gets the "MemberOnly" box, and the box turns off again.
    void IgnoreTellChanged(TMyObject* sender);

    TPaint* Painter = nullptr;
    TRollover* CloseButton = nullptr;
    TRollover* ChangeButton = nullptr;
    TCheck* SoundCheck = nullptr;
    TCheck* GfxCheck = nullptr;
    TCheck* FriendStatusCheck = nullptr;
    TCheck* IgnoreTellCheck = nullptr;
    TCheck* BoyFaces = nullptr;
    TCheck* GirlFaces = nullptr;
    TText* FaceLabel = nullptr;

protected:
    ~TOptionsform() override;

private:
    void SendOption(std::uint8_t option, bool on);
    void SetBit(std::uint8_t option, bool on);
};

// What the update download adds to the window: its display on the painter (key "Update" of
// section "Options"). Set before the window is made; left empty there is none.
struct TOptionsformLinks {
    std::function<void(TPaint* painter)> BuildUpdateDisplay;
};
extern TOptionsformLinks OptionsformLinks;

// The one options window, or none before the start-up made it and after it went.
extern TOptionsform* Optionsform;
TOptionsform* CreateOptionsform();
