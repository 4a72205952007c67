// The tournaments of the hall: their records, the tournament page's list, status lines and
// buttons, and the texts the tournament messages put into the chat.
#include "lobby/hall/Tour.h"

#include "core/CivilDays.h"
#include "core/Exception.h"
#include "gfx/Components.h"
#include "gfx/MessageUnit.h"
#include "lobby/hall/BaseGame.h"
#include "lobby/hall/GameSelect.h"
#include "lobby/hall/Games.h"
#include "lobby/net/Client.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/net/LobbyMessages.h"
#include "lobby/net/MessageFields.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

namespace Out = LobbyMessages::Out;

// Builds a two-byte cell text: byte 1 followed by the frame number as one char, so a frame outside
// a byte's range keeps only its low byte; FillTourRow puts it before a game's name.
std::string Icon(std::int32_t frame) { return std::string(1, '\x01') + static_cast<char>(frame); }

// Shows or hides only on a real change, and a null element is ignored, so callers may pass views
// and buttons that were never built or were already freed.
void SetShown(TMygfx* element, bool on) {
    if (!element) return;
    if (on && !element->Visible()) element->Show();
    if (!on && element->Visible()) element->Hide();
}

// Without a chat or a current room the line is dropped, not queued.
void AddRoomLine(const std::string& text) {
    if (Chat && Chat->CurrentRoom())
        Chat->AddLine(Chat->CurrentRoom()->RoomId, SystemNameFont, SystemTextFont, text);
}

// Reads exactly count decimal digits starting at at; for example "07.03" at 0 with count 2 gives
// 7. On false, value may hold a partial number, so callers must not use it.
bool DigitsAt(std::string_view s, std::size_t at, std::size_t count, std::int64_t& value) {
    if (at + count > s.size()) return false;
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        value = value * 10 + (s[i] - '0');
    }
    return true;
}

}  // namespace

// Placeholders "{1}", "{2}", ... from a list of values: a value may hold a comma (a server's
// text), so the values are never joined into one comma list first.
std::string FillPlaceholderValues(const std::string& templ, const std::vector<std::string>& values) {
    // Scans the template once and appends each value as it stands, so a placeholder inside a value
    // is never filled again.
    std::string out;
    for (std::size_t i = 0; i < templ.size();) {
        if (templ[i] == '{') {
            const std::size_t close = templ.find('}', i + 1);
            // A placeholder is '{', one to three characters, then '}': "{1234}" has close - i = 5
            // and is copied as plain text.
            if (close != std::string::npos && close > i + 1 && close - i <= 4) {
                std::size_t n = 0;
                bool digits = true;
                for (std::size_t k = i + 1; k < close; ++k) {
                    // n keeps accumulating past a non-digit, but digits then rejects the whole
                    // placeholder.
                    if (templ[k] < '0' || templ[k] > '9') digits = false;
                    n = n * 10 + static_cast<std::size_t>(templ[k] - '0');
                }
                // "{0}", or a number beyond the list, falls through and is copied literally; with
                // values {"a,b", "3"}, "{1} won {2}" gives "a,b won 3".
                if (digits && n >= 1 && n <= values.size()) {
                    out += values[n - 1];
                    i = close + 1;
                    continue;
                }
            }
        }
        out += templ[i++];
    }
    return out;
}

// ---- TTour -------------------------------------------------------------------------------

void TTour::Changed() {
    // ShowTourView returns at once while the list is not showing, so changes to a tour on a hidden
    // page cost only the flag.
    if (Hall) Hall->ShowTourView();
}

void TTour::ShowPlayers() {
    if (!Hall || !Hall->TourList) return;
    // The row is the tour's position in the hall's Tours, which AddTour and RemoveTour keep
    // aligned with the list rows; -1 means the tour is not in this hall.
    const std::int32_t row = Hall->TourIndex(this);
    if (row >= 0) Hall->TourList->SetCell(2, row, std::to_string(Players) + " / " + std::to_string(MaxPlayers));
}

