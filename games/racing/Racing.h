#pragma once
// The racing game, game 7: a 3D car race for 2 to 6 players drawn by the race engine into the
// game area of its window. Every client simulates every car: my car from the keyboard, the
// other players' cars from their key messages and states, the computer seats' cars with the
// computer driver. The start lights run on the server's clock; the window shows the lap, the
// race time, the positions and the best lap, and tells the server of my laps and my finish.
// Main thread only.
#include "games/racing/UnitEngineCore.h"
#include "lobby/hall/BaseGame.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TMyTimer;
class TMygfxControl;
class TRollover;
class TText;

namespace Racing {

// A seat of the race: when its current lap began and its best lap so far, both as time
// spans in days (0: no lap yet).
class TPlayer : public TBasePlayer {
public:
    double LapStart = 0;
    double BestLap = 0;
};

// "nn:ss" of a time span in days: whole minutes (at least two digits) and seconds.
std::string LapTimeText(double days);

}  // namespace Racing

class TRacing : public TBaseGame {
public:
    static constexpr std::int32_t Number = 7;
    static constexpr std::int32_t MostPlayers = TEngine::kSlots;
    static constexpr std::int64_t HudMs = 500;
    static constexpr std::int64_t LightMs = 10;
    // The game's codes; every byte is raw.
    static constexpr std::uint8_t CloseCode = 21, FinishCode = 22, LeaveCode = 25, StartCode = 62, StateCode = 210,
                                  KeyCode = 211, LapCode = 212;
    static constexpr std::uint8_t HornKey = 6;
    static constexpr std::uint8_t ReleasedKey = 100;

    explicit TRacing(const TGameParams& params);

    void BuildGameScreen() override;
    void HandleNetMessage(std::string& payload) override;
    // Offline: the game gives itself the start message at the present time, so the lights
    // come 4 s later.
    void StartTestGame() override;
    // 25 unless watching or finished, then the window goes.
    void LeaveGame() override;

    // The engine's events.
    void KeyDown(TRacer& car, std::int32_t key);
    void KeyUp(TRacer& car, std::int32_t key);
    void LapDone(std::int32_t car);
    void Finished();
    // The first car finished: my place is settled too (22 goes out unless it went already),
    // the HUD stops on its last lap and time, and the result shows over the race.
    void RaceOver();
    // The buttons.
    void MinimizeClick();
    void CloseClick();
    void HornClick();
    void NitroClick();
    // The timers.
    void UpdateHud();
    void StartLights();

    void StartRaceNow();
    void SendCarState();
    // Seat 1 .. Players, none otherwise.
    Racing::TPlayer* Player(std::int32_t seat) const;
    // The car of a seat (0-based), -1 for a seat without one.
    std::int32_t CarOfSeat(std::int32_t seat) const;

    // A game message to the server.
    void Send(const std::string& payload);
    // Hears every payload Send sends.
    std::function<void(const std::string& payload)> OnSent;

    // ---- State ----
    TMyTimer* HudTimer = nullptr;
    TMyTimer* LightTimer = nullptr;
    std::unique_ptr<TEngine> Engine;
    TMygfxControl* GameArea = nullptr;
    TRollover* MinimizeButton = nullptr;
    TRollover* CloseButton = nullptr;
    TRollover* HornButton = nullptr;
    TRollover* NitroButton = nullptr;
    // On the game clock.
    std::int64_t StartTime = 0;
    bool Started = false;
    TText* Lapcount = nullptr;
    TText* TimeText = nullptr;
    TText* Time = nullptr;
    TText* Positions = nullptr;
    std::array<TText*, MostPlayers> Position{};
    TText* BestRound = nullptr;
    std::string LapLabel, BestLabel;
    bool RaceFinished = false;
    // The seats by place as the finish message gave them (FinishOrder[0] came first); 0
    // where no seat was placed.
    std::vector<std::int32_t> FinishOrder;
    // The result drawn over the race once it is over: the title (won, or my place), and a
    // line and a finish time a place.
    std::string ResultTitle;
    std::array<std::string, MostPlayers> ResultLine{};
    std::array<std::string, MostPlayers> ResultTime{};
    // The light shown last: -1 none (hidden), 0 "go", 1..3; -2 before the first.
    std::int32_t Light = -2;
    // The test game's panel: car 0's and car 1's lines, the race time, the count of car
    // states received and the frames per second; placed in the game area and drawn over the
    // race.
    std::array<std::vector<TText*>, 2> DebugCars;
    TText* DebugTime = nullptr;
    TText* DebugCounter = nullptr;
    TText* DebugFps = nullptr;
    std::int32_t StatesReceived = 0;
    // Why the screen could not be built; empty when it was.
    std::string BuildError;

protected:
    ~TRacing() override;

private:
    void BuildScreen();
    void AddCars();
    void ShowResult();
    // The result's box with its texts, in the layout's fonts.
    std::shared_ptr<TPicture> DrawResult() const;
    void ShowLight(std::int32_t light);
    void MakeDebugPanel();
    void UpdateDebugPanel();
    void ShowDebugPanel();
    void ScreenFailed(const std::string& why);
    std::vector<std::int32_t> carOfSeat_;
    // The box the result is drawn in, loaded with the screen.
    BitmapRef resultFrame_;
};
