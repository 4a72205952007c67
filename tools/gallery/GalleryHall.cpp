// Shots of the game hall from the demo data, on the lobby's menu pages: the game bar with my
// open Yatzy table, the other open tables and my joiners; a watched Yatzy table live in the
// hall's preview and in a watch window of its own; and the tournament page.
#include "core/MyStrings.h"
#include "games/GameRegistry.h"
#include "games/dice/DiceMessages.h"
#include "gfx/Components.h"
#include "gfx/Form.h"
#include "lobby/hall/BaseGame.h"
#include "lobby/hall/GamePreview.h"
#include "lobby/hall/GameSelect.h"
#include "lobby/hall/Games.h"
#include "lobby/hall/Tour.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/net/LobbyMessages.h"
#include "tools/gallery/Gallery.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace gallery {

namespace {

namespace In = LobbyMessages::In;
namespace dm = DiceMessages;

// The menu pages stand where the lobby puts them; the shots show the page area.
constexpr std::int32_t kPageWidth = 560, kPageHeight = 282;

// Frees the hall's views before the shot's root goes.
class THallKeeper : public TMyObject {
public:
    explicit THallKeeper(TGames& hall) : hall_(hall) {}

protected:
    ~THallKeeper() override { hall_.FreeViews(); }

private:
    TGames& hall_;
};

struct THallPages {
    TMyImage* page1 = nullptr;
    TMyImage* page2 = nullptr;
    TMyImage* preview = nullptr;
    TMyimagelist* icons = nullptr;
};

// The hall's views on the three pages, with the icons the lobby's lists use.
THallPages BuildHall(Gallery& g, TGames& hall, TMygfx* root) {
    THallPages pages;
    pages.page1 = TMyImage::CreateNamed(root, "menu1");
    pages.page2 = TMyImage::CreateNamed(root, "menu1-2");
    pages.preview = TMyImage::CreateNamed(root, "menu2");
    pages.icons = TMyimagelist::Create(root, 0, 0);
    for (int n = 1; n <= 60; ++n) pages.icons->AddFrameNamed(n <= 30 ? "Gir1" : "Boy1");
    pages.icons->AddFrameNamed("Neutral");
    pages.icons->AddFrameNamed("Small_of");
    pages.icons->AddFrameNamed("Small_on");
    for (int n = 1; n <= 18; ++n) pages.icons->AddFrameNamed("SGame" + std::to_string(n));
    g.Keep(pages.icons);
    hall.BuildViews(pages.page1, pages.page2, pages.preview, pages.icons, pages.page2, root);
    g.Keep(new THallKeeper(hall));
    return pages;
}

In::AddGame Table(std::uint8_t game, const std::string& owner, std::int64_t playTo, const std::string& info) {
    In::AddGame m;
    m.Game = game;
    m.Owner = owner;
    m.PlayTo = playTo;
    m.Info = info;
    return m;
}

In::Newgamerunning Running(std::uint8_t game, std::initializer_list<const char*> players) {
    In::Newgamerunning m;
    m.Game = game;
    for (const char* name : players) m.Players.push_back({name, "0"});
    return m;
}

// A Yatzy table of Ann and Bob some rounds in, as the server starts a watcher on it.
std::string WatchedYatzy(std::uint8_t table, std::uint8_t ownWindow) {
    In::StartPeek m;
    m.Table = table;
    m.OwnWindow = ownWindow;
    m.Game = 4;
    m.Seed = 7;
    m.Players = 2;
    m.PlayerNo = 1;
    m.Matchlength = 3;
    m.Seats = {{"Ann", "1520", 0}, {"Bob", "1480", 0}};
    m.BacklogCode = LobbyMessages::Code::Peek;
    m.BacklogTable = table;
    m.Backlog.push_back(dm::BuildStarted());
    const std::int32_t ann[][2] = {{1, 3}, {3, 9}, {5, 20}, {9, 12}, {12, 15}};
    const std::int32_t bob[][2] = {{2, 8}, {4, 16}, {6, 18}, {10, 18}};
    m.Backlog.push_back(dm::BuildTurn(1));
    for (const auto& [row, value] : ann) m.Backlog.push_back(dm::BuildScore(row, value));
    m.Backlog.push_back(dm::BuildTurn(2));
    for (const auto& [row, value] : bob) m.Backlog.push_back(dm::BuildScore(row, value));
    m.Backlog.push_back(LobbyMessages::Build(In::PeekScore{1, 1}));
    m.Backlog.push_back(LobbyMessages::Build(In::PeekTurn{2}));
    return LobbyMessages::Build(m).substr(1);
}

}  // namespace