void TTour::SetJoined(bool value) {
    Joined = value;
    std::string text;
    if (Hall) {
        const THallTexts& t = Hall->Texts;
        // Kind 1 counts as joinable when MemberFlag is set; otherwise it gets the members-only
        // text.
        if (Joined)
            text = t.TourStatusJoined;
        else if (Kind == 2)
            text = t.TourStatusPay;
        else if (Kind == 3)
            text = t.TourStatusClosed;
        else if (Kind == 0 || (Kind == 1 && MemberFlag != 0))
            text = t.TourStatusJoin;
        else
            text = t.TourStatusMember;
    }
    if (Status.empty())
        Status.push_back(text);
    else
        Status[0] = text;
    Changed();
}

void TTour::SetReady(bool value) {
    Ready = value;
    Changed();
}

void TTour::SetPlayers(std::int32_t value) {
    Players = value;
    ShowPlayers();
    Changed();
}

void TTour::SetMaxPlayers(std::int32_t value) {
    MaxPlayers = value;
    ShowPlayers();
    Changed();
}

// Setting false only updates the flag, the count and the view; the status lines and the row stay.
void TTour::SetStarted(bool value) {
    Started = value;
    if (value) {
        // A start replaces every earlier line: a joined player is left with no lines, anyone else
        // with the single "not in" line.
        Status.clear();
        if (Hall && Hall->TourList) {
            const std::int32_t row = Hall->TourIndex(this);
            if (row >= 0) Hall->TourList->SetCell(0, row, Hall->Texts.TourStarted);
        }
        if (Joined) {
            StopAllSounds();
            PlaySoundByName("Tournement.wav");
        } else {
            Status.push_back(Hall ? Hall->Texts.TourStatusNotin : std::string());
        }
    }
    // The page caption counts unstarted tours, so it changes with every start.
    if (Hall) Hall->UpdateTourCount();
    Changed();
}

void TTour::SetStatus(std::int64_t line, std::int32_t type, std::int64_t value, const std::string& text) {
    // Lines come in order: a line further on than the next one is the server's mistake, and
    // it leaves the tournament as it was.
    if (line < 1 || line > static_cast<std::int64_t>(Status.size()) + 1)
        throw Exception("Tournament " + std::to_string(Id) + ": status line " + std::to_string(line) + " of " +
                        std::to_string(Status.size()));
    // Any type of 1 or below marks the player out; a negative type also leaves the line empty,
    // since no case matches.
    Out = type <= 1;
    Waiting = type == 4;
    std::string lineText;
    if (Hall) {
        const THallTexts& t = Hall->Texts;
        const std::string number = std::to_string(value);
        switch (type) {
            case 0:
                // Type 0: value 2 means a timeout; any other value is a loss, with the server's
                // text as {1}.
                lineText = value == 2 ? t.TourStatusTimedout : FillPlaceholderValues(t.TourStatusLost, {text});
                break;
            case 1:
                // Type 1: value 0 is a win with the text as {1}, value 1 the rank text, anything
                // else a win while waiting as ready.
                lineText = value == 0   ? FillPlaceholderValues(t.TourStatusWon, {text})
                           : value == 1 ? t.TourStatusRank
                                        : t.TourStatusWonReady;
                break;
            case 2:
                // The value is the {1} of the not-ready and ready texts.
                lineText = FillPlaceholderValues(t.TourStatusNotReady, {number});
                break;
            case 3:
                lineText = FillPlaceholderValues(t.TourStatusReady, {number});
                break;
            case 4:
                lineText = t.TourStatusPlaying;
                break;
            default:
                break;
        }
    }
    if (static_cast<std::int64_t>(Status.size()) < line) Status.emplace_back();
    Status[static_cast<std::size_t>(line - 1)] = lineText;
    // Ready is cleared directly rather than through SetReady, so Changed runs once.
    if (Out && Ready) Ready = false;
    Changed();
}

