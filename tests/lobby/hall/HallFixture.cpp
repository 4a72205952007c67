/*
 * Builds on the game fixture's hall and builds its views. It loads button and panel pictures, a
 * layout that places the lists, bars and buttons, and a language file with the tournament and
 * play-to texts. It registers four probe types, 2, 4, 7 and 13, with their play-to lists, then
 * builds the views on two pages and a preview page. Helpers feed the hall AddGame, DelGame, Join
 * and Newgamerunning messages. Others list which buttons are visible and read a multilist's rows.
 * Sent collects what reached the loopback server since its last call.
 */
#include "tests/lobby/hall/HallFixture.h"

#include "gfx/Components.h"
#include "lobby/net/Client.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/net/LobbyMessages.h"
#include "tests/support/PumpUntil.h"

namespace test {

namespace {

namespace In = LobbyMessages::In;

// A message the server can tell from every message of the hall.
const std::string kMarker = LobbyMessages::Build(LobbyMessages::Out::Peek{"-marker-", 0, 0});

}  // namespace

HallFixture::HallFixture() {
    std::vector<Picture> pictures;
    // Each button name gets an "on" and an "of" picture, 12 x 8.
    auto button = [&](const std::string& name) {
        pictures.push_back(Solid(name + "on.r32", 12, 8, 0x00A0A0A0));
        pictures.push_back(Solid(name + "of.r32", 12, 8, 0x00707070));
    };
    for (const char* name : {"Create", "Join", "Del", "JoinJa", "Top100", "Help", "Menu12", "Board", "TourJa", "TourNo",
                             "TourReady", "TourNot", "Tour", "Peek", "PeekWin", "PeekDel", "StartButton13", "OK", "Barle", "Barrig"})
        button(name);
    // Picture and preview buttons for the four types registered below.
    for (std::int32_t n : {2, 4, 7, 13}) {
        button("G" + std::to_string(n) + "_POI");
        button("G" + std::to_string(n) + "_PRE");
    }
    pictures.push_back(Solid("Small_of.r32", 6, 6, 0x00404040));
    pictures.push_back(Solid("Small_on.r32", 6, 6, 0x0040C040));
    pictures.push_back(Solid("Glide.r32", 60, 40, 0x00505050));
    pictures.push_back(Solid("Stdwindow.r32", 30, 30, 0x00E0E0E0));
    pictures.push_back(Solid("HallGameBackground.r32", 50, 30, 0x00102030));
    pictures.push_back(Solid("GameHint.r32", 80, 20, 0x00334455));
    pictures.push_back(Solid("Peek.r32", 120, 80, 0x00101010));
    OpenPictures("hall.pac", pictures);

    // Appended to the base layout; these lines add to its [Games] and [Message] sections.
    UseLayout(
        "[Games]\r\nCreated=boxfont,0,0,100,10\r\nCreated2=boxfont,0,0,100,10\r\nJoins=boxfont,110,0,60,10\r\n"
        "Running=boxfont,0,0,120,10\r\nPeekPlayers=boxfont,150,0,80,10\r\nTours=boxfont,0,0,140,10\r\n"
        "GameBar1=0,0,210,7,boxfont\r\nGameBar2=0,20,210,7,boxfont\r\nGameBar3=0,40,210,7,boxfont\r\n"
        "TourStatus=boxfont,150,0,80,10\r\nCreate=0,120,false,boxfont\r\nJoin=20,120,false,boxfont\r\n"
        "Del=40,120,false,boxfont\r\nJoinJa=60,120,false,boxfont\r\nPeekEndFont=boxfont\r\n"
        "PreviewButton=0,150,false\r\nTour=100,120,false,boxfont\r\n"
        "[Glide]\r\nFramewidth=2\r\nFont=boxfont\r\n"
        "[Message]\r\nHallGameBackground=4,4\r\n");
    // Replaces the game fixture's language file as LanguageFile for the rest of the test.
    language2_ = TInifile::CreateFromStream(ToBytes(
        "[Games]\r\nAIName=Computer\r\nJoinJa=Accept\r\nJoinJaSingle=Play alone\r\nPeekEndText={1} won\r\n"
        "Tour=Tournaments\r\nTourTo=to\r\nTourAsap=soon\r\nTourStarted=running\r\nTourStatusJoin=you may join\r\n"
        "TourStatusJoined=you are in\r\nTourStatusPay=pay first\r\nTourStatusClosed=closed\r\n"
        "TourStatusMember=members only\r\nTourStatusNotin=not in it\r\nTourStatusLost=lost to {1}\r\n"
        "TourStatusWon=beat {1}\r\nTourStatusRank=ranked\r\nTourStatusWonReady=won, ready?\r\n"
        "TourStatusReady=ready for round {1}\r\nTourStatusNotReady=round {1}: say ready\r\n"
        "TourStatusPlaying=playing\r\nTourStatusTimedout=timed out\r\nTourInfoNo1=first {1} of {2}\r\n"
        "TourInfoTimeout=timeout {1}\r\nTourRoundStarted=Round {1} of {2}: {3} / {4}\r\n"
        "TourFinished={1} over: {2}, {3}\r\nTourInfoAdded={1} new: {2}\r\nTourInfoDeleted={1} gone: {2}\r\n"
        "[Game2]\r\nGamename=Backgammon\r\nPlaytopoint={1} points\r\n"
        "[Game4]\r\nGamename=Yatzy\r\nPlaytopoint={1} games\r\n"
        "[Game7]\r\nGamename=Racing\r\nPlaytopoint={1}\r\n[Game13]\r\nGamename=Bingo\r\n"));
    LanguageFile = language2_.get();

    // The session name is saved for the destructor and set to "me" for the tests.
    savedSession_ = SessionName;
    SessionName = "me";
    TGame& backgammon = ProbeType(2, 1, 2);
    // PlayTo lists are comma-separated; racing's entries carry a word after the number and set
    // PlayToWhole.
    backgammon.PlayTo = "7,9";
    backgammon.Listed = true;
    TGame& yatzy = ProbeType(4, 1, 4);
    yatzy.PlayTo = "3,5,1,2";
    yatzy.Listed = true;
    TGame& racing = ProbeType(7, 2, 6);
    racing.PlayTo = "2 Harbour,6 Harbour";
    racing.PlayToWhole = true;
    TGame& bingo = ProbeType(13, 1, 1);
    bingo.HallGame = true;

    page1 = TMyImage::Create(lobbyPainter, 300, 200);
    page2 = TMyImage::Create(lobbyPainter, 300, 200);
    previewPage = TMyImage::Create(lobbyPainter, 300, 200);
    // The icon list has one frame, Small_of.
    icons = TMyimagelist::Create(lobbyPainter, 0, 0);
    icons->AddFrame(TMybitmap::CreateNamed("Small_of").get());
    // The views draw on these pages, so FreeViews must run before the pages are freed.
    hall->BuildViews(page1, page2, previewPage, icons, page2, lobbyPainter);
    hall->SelectedType = 2;
    // RandomIndex always returns 0 and TimeBias is 0, so the hall's choices and times are fixed.
    hall->RandomIndex = [](std::int32_t) { return 0; };
    hall->TimeBias = 0;
}

HallFixture::~HallFixture() {
    hall->FreeViews();
    // The pages are freed in the reverse order of their creation.
    for (TMyObject* page : {static_cast<TMyObject*>(icons), static_cast<TMyObject*>(previewPage),
                            static_cast<TMyObject*>(page2), static_cast<TMyObject*>(page1)})
        FreeObject(page);
    SessionName = savedSession_;
    // Reset to 0 for the next test.
    ServerUtcOffset = 0;
    MemberFlag = 0;
}

void HallFixture::OpenPreviews() {
    previewPage->Show();
    hall->OpenPreviewPage(true);
}

// Builds an AddGame message with the game number narrowed to one byte and hands it to the hall.
void HallFixture::Table(std::int32_t game, const std::string& owner, std::int64_t playTo, const std::string& info) {
    In::AddGame m;
    m.Game = static_cast<std::uint8_t>(game);
    m.Owner = owner;
    m.PlayTo = playTo;
    m.Info = info;
    hall->AddTable(m);
}

void HallFixture::NoTable(std::int32_t game, const std::string& owner) {
    In::DelGame m;
    m.Game = static_cast<std::uint8_t>(game);
    m.Owner = owner;
    hall->RemoveTable(m);
}

void HallFixture::Joiner(std::int32_t game, const std::string& name, std::int64_t value) {
    hall->AddJoiner(In::Join{static_cast<std::uint8_t>(game), name, value});
}

void HallFixture::Running(std::int32_t game, const std::vector<std::string>& players) {
    In::Newgamerunning m;
    m.Game = static_cast<std::uint8_t>(game);
    // Every player is given "0" as the second field.
    for (const std::string& name : players) m.Players.push_back({name, "0"});
    hall->AddRunning(m);
}

// Visible buttons in a fixed order, joined by spaces, e.g. "Create Join" when only those show;
// null buttons are skipped.
std::string HallFixture::Buttons() const {
    std::string shown;
    const std::pair<const char*, TRollover*> buttons[] = {
        {"Create", hall->CreateButton}, {"Join", hall->JoinButton},     {"Del", hall->DelButton},
        {"JoinJa", hall->JoinJaButton}, {"Top100", hall->Top100Button}, {"Help", hall->HelpButton},
        {"Rating", hall->RatingButton}, {"Single", hall->SingleplayerButton}};
    for (const auto& [name, button] : buttons)
        if (button && button->Visible()) shown += (shown.empty() ? "" : " ") + std::string(name);
    return shown;
}

// Without a connection there is nothing to read.
std::vector<std::string> HallFixture::Sent() {
    if (!net) return {};
    // Sends a marker and pumps until it arrives as the newest message, past the count already
    // seen.
    LobbyMessages::SendBuilt(*net, kMarker, true);
    EXPECT_TRUE(PumpUntil([&] {
        const auto all = ServerMessages();
        return !all.empty() && all.back() == kMarker && all.size() > seen_;
    }));
    std::vector<std::string> all = ServerMessages();
    // The messages past seen_ are new. With 3 seen and the server holding 3 old, 2 new and the
    // marker, fresh is items 3 to 5, and popping the marker leaves 2. seen_ becomes 6, so the next
    // call starts after the marker.
    std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(std::min(seen_, all.size())), all.end());
    seen_ = all.size();
    if (!fresh.empty() && fresh.back() == kMarker) fresh.pop_back();
    return fresh;
}

// Each row's cells are joined by "|", e.g. "Alice|1500"; a null list gives no rows.
std::vector<std::string> HallFixture::Rows(const TMultilist* list) {
    std::vector<std::string> rows;
    if (!list) return rows;
    for (std::int32_t row = 0; row < list->RowCount(); ++row) {
        std::string text;
        for (std::int32_t col = 0; col < list->ColCount(); ++col) text += (col ? "|" : "") + list->GetCell(col, row);
        rows.push_back(text);
    }
    return rows;
}

}  // namespace test