void ShotsHall(Gallery& g, const std::string& dataFolder) {
    SetExeFolder(dataFolder);
    const std::string savedSession = SessionName;
    SessionName = "Tester1";
    auto hall = std::make_unique<TGames>();
    RegisterGames(*hall);
    hall->ReadSettings();
    TGames* savedHall = std::exchange(GameHall, hall.get());

    // My open Yatzy table among others, with two joiners: one chosen (the accept button says
    // "Accept"), or none yet ("Play alone").
    for (const bool chosen : {true, false})
        g.Shot(chosen ? "hall_tables" : "hall_tables_play_alone", kPageWidth, kPageHeight, [&](TMygfx* root) {
            BuildHall(g, *hall, root);
            hall->OpenHallPage(true);
            // Yatzy chosen in the game bar, as the user's click would.
            if (TGameBar* bar = hall->GameSelect->Bar1()) bar->SelectButton(bar->IndexOfTag(4));
            hall->AddTable(Table(4, "Carmen", 3, "1610"));
            hall->AddTable(Table(4, "Dmitri", 5, "1390"));
            hall->AddTable(Table(4, "Tester1", 3, "1500"));
            hall->AddTable(Table(2, "Oskar", 7, "1450"));
            hall->AddRunning(Running(4, {"Mateo", "Ingrid", "zoe"}));
            hall->AddJoiner(In::Join{4, "Alice", 1550});
            hall->AddJoiner(In::Join{4, "bob", 1320});
            if (chosen) hall->FindGame(4)->ToggleJoiner(0);
            hall->UpdateCounts();
        });

    // Spades chosen and Create pressed: its play-to menu, open in full.
    g.Shot("hall_playto_menu", kPageWidth, kPageHeight, [&](TMygfx* root) {
        BuildHall(g, *hall, root);
        hall->OpenHallPage(true);
        if (TGameBar* bar = hall->GameSelect->Bar1()) bar->SelectButton(bar->IndexOfTag(8));
        hall->ShowType(8);
        hall->CreateClick();
        g.Advance(400);
        g.Windows().paintAll();
    });

    g.Shot("hall_play_now", kPageWidth, kPageHeight, [&](TMygfx* root) {
        BuildHall(g, *hall, root);
        hall->OpenHallPage(true);
        // RovantBingo chosen: a hall game has its start button on its panel, no tables.
        for (TGameBar* bar : {hall->GameSelect->Bar1(), hall->GameSelect->Bar2(), hall->GameSelect->Bar3()})
            if (bar && bar->IndexOfTag(13) > 0) bar->SelectButton(bar->IndexOfTag(13));
        hall->UpdateCounts();
    });

    g.Shot("hall_watch", kPageWidth, kPageHeight, [&](TMygfx* root) {
        THallPages pages = BuildHall(g, *hall, root);
        hall->AddRunning(Running(4, {"Ann", "Bob"}));
        hall->AddRunning(Running(4, {"Carmen", "Dmitri", "Mateo"}));
        hall->GamesMenuType = 4;
        pages.preview->Show();
        hall->RandomIndex = [](std::int32_t) { return 0; };
        hall->OpenPreviewPage(true);
        hall->StartPeek(WatchedYatzy(static_cast<std::uint8_t>(hall->TableCounter), 0));
        if (TGamePreview* preview = hall->EmbeddedPreview.get(); preview && preview->Game)
            preview->Game->Screen->InvalidateArea(0, 0, preview->Game->Screen->Width(), preview->Game->Screen->Height());
        g.Advance(60);
        g.Windows().paintAll();
    });

    TGamePreview* window = nullptr;
    g.Shot(
        "hall_watch_window", 330, 290,
        [&](TMygfx* root) {
            BuildHall(g, *hall, root);
            const auto table = static_cast<std::uint8_t>(hall->NextTableNumber());
            hall->StartPeek(WatchedYatzy(table, 1));
            window = hall->FindPreview(table);
            if (window && window->Game)
                window->Game->Screen->InvalidateArea(0, 0, window->Game->Screen->Width(), window->Game->Screen->Height());
            g.Advance(60);
            g.Windows().paintAll();
        },
        [&](TPBitmap& buffer) {
            CopyWindow(window ? window->Painter : nullptr, buffer);
            window = nullptr;
        });

    g.Shot("hall_tournaments", kPageWidth, kPageHeight, [&](TMygfx* root) {
        BuildHall(g, *hall, root);
        hall->OpenHallPage(true);
        hall->ShowType(-1);
        hall->AddTour(41, 0, true, true, "", 4, "Winter cup", 3, 16, 16);
        hall->AddTour(42, 0, false, false, "19.12.2026 20:00:00", 2, "", 7, 8, 5);
        hall->AddTour(43, 1, false, false, "", 8, "Members", 300, 8, 2);
        hall->FindTour(41)->SetStatus(1, 3, 2, "");
        hall->TourList->SetSelected(0);
        hall->ShowTourView();
    });

    GameHall = savedHall;
    hall.reset();
    SessionName = savedSession;
    SetExeFolder("");
}

}  // namespace gallery