// ---- TGames: the tournament page -----------------------------------------------------------

void TGames::BuildTourViews() {
    // The 3 and 2 match the cells FillTourRow adds per tour row and ShowTourView adds per status
    // row.
    TourList = new TMultilist(Page2, 3, "Games", "Tours");
    if (HallIcons) {
        TMyimagelist* icons = TMyimagelist::CreateShared(TourList, 0, 0, *HallIcons);
        icons->Transparent = true;
        TourList->Icons = icons;
    }
    // Both a selection change and a click redraw the buttons and status lines for whatever row is
    // now selected.
    TourList->OnChange = [this](TMyObject*) { ShowTourView(); };
    TourList->OnMouseDown = [this](TMygfx*, TMouseEventKind, TShiftState, std::int32_t, std::int32_t, std::int32_t,
                                   std::int32_t, std::int32_t, bool, bool&) { ShowTourView(); };
    TourStatus = new TMultilist(Page2, 2, "Games", "TourStatus");
    // Each button captures its message code by value and sends it through TourButton for the
    // selected tour.
    auto button = [this](const std::string& key, const std::string& image, std::uint8_t code) {
        return new TRollover(Page2, "Games", key, image, [this, code](TMyObject*) { TourButton(code); }, 0);
    };
    TourJa = button("TourJa", "TourJa", LobbyMessages::Code::TourJoin);
    TourNo = button("TourNo", "TourNo", LobbyMessages::Code::TourLeave);
    TourReady = button("TourReady", "TourReady", LobbyMessages::Code::TourReady);
    TourNot = button("TourNotReady", "TourNot", LobbyMessages::Code::TourNotReady);
    TourPageButton = new TRollover(Page2, "Games", "Tour", "Tour", [this](TMyObject*) { ShowType(-1); }, 0);
    // UpdateTourCount appends the unstarted count to this caption, so the caption must be captured
    // before the first count is shown.
    if (Texts.TourPage.empty()) Texts.TourPage = TourPageButton->Caption();
}

// The page button stays visible; only the list, status lines and the four action buttons are
// hidden.
void TGames::HideTourViews() {
    for (TMygfx* element : {static_cast<TMygfx*>(TourList), static_cast<TMygfx*>(TourStatus),
                            static_cast<TMygfx*>(TourJa), static_cast<TMygfx*>(TourNo),
                            static_cast<TMygfx*>(TourReady), static_cast<TMygfx*>(TourNot)})
        SetShown(element, false);
}

// The list must be showing before ShowTourView, which otherwise does nothing; hence the shows come
// first.
void TGames::ShowTourPage() {
    if (GameSelect && Page2) GameSelect->SetParent(Page2);
    if (TourPageButton && Page2 && TourPageButton->Parent() != Page2) TourPageButton->SetParent(Page2);
    SetShown(TourPageButton, true);
    SetShown(TourList, true);
    SetShown(TourStatus, true);
    ShowTourView();
}

// Each pointer is nulled after freeing, so later calls such as UpdateTourCount and ShowTourView
// find null and skip.
void TGames::FreeTourViews() {
    FreeHallList(TourList);
    FreeHallList(TourStatus);
    for (TMyObject** p : {
                          reinterpret_cast<TMyObject**>(&TourJa), reinterpret_cast<TMyObject**>(&TourNo),
                          reinterpret_cast<TMyObject**>(&TourReady), reinterpret_cast<TMyObject**>(&TourNot),
                          reinterpret_cast<TMyObject**>(&TourPageButton)}) {
        FreeObject(*p);
        *p = nullptr;
    }
}

