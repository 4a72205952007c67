/*
 * Builds the options window's controls on one painter and wires each switch to a handler. Each
 * handler sends an Option message over LobbyNet and, except for sound, mirrors the switch in
 * OptionBits; sound goes instead to SoundEnabled and the Generel section of OptionsIni. The face
 * boxes are picked and set on each show and read back on close, when Setface goes out. The
 * destructor frees the controls in reverse order of creation and clears the global pointer only if
 * it still points here.
 */
#include "lobby/windows/Optionsform.h"

#include "core/MyIni.h"
#include "gfx/Components.h"
#include "gfx/MessageUnit.h"
#include "gfx/MyGfx.h"
#include "lobby/calendar/Calendar.h"
#include "lobby/net/Client.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/net/LobbyMessages.h"
#include "lobby/net/User.h"
#include "lobby/web/Webform.h"

TOptionsform* Optionsform = nullptr;
TOptionsformLinks OptionsformLinks;

namespace {
constexpr const char* kSwitches = "options";
constexpr const char* kSection = "Options";
}  // namespace

TOptionsform::TOptionsform() {
    OnShow = [this](TForm*) { FormShow(); };
    Painter = new TPaint(this, "Option");
    // The painter is registered with the calendar as place "Options"; the destructor detaches it
    // under the same name.
    if (Calendar) Calendar->AttachPlace("Options", Painter);
    // The sound box starts as the sound is; the server's Options message sets the others.
    SoundCheck = new TCheck(Painter, kSwitches, "Sound", "", {});
    SoundCheck->SetChecked(SoundEnabled);
    SoundCheck->OnChange = [this](TMyObject* s) { SoundChanged(s); };
    GfxCheck = new TCheck(Painter, kSwitches, "RovantGFX", "", [this](TMyObject* s) { GfxChanged(s); });
    FriendStatusCheck = new TCheck(Painter, kSwitches, "FriendStatus", "", [this](TMyObject* s) { FriendStatusChanged(s); });
    IgnoreTellCheck = new TCheck(Painter, kSwitches, "IgnoreTDTell", "", [this](TMyObject* s) { IgnoreTellChanged(s); });
    for (TCheck* check : {SoundCheck, GfxCheck, FriendStatusCheck, IgnoreTellCheck}) check->Show();
    CloseButton = new TRollover(Painter, kSection, "0_mbOk", "0_mbOk", [this](TMyObject* s) { Closeclick(s); }, 0);
    CloseButton->Show();
    ChangeButton = new TRollover(Painter, kSection, "Change", "Change", [this](TMyObject* s) { Changeclick(s); }, 0);
    ChangeButton->Show();
    if (OptionsformLinks.BuildUpdateDisplay) OptionsformLinks.BuildUpdateDisplay(Painter);
    FaceLabel = TText::Create2(Painter, kSection, "Face");
    // Both face boxes use key "FaceEdit" and differ only in their five state names; FormShow shows
    // one and hides the other.
    BoyFaces = new TCheck(Painter, kSection, "FaceEdit", "Boy1,Boy2,Boy3,Boy4,Boy5", {});
    GirlFaces = new TCheck(Painter, kSection, "FaceEdit", "Gir1,Gir2,Gir3,Gir4,Gir5", {});
}

TOptionsform::~TOptionsform() {
    if (Optionsform == this) Optionsform = nullptr;
    if (Calendar) Calendar->DetachPlace("Options", Painter);
    for (TCheck* check : {GirlFaces, BoyFaces}) FreeObject(check);
    FreeObject(FaceLabel);
    FreeObject(ChangeButton);
    FreeObject(CloseButton);
    for (TCheck* check : {IgnoreTellCheck, FriendStatusCheck, GfxCheck, SoundCheck}) FreeObject(check);
    FreeObject(Painter);
}

void TOptionsform::FormShow() {
    // Any nonzero MemberFlag counts as a member; non-members see their face but cannot change it.
    const bool member = MemberFlag != 0;
    BoyFaces->SetEnabled(member);
    GirlFaces->SetEnabled(member);
    const bool boy = OwnUser.Kind == 0;
    TCheck* faces = boy ? BoyFaces : GirlFaces;
    // The face the server holds for me, as the logon reply gave it or as I sent it last.
    if (OwnUser.Face >= 0 && OwnUser.Face < faces->StateCount()) faces->SetState(OwnUser.Face);
    faces->Show();
    (boy ? GirlFaces : BoyFaces)->Hide();
}

void TOptionsform::Closeclick(TMyObject*) {
    CloseButton->ShowNormal();
    const TCheck* faces = BoyFaces->Visible() ? BoyFaces : GirlFaces;
    OwnUser.Face = faces->State();
    // OwnUser.Face takes the new value even when LobbyNet is absent and nothing is sent.
    if (LobbyNet) LobbyMessages::Send(*LobbyNet, LobbyMessages::Out::Setface{static_cast<std::uint8_t>(faces->State())});
    Close();
}

void TOptionsform::Changeclick(TMyObject*) { TWebform::Create(Painter, 600, 300, WebHost + "/user/Edituser.asp?{Login}", false); }

void TOptionsform::SendOption(std::uint8_t option, bool on) {
    // The option goes as its flag byte and the switch as 0 or 1; with no LobbyNet nothing is sent.
    if (LobbyNet) LobbyMessages::Send(*LobbyNet, LobbyMessages::Out::Option{option, static_cast<std::uint8_t>(on ? 1 : 0)});
}

// OptionBits keeps the flags as bits: from 8, turning IgnoreTellOption on gives 40, and then
// turning GfxOption off leaves 32.
void TOptionsform::SetBit(std::uint8_t option, bool on) {
    if (on)
        OptionBits |= option;
    else
        OptionBits &= ~static_cast<std::int32_t>(option);
}

void TOptionsform::SoundChanged(TMyObject*) {
    const bool on = SoundCheck->Checked();
    SendOption(SoundOption, on);
    SoundEnabled = on;
    if (OptionsIni) OptionsIni->WriteBool("Generel", "SoundOn", on);
}

void TOptionsform::GfxChanged(TMyObject*) {
    SendOption(GfxOption, GfxCheck->Checked());
    SetBit(GfxOption, GfxCheck->Checked());
}

void TOptionsform::FriendStatusChanged(TMyObject*) {
    SendOption(FriendStatusOption, FriendStatusCheck->Checked());
    SetBit(FriendStatusOption, FriendStatusCheck->Checked());
}

void TOptionsform::IgnoreTellChanged(TMyObject*) {
    const bool on = IgnoreTellCheck->Checked();
    if (on && MemberFlag == 0) {
        MsgBox(Painter, "MemberOnly", "Error", MsgOk, mbOk);
        // Turning the box off again runs this handler once more, which tells the server.
        IgnoreTellCheck->SetChecked(false);
        return;
    }
    SendOption(IgnoreTellOption, on);
    SetBit(IgnoreTellOption, on);
}

TOptionsform* CreateOptionsform() {
    Optionsform = new TOptionsform();
    return Optionsform;
}
