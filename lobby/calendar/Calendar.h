#pragma once
#include "core/MyObject.h"

#include <array>
#include <cstdint>
#include <string>

// The advent calendar: 25 doors hidden in the client's windows. Each door stands at a
// point of a named place, a drawn surface that its window attaches while it exists
// ("chat", "preview", "friends", "options", "game" + the game number). A closed door is a
// faint button with the day's number; opening it fades the day's picture in and tells the
// server. The server says which days are there. Main thread only.

class TMygfx;
class TMyImage;
class TMyTimer;
class TRollover;

// One day that the server has given: its picture and, while closed, its door.
class TCalendarday : public TMyObject {
public:
    // The picture "XMas" + Day at (X, Y), and for a closed day its door: a button of the
    // picture's size made of the corner blocks of "Calendar" with the day's number in
    // "Fontxmas", barely visible until the pointer touches it.
    TCalendarday(std::int32_t day, bool opened, std::int32_t x, std::int32_t y);

    // Joins the surface (none: nothing happens): an opened day shows its picture, a closed
    // day its door.
    void Attach(TMygfx* surface);
    // Leaves the surface; everything of the day is hidden and out of its tree.
    void Detach();
    // The door's click: the picture fades in over 32 steps of 100 ms and, while the lobby
    // connection exists, the server hears of it.
    void Open();
    // One step of the fade.
    void FadeStep();

    // The closed door; none for an opened day.
    TRollover* Button = nullptr;
    TMyImage* Picture = nullptr;
    std::int32_t Day = 0;
    std::int32_t X = 0, Y = 0;
    std::int32_t Width = 0, Height = 0;
    TMygfx* Surface = nullptr;
    bool Opened = false;
    // While fading in.
    TMyTimer* FadeTimer = nullptr;

protected:
    ~TCalendarday() override;
};

class TCalendar {
public:
    static constexpr std::int32_t Days = 25;

    // Reads where each day goes: [Christmas] "Day" + n + "_X", "_Y" and "_Place" of the
    // layout file.
    TCalendar();
    ~TCalendar();
    TCalendar(const TCalendar&) = delete;
    TCalendar& operator=(const TCalendar&) = delete;

    // Every day of the place (any letter case) takes the surface; days already made show
    // on it.
    void AttachPlace(const std::string& name, TMygfx* surface);
    // Every day of the place loses its surface. With a surface given, only the days on
    // that surface: a window that goes never takes the place from a newer one.
    void DetachPlace(const std::string& name, const TMygfx* surface = nullptr);
    // The server's CalendarDay: the days after the last one given up to Day - 1 come
    // opened, Day itself opened or closed; days are made once and never removed. Days
    // outside 1..25 are ignored.
    void SetCalendarDay(std::int32_t day, bool alreadyOpened);

    struct Slot {
        std::int32_t X = 0, Y = 0;
        std::string Place;  // lower case
        TMygfx* Surface = nullptr;
        TCalendarday* Door = nullptr;
    };
    // Day 1 .. 25.
    const Slot& DaySlot(std::int32_t day) const { return days_.at(static_cast<std::size_t>(day - 1)); }
    // The last day the server gave, 0 at first.
    std::int32_t CurrentDay() const { return currentDay_; }

private:
    void MakeDay(std::int32_t day, bool opened);
    std::array<Slot, Days> days_;
    std::int32_t currentDay_ = 0;
};

// The program's calendar, made at start-up; none before.
extern TCalendar* Calendar;
// The CalendarDay message for the program's calendar; nothing without one.
void SetCalendarDay(std::int32_t day, bool alreadyOpened);
