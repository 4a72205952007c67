/*
 * Tests TCalendar, which reads a point and a place name for each of 25 days from the layout's
 * [Christmas] section, makes a door for each day up to the one given, and shows doors on the
 * painter attached for their place. The fixture writes that section, and the tests drive
 * SetCalendarDay, AttachPlace, DetachPlace and Open. They then inspect each day's picture, button,
 * surface and fade timer. The later tests put the calendar into the global Calendar, so that a
 * game window of type 4 attaches itself as the "game4" place and detaches when released.
 */
#include "lobby/calendar/Calendar.h"

#include "gfx/Components.h"
#include "lobby/hall/BaseGame.h"
#include "lobby/hall/GamePreview.h"
#include "lobby/hall/Games.h"
#include "lobby/net/LobbyGlobals.h"
#include "tests/lobby/hall/GameFixture.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace calendar_test {

namespace {

// Days 1-3 in the lobby's chat window, day 4 in the options, day 5 in the game window of
// type 4, every other day in the chat window too; the pictures are 12 x 10.
class CalendarTest : public test::GameFixture {
protected:
    CalendarTest() {
        // Place names are written in mixed case, and ReadsEachDaysPointAndPlace shows they are
        // read back in lower case. Day n gets X = 10n and Y = n, so day 3 sits at (30, 3).
        std::string days = "[Christmas]\r\n";
        for (int n = 1; n <= 25; ++n) {
            const std::string place = n == 4 ? "Options" : n == 5 ? "Game4" : "CHAT";
            days += "Day" + std::to_string(n) + "_X=" + std::to_string(10 * n) + "\r\nDay" + std::to_string(n) +
                    "_Y=" + std::to_string(n) + "\r\nDay" + std::to_string(n) + "_Place=" + place + "\r\n";
        }
        UseLayout(days);
        calendar = std::make_unique<TCalendar>();
    }
    // Released games detach their windows from the calendar, so the hall goes while the global
    // still points at a live calendar. The global is cleared before the calendar itself is freed.
    ~CalendarTest() override {
        hall.reset();
        Calendar = nullptr;
        calendar.reset();
    }

    // Null for any day not yet made by SetCalendarDay.
    TCalendarday* Door(int day) const { return calendar->DaySlot(day).Door; }