std::string TGames::TourStartText(bool started, const std::string& startTime) const {
    if (started) return Texts.TourStarted;
    // The server's "dd.mm.yyyy hh:nn:ss" (seconds may be missing); zero, empty or anything
    // else unreadable means as soon as possible.
    std::int64_t d = 0, mo = 0, y = 0, h = 0, mi = 0;
    const std::string_view s = startTime;
    const bool read = s.size() >= 16 && DigitsAt(s, 0, 2, d) && s[2] == '.' && DigitsAt(s, 3, 2, mo) && s[5] == '.' &&
                      DigitsAt(s, 6, 4, y) && s[10] == ' ' && DigitsAt(s, 11, 2, h) && s[13] == ':' &&
                      DigitsAt(s, 14, 2, mi);
    // An unreadable text, an all-zero date, or exactly 30.12.1899 00:00 all count as no start
    // time.
    const bool zero = !read || (d == 0 && mo == 0 && y == 0) || (d == 30 && mo == 12 && y == 1899 && h == 0 && mi == 0);
    if (zero || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59) return Texts.TourAsap;
    // Minutes from DaysFromCivil's day zero; the offsets below are added to this sum, so they are
    // in minutes too.
    std::int64_t minutes = (DaysFromCivil(y, mo, d) * 24 + h) * 60 + mi;
    minutes += static_cast<std::int64_t>(ServerUtcOffset) - TimeBias;
    // A floor division, so inDay is always 0 to 1439: minutes -1 gives days -1 and inDay 1439. A
    // time of 23:30 shifted by +60 rolls to 00:30 of the next day.
    std::int64_t days = minutes >= 0 ? minutes / 1440 : -((-minutes + 1439) / 1440);
    const std::int64_t inDay = minutes - days * 1440;
    CivilFromDays(days, y, mo, d);
    char text[32];
    // Seconds in the server's text are never shown.
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d", static_cast<int>(d), static_cast<int>(mo),
                  static_cast<int>(y), static_cast<int>(inDay / 60), static_cast<int>(inDay % 60));
    return text;
}

void TGames::FillTourRow(std::int32_t row, const TTour& tour, const std::string& startText) {
    if (!TourList) return;
    std::string game = Icon(GameIconBase + tour.Game) + " " + Texts.TourTo + " " + std::to_string(tour.PlayTo);
    if (!tour.Text.empty()) game += " (" + tour.Text + ")";
    const std::string players = std::to_string(tour.Players) + " / " + std::to_string(tour.MaxPlayers);
    // A negative row appends a new last row through three AddCell calls; any other row is
    // overwritten in place.
    if (row < 0) {
        TourList->AddCell(startText);
        TourList->AddCell(game);
        TourList->AddCell(players);
        return;
    }
    TourList->SetCell(0, row, startText);
    TourList->SetCell(1, row, game);
    TourList->SetCell(2, row, players);
}

TTour* TGames::AddTour(std::int32_t id, std::int32_t kind, bool joined, bool started, const std::string& startTime,
                       std::int32_t game, const std::string& text, std::int32_t playTo, std::int32_t maxPlayers,
                       std::int32_t players) {
    // The server announces a tournament once; a repeat stands for the tournament as it is now.
    if (FindTour(id)) RemoveTour(id);
    // A repeated id was removed just above, so the tour comes back as the last row, not in its old
    // place.
    auto tour = std::make_unique<TTour>();
    tour->Hall = this;
    tour->Id = id;
    tour->Kind = kind;
    tour->Started = started;
    tour->Game = game;
    tour->Text = text;
    tour->PlayTo = playTo;
    tour->MaxPlayers = maxPlayers;
    tour->Players = players;
    TTour* result = tour.get();
    Tours.push_back(std::move(tour));
    // The row is filled before SetJoined so that Changed finds it.
    FillTourRow(-1, *result, TourStartText(started, startTime));
    if (!started) {
        result->Status.emplace_back();
        result->SetJoined(joined);
    } else {
        result->Joined = joined;
    }
    UpdateTourCount();
    ShowTourView();
    return result;
}

