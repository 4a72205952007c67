// Shots of the advent calendar: the doors of the first days on a window (the places of all of
// them on the one window), one of them opened and faded in.
#include "gfx/MyGfx.h"
#include "lobby/calendar/Calendar.h"
#include "tools/gallery/Gallery.h"

#include <memory>

namespace gallery {

namespace {

// The calendar kept with the shot's objects, so its doors go before the window.
class KeptCalendar : public TMyObject {
public:
    std::unique_ptr<TCalendar> Calendar = std::make_unique<TCalendar>();

protected:
    ~KeptCalendar() override = default;
};

}  // namespace

void ShotsCalendar(Gallery& g) {
    for (const bool opened : {false, true})
        g.Shot(opened ? "calendar_one_open" : "calendar_closed", 480, 300, [&](TMygfx* root) {
            auto* painter = static_cast<TPaint*>(root);
            TMyImage::CreateNamed(painter, "msgdemoback")->Show();
            auto* kept = new KeptCalendar();
            g.Keep(kept);
            TCalendar& calendar = *kept->Calendar;
            // The places of the first days, whichever windows they are, on this one.
            for (int day = 1; day <= 8; ++day) calendar.AttachPlace(calendar.DaySlot(day).Place, painter);
            // Each day given on its own comes as a closed door.
            for (int day = 1; day <= 8; ++day) calendar.SetCalendarDay(day, false);
            if (!opened) return;
            calendar.DaySlot(6).Door->Open();
            g.Advance(1);
            for (int step = 0; step < 32; ++step) g.Advance(100);
        });
}

}  // namespace gallery
