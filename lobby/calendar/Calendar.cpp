/*
 * Builds the advent calendar's days and puts them on the surfaces that windows hand over.
 * TCalendar reads each day's point and place from the layout when it is made. AttachPlace and
 * DetachPlace then move a surface into or out of the matching slots. SetCalendarDay makes
 * TCalendarday objects, and each one attaches to whatever surface its slot holds at that moment,
 * so a day can be made before or after its window attaches. A closed day is a button whose click
 * runs Open, which replaces the button with the day's picture faded in by a 100 ms timer and sends
 * the CalendarDay message.
 */
#include "lobby/calendar/Calendar.h"

#include "core/MyTimer.h"
#include "gfx/Components.h"
#include "gfx/MyGfx.h"
#include "lobby/net/Client.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/net/LobbyMessages.h"

#include <string>

TCalendar* Calendar = nullptr;

namespace {

// Lowers only ASCII A-Z, so place names from the layout and from callers compare without case;
// every other byte is kept as it is.
std::string LowerAZ(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The closed door: the corner blocks of "Calendar" at the picture's size with the day's
// number centred on it.
BitmapRef DoorPicture(std::int32_t day, std::int32_t width, std::int32_t height) {
    const BitmapRef frame = TMyImage::NamedBitmap("calendar");
    // A new bitmap of the picture's width and height is built from the frame, so the door fits the
    // picture whatever the frame's own size.
    BitmapRef door = MakeFrameFromQuarters(*frame, width, height);
    TMyfont* font = EnsureFonts().GetFont("Fontxmas");
    const std::string text = std::to_string(day);
    // Centres the number, then moves it 3 pixels left: a width of 60 and a text 20 wide give x =
    // 20 - 3 = 17.
    const std::int32_t x = (width - font->TextWidth(text)) / 2 - 3;
    const std::int32_t y = (height - font->Height()) / 2;
    (void)font->DrawText(*door, {0, 0, width, height}, x, y, text);
    return door;
}

}  // namespace

// ---- TCalendarday ----------------------------------------------------------------------

TCalendarday::TCalendarday(std::int32_t day, bool opened, std::int32_t x, std::int32_t y)
    : Day(day), X(x), Y(y), Opened(opened) {
    Picture = TMyImage::CreateNamed(nullptr, "XMas" + std::to_string(day));
    Picture->SetZOrder(100);
    Picture->Transparent = true;
    Picture->SetPosition(x, y);
    // The picture's own size becomes Width and Height, which the door bitmap and the button below
    // reuse so that the button covers the picture exactly.
    Width = Picture->Width();
    Height = Picture->Height();
    // An opened day gets no button; Button stays null, and Detach and Open check for that.
    if (opened) return;
    // The click runs Open on this day.
    Button = new TRollover(nullptr, "", "", "", [this](TMyObject*) { Open(); }, 0);
    Button->SetZOrder(100);
    Button->SetPosition(x, y);
    Button->ClickSound = "Jingle.wav";
    const BitmapRef door = DoorPicture(day, Width, Height);
    Button->SetNormalBitmap(door);
    Button->SetHoverBitmap(door);
    Button->SetSize(Width, Height);
    Button->SetNormalAlpha(1);
    Button->SetHoverAlpha(5);
}

TCalendarday::~TCalendarday() {
    // The timer goes before the picture that its FadeStep changes.
    FreeObject(FadeTimer);
    FreeObject(Button);
    FreeObject(Picture);
}

void TCalendarday::Attach(TMygfx* surface) {
    // The surface is stored even when it is null, so Surface tells whether the day is attached;
    // AttachPlace uses this to detach a door before moving it.
    Surface = surface;
    if (!Surface) return;
    Picture->SetParent(Surface);
    if (Opened) {
        Picture->Show();
        return;
    }
    // A closed day shows only its button here; Open shows the picture later.
    Button->SetParent(Surface);
    Button->Show();
}

// Also called on a day that was never attached, as the TCalendar destructor does for every made
// door.
void TCalendarday::Detach() {
    Surface = nullptr;
    if (Opened) {
        Picture->Hide();
    } else if (Button) {
        Button->Hide();
        Button->SetParent(nullptr);
    }
    Picture->SetParent(nullptr);
}

void TCalendarday::Open() {
    // The Opened check turns a repeated click or call into a no-op, so the message is sent at most
    // once per day.
    if (Opened) return;
    Opened = true;
    if (Button) {
        // This runs inside the button's click: it goes once the click is over.
        Button->Hide();
        Button->SetParent(nullptr);
        FreeObject(Button);
        Button = nullptr;
    }
    // The fade starts at level 1, and each 100 ms tick raises it by one. 31 ticks reach 32 and the
    // 32nd tick ends the fade, 3.2 s in all.
    Picture->SetAlphaLevel(1);
    Picture->Show();
    FadeTimer = new TMyTimer();
    FadeTimer->SetInterval(100);
    FadeTimer->OnTimer = [this](TMyTimer*) { FadeStep(); };
    FadeTimer->SetEnabled(true);
    // Only the day byte is sent. Without a lobby connection the day still opens locally, but the
    // server is not told.
    if (LobbyNet) LobbyMessages::Send(*LobbyNet, LobbyMessages::Out::CalendarDay{static_cast<std::uint8_t>(Day)});
}

void TCalendarday::FadeStep() {
    if (Picture->AlphaLevelField >= 32) {
        // Fully there: drawn without blending from now on.
        Picture->SetAlphaLevel(0);
        FreeObject(FadeTimer);
        FadeTimer = nullptr;
        return;
    }
    Picture->Hide();
    Picture->SetAlphaLevel(Picture->AlphaLevelField + 1);
    Picture->Show();
}

// ---- TCalendar -------------------------------------------------------------------------

TCalendar::TCalendar() {
    for (std::int32_t n = 1; n <= Days; ++n) {
        // Slot n - 1 holds day n: Day3_X, Day3_Y and Day3_Place fill days_[2].
        Slot& slot = days_[static_cast<std::size_t>(n - 1)];
        const std::string key = "Day" + std::to_string(n);
        slot.X = LayoutInt(GetLayoutEntry("Christmas", key + "_X"), 0);
        slot.Y = LayoutInt(GetLayoutEntry("Christmas", key + "_Y"), 0);
        slot.Place = LowerAZ(GetLayoutEntry("Christmas", key + "_Place"));
    }
}

TCalendar::~TCalendar() {
    // Each made door is detached before it is freed, so its parts leave their surfaces; slots
    // without a door are skipped.
    for (Slot& slot : days_) {
        if (!slot.Door) continue;
        slot.Door->Detach();
        FreeObject(slot.Door);
        slot.Door = nullptr;
    }
}

// Several days can share one place, so every matching slot is updated. A door already on a surface
// is detached first and then joins the new one; a slot without a door keeps the surface for
// MakeDay.
void TCalendar::AttachPlace(const std::string& name, TMygfx* surface) {
    const std::string place = LowerAZ(name);
    for (Slot& slot : days_) {
        if (slot.Place != place) continue;
        slot.Surface = surface;
        if (slot.Door) {
            if (slot.Door->Surface) slot.Door->Detach();
            slot.Door->Attach(surface);
        }
    }
}

void TCalendar::DetachPlace(const std::string& name, const TMygfx* surface) {
    const std::string place = LowerAZ(name);
    for (Slot& slot : days_) {
        // The surface check compares the slot's current surface, which a later AttachPlace has
        // overwritten.
        if (slot.Place != place || (surface && slot.Surface != surface)) continue;
        slot.Surface = nullptr;
        if (slot.Door) slot.Door->Detach();
    }
}

void TCalendar::MakeDay(std::int32_t day, bool opened) {
    // The index is not checked here; SetCalendarDay keeps day within 1..Days. A day already made
    // keeps its first state, so a later message cannot close or reopen it.
    Slot& slot = days_[static_cast<std::size_t>(day - 1)];
    if (slot.Door) return;
    slot.Door = new TCalendarday(day, opened, slot.X, slot.Y);
    // The slot's surface may be null while the place's window is closed; a later AttachPlace shows
    // the door then.
    slot.Door->Attach(slot.Surface);
}

void TCalendar::SetCalendarDay(std::int32_t day, bool alreadyOpened) {
    if (day < 1 || day > Days) return;
    // Skipped days are filled in as opened: with current 3 and day 7, days 4, 5 and 6 come opened,
    // then day 7 as the server says. A lower day only makes that day if it is missing, and
    // currentDay_ takes the lower value.
    for (std::int32_t n = currentDay_ + 1; n < day; ++n) MakeDay(n, true);
    MakeDay(day, alreadyOpened);
    currentDay_ = day;
}

void SetCalendarDay(std::int32_t day, bool alreadyOpened) {
    // Lets the message handler call in whether or not a calendar was made.
    if (Calendar) Calendar->SetCalendarDay(day, alreadyOpened);
}