TTour* TGames::AddTour(const LobbyMessages::In::Newtour& m) {
    // Out-of-range 64-bit fields are pinned rather than wrapped: a TourId of 2^40 becomes
    // INT32_MAX.
    auto clamp32 = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    return AddTour(clamp32(m.TourId), m.Kind, m.Joined != 0, m.Started != 0, m.StartTime, clamp32(m.Game), m.Text,
                   clamp32(m.PlayTo), clamp32(m.MaxPlayers), clamp32(m.Players));
}

void TGames::RemoveTour(std::int32_t id) {
    TTour* tour = FindTour(id);
    if (!tour) return;
    const std::int32_t row = TourIndex(tour);
    // The list row is deleted only if it exists; the record is erased whatever the list holds.
    if (TourList && row >= 0 && row < TourList->RowCount()) TourList->DeleteRow(row);
    Tours.erase(Tours.begin() + row);
    UpdateTourCount();
    ShowTourView();
}

TTour* TGames::FindTour(std::int32_t id) const {
    for (const auto& tour : Tours)
        if (tour->Id == id) return tour.get();
    return nullptr;
}

std::int32_t TGames::TourIndex(const TTour* tour) const {
    for (std::size_t i = 0; i < Tours.size(); ++i)
        if (Tours[i].get() == tour) return static_cast<std::int32_t>(i);
    return -1;
}

std::int32_t TGames::ToursNotStarted() const {
    return static_cast<std::int32_t>(
        std::count_if(Tours.begin(), Tours.end(), [](const auto& tour) { return !tour->Started; }));
}

void TGames::UpdateTourCount() {
    if (TourPageButton) TourPageButton->SetCaption(Texts.TourPage + " (" + std::to_string(ToursNotStarted()) + ")");
}

void TGames::ShowTourView() {
    if (!TourList || !TourList->IsShowing()) return;
    for (TRollover* b : {TourJa, TourNo, TourReady, TourNot}) SetShown(b, false);
    if (TourStatus) TourStatus->Clear();
    if (Tours.empty()) return;
    // With nothing selected (-1), or a stale selection past the end, the clamp picks the first or
    // last tour.
    const std::int32_t row = std::clamp<std::int32_t>(TourList->Selected(), 0, static_cast<std::int32_t>(Tours.size()) - 1);
    const TTour& t = *Tours[static_cast<std::size_t>(row)];
    // Join and leave apply only to unstarted tours that are open or members-only; leave wins over
    // join for a member.
    if (!t.Started && (t.Kind == 0 || t.Kind == 1)) {
        if (t.Joined)
            SetShown(TourNo, true);
        else if (t.Players < t.MaxPlayers && (t.Kind == 0 || MemberFlag != 0))
            SetShown(TourJa, true);
    }
    // The ready buttons need a started tour the player is in, not out, not playing, and with no
    // active game; the one shown switches the current Ready.
    if (t.Started && !t.Out && !ActiveGame && !t.Waiting && t.Joined) SetShown(t.Ready ? TourNot : TourReady, true);
    if (TourStatus)
        for (std::size_t i = 0; i < t.Status.size(); ++i) {
            // Each status line shows as its number from 1 beside its text.
            TourStatus->AddCell(std::to_string(i + 1));
            TourStatus->AddCell(t.Status[i]);
        }
}

void TGames::TourButton(std::uint8_t code) {
    if (Tours.empty() || !TourList || !LobbyNet) return;
    const std::int32_t row = std::clamp<std::int32_t>(TourList->Selected(), 0, static_cast<std::int32_t>(Tours.size()) - 1);
    // Uses the same clamp as ShowTourView, so the message goes to the tour whose buttons are
    // showing. Unknown codes send nothing, and no local state changes here.
    const std::int64_t id = Tours[static_cast<std::size_t>(row)]->Id;
    switch (code) {
        case LobbyMessages::Code::TourJoin:
            LobbyMessages::Send(*LobbyNet, Out::TourJoin{id});
            break;
        case LobbyMessages::Code::TourLeave:
            LobbyMessages::Send(*LobbyNet, Out::TourLeave{id});
            break;
        case LobbyMessages::Code::TourReady:
            LobbyMessages::Send(*LobbyNet, Out::TourReady{id});
            break;
        case LobbyMessages::Code::TourNotReady:
            LobbyMessages::Send(*LobbyNet, Out::TourNotReady{id});
            break;
        default:
            break;
    }
}

