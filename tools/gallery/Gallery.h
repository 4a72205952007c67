#pragma once
// The gallery's shared pieces: a shot is one PNG of controls in one state, drawn
// headless from the demo data pack. Each group of controls has its own file of shots.
#include "core/MyObject.h"
#include "core/MyTimer.h"
#include "gfx/Form.h"
#include "gfx/MyGfx.h"
#include "platform/Clock.h"
#include "platform/HeadlessWindowBackend.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TChatform;
class TInifile;
namespace platform {
class FakeWebEngine;
}

namespace gallery {

namespace fs = std::filesystem;

// The background every control is drawn on: the dark blue of the lobby.
constexpr TColor kBackground = 0x00503018;

void WritePng(const fs::path& file, const TPBitmap& buffer);
std::unique_ptr<TInifile> IniFromPack(const std::string& name);
// What a window of its own (a game's, the logon's) shows, drawn over the shot's buffer
// where its pixels are not 0 (outside its shape).
void CopyWindow(const TPaint* painter, TPBitmap& buffer);
// What a window of its own showed while Open waited in a modal box on its painter: the
// window is painted and kept as it showed, and the box is answered with Answer, so Open
// returns. CopyWindowPicture draws the kept pixels as CopyWindow does.
struct WindowPicture {
    std::int32_t width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};
WindowPicture PictureDuringBox(platform::HeadlessWindowSystem& windows, TPaint* painter, std::uint8_t answer,
                               const std::function<void()>& open);
void CopyWindowPicture(const WindowPicture& picture, TPBitmap& buffer);
// Sends one mouse event to the tree under Root; whether an element handled it.
bool MouseAt(TMygfx* root, TMouseEventKind kind, TShiftState shift, std::int32_t x, std::int32_t y);

// Controls render some pictures into cache packs in the program folder; the gallery keeps
// those packs in a folder of its own while the object lives, closes the named packs and
// removes the folder afterwards.
class CacheFolder {
public:
    explicit CacheFolder(std::vector<std::string> packs);
    ~CacheFolder();
    CacheFolder(const CacheFolder&) = delete;
    CacheFolder& operator=(const CacheFolder&) = delete;

private:
    fs::path path_;
    std::string previous_;
    std::vector<std::string> packs_;
};

class Gallery {
public:
    explicit Gallery(fs::path outDir) : outDir_(std::move(outDir)) {}

    // Where the pictures go.
    const fs::path& OutDir() const { return outDir_; }
    // The windows the shots are painted on; the graphics layer is started on them.
    platform::HeadlessWindowSystem& Windows() { return windows_; }

    // One picture: Build makes the controls on the painter of a fresh, active headless
    // form of that size and brings them into the state to show; the painter then paints
    // the whole form over the background colour, as the client would, and DrawMore may
    // draw over its back buffer. The form and everything on it go afterwards.
    void Shot(const std::string& name, std::int32_t width, std::int32_t height,
              const std::function<void(TMygfx* root)>& build,
              const std::function<void(TPBitmap& buffer)>& drawMore = {}) {
        auto* form = new TForm();
        form->SetBounds(0, 0, width, height);
        auto* painter = new TPaint(form, "");
        try {
            form->Show();
            windows_.activate(form->Window());
            build(painter);
            // A painter without a background keeps what lies under its elements, so the
            // background goes in first and the whole form is painted over it.
            TPBitmap& buffer = *painter->BackBuffer();
            buffer.FillRect({0, 0, width, height}, kBackground);
            painter->InvalidateArea(0, 0, width, height);
            windows_.paintAll();
            if (drawMore) drawMore(buffer);
            WritePng(outDir_ / (name + ".png"), buffer);
            std::printf("  %s.png\n", name.c_str());
        } catch (...) {
            FreeAll(form, painter);
            throw;
        }
        FreeAll(form, painter);
    }

    // An object that is no element but owns some on the root; freed before the root.
    void Keep(TMyObject* object) { kept_.push_back(object); }

    // The controls' timers run on this clock, moved by hand.
    void Advance(std::int64_t milliseconds) {
        clock_.AdvanceMilliseconds(milliseconds);
        MainTimer().Tick();
    }
    platform::VirtualClock& Clock() { return clock_; }

private:
    // Children are detached, not freed, by their parent, so the painter's children are
    // freed here, then the painter before its form. The oldest goes first: a control
    // that puts parts of its own beside itself (a caret, a scroll bar) made them after
    // joining, and frees them itself.
    void FreeAll(TForm* form, TPaint* painter) {
        for (TMyObject* object : kept_) FreeObject(object);
        kept_.clear();
        while (!painter->Children().empty()) FreeObject(painter->Children().front());
        FreeObject(painter);
        FreeObject(form);
    }