    std::unique_ptr<TCalendar> calendar;
};

TEST_F(CalendarTest, ReadsEachDaysPointAndPlace) {
    EXPECT_EQ(30, calendar->DaySlot(3).X);
    EXPECT_EQ(3, calendar->DaySlot(3).Y);
    EXPECT_EQ("chat", calendar->DaySlot(3).Place);
    EXPECT_EQ("options", calendar->DaySlot(4).Place);
    EXPECT_EQ("game4", calendar->DaySlot(5).Place);
    // Reading the layout makes no day current: CurrentDay stays 0 until SetCalendarDay gives one.
    EXPECT_EQ(0, calendar->CurrentDay());
}

TEST_F(CalendarTest, TheFirstDayGivenBringsTheDaysBeforeItOpened) {
    calendar->AttachPlace("chat", lobbyPainter);
    calendar->SetCalendarDay(5, false);
    EXPECT_EQ(5, calendar->CurrentDay());
    for (int day = 1; day <= 4; ++day) {
        SCOPED_TRACE(day);
        ASSERT_NE(nullptr, Door(day));
        EXPECT_TRUE(Door(day)->Opened);
        EXPECT_EQ(nullptr, Door(day)->Button);
    }
    TCalendarday* five = Door(5);
    ASSERT_NE(nullptr, five);
    EXPECT_FALSE(five->Opened);
    ASSERT_NE(nullptr, five->Button);
    // Only days up to the one given get a door, so day 6 has none.
    EXPECT_EQ(nullptr, Door(6));
    // The opened days in the chat window show their pictures at their points.
    EXPECT_EQ(lobbyPainter, Door(2)->Picture->Parent());
    EXPECT_TRUE(Door(2)->Picture->IsShowing());
    EXPECT_EQ(20, Door(2)->Picture->Left());
    EXPECT_EQ(2, Door(2)->Picture->Top());
    EXPECT_EQ(100, Door(2)->Picture->ZOrder());
    // A day whose place no window attached is made but never shown.
    EXPECT_EQ(nullptr, Door(4)->Surface);
    // The picture of day 4 exists but has no parent, because no painter was attached for
    // "options".
    EXPECT_EQ(nullptr, Door(4)->Picture->Parent());

    // Days up to the last one given are not made again: the closed door stays.
    calendar->SetCalendarDay(5, true);
    EXPECT_EQ(five, Door(5));
    EXPECT_FALSE(five->Opened);
    ASSERT_NE(nullptr, five->Button);
}

TEST_F(CalendarTest, DaysOutsideTheCalendarAreIgnored) {
    // 0 and -1 lie below the range and 26 and 255 above 25 days. None of them changes CurrentDay
    // or makes a door, while 25 makes every door from 1 to 25.
    for (const int day : {0, -1, 26, 255}) {
        SCOPED_TRACE(day);
        calendar->SetCalendarDay(day, false);
        EXPECT_EQ(0, calendar->CurrentDay());
    }
    for (int day = 1; day <= 25; ++day) EXPECT_EQ(nullptr, Door(day));
    calendar->SetCalendarDay(25, false);
    EXPECT_NE(nullptr, Door(1));
    EXPECT_NE(nullptr, Door(25));
}

TEST_F(CalendarTest, AClosedDoorIsAFaintButtonOfThePicturesSize) {
    // "Chat" in mixed case still matches the layout's "CHAT", so matching a place ignores case, as
    // DetachPlace("CHAT") below also relies on.
    calendar->AttachPlace("Chat", lobbyPainter);
    calendar->SetCalendarDay(3, false);
    TRollover* door = Door(3)->Button;
    ASSERT_NE(nullptr, door);
    EXPECT_EQ(lobbyPainter, door->Parent());
    EXPECT_TRUE(door->IsShowing());
    EXPECT_FALSE(Door(3)->Picture->IsShowing());
    EXPECT_EQ(30, door->Left());
    EXPECT_EQ(3, door->Top());
    // The button takes the 12 x 10 size of the day's picture and stands at the day's point (30,
    // 3).
    EXPECT_EQ(12, door->Width());
    EXPECT_EQ(10, door->Height());
    EXPECT_EQ(100, door->ZOrder());
    EXPECT_EQ(1, door->NormalAlpha());
    EXPECT_EQ(5, door->HoverAlpha());
    EXPECT_EQ("Jingle.wav", door->ClickSound);
    // The day's number is written on the frame blocks.
    TMybitmap* face = door->GetNormalBitmap();
    ASSERT_NE(nullptr, face);
    EXPECT_EQ(face, door->GetHoverBitmap());
    // Counts every pixel that differs from 0x00405060; at least one must differ for the day's
    // number to have been drawn.
    int ink = 0;
    for (int y = 0; y < face->Height(); ++y)
        for (int x = 0; x < face->Width(); ++x) ink += face->Pixel(x, y) != 0x00405060u;
    EXPECT_GT(ink, 0);
}

TEST_F(CalendarTest, DetachingAPlaceHidesItsDoorsAndAttachingShowsThemAgain) {
    calendar->AttachPlace("chat", lobbyPainter);
    calendar->SetCalendarDay(3, false);
    calendar->DetachPlace("CHAT");
    EXPECT_EQ(nullptr, Door(1)->Surface);
    EXPECT_FALSE(Door(1)->Picture->Visible());
    EXPECT_EQ(nullptr, Door(1)->Picture->Parent());
    EXPECT_FALSE(Door(3)->Button->Visible());
    EXPECT_EQ(nullptr, Door(3)->Button->Parent());
    // The painter has no children left, so detaching removes the pictures and buttons from it
    // rather than only hiding them.
    EXPECT_TRUE(lobbyPainter->Children().empty());

    // Attaching another painter reparents the existing doors and shows them at their stored
    // points: day 1 at x = 10 and day 3 at x = 30.
    TPaint* other = NewPainter(NewForm(0, 0, 300, 200));
    calendar->AttachPlace("chat", other);
    EXPECT_TRUE(Door(1)->Picture->IsShowing());
    EXPECT_EQ(other, Door(1)->Picture->Parent());
    EXPECT_EQ(10, Door(1)->Picture->Left());
    EXPECT_TRUE(Door(3)->Button->IsShowing());
    EXPECT_EQ(30, Door(3)->Button->Left());
    // A day given later shows on the attached place at once.
    calendar->SetCalendarDay(6, false);
    EXPECT_TRUE(Door(6)->Button->IsShowing());
}

TEST_F(CalendarTest, OpeningADoorFadesThePictureInOverThirtyTwoSteps) {
    calendar->AttachPlace("chat", lobbyPainter);
    calendar->SetCalendarDay(2, false);
    TCalendarday* day = Door(2);
    const TRect r = day->Button->AbsRect();
    // The simulated click lands on the form's window 2 pixels inside the button's absolute
    // rectangle.
    windows.click(lobbyForm->Window(), {r.Left + 2, r.Top + 2});
    EXPECT_TRUE(day->Opened);
    EXPECT_EQ(nullptr, day->Button);
    EXPECT_TRUE(day->Picture->IsShowing());
    // Straight after the click the level is 1. The fixture's comment explains the single
    // millisecond; the 31 steps of 100 ms then bring the level to 32, and the next step sets it to
    // 0 and frees the timer.
    EXPECT_EQ(1, day->Picture->AlphaLevelField);
    ASSERT_NE(nullptr, day->FadeTimer);
    // A timer fires once its interval has passed: each step 100 ms after the last.
    Advance(1);
    for (int step = 1; step <= 31; ++step) Advance(100);
    EXPECT_EQ(32, day->Picture->AlphaLevelField);
    EXPECT_NE(nullptr, day->FadeTimer);
    Advance(100);
    // Fully there: no blending from now on.
    EXPECT_EQ(0, day->Picture->AlphaLevelField);
    EXPECT_EQ(nullptr, day->FadeTimer);
    EXPECT_TRUE(day->Picture->IsShowing());
    // Without a lobby connection nobody was told.
    EXPECT_EQ(nullptr, LobbyNet);
}

TEST_F(CalendarTest, OpeningADoorTellsTheServerWhileConnected) {
    ConnectLobby();
    calendar->SetCalendarDay(7, false);
    // No place is attached here; opening the door directly still sends, because only the lobby
    // connection matters.
    Door(7)->Open();
    ASSERT_TRUE(test::PumpUntil([&] { return server->MessageCount() >= 1; }));
    // Exactly one message reached the server, compared byte for byte.
    EXPECT_EQ((std::vector<std::string>{std::string("\x32\x07", 2)}), ServerMessages());
}

TEST_F(CalendarTest, MyGameWindowIsAPlaceWhileItRunsAWatchedOneIsNot) {
    // With the calendar in the global, creating a game of type 4 attaches its screen as the place
    // of day 5.
    Calendar = calendar.get();
    calendar->SetCalendarDay(5, false);
    ProbeType(4, 1, 4);
    TBaseGame* game = hall->CreateGame(*hall->FindGame(4), 1, 1, 1, 1, "", 0);
    ASSERT_NE(nullptr, game);
    EXPECT_EQ(game->Screen, Door(5)->Surface);
    EXPECT_EQ(game->Screen, Door(5)->Button->Parent());

    // The last CreateGame argument 2 matches this preview's table, so the second game is a watched
    // one. Its window is not attached, and day 5 stays on the first game's screen.
    TGamePreview preview;
    preview.Table = 2;
    hall->Previews.push_back(&preview);
    TBaseGame* watched = hall->CreateGame(*hall->FindGame(4), 1, 1, 1, 1, "", 2);
    ASSERT_NE(nullptr, watched);
    EXPECT_EQ(game->Screen, Door(5)->Surface);
    watched->Release();

    game->Release();
    // Releasing my own game detaches the place: the door's surface and the button's parent both
    // become null.
    EXPECT_EQ(nullptr, Door(5)->Surface);
    EXPECT_EQ(nullptr, Door(5)->Button->Parent());
}

TEST_F(CalendarTest, AReplacedGameLeavingLateKeepsItsSuccessorsPlace) {
    Calendar = calendar.get();
    calendar->SetCalendarDay(5, false);
    ProbeType(4, 1, 4);
    TBaseGame* first = hall->CreateGame(*hall->FindGame(4), 1, 1, 1, 1, "", 0);
    {
        // While busy holds the first game, a second game of the same type takes over the place.
        // After unlock returns true, the first game goes, and the door must stay on the second
        // game's screen.
        CallGuard busy(*first);
        TBaseGame* second = hall->CreateGame(*hall->FindGame(4), 1, 1, 1, 1, "", 0);
        ASSERT_NE(nullptr, second);
        EXPECT_EQ(second->Screen, Door(5)->Surface);
        EXPECT_TRUE(busy.unlock());
        EXPECT_EQ(second->Screen, Door(5)->Surface);
    }
}

}  // namespace

}  // namespace calendar_test