void TGames::TourInfoBox(std::int32_t kind, std::int64_t value1, std::int64_t value2) {
    const std::array<const std::string*, 7> texts{&Texts.TourInfoNo1, &Texts.TourInfoNo2, &Texts.TourInfoNo3,
                                                  &Texts.TourInfoOut, &Texts.TourInfoWon, &Texts.TourInfoChosen,
                                                  &Texts.TourInfoTimeout};
    // Kinds 1 to 7 pick the texts in the order above; kind 4, for example, is TourInfoOut. value1
    // fills {1} and value2 fills {2}.
    if (kind < 1 || kind > 7 || !LobbyPainter) return;
    const std::string text =
        FillPlaceholderValues(*texts[static_cast<std::size_t>(kind - 1)], {std::to_string(value1), std::to_string(value2)});
    (void)MsgBox(LobbyPainter, text, "System", MsgOk, mbOk);
}

namespace {

std::string TypeName(const TGames& hall, std::int32_t game) {
    const TGame* type = hall.FindGame(game);
    // An unknown game type gives an empty name, so the chat line then starts with "(".
    return type ? type->Name : std::string();
}

}  // namespace

void TGames::TourRoundStarted(const LobbyMessages::In::TourRoundStarted& m) {
    const TTour* tour = FindTour(static_cast<std::int32_t>(m.TourId));
    if (!tour) return;
    // Fills {1} with the round, {2} with the tour's name, and {3} and {4} with the message's two
    // values. The sound plays whether or not the player joined.
    const std::string name = TypeName(*this, tour->Game) + "(P:" + std::to_string(tour->PlayTo) +
                             ";ID:" + std::to_string(tour->Id) + ")";
    AddRoomLine(FillPlaceholderValues(GetLangText("Games", "TourRoundStarted"),
                                      {std::to_string(m.Round), name, std::to_string(m.Value1), std::to_string(m.Value2)}));
    StopAllSounds();
    PlaySoundByName("Tournement.wav");
}

void TGames::TourFinished(const LobbyMessages::In::TourFinished& m) {
    const TTour* tour = FindTour(static_cast<std::int32_t>(m.TourId));
    if (!tour) return;
    const std::string name = TypeName(*this, tour->Game) + "(P:" + std::to_string(tour->PlayTo) +
                             ";ID:" + std::to_string(tour->Id) + ")";
    // The message's values are already text and go in as {2} and {3} unchanged.
    AddRoomLine(FillPlaceholderValues(GetLangText("Games", "TourFinished"), {name, m.Value1, m.Value2}));
}

void TGames::TourAdded(const LobbyMessages::In::TourAdded& m) {
    const TTour* tour = FindTour(static_cast<std::int32_t>(m.TourId));
    if (!tour) return;
    // Added and deleted lines name the tour without its ID. A message for a tour not listed here
    // adds no line.
    const std::string name = TypeName(*this, tour->Game) + "(" + std::to_string(tour->PlayTo) + ")";
    AddRoomLine(FillPlaceholderValues(GetLangText("Games", "TourInfoAdded"), {name, m.Text}));
}

void TGames::TourDeleted(const LobbyMessages::In::TourDeleted& m) {
    const TTour* tour = FindTour(static_cast<std::int32_t>(m.TourId));
    if (!tour) return;
    const std::string name = TypeName(*this, tour->Game) + "(" + std::to_string(tour->PlayTo) + ")";
    // Only the chat line is written; the tour stays in Tours until RemoveTour is called.
    AddRoomLine(FillPlaceholderValues(GetLangText("Games", "TourInfoDeleted"), {name, m.Text}));
}