    fs::path outDir_;
    platform::HeadlessWindowSystem windows_;
    std::vector<TMyObject*> kept_;
    platform::VirtualClock clock_;
};

// Shots of the labels, progress bar, countdown, buttons and check boxes.
void ShotsControls(Gallery& g);
// Shots of the multi-column list and scroll bar.
void ShotsList(Gallery& g);
// Shots of the message boxes.
void ShotsMessageBox(Gallery& g);
// Shots of the tab bar.
void ShotsTabs(Gallery& g);
// Shots of the chat view.
void ShotsChat(Gallery& g);
// Shots of the glide menu.
void ShotsGlide(Gallery& g);
// Shots of the symbol chooser.
void ShotsSymbols(Gallery& g);
// Shots of the user lists, a user menu and the game bar.
void ShotsUsers(Gallery& g);
// Shots of the logon window and the server dialog.
void ShotsLogon(Gallery& g);
// Shots of the operator's picture views.
void ShotsBarWindows(Gallery& g);
// Shots of the lobby window.
void ShotsLobby(Gallery& g);
// Shots of the advent calendar.
void ShotsCalendar(Gallery& g);
// Shots of Yatzy's window; its pack lies in DataFolder.
void ShotsYatzy(Gallery& g, const std::string& dataFolder);
// Shots of Painted's window; its pack lies in DataFolder.
void ShotsPainted(Gallery& g, const std::string& dataFolder);
// Shots of TripleYatzy's window; its pack lies in DataFolder.
void ShotsTripleYatzy(Gallery& g, const std::string& dataFolder);
// Shots of Yamb's window; its pack lies in DataFolder.
void ShotsYamb(Gallery& g, const std::string& dataFolder);
// A shot of Backgammon's window mid-game with a checker being dragged; its pack lies in
// DataFolder.
void ShotsGammon(Gallery& g, const std::string& dataFolder);
// A shot of Ludo's window mid-game with a piece walking, the die and a lit path; its pack
// lies in DataFolder.
void ShotsLudo(Gallery& g, const std::string& dataFolder);
// SuperLudo mid-game: the wheel spinning for another seat, and a help text with the bonus time.
void ShotsSuperLudo(Gallery& g, const std::string& dataFolder);
// Shots of Quadrel's window: both wells mid-game, the level dialog, a pause; its pack lies
// in DataFolder.
void ShotsQuadrel(Gallery& g, const std::string& dataFolder);
// Shots of Puzzle's window: both fields mid-game with a shot in flight, the level dialog; its
// pack lies in DataFolder.
void ShotsPuzzle(Gallery& g, const std::string& dataFolder);
// Shots of PowerYatzy's window; its pack lies in DataFolder.
void ShotsPowerYatzy(Gallery& g, const std::string& dataFolder);
// Shots of the card pictures: a fanned hand, a card mid-rotation, the medium and small backs.
void ShotsCards(Gallery& g, const std::string& dataFolder);
// Shots of Spades' window: the bidding with the bid board, and a hand with a trick in flight.
void ShotsSpades(Gallery& g, const std::string& dataFolder);
// Shots of the names seats show: offline games against the computer.
void ShotsSeatNames(Gallery& g, const std::string& dataFolder);
// The game hall: tables with joiners, a watched table in the hall and in its own window,
// the tournaments.
void ShotsHall(Gallery& g, const std::string& dataFolder);
// The hall games' frame between two rounds and during one.
void ShotsHallFrame(Gallery& g, const std::string& dataFolder);
// RovantBingo's cards mid-round with the reels spinning, and a wild spin; its pack lies in
// DataFolder.
void ShotsRovantBingo(Gallery& g, const std::string& dataFolder);
// Pyramids and PyramidsPlus mid-round; their packs lie in DataFolder.
void ShotsPyramids(Gallery& g, const std::string& dataFolder);
// Zarvo's board mid-change, cards fading and falling while the spinners turn; its pack lies in
// DataFolder.
void ShotsZarvo(Gallery& g, const std::string& dataFolder);
// Shots of the web views.
void ShotsWeb(Gallery& g);
// Poker's window with its page on the fake web engine, BlockRovant's while no page has
// answered; their packs lie in DataFolder.
void ShotsBrowserGames(Gallery& g, const std::string& dataFolder);
// Shots of the lobby after a logon to the demo lobby.
void ShotsDemoLobby(Gallery& g);
// Loads every page that waits on the fake engine, each with a drawn stand-in picture.
void FinishPages(platform::FakeWebEngine& engine);
// The lobby's window as the screen shows it, its pages loaded and shown in their holes, into
// Name.png.
void ShootLobby(Gallery& g, TChatform& lobby, platform::FakeWebEngine& engine, const std::string& name);
// Shots of the small dialogs and the options window.
void ShotsDialogs(Gallery& g);
// The update window with its bar half full.
void ShotsUpdate(Gallery& g);
// The 3D scene drawn offscreen in a game area: light, fog, a HUD sprite and a name in the
// racing game's stored font from Data7.pac in DataFolder.
void ShotsScene(Gallery& g, const std::string& dataFolder);
// The racing tracks Harbour and Tropico from their view positions, as the race's engine loads
// them from Data7.pac in DataFolder.
void ShotsRace(Gallery& g, const std::string& dataFolder);
// The racing game's window mid-lap and at its start lights (GalleryRacing.cpp).
void ShotsRacing(Gallery& g, const std::string& dataFolder);
// The racing game's scenery offscreen: sky, rippling reflective water, nitro and dust.
void ShotsSkyWater(Gallery& g, const std::string& dataFolder);

}  // namespace gallery
