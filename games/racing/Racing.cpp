#include "games/racing/Racing.h"

#include "core/Exception.h"
#include "core/MyError.h"
#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "games/racing/UnitEngineTrack.h"
#include "gfx/Components.h"
#include "gfx/Form.h"
#include "gfx/MessageUnit.h"
#include "gfx/MyGfx.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/windows/Chatform.h"
#include "lobby/windows/Optionsform.h"
#include "scene/Cadencer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <optional>

namespace {

constexpr const char* kSection = "Racing";
constexpr const char* kDebugFont = "Fontyz4";
constexpr float kSoundVolume = 0.8f;

// The colours of the six seats: red, green, blue, yellow, cyan, magenta.
constexpr float kSeatColours[TRacing::MostPlayers][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                                                         {1, 1, 0}, {0, 1, 1}, {1, 0, 1}};

std::string Bytes(std::initializer_list<std::uint8_t> bytes) {
    std::string out;
    for (const std::uint8_t b : bytes) out += static_cast<char>(b);
    return out;
}

// The lights go out this long after the start time.
constexpr std::int64_t kLightsOutMs = 8000;

// The start field: a signed decimal number up to the field's end. Text that is no number gives
// 0 (the race then starts at the next tick). A number whose lights would go out after the last
// time a 64-bit clock can show (or that 64 bits cannot hold) is a start the clock never
// reaches: none, and the message is ignored.
std::optional<std::int64_t> StartField(std::string_view rest) {
    rest = rest.substr(0, rest.find('\x01'));
    if (!rest.empty() && rest[0] == '+') rest.remove_prefix(1);
    const std::size_t digits = !rest.empty() && rest[0] == '-' ? 1 : 0;
    if (rest.size() == digits ||
        !std::all_of(rest.begin() + static_cast<std::ptrdiff_t>(digits), rest.end(),
                     [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (error != std::errc() || end != rest.data() + rest.size()) return std::nullopt;
    if (value > std::numeric_limits<std::int64_t>::max() - kLightsOutMs) return std::nullopt;
    return value;
}

// A track the server names: a plain name whose ".trk" the game's pack holds, never a path.
bool BareTrackName(const std::string& level) {
    if (!IsGameFileName(level)) return false;
    return std::none_of(level.begin(), level.end(), [](char c) {
        return c == '\\' || static_cast<unsigned char>(c) < 32;
    }) && level.find("..") == std::string::npos;
}

// One record of the error log: what failed, the stack of its throw and the machine's facts with
// ErrorLines; through the lobby window, which sends it on to the server, when there is one.
void WriteErrorRecord(const std::string& what) {
    TMyError record;
    record.CaptureStack();
    record.Description = what;
    if (Chatform) {
        Chatform->AddErrorInfo(record);
        return;
    }
    record.Version = ClientVersion;
    record.AddSystemInfo();
    try {
        record.AppendToFile(ExeFolder() + "Errorlog.txt");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Tavaline: %s\n", e.what());
    }
}

// A number of the debug panel, with the decimal comma.
std::string Decimal(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(v));
    std::string out = text;
    std::replace(out.begin(), out.end(), '.', ',');
    return out;
}

}  // namespace

std::string Racing::LapTimeText(double days) {
    if (!std::isfinite(days) || days < 0) days = 0;
    const auto seconds = static_cast<std::int64_t>(std::floor(days * 86400.0 + 1e-6));
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
    return text;
}

TRacing::TRacing(const TGameParams& params) : TBaseGame(params) {}

TRacing::~TRacing() {
    FreeObject(HudTimer);
    FreeObject(LightTimer);
    // The engine lets go of the game area's view before the area goes.
    Engine.reset();
    FreeObject(GameArea);
    for (TRollover* button : {MinimizeButton, CloseButton, HornButton, NitroButton}) FreeObject(button);
    for (TText* text : {Lapcount, TimeText, Time, Positions, BestRound, DebugTime, DebugCounter, DebugFps})
        FreeObject(text);
    for (TText* text : Position) FreeObject(text);
    for (auto& column : DebugCars)
        for (TText* text : column) FreeObject(text);
}

Racing::TPlayer* TRacing::Player(std::int32_t seat) const {
    if (seat < 1 || seat > Players) return nullptr;
    return dynamic_cast<Racing::TPlayer*>(GetPlayer(seat));
}

std::int32_t TRacing::CarOfSeat(std::int32_t seat) const {
    if (seat < 1 || seat > static_cast<std::int32_t>(carOfSeat_.size())) return -1;
    return carOfSeat_[static_cast<std::size_t>(seat - 1)];
}

void TRacing::Send(const std::string& payload) {
    if (IsPreview()) return;
    SendGame(payload);
    if (OnSent) OnSent(payload);
}

// ---- The screen ----------------------------------------------------------------------------

void TRacing::BuildGameScreen() {
    try {
        BuildScreen();
    } catch (const std::exception& e) {
        ScreenFailed(e.what());
        return;
    }
    // Unless watching: the timers (off until the start) and the ready message.
    if (IsPreview()) return;
    HudTimer = new TMyTimer;
    HudTimer->SetInterval(HudMs);
    HudTimer->OnTimer = [this](TMyTimer*) { UpdateHud(); };
    LightTimer = new TMyTimer;
    LightTimer->SetInterval(LightMs);
    LightTimer->OnTimer = [this](TMyTimer*) { StartLights(); };
    Send(Bytes({StartCode}));
}

void TRacing::BuildScreen() {
    if (Players < 1 || Players > MostPlayers)
        throw Exception("A race takes 1 to " + std::to_string(MostPlayers) + " players, not " + std::to_string(Players));
    // The server names the track; it must be one of the pack's, never a path.
    if (!BareTrackName(Level) || !GameFileExists(Level + ".trk")) throw Exception("Unknown track: " + Level);

    // 1. The buttons.
    MinimizeButton = new TRollover(Screen, kSection, "Minimize", "", {}, Number);
    MinimizeButton->OnRelease = [this](TMyObject*) { MinimizeClick(); };
    CloseButton = new TRollover(Screen, kSection, "Close", "", [this](TMyObject*) { CloseClick(); }, Number);
    HornButton = new TRollover(Screen, kSection, "Horn", "", [this](TMyObject*) { HornClick(); }, Number);
    NitroButton = new TRollover(Screen, kSection, "Nitro", "", [this](TMyObject*) { NitroClick(); }, Number);
    for (TRollover* button : {MinimizeButton, CloseButton, HornButton, NitroButton}) button->Show();

    // 2. The game area, where the race is drawn.
    TLayoutEntry at(kSection, "Gamearea");
    const std::int32_t left = at.NextInt(0), top = at.NextInt(0);
    const std::int32_t width = std::max(1, at.NextInt(0)), height = std::max(1, at.NextInt(0));
    GameArea = new TMygfxControl(Screen);
    GameArea->SetParent(Screen);
    GameArea->SetPosition(left, top);
    GameArea->SetSize(width, height);
    AddScreen(GameArea);

    // 3. The texts.
    Lapcount = TText::Create2(Screen, kSection, "Lapcount");
    LapLabel = Lapcount->Text();
    BestRound = TText::Create2(Screen, kSection, "BestRound");
    BestLabel = BestRound->Text();
    BestRound->SetText(BestLabel + ": ?");
    TimeText = TText::Create2(Screen, kSection, "TimeText");
    Time = TText::Create2(Screen, kSection, "time");
    Positions = TText::Create2(Screen, kSection, "Positions");
    for (std::size_t i = 0; i < Position.size(); ++i)
        Position[i] = TText::Create2(Screen, kSection, "Position" + std::to_string(i + 1));

    // 4. The engine.
    Engine = std::make_unique<TEngine>(*GameArea, SoundEnabled, *this);
    Engine->SoundVolume = kSoundVolume;
    Engine->RubberBand = true;
    Engine->SetQuality((OptionBits & TOptionsform::GfxOption) != 0);
    Engine->InitScene();
    if (!IsPreview()) {
        Engine->OnKeyDown = [this](TRacer& car, std::int32_t key) { KeyDown(car, key); };
        Engine->OnKeyUp = [this](TRacer& car, std::int32_t key) { KeyUp(car, key); };
    }
    Engine->SetViewSize(width, height);
    Engine->OnLap = [this](std::int32_t car) { LapDone(car); };
    Engine->OnFinish = [this](TEngine&) { Finished(); };
    Engine->OnRaceOver = [this](TEngine&) { RaceOver(); };
    Engine->LoadTrack(Level + ".trk");

    // 5. The cars.
    AddCars();

    // 6.
    GameArea->Show();
    // Loaded now, so a picture the pack lacks shows at once, not at the finish.
    if (!IsPreview()) resultFrame_ = TMybitmap::CreateNamed(GameKey(Number, "Result"));
}

void TRacing::AddCars() {
    // Every client draws the same start slots from the table's seed.
    Engine->Random.Seed(static_cast<std::uint32_t>(Seed));
    const TLevel* track = Engine->Track;
    const std::int32_t slots = track && track->StartPoints ? static_cast<std::int32_t>(track->StartPoints->Count()) : 0;
    // With fewer start points than players the draw below would never end.
    if (slots < Players)
        throw Exception("The track " + Level + " has " + std::to_string(slots) + " start points for " +
                        std::to_string(Players) + " players");
    carOfSeat_.assign(static_cast<std::size_t>(Players), -1);
    for (std::int32_t seat = 1; seat <= Players; ++seat) {
        const TBasePlayer* player = GetPlayer(seat);
        TCarSetup setup;
        setup.PlayerName = player ? player->Name : std::string();
        setup.CarName = "RovantCar";
        setup.DriverName = "Rovant";
        setup.AccelFactor = setup.TopSpeedFactor = setup.ReverseFactor = setup.GripFactor = setup.SteerFactor = 1;
        setup.NitroBoost = 2;
        setup.NitroCount = 1;
        setup.NitroMax = 5;
        const float* colour = kSeatColours[seat - 1];
        setup.ColourRed = colour[0];
        setup.ColourGreen = colour[1];
        setup.ColourBlue = colour[2];
        if (player && player->IsComputer)
            setup.Kind = TCarKind::Computer;
        else if (seat == PlayerNo && !IsPreview())
            setup.Kind = TCarKind::Local;
        else
            setup.Kind = TCarKind::Remote;
        const std::int32_t car = Engine->RacerCount();
        // The free slots among the first Players are found in a few draws; the bound only
        // keeps a refusing engine from holding the client for ever.
        bool added = false;
        for (int draw = 0; draw < 100000 && !added; ++draw) added = Engine->AddCar(setup, Engine->Random.Below(Players));
        if (!added) throw Exception("No start point for the car of seat " + std::to_string(seat));
        carOfSeat_[static_cast<std::size_t>(seat - 1)] = car;
    }
}

void TRacing::ScreenFailed(const std::string& why) {
    // Reported once; then the game leaves its table instead of staying half made.
    BuildError = why.empty() ? std::string("The race could not be set up") : why;
    // Written before the engine goes, which empties ErrorLines: while a track loads they tell
    // which pictures were loaded, so the record shows how far the loading went.
    WriteErrorRecord(BuildError);
    if (Engine && Engine->Cadencer) Engine->Cadencer->SetEnabled(false);
    if (Form && !IsPreview()) {
        Form->Show();
        CallGuard guard(*this);
        (void)MsgBoxGame(Screen, BuildError, "System", MsgOk, mbOk, Number);
        if (guard.unlock() || ReleaseRequested()) return;
    }
    LeaveGame();
}

void TRacing::MakeDebugPanel() {
    TMyfont* font = EnsureFonts().GetFont(kDebugFont);
    // In the game area, whose view covers the window's content there: the texts are not
    // painted by the window but drawn over the race (ShowDebugPanel).
    const std::int32_t left = GameArea ? GameArea->Left() : 0, top = GameArea ? GameArea->Top() : 0;
    const auto text = [&](std::int32_t x, std::int32_t row, const std::string& caption) {
        return new TText(Screen, left + x, top + 10 + 20 * row, 0, 0, caption, font, TText::KindPlain);
    };
    constexpr std::int32_t columns[2] = {20, 200};
    for (std::size_t c = 0; c < DebugCars.size(); ++c)
        for (std::int32_t row = 0; row < 8; ++row) DebugCars[c].push_back(text(columns[c], row, ""));
    DebugTime = text(400, 0, "");
    DebugCounter = text(400, 1, "0");
    DebugFps = text(400, 2, "");
    ShowDebugPanel();
}

void TRacing::ShowDebugPanel() {
    if (!Engine || !GameArea) return;
    std::vector<const TText*> texts;
    for (const auto& column : DebugCars) texts.insert(texts.end(), column.begin(), column.end());
    for (const TText* t : {DebugTime, DebugCounter, DebugFps})
        if (t) texts.push_back(t);
    // Only as large as the texts reach: the picture goes to the view at every change.
    const std::int32_t left = GameArea->Left(), top = GameArea->Top();
    std::int32_t right = 0, bottom = 0;
    for (const TText* t : texts)
        if (const TMyfont* font = t->Font()) {
            right = std::max(right, t->Left() - left + font->TextWidth(t->Text()));
            bottom = std::max(bottom, t->Top() - top + font->Height());
        }
    right = std::min(right, GameArea->Width());
    bottom = std::min(bottom, GameArea->Height());
    if (right <= 0 || bottom <= 0) return Engine->ShowOverlay(nullptr, 0, 0);
    TPBitmap sheet;
    sheet.SetSize(right, bottom);
    for (const TText* t : texts)
        if (TMyfont* font = t->Font(); font && !t->Text().empty())
            (void)font->DrawTextToPBitmap(sheet, TRect{0, 0, right, bottom}, t->Left() - left, t->Top() - top, t->Text());
    Engine->ShowOverlay(PictureOf(sheet), 0, 0);
}

// ---- Buttons -------------------------------------------------------------------------------

void TRacing::MinimizeClick() {
    if (MinimizeButton) MinimizeButton->ShowNormal();
    if (Application) Application->Minimize();
}

void TRacing::CloseClick() { LeaveGame(); }

void TRacing::HornClick() {
    if (Engine) Engine->HornRequest = true;
}

void TRacing::NitroClick() {
    if (Engine) Engine->NitroRequest = true;
}

// ---- Messages ------------------------------------------------------------------------------

void TRacing::HandleNetMessage(std::string& payload) {
    if (payload.empty() || ReleaseRequested()) return;
    const auto code = static_cast<std::uint8_t>(payload[0]);
    const std::string rest = payload.substr(1);
    payload.clear();
    switch (code) {
        case StartCode: {
            if (!Engine) return;
            if (IsPreview()) {
                StartRaceNow();
                return;
            }
            const std::optional<std::int64_t> start = StartField(rest);
            if (!start) return;
            StartTime = *start;
            Started = false;
            if (LightTimer) LightTimer->SetEnabled(true);
            return;
        }
        case StateCode: {
            // The car's byte and its 32 bytes of state; anything shorter is no state.
            if (!Engine || rest.size() < 1 + TCarFrame::kStateSize) return;
            TCarFrame frame;
            std::array<std::uint8_t, TCarFrame::kStateSize> state{};
            for (std::size_t i = 0; i < state.size(); ++i) state[i] = static_cast<std::uint8_t>(rest[1 + i]);
            frame.UnpackState(state);
            frame.Full = 1;
            (void)Engine->ApplyCarState(static_cast<std::uint8_t>(rest[0]), frame);
            if (IsTest && DebugCounter) {
                DebugCounter->SetText(std::to_string(++StatesReceived));
                ShowDebugPanel();
            }
            return;
        }
        case KeyCode: {
            if (!Engine || rest.size() < 2) return;
            const auto key = static_cast<std::uint8_t>(rest[1]);
            (void)Engine->SetRemoteKey(static_cast<std::uint8_t>(rest[0]), key % ReleasedKey, key < ReleasedKey);
            return;
        }
        case CloseCode:
            LeaveGame();
            return;
        default:
            ShowWrongControl(code, rest, TWrongControlSpelling::Subcontrol);
            return;
    }
}

void TRacing::StartTestGame() {
    TBaseGame::StartTestGame();
    if (!Engine || ReleaseRequested()) return;
    MakeDebugPanel();
    ReceiveGameMessage(std::string(1, static_cast<char>(StartCode)) + std::to_string(GetTime()) + "\x01");
}

// ---- The start ------------------------------------------------------------------------------

void TRacing::ShowLight(std::int32_t light) {
    // Each light once: its beep sounds when it comes on, not at every tick.
    if (light == Light || !Engine) return;
    Light = light;
    Engine->ShowCountdown(light);
}

void TRacing::StartLights() {
    if (!Engine || ReleaseRequested()) return;
    CallGuard guard(*this);
    const std::int64_t now = GetTime();
    const std::int64_t t = StartTime;
    if (now > t + kLightsOutMs) {
        ShowLight(-1);
        if (LightTimer) LightTimer->SetEnabled(false);
        if (!Started) StartRaceNow();
    } else if (now > t + 7000) {
        ShowLight(0);
        if (!Started) StartRaceNow();
    } else if (now > t + 6000) {
        ShowLight(1);
    } else if (now > t + 5000) {
        ShowLight(2);
    } else if (now > t + 4000) {
        ShowLight(3);
    }
}

void TRacing::StartRaceNow() {
    if (!Engine) return;
    (void)Engine->StartRace(Matchlength);
    Started = true;
    if (!IsPreview() && HudTimer && !HudTimer->GetEnabled()) {
        HudTimer->SetEnabled(true);
        UpdateHud();
    }
}

// ---- My car's keys --------------------------------------------------------------------------

void TRacing::SendCarState() {
    if (!Engine) return;
    TCarFrame frame;
    Engine->GetLocalCarFrame(true, frame);
    const auto state = frame.PackState();
    Send(std::string(1, static_cast<char>(StateCode)) + std::string(state.begin(), state.end()));
}

void TRacing::KeyDown(TRacer&, std::int32_t key) {
    if (IsPreview() || key < 0 || key >= TEngine::kKeyCount) return;
    // The horn is reported every step while held: it carries no state.
    if (key != HornKey) SendCarState();
    Send(Bytes({KeyCode, static_cast<std::uint8_t>(key)}));
}

void TRacing::KeyUp(TRacer&, std::int32_t key) {
    if (IsPreview() || key < 0 || key >= TEngine::kKeyCount) return;
    SendCarState();
    Send(Bytes({KeyCode, static_cast<std::uint8_t>(key + ReleasedKey)}));
}

// ---- The HUD --------------------------------------------------------------------------------

void TRacing::UpdateHud() {
    if (!Engine || ReleaseRequested()) return;
    if (IsTest && DebugTime) DebugTime->SetText(Racing::LapTimeText(Engine->RaceTime()));
    // A car that finished is beyond its last lap: the count ends at the race's laps.
    if (Lapcount)
        Lapcount->SetText(LapLabel + " " + std::to_string(std::min(Engine->CurrentLap(), Matchlength)) + " / " +
                          std::to_string(Matchlength));
    // Once the race is over its clock shows the time it took.
    if (Time) Time->SetText(Racing::LapTimeText(Engine->RaceTime()));
    // Ties take the next free line; seats without a car have none. After the finish the
    // lines keep the order it settled, while the cars drive on.
    std::array<std::string, MostPlayers> lines{};
    const std::int32_t shown = std::min(Players, MostPlayers);
    for (std::int32_t seat = 1; seat <= shown && RaceFinished; ++seat) {
        const std::int32_t placed = seat <= static_cast<std::int32_t>(FinishOrder.size()) ? FinishOrder[seat - 1] : 0;
        const TBasePlayer* player = placed ? GetPlayer(placed) : nullptr;
        if (player) lines[static_cast<std::size_t>(seat - 1)] = std::to_string(seat) + ".   " + player->Name;
    }
    for (std::int32_t seat = 1; seat <= shown && !RaceFinished; ++seat) {
        const std::int32_t car = CarOfSeat(seat);
        if (car < 0) continue;
        std::int32_t p = Engine->CarPosition(car + 1);
        if (p < 1) continue;
        while (p <= shown && !lines[static_cast<std::size_t>(p - 1)].empty()) ++p;
        if (p > shown) continue;
        const TBasePlayer* player = GetPlayer(seat);
        lines[static_cast<std::size_t>(p - 1)] = std::to_string(p) + ".   " + (player ? player->Name : std::string());
    }
    for (std::size_t i = 0; i < Position.size(); ++i)
        if (Position[i] && Position[i]->Text() != lines[i]) Position[i]->SetText(lines[i]);
    if (IsTest) UpdateDebugPanel();
}

void TRacing::UpdateDebugPanel() {
    for (std::size_t c = 0; c < DebugCars.size(); ++c) {
        std::vector<TText*>& column = DebugCars[c];
        const TRacer* car = Engine->Racer(static_cast<std::int32_t>(c));
        if (!car || column.size() < 8) continue;
        TCarFrame frame;
        Engine->GetCarFrame(static_cast<std::int32_t>(c), true, frame);
        column[0]->SetText("X: " + Decimal(frame.Position.X));
        column[1]->SetText("Y: " + Decimal(frame.Position.Y));
        column[2]->SetText("Z: " + Decimal(frame.Position.Z));
        column[3]->SetText("DX: " + Decimal(frame.Direction.X));
        column[4]->SetText("DY: " + Decimal(frame.Direction.Y));
        column[5]->SetText("DZ: " + Decimal(frame.Direction.Z));
        column[6]->SetText("Vel: " + Decimal(frame.Speed));
        column[7]->SetText("S: " + Decimal(frame.Steer) + " " + (car->Visible ? "True" : "False"));
    }
    if (DebugFps) DebugFps->SetText(Engine->FramesPerSecondText());
    ShowDebugPanel();
}

// ---- Laps and the finish --------------------------------------------------------------------

void TRacing::LapDone(std::int32_t car) {
    if (!Engine) return;
    std::int32_t seat = 0;
    for (std::int32_t s = 1; s <= Players; ++s)
        if (CarOfSeat(s) == car - 1) seat = s;
    Racing::TPlayer* player = Player(seat);
    if (!player) return;
    const double now = Engine->RaceTime();
    const double lap = now - player->LapStart;
    if (player->BestLap == 0 || player->BestLap > lap) player->BestLap = lap;
    player->LapStart = now;
    // The best lap of all; the lower seat on ties.
    const Racing::TPlayer* best = nullptr;
    for (std::int32_t s = 1; s <= Players; ++s) {
        const Racing::TPlayer* p = Player(s);
        if (p && p->BestLap > 0 && (!best || p->BestLap < best->BestLap)) best = p;
    }
    if (best && BestRound) BestRound->SetText(BestLabel + ": " + best->Name + " " + Racing::LapTimeText(best->BestLap));
    if (seat == PlayerNo && !IsPreview()) Send(Bytes({LapCode}));
}

void TRacing::Finished() {
    if (!Engine || RaceFinished || IsPreview()) return;
    RaceFinished = true;
    // Each seat at its position, or the next free place after it (seats in order); places
    // never go past the table's seats.
    std::vector<std::int32_t> order(static_cast<std::size_t>(Players), 0);
    for (std::int32_t seat = 1; seat <= Players; ++seat) {
        const std::int32_t car = CarOfSeat(seat);
        if (car < 0) continue;
        std::int32_t p = std::clamp(Engine->CarPosition(car + 1), 1, Players);
        while (p <= Players && order[static_cast<std::size_t>(p - 1)] != 0) ++p;
        if (p > Players) {
            p = 1;
            while (p <= Players && order[static_cast<std::size_t>(p - 1)] != 0) ++p;
        }
        if (p <= Players) order[static_cast<std::size_t>(p - 1)] = seat;
    }
    std::string message(1, static_cast<char>(FinishCode));
    for (std::size_t place = 1; place < order.size(); ++place)
        if (order[place] != 0) message += static_cast<char>(order[place]);
    FinishOrder = std::move(order);
    Send(message);
}

void TRacing::RaceOver() {
    if (!Engine || IsPreview() || ReleaseRequested()) return;
    // The first car home ends the race for every car: whoever it was, my place is settled.
    Finished();
    UpdateHud();
    // Nothing on the HUD changes any more.
    if (HudTimer) HudTimer->SetEnabled(false);
    ShowResult();
}

void TRacing::ShowResult() {
    const auto mine = std::find(FinishOrder.begin(), FinishOrder.end(), PlayerNo);
    const auto place = static_cast<std::int32_t>(mine - FinishOrder.begin()) + 1;
    if (mine == FinishOrder.end())
        ResultTitle = GetLangText(kSection, "ResultTitle");
    else if (place == 1)
        ResultTitle = GetLangText(kSection, "ResultWon");
    else
        ResultTitle = FillPlaceholders(std::to_string(place), GetLangText(kSection, "ResultPlace"));
    for (std::size_t i = 0; i < ResultLine.size(); ++i) {
        const std::int32_t seat = i < FinishOrder.size() ? FinishOrder[i] : 0;
        const TBasePlayer* player = seat ? GetPlayer(seat) : nullptr;
        const TRacer* car = player ? Engine->Racer(CarOfSeat(seat)) : nullptr;
        ResultLine[i] = player ? std::to_string(i + 1) + ".   " + player->Name : std::string();
        // Only the cars home by the end have a time of their own.
        ResultTime[i] = car && car->FinishTime != 0 ? Racing::LapTimeText(car->FinishTime) : std::string();
    }
    // The view lies over the window's content: the result is drawn into the race.
    TLayoutEntry box(kSection, "Result");
    (void)box.NextInt(0);
    if (resultFrame_) Engine->ShowResult(DrawResult(), box.NextInt(0));
}

std::shared_ptr<TPicture> TRacing::DrawResult() const {
    // The box as wide as the layout says, as high as the places need. Each text by its layout
    // entry (left, top, right, bottom, kind, font) in the box: kind 3 centres it, 4 puts it to
    // the right; the places' lines follow the first one.
    struct Place {
        std::int32_t left, top, right, bottom, kind;
        TMyfont* font;
    };
    const auto place = [](const char* key) {
        TLayoutEntry e(kSection, key);
        Place p{};
        p.left = e.NextInt(0);
        p.top = e.NextInt(0);
        p.right = e.NextInt(0);
        p.bottom = e.NextInt(0);
        p.kind = e.NextInt(0);
        p.font = EnsureFonts().GetFont(e.Rest().empty() ? std::string("font1") : e.Rest());
        return p;
    };
    const Place title = place("ResultTitle"), line = place("ResultLine"), time = place("ResultTime");
    const std::int32_t step = std::max(line.bottom - line.top, 1) + 4;
    TLayoutEntry box(kSection, "Result");
    const std::int32_t width = std::clamp(box.NextInt(300), 1, 2 * resultFrame_->Width());
    const std::int32_t height =
        std::clamp(line.top + static_cast<std::int32_t>(FinishOrder.size()) * step + 8, 1, 2 * resultFrame_->Height());
    const BitmapRef frame = MakeFrameFromQuarters(*resultFrame_, width, height);
    TPBitmap picture;
    picture.SetSize(width, height);
    frame->CopyRectToPBitmap(0, 0, width, height, picture, 0, 0);
    const auto write = [&](const Place& p, std::int32_t down, const std::string& text) {
        if (!p.font || text.empty()) return;
        const std::int32_t w = p.font->TextWidth(text);
        std::int32_t x = p.left;
        if (p.kind == TText::KindMarqueeCentred) x = p.left + (p.right - p.left - w) / 2;
        if (p.kind == TText::KindMarqueeRight) x = p.right - w;
        const std::int32_t y = p.top + down + (p.bottom - p.top - p.font->Height()) / 2;
        (void)p.font->DrawTextToPBitmap(picture, TRect{p.left, p.top + down, p.right, p.bottom + down},
                                        std::max(x, p.left), y, text);
    };
    write(title, 0, ResultTitle);
    for (std::size_t i = 0; i < ResultLine.size(); ++i) {
        write(line, static_cast<std::int32_t>(i) * step, ResultLine[i]);
        write(time, static_cast<std::int32_t>(i) * step, ResultTime[i]);
    }
    auto out = std::make_shared<TPicture>();
    out->Width = width;
    out->Height = height;
    out->Pixels.reserve(static_cast<std::size_t>(width) * height);
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x) out->Pixels.push_back(picture.Pixel(x, y));
    return out;
}

// ---- Leaving --------------------------------------------------------------------------------

void TRacing::LeaveGame() {
    if (ReleaseRequested()) return;
    if (LightTimer) LightTimer->SetEnabled(false);
    if (HudTimer) HudTimer->SetEnabled(false);
    if (!IsPreview() && !RaceFinished) Send(Bytes({LeaveCode}));
    TBaseGame::LeaveGame();
}
