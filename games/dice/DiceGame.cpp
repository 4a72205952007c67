/*
 * Implements the dice games' client. TDiceDie loads one die's roll sequences and highlight frames,
 * animates rolls and sends holds. TDiceGame builds the screen (buttons, banners, chat, roll
 * indicator, dice), reads the table's messages in HandleNetMessage and plays its own turns. A turn
 * runs from the Turn message through RollDice, which draws faces from the game's generator and
 * sends them, to a sheet click that writes a row and ends the turn. Message boxes run their own
 * loop, so each is guarded and the state it depends on is checked again afterwards. When an
 * offline table exists, Send passes it every payload.
 */
#include "games/dice/DiceGame.h"

#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "gfx/Components.h"
#include "gfx/Form.h"
#include "gfx/MessageUnit.h"
#include "gfx/MyGfx.h"
#include "lobby/net/MessageFields.h"
#include "lobby/web/Browser.h"
#include "lobby/windows/LobbyDispatcher.h"

#include <algorithm>

namespace dm = DiceMessages;

namespace DiceLayout {

// An index past the end gives an empty field, so short layout rows read as blanks.
std::string FieldAt(const std::vector<std::string>& fields, std::size_t i) {
    return i < fields.size() ? fields[i] : std::string();
}

// An empty name gives a null font, with no lookup.
TMyfont* FontNamed(const std::string& name) { return name.empty() ? nullptr : EnsureFonts().GetFont(name); }

// The text is set only when it differs, so an unchanged label is left untouched.
void ShowText(TText* label, const std::string& text) {
    if (label && label->Text() != text) label->SetText(text);
}

void FreeLabels(std::span<TText* const> labels) {
    for (TText* label : labels) FreeObject(label);
}

}  // namespace DiceLayout

namespace {

// A turn's clock runs 180 seconds and warns at 30; both go to the countdown's Start.
constexpr std::int32_t kTurnSeconds = 180;
constexpr std::int32_t kWarnSeconds = 30;
// Pause between automatic moves; AutoTimer re-arms it while any die still animates.
constexpr std::int32_t kAutoPlayMs = 400;
// Each marker tick moves the seat marker one pixel, so a 100-pixel slide takes about 500 ms.
constexpr std::int32_t kMarkerStepMs = 5;
// The offline table answers at once, but from the main loop, never inside the call that
// sent: a score's answer may open a box.
constexpr std::int32_t kTestDeliveryMs = 20;

}  // namespace

// ---- TDicePlayer -------------------------------------------------------------------------

TDicePlayer::~TDicePlayer() {
    FreeObject(NameLabel);
    FreeObject(WonLabel);
    FreeObject(TotalLabel);
    FreeObject(TurnBar);
}

void TDicePlayer::FreeLabels(std::span<TText* const> labels) { DiceLayout::FreeLabels(labels); }

// Unlike ShowLabel, this sets the text even when it is unchanged; a null label is skipped.
void TDicePlayer::SetLabel(TText* label, const std::string& text) {
    if (label) label->SetText(text);
}

void TDicePlayer::ShowLabel(TText* label, const std::string& text) { DiceLayout::ShowText(label, text); }

// ---- TDiceDie ----------------------------------------------------------------------------

TDiceDie::TDiceDie(TDiceGame& game, std::int32_t number) : Number(number), game_(game) {
    const TDiceSetup& setup = game.Setup();
    // Only the last die can take LastDie's face count, clamped to 1..DiceModel::Faces. For
    // example, Dice = 5 and LastDie.Faces = 3 give die 5 three faces and dice 1-4 the full count.
    const bool own = number == setup.Dice && setup.LastDie.Faces > 0;
    faces_ = own ? std::clamp(setup.LastDie.Faces, 1, DiceModel::Faces) : DiceModel::Faces;
    // The position comes from the layout entry, x then y: LastDie.PlaceKey for that die, otherwise
    // Dice<number>.
    TLayoutEntry at(setup.Section, own ? setup.LastDie.PlaceKey : "Dice" + std::to_string(number));
    const std::int32_t x = at.NextInt(0);
    const std::int32_t y = at.NextInt(0);
    Image = TMyimagelist::Create(game.Screen, x, y);
    Image->PixelHitTest = setup.DiceOpaqueClicks;
    Image->Transparent = setup.DiceTransparent;
    // One name a look: the face, and on painted dice the colour - 1 after it.
    const std::int32_t colours = std::clamp(setup.Colours, 0, 5);
    std::vector<std::string> looks;
    // Looks go face by face. With 2 colours, face 1 gives the names 10 and 11 and face 2 gives 20
    // and 21, the same order that Look() computes.
    for (std::int32_t face = 1; face <= faces_; ++face) {
        if (colours == 0) looks.push_back(std::to_string(face));
        for (std::int32_t c = 0; c < colours; ++c) looks.push_back(std::to_string(face) + std::to_string(c));
    }
    const std::string& sequence = own ? setup.LastDie.Sequence : setup.DieSequence;
    const std::string& highlight = own ? setup.LastDie.HighlightPrefix : setup.HighlightPrefix;
    // Looks count from 1; index 0 is never filled, because Look() uses 0 for no valid look.
    for (std::size_t look = 1; look <= looks.size(); ++look) {
        const TFrameRange range = Image->AddSequence(GameKey(game.GameNumber, sequence + looks[look - 1]));
        FirstFrame[look] = range.First;
        // A sequence that added no frames leaves LastFrame below FirstFrame, which SetValue and
        // StartRoll take as nothing to animate.
        LastFrame[look] = range.First + range.Added - 1;
    }
    // The highlight frames follow all the sequences, one per look in the same order, so look L's
    // highlight is frame HighlightBase + L.
    HighlightBase = Image->FrameCount();
    for (const std::string& look : looks)
        Image->AddFrameNamed(GameKey(game.GameNumber, highlight + look + setup.HighlightSuffix));
    Image->FrameInterval = setup.FrameInterval;
    Image->OnClick = [this](TMyimagelist*, std::int32_t, std::int32_t, bool& handled) { Click(handled); };
    Image->OnMouseEnter = [this](TMyimagelist*, std::int32_t, std::int32_t, bool& handled) { MouseEnter(handled); };
    Image->OnMouseLeave = [this](TMyimagelist*) { MouseLeave(); };
    // A start timer exists only when StartDelayRange is positive; without it a new value animates
    // at once.
    if (setup.StartDelayRange > 0) {
        StartTimer = new TMyTimer;
        StartTimer->OnTimer = [this](TMyTimer*) { StartRoll(); };
    }
    Image->Show();
}

TDiceDie::~TDiceDie() {
    FreeObject(StartTimer);
    FreeObject(Image);
}

// A die still waiting for its start delay also counts as animating, so clicks and hovers wait
// until its roll is over.
bool TDiceDie::Animating() const { return Image->IsAnimating() || (StartTimer && StartTimer->GetEnabled()); }

std::int32_t TDiceDie::Look() const {
    // 0 means no valid look: a value outside 1..faces, or on painted dice a colour outside
    // 1..colours.
    if (Value < 1 || Value > faces_) return 0;
    const std::int32_t colours = std::clamp(game_.Setup().Colours, 0, 5);
    if (colours == 0) return Value;
    if (Colour < 1 || Colour > colours) return 0;
    // Example: 3 colours, value 2 and colour 3 give 1 + 3*1 + 2 = 6, the sixth look, whose frames
    // were loaded under the name ending in 22.
    return 1 + colours * (Value - 1) + Colour - 1;
}

void TDiceDie::SetValue(std::int32_t value) {
    const TDiceSetup& setup = game_.Setup();
    // A new value always clears the hold; the colour comes from ColourOf when it is set, otherwise
    // it is 0.
    Held = false;
    Value = value;
    Colour = setup.ColourOf ? setup.ColourOf(Number, value) : 0;
    // Cancels a start still pending from an earlier value, so the new value replaces it.
    if (StartTimer) StartTimer->SetEnabled(false);
    const auto look = static_cast<std::size_t>(Look());
    // With an invalid look or an empty sequence nothing animates, though Value and Colour have
    // already changed.
    if (look == 0 || FirstFrame[look] <= 0 || LastFrame[look] < FirstFrame[look]) return;
    if (StartTimer) {
        // The dice start one by one, each after its own draw of the game's generator.
        StartTimer->SetInterval(1 + static_cast<std::int32_t>(game_.Random.Below(
                                        static_cast<std::uint32_t>(setup.StartDelayRange))));
        StartTimer->SetEnabled(true);
        return;
    }
    Image->Animate(FirstFrame[look], LastFrame[look], 1);
}

// Runs once: the timer is turned off first, then the look is checked again as in SetValue.
void TDiceDie::StartRoll() {
    StartTimer->SetEnabled(false);
    const auto look = static_cast<std::size_t>(Look());
    if (look == 0 || FirstFrame[look] <= 0 || LastFrame[look] < FirstFrame[look]) return;
    Image->Animate(FirstFrame[look], LastFrame[look], 1);
}

void TDiceDie::Hold(bool send) {
    if (StartTimer) StartTimer->SetEnabled(false);
    Image->StopAnimation();
    // A held die shows its highlight frame; without a valid look the shown frame stays as it is.
    if (const std::int32_t look = Look()) Image->ShowFrame(HighlightBase + look);
    Held = true;
    // Sends only when asked to and, with HoldSendsOnlyOnTurn, only on my turn; holds that come
    // from the table pass send false, so nothing is echoed back.
    if (send && (!game_.Setup().HoldSendsOnlyOnTurn || game_.MyTurn)) game_.Send(dm::BuildHold(Number, true));
}

void TDiceDie::Release(bool send) {
    if (StartTimer) StartTimer->SetEnabled(false);
    Image->StopAnimation();
    // A released die rests on the last frame of its roll sequence.
    if (const std::int32_t look = Look()) Image->ShowFrame(LastFrame[static_cast<std::size_t>(look)]);
    Held = false;
    if (send && (!game_.Setup().HoldSendsOnlyOnTurn || game_.MyTurn)) game_.Send(dm::BuildHold(Number, false));
}

void TDiceDie::Reset() {
    if (StartTimer) StartTimer->SetEnabled(false);
    Image->StopAnimation();
    // Frame 0 comes before every look's frames, since SetValue treats a first frame at or below 0
    // as missing.
    Image->ShowFrame(0);
    Value = 0;
    Colour = 0;
    Held = false;
}

void TDiceDie::Click(bool& handled) {
    // A click during animation or on a die that is not clickable does nothing and leaves handled
    // unset.
    if (Animating() || !Clickable) return;
    game_.StopSounds();
    game_.PlaySound(game_.Setup().ClickSound);
    if (Held)
        Release(true);
    else
        Hold(true);
    handled = true;
    // DieClicked runs after the hold has flipped and been sent.
    game_.DieClicked(*this);
}

void TDiceDie::MouseEnter(bool& handled) {
    // The highlight shows only on a clickable, free, still die with a valid look.
    if (!Clickable || Held || Animating() || Look() == 0) return;
    game_.PlaySound(game_.Setup().HoverSound);
    Image->ShowFrame(HighlightBase + Look());
    handled = true;
}

void TDiceDie::MouseLeave() {
    // Held dice keep their highlight; any other still die goes back to its last roll frame, even
    // when it is not clickable.
    if (Held || Animating() || Look() == 0) return;
    Image->ShowFrame(LastFrame[static_cast<std::size_t>(Look())]);
}

// Fills only the fields that every dice game takes from these arguments; the rest keep
// TDiceSetup's defaults.
TDiceSetup DiceSetupFor(const std::string& section, std::int32_t gameNumber, std::int32_t dice,
                        std::int32_t rollsPerTurn, const std::string& welcomeKey, const std::string& dumpFile) {
    TDiceSetup setup;
    setup.Section = section;
    setup.Dice = dice;
    setup.RollsPerTurn = rollsPerTurn;
    setup.Chat.GameNumber = gameNumber;
    setup.Chat.Section = section;
    setup.Chat.WelcomeKey = welcomeKey;
    setup.Chat.DumpFile = dumpFile;
    return setup;
}

TDiceSetup NewerDiceSetup(const std::string& section, std::int32_t gameNumber, std::int32_t dice,
                          std::int32_t rollsPerTurn, const std::string& welcomeKey, const std::string& dumpFile) {
    // The common fields first, then the newer games' keys, texts, sounds and flags on top of them.
    TDiceSetup setup = DiceSetupFor(section, gameNumber, dice, rollsPerTurn, welcomeKey, dumpFile);
    setup.FrameInterval = 40;
    setup.MinimizeKey = "Minimize";
    setup.CloseKey = "Close";
    setup.RollKey = "Roll";
    setup.GiveUpKey = "GiveUp";
    setup.DieSequence = "Dice";
    setup.HighlightPrefix = "Dice0";
    setup.HighlightSuffix = "";
    setup.TextSection = section;
    setup.NoPoint = "NoPoint";
    setup.GiveUp = "GiveUpMsg";
    setup.WinRound = "WinRound";
    setup.LoseRound = "LoseRound";
    setup.GaveUp = "GaveUp";
    setup.Warning = "Warning";
    setup.CloseQuestion = "CloseGame";
    setup.TurnSound = "YourTurn.wav";
    setup.ClickSound = "RollDown.wav";
    setup.HoverSound = "RollOver.wav";
    // With one banner, BuildDiceScreen uses SingleBannerKey instead of a numbered key.
    setup.Banners = 1;
    setup.SingleBannerKey = "Banner";
    setup.Spelling = TWrongControlSpelling::SubControl;
    setup.StartDelayRange = 300;
    setup.DiceOpaqueClicks = true;
    setup.DiceTransparent = true;
    setup.ValuesInOneMessage = true;
    setup.DropOuts = false;
    setup.SymbolAfterStart = true;
    setup.GiveUpCancelsPendingScore = false;
    setup.RoundEndFreezesDice = false;
    setup.Chat.EditKey = "ChatEdit";
    setup.Chat.WelcomeSection = section;
    setup.Chat.LobbyPickerSize = true;
    setup.Seats = 2;
    setup.WonKey = "Won";
    setup.SeatTotals = true;
    setup.RoundsWon = TDiceSetup::TRoundsWon::Counted;
    setup.TurnBars = false;
    // BuildDiceScreen then resets Random to the table's Seed, replacing the clock seed that the
    // constructor set.
    setup.DrawsFromSeed = true;
    // The sheet and the dice tray.
    setup.SheetAreas = {{16, 136, 484, 544}, {521, 56, 724, 249}};
    return setup;
}

// ---- TDiceGame ---------------------------------------------------------------------------

TDiceGame::TDiceGame(const TGameParams& params, TDiceSetup setup)
    : TBaseGame(params), Random(static_cast<std::uint32_t>(GetMilliseconds())),
      setup_(std::move(setup)) {}

TDiceGame::~TDiceGame() {
    FreeObject(MarkerTimer);
    FreeObject(SeatMarker);
    Chat.reset();
    Dice.clear();
    for (TBrowser* view : BannerViews) FreeObject(view);
    FreeObject(AutoPlayTimer);
    testRunner_.reset();
    FreeObject(Countdown);
    FreeObject(RollIndicator);
    FreeObject(MinimizeButton);
    FreeObject(CloseButton);
    FreeObject(RollButton);
    FreeObject(GiveUpButton);
}

// The text is looked up in TextSection under the key that GameKey qualifies with the game number.
std::string TDiceGame::GameText(const std::string& key) const {
    return GetLangText(setup_.TextSection, GameKey(GameNumber, key));
}

std::string TDiceGame::PlayerName(std::int32_t seat) const {
    const TBasePlayer* player = GetPlayer(seat);
    return player ? player->Name : std::string();
}

// Null for an empty seat or for a player of another type.
TDicePlayer* TDiceGame::DicePlayer(std::int32_t seat) const { return dynamic_cast<TDicePlayer*>(GetPlayer(seat)); }

// Every seat up to setup_.Seats gets its labels, but only seats 1..Players show them; the others
// are created and then hidden.
void TDiceGame::LayoutSeats() {
    const std::string& section = setup_.Section;
    for (std::int32_t seat = 1; seat <= setup_.Seats; ++seat) {
        TDicePlayer* player = DicePlayer(seat);
        if (!player) continue;
        const std::string n = std::to_string(seat);
        player->NameLabel = TText::Create2(Screen, section, "Name" + n);
        if (!setup_.WonKey.empty()) player->WonLabel = TText::Create2(Screen, section, setup_.WonKey + n);
        if (setup_.SeatTotals) player->TotalLabel = TText::Create2(Screen, section, "Total" + n);
        if (seat <= Players) {
            // With AfterName, ShowRoundsWon writes the name label itself, because it also carries
            // the count.
            if (setup_.RoundsWon != TDiceSetup::TRoundsWon::AfterName) player->NameLabel->SetText(player->Name);
            ShowRoundsWon(seat);
        } else {
            for (TText* label : {player->NameLabel, player->WonLabel, player->TotalLabel})
                if (label) label->Hide();
        }
        if (!setup_.TurnBars) continue;
        TLayoutEntry at(section, "Turn" + n);
        // x is read before the image is made, so the two NextInt calls take x and then y in order.
        const std::int32_t x = at.NextInt(0);
        player->TurnBar = TMyImage::CreateForGame(Screen, "Bar" + n + "on", GameNumber);
        player->TurnBar->SetPosition(x, at.NextInt(0));
        // Under the name it marks.
        player->TurnBar->SetZOrder(-1);
    }
}

void TDiceGame::ShowRoundsWon(std::int32_t seat) {
    TDicePlayer* player = DicePlayer(seat);
    if (!player) return;
    const std::string won = std::to_string(player->RoundsWon);
    // Number shows the bare count, Counted shows the language's RoundsWon text followed by ": 2",
    // and AfterName writes "name - RoundsWon: 2" into the name label.
    switch (setup_.RoundsWon) {
        case TDiceSetup::TRoundsWon::Number:
            if (player->WonLabel) player->WonLabel->SetText(won);
            break;
        case TDiceSetup::TRoundsWon::Counted:
            if (player->WonLabel) player->WonLabel->SetText(GetLangText(setup_.TextSection, "RoundsWon") + ": " + won);
            break;
        case TDiceSetup::TRoundsWon::AfterName:
            if (player->NameLabel)
                player->NameLabel->SetText(player->Name + " - " + GetLangText(setup_.TextSection, "RoundsWon") + ": " +
                                           won);
            break;
    }
}

void TDiceGame::RoundWon(std::int32_t seat) {
    TDicePlayer* player = DicePlayer(seat);
    if (!player) return;
    ++player->RoundsWon;
    ShowRoundsWon(seat);
}

void TDiceGame::ResetSheets() {
    // Covers the whole player list, not just the seated players: each sheet is reset and then
    // repainted.
    for (std::int32_t seat = 1; seat <= static_cast<std::int32_t>(PlayerList.size()); ++seat) {
        TDicePlayer* player = DicePlayer(seat);
        if (!player) continue;
        player->ResetSheet();
        UpdateSheet(seat);
    }
}

void TDiceGame::MakeSeatMarker(std::int32_t x, std::int32_t y, std::int32_t zOrder) {
    SeatMarker = TMyImage::CreateForGame(Screen, "Selected", GameNumber);
    SeatMarker->SetPosition(x, y);
    SeatMarker->SetZOrder(zOrder);
    // A ring: the cells it marks show through it.
    SeatMarker->Transparent = true;
    SeatMarker->Show();
    // The marker starts at rest, with its target equal to its x, so no steps run until MarkTurn
    // moves the target.
    MarkerTarget = x;
    MarkerTimer = new TMyTimer;
    MarkerTimer->SetInterval(kMarkerStepMs);
    MarkerTimer->OnTimer = [this](TMyTimer*) { MarkerStep(); };
}

void TDiceGame::MarkTurn(std::int32_t seat) {
    // Games with turn bars show only the current seat's bar and never move the marker.
    if (setup_.TurnBars) {
        for (std::int32_t s = 1; s <= static_cast<std::int32_t>(PlayerList.size()); ++s)
            if (TDicePlayer* player = DicePlayer(s); player && player->TurnBar) {
                if (s == seat)
                    player->TurnBar->Show();
                else
                    player->TurnBar->Hide();
            }
        return;
    }
    // Without a marker, or for a seat outside 1..Seats, nothing moves.
    if (!SeatMarker || seat < 1 || seat > setup_.Seats) return;
    MarkerTarget = MarkerX(seat);
    // The timer runs only while the marker is away from its target; MarkerStep stops it on
    // arrival.
    if (MarkerTimer) MarkerTimer->SetEnabled(SeatMarker->Left() != MarkerTarget);
}

void TDiceGame::MarkerStep() {
    const std::int32_t x = SeatMarker->Left();
    if (x == MarkerTarget) {
        MarkerTimer->SetEnabled(false);
        return;
    }
    // One pixel per tick toward the target: from 100 to 97 takes three ticks, and the fourth stops
    // the timer.
    SeatMarker->SetPosition(x + (MarkerTarget > x ? 1 : -1), SeatMarker->Top());
}

void TDiceGame::HoldAsMoved(std::span<const bool> hold) {
    // hold is indexed by die number - 1 and needs an entry for every die; each die's new state is
    // sent.
    for (const auto& die : Dice) {
        if (hold[static_cast<std::size_t>(die->Number - 1)])
            die->Hold(true);
        else
            die->Release(true);
    }
}

void TDiceGame::WriteOrRollAgain(bool score, std::int32_t cell) {
    // false rolls again as an automatic roll; true writes cell for CurrentSeat, and a cell of 0
    // writes nothing.
    if (!score) {
        RollDice(true);
        return;
    }
    if (cell) ScoreRow(CurrentSeat, cell, true);
}

TMyimagelist* TDiceGame::MakeIndicator(const std::string& placeKey, const std::string& sequence) {
    TLayoutEntry at(setup_.Section, placeKey);
    const std::int32_t x = at.NextInt(0);
    TMyimagelist* indicator = TMyimagelist::Create(Screen, x, at.NextInt(0));
    indicator->AddSequence(GameKey(GameNumber, sequence));
    // Frame 1 is the first of the loaded sequence; callers show RollCount + 1, so frame 1 means no
    // roll yet.
    indicator->ShowFrame(1);
    return indicator;
}

void TDiceGame::PlayYatzySound() {
    StopSounds();
    PlaySound("Yatzy.wav");
}

void TDiceGame::BuildDiceScreen() {
    const std::string& section = setup_.Section;
    // A preview gets no mouse handling, banners, chat, countdown or ready message; its give-up
    // button is made but never shown.
    if (!IsPreview()) {
        Screen->OnMouseMove = [this](TMygfx*, TMouseEventKind, TShiftState shift, std::int32_t, std::int32_t x,
                                     std::int32_t y, std::int32_t, std::int32_t, bool, bool&) {
            SheetMouseMove(shift, x, y);
        };
        Screen->OnMouseDown = [this](TMygfx*, TMouseEventKind, TShiftState shift, std::int32_t, std::int32_t x,
                                     std::int32_t y, std::int32_t, std::int32_t, bool, bool& handled) {
            SheetMouseDown(shift, x, y, handled);
        };
        const TBannerSlots slots = GameBannerSlots(GameNumber);
        for (std::int32_t i = 1; i <= setup_.Banners; ++i) {
            // A single banner uses SingleBannerKey; several use Reklame1, Reklame2 and so on.
            const std::string key = setup_.Banners == 1 ? setup_.SingleBannerKey : "Reklame" + std::to_string(i);
            auto* view = new TBrowser(Screen, section, key, 0);
            view->LinksExternal = true;
            // Banner i takes slot slots.First + i - 1, and that slot number goes with its load and
            // click reports.
            const auto slot = static_cast<std::uint8_t>(slots.First + i - 1);
            view->OnLoaded = [this, slot](TBrowser*) { SendBannerHit(slot); };
            view->OnNewWindow = [this, slot](TBrowser*, bool&) { SendBannerClick(slot); };
            BannerViews.push_back(view);
        }
        Chat = std::make_unique<TGameChat>(Screen, setup_.Chat, [this](const std::string& payload) { Send(payload); });
        // Games with SymbolAfterStart turn the symbol button on when Ready 1 arrives.
        if (setup_.SymbolAfterStart) Chat->SymbolButton()->SetEnabled(false);
    }
    MinimizeButton = new TRollover(Screen, section, setup_.MinimizeKey, "", [this](TMyObject*) { MinimizeClick(); },
                                   GameNumber);
    MinimizeButton->Show();
    CloseButton = new TRollover(Screen, section, setup_.CloseKey, "", [this](TMyObject*) { CloseClick(); }, GameNumber);
    CloseButton->Show();
    RollButton = new TRollover(Screen, section, setup_.RollKey, "", [this](TMyObject*) { RollClick(); }, GameNumber);
    // Cleared so the roll button makes no click sound of its own; RollDice plays the roll sound
    // itself.
    RollButton->ClickSound.clear();
    GiveUpButton = new TRollover(Screen, section, setup_.GiveUpKey, "", [this](TMyObject*) { GiveUpClick(); },
                                 GameNumber);
    GiveUpButton->ClickSound.clear();
    if (!IsPreview()) GiveUpButton->Show();

    RollIndicator = MakeIndicator("RollNr", "Turn");
    RollIndicator->Show();

    if (!IsPreview()) {
        Countdown = new TCountdown(Screen, section, "Countdown", [this](TMyObject*) { CountdownExpired(); }, "");
        Countdown->OnWarning = [this](TMyObject*) { CountdownWarning(); };
        Countdown->StopAndHide();
    }
    // The auto-play timer is made even in a preview, so RollDice can always arm it.
    AutoPlayTimer = new TMyTimer;
    AutoPlayTimer->SetInterval(kAutoPlayMs);
    AutoPlayTimer->OnTimer = [this](TMyTimer*) { AutoTimer(); };

    // Dice are numbered from 1 and sit at index number - 1, which Die() relies on.
    for (std::int32_t n = 1; n <= setup_.Dice; ++n) {
        Dice.push_back(std::make_unique<TDiceDie>(*this, n));
        Dice.back()->Reset();
    }
    LayoutSheet();
    ResetSheets();
    // The ready message goes out only once the whole screen is built.
    if (!IsPreview()) Send(dm::BuildReady());
    // Every draw of such a game, its dice and their start delays, comes from the table's seed.
    if (setup_.DrawsFromSeed) Random.SetState(static_cast<std::uint32_t>(Seed));
}

TDiceDie* TDiceGame::Die(std::int32_t number) const {
    // An out-of-range number, 0 included, gives null, so handlers skip bad die numbers.
    if (number < 1 || number > static_cast<std::int32_t>(Dice.size())) return nullptr;
    return Dice[static_cast<std::size_t>(number - 1)].get();
}

bool TDiceGame::AnyDieAnimating() const {
    return std::any_of(Dice.begin(), Dice.end(), [](const auto& die) { return die->Animating(); });
}

std::vector<std::int32_t> TDiceGame::DiceValues() const {
    std::vector<std::int32_t> values;
    for (const auto& die : Dice) values.push_back(die->Value);
    return values;
}

void TDiceGame::Send(const std::string& payload) {
    // Every payload also goes to the OnSent hook and, in an offline game, straight to the test
    // table as this seat's message.
    SendGame(payload);
    if (OnSent) OnSent(payload);
    if (testRunner_ && !IsPreview()) testRunner_->Receive(payload);
}

void TDiceGame::StartTestGame() {
    TBaseGame::StartTestGame();
    // A game has at most one test table; a preview or an existing table stops here, and a game
    // that makes no table plays without one.
    if (IsPreview() || TestTable) return;
    TestTable = MakeTestTable();
    if (!TestTable) return;
    testRunner_ = std::make_unique<TTestGameRunner>(*this, *TestTable, Players, TTestPump::Queued, kTestDeliveryMs);
    // My seat plays the computer seats' turns, so the table leaves those to this client.
    TestTable->AutoPlayer = PlayerNo;
    // Started only after AutoPlayer is set, so the table knows it before its first turn.
    testRunner_->Start();
}

void TDiceGame::HandleNetMessage(std::string& payload) {
    if (payload.empty()) return;
    const auto code = static_cast<std::uint8_t>(payload[0]);
    // Clearing payload marks it as taken. An unknown code goes to the game's own handler first and
    // is reported as a wrong control only if that handler declines it.
    if (!dm::Known(code) && HandleOwnMessage(payload)) {
        payload.clear();
        return;
    }
    // Refused codes are reported instead of acted on: PlayAuto without an automatic player, and
    // DroppedOut in games without drop-outs.
    if (!dm::Known(code) || Refuses(code)) {
        ShowWrongControl(code, payload.substr(1), setup_.Spelling);
        return;
    }
    if (code == dm::ChatLine) {
        // A chat line skips Read and goes raw, minus its code byte, to the chat, which checks its
        // length.
        if (Chat) Chat->HandleRelayedLine(std::string_view(payload).substr(1));
        payload.clear();
        return;
    }
    // A known message whose bytes are out of range or cut short is dropped.
    const std::optional<dm::TMessage> m = dm::Read(payload, Limits());
    payload.clear();
    if (!m) return;
    switch (m->Code) {
        case dm::Closed:
            LeaveGame();
            break;
        case dm::Ready:
            // Only Ready with value 1 starts the chat; any other value is ignored.
            if (m->Value == 1 && Chat) {
                Chat->GameStarted();
                if (setup_.SymbolAfterStart) Chat->SymbolButton()->SetEnabled(true);
            }
            break;
        case dm::Banner:
            // Banner indexes count from 1; an index with no view is ignored.
            if (m->Index >= 1 && m->Index <= static_cast<std::int32_t>(BannerViews.size())) {
                TBrowser* view = BannerViews[static_cast<std::size_t>(m->Index - 1)];
                view->Navigate(m->Text);
                view->Show();
            }
            break;
        case dm::Turn:
            Turn(m->Index);
            break;
        case dm::Hold:
            if (TDiceDie* die = Die(m->Index)) {
                if (m->Value == 1)
                    die->Hold(false);
                else
                    die->Release(false);
            }
            break;
        case dm::Value:
            // Some games send all the dice in one message, others one Value message per die.
            if (setup_.ValuesInOneMessage) {
                // A 0 leaves the die as it is.
                for (const auto& die : Dice)
                    if (const std::int32_t v = m->Values[static_cast<std::size_t>(die->Number - 1)]) die->SetValue(v);
            } else if (TDiceDie* die = Die(m->Index)) {
                die->SetValue(m->Value);
            }
            break;
        case dm::Rolled:
            StopSounds();
            PlaySound(setup_.RollSound);
            // Another seat's roll: the count is capped at RollsPerTurn, so an extra Rolled message
            // cannot push it past the turn's last roll.
            RollCount = std::min(RollCount + 1, setup_.RollsPerTurn);
            RollIndicator->ShowFrame(RollCount + 1);
            AfterRoll(false, false);
            break;
        case dm::Score:
            // A score is ignored when no seat is current or the seat is beyond Players.
            if (CurrentSeat < 1 || CurrentSeat > Players) break;
            // A column picks a cell; otherwise a multiplier picks a multiplied row value;
            // otherwise the plain row is written.
            if (m->Column)
                SetCellValue(CurrentSeat, m->Column, m->Index, m->Value);
            else if (m->Multiplier)
                SetMultipliedValue(CurrentSeat, m->Index, m->Multiplier, m->Value);
            else
                SetRowValue(CurrentSeat, m->Index, m->Value);
            break;
        case dm::RoundWon:
            RoundEnd(m->Index);
            break;
        case dm::DroppedOut:
            if (Chat) Chat->AddNotice(FillPlaceholders(PlayerName(m->Index), GameText(setup_.DroppedOut)));
            break;
        case dm::GaveUp:
            GaveUpNotice(m->Text);
            break;
        case dm::PlayAuto:
            if (IsPreview()) break;
            // The count starts again, so the automatic turn gets all of its rolls.
            RollCount = 0;
            RollDice(true);
            break;
        default:
            // A message of a client (a chat line going out, my leaving) never comes back.
            ShowWrongControl(code, m->Text, setup_.Spelling);
            break;
    }
}

bool TDiceGame::Refuses(std::uint8_t code) const {
    return (code == dm::PlayAuto && !setup_.AutoPlayer) || (code == dm::DroppedOut && !setup_.DropOuts);
}

void TDiceGame::Turn(std::int32_t seat) {
    CurrentSeat = seat;
    RollCount = 0;
    RollIndicator->ShowFrame(1);
    MarkTurn(seat);
    // My turn starts the clock and shows the roll button. Any other seat's turn closes a pending
    // zero-score question, hides the button and makes every die unclickable.
    if (seat == PlayerNo && !IsPreview()) {
        StopSounds();
        PlaySound(setup_.TurnSound);
        Countdown->Show();
        Countdown->Start(kTurnSeconds, kWarnSeconds);
        RollButton->Show();
        MyTurn = true;
    } else {
        CloseQuestion();
        if (Countdown) Countdown->StopAndHide();
        RollButton->Hide();
        MyTurn = false;
        for (const auto& die : Dice) die->SetClickable(false);
    }
}

void TDiceGame::RollDice(bool automatic) {
    // A player's roll needs still dice and my turn; an automatic roll skips both checks.
    if (!automatic && (AnyDieAnimating() || !MyTurn)) return;
    // No fourth roll, whoever asks.
    if (RollCount >= setup_.RollsPerTurn) return;
    // On a turn's first roll every die is released, with the release sent. The dice are made
    // clickable, except during automatic play, where they are not.
    if (RollCount == 0)
        for (const auto& die : Dice) {
            die->SetClickable(!automatic);
            die->Release(true);
        }
    Send(dm::BuildRolled());
    ++RollCount;
    RollIndicator->ShowFrame(RollCount + 1);
    // With RollsPerTurn 3, the third roll sets last: the roll button hides and the dice are made
    // unclickable.
    const bool last = RollCount >= setup_.RollsPerTurn;
    if (last) RollButton->Hide();
    StopSounds();
    PlaySound(setup_.RollSound);
    // Held dice keep 0 in values, which the Value handler leaves unchanged.
    std::vector<std::int32_t> values(Dice.size(), 0);
    for (const auto& die : Dice) {
        if (die->Held) continue;
        // Each free die draws 1..its face count from the game's generator in die order, so a
        // seeded game repeats its draws.
        die->SetValue(Random.Face(die->Faces()));
        values[static_cast<std::size_t>(die->Number - 1)] = die->Value;
        if (!setup_.ValuesInOneMessage) Send(dm::BuildValue(die->Number, die->Value));
    }
    if (setup_.ValuesInOneMessage) Send(dm::BuildValues(values));
    if (last)
        for (const auto& die : Dice) die->SetClickable(false);
    // The auto timer runs only after an automatic roll; a player's roll turns it off.
    AutoPlayTimer->SetEnabled(automatic);
    AfterRoll(true, automatic);
}

void TDiceGame::SheetMouseMove(TShiftState, std::int32_t x, std::int32_t y) {
    // Previews show only on my turn, after a roll and once the dice are still.
    if (!MyTurn || RollCount < 1 || AnyDieAnimating()) return;
    bool filled = false;
    const std::int32_t row = SheetRowAt(x, y, filled);
    // The sheet is redrawn first, so the last preview goes before a new one shows.
    UpdateSheet(PlayerNo);
    SheetHovered(row, filled);
    if (row == 0 || filled) return;
    const std::int32_t score = ScoreOf(row);
    // A row that would score nothing previews as X.
    ShowPreview(row, score == 0 ? "X" : std::to_string(score));
}

void TDiceGame::SheetMouseDown(TShiftState shift, std::int32_t x, std::int32_t y, bool& handled) {
    // A press inside the sheet or tray areas is marked handled even when it scores nothing.
    for (const auto& [left, top, right, bottom] : setup_.SheetAreas)
        if (x >= left && x <= right && y >= top && y <= bottom) handled = true;
    // Only a left press on my turn, after at least one roll, can score.
    if (!(shift & ssLeft) || !MyTurn || RollCount < 1) return;
    bool filled = false;
    const std::int32_t row = SheetRowAt(x, y, filled);
    if (row == 0 || filled) return;
    // A game's own SheetClick can take the press first; true skips scoring.
    if (SheetClick(row)) {
        handled = true;
        return;
    }
    ScoreClick(row, handled);
}

void TDiceGame::ScoreClick(std::int32_t row, bool& handled) {
    handled = true;
    // A row that would score zero asks first; a second click while the question is open is
    // ignored.
    if (ScoreOf(row) == 0) {
        if (questionOpen_) return;
        // Reset before the box, so only a give-up that arrives while the box is open cancels this
        // score.
        gaveUpDuringQuestion_ = false;
        questionOpen_ = true;
        CallGuard guard(*this);
        const std::uint8_t answer = MsgBoxIdle(Screen, GameText(setup_.NoPoint), "System", MsgYesNo, mbYes, GameNumber,
                                               question_, false, [this](TMsgform* box) { PlaceZeroQuestion(*box); });
        questionOpen_ = false;
        // The game may have been freed or asked to leave during the box's loop; then nothing more
        // runs.
        if (guard.unlock() || ReleaseRequested()) return;
        if (answer != mbYes || gaveUpDuringQuestion_) return;
        // The box waited in a loop of its own: the turn may have passed or the row been
        // written meanwhile, and a turn scores once.
        if (!MyTurn || RollCount < 1 || !RowFree(PlayerNo, row)) return;
    }
    ScoreMine(row);
}

void TDiceGame::PlaceZeroQuestion(TMsgform& box) const {
    // If any part is missing, the box keeps its default position.
    if (!setup_.ZeroQuestionOverChat || !Chat || !Chat->View() || !Chat->View()->CurrentRoom() || !Screen) return;
    // The player answers with the row and the turn's clock in view.
    const TRect& chat = Chat->View()->CurrentRoom()->View->AbsRect();
    // Centres the box on the chat room's view: a chat from 600 to 900 and a box 200 wide give left
    // 650. The position is then clamped inside the screen.
    const std::int32_t left = (chat.Left + chat.Right - box.Width()) / 2;
    const std::int32_t top = (chat.Top + chat.Bottom - box.Height()) / 2;
    box.SetPosition(std::clamp(left, 0, std::max(0, Screen->Width() - box.Width())),
                    std::clamp(top, 0, std::max(0, Screen->Height() - box.Height())));
}

void TDiceGame::ScoreMine(std::int32_t row) {
    // Writes the row for my seat, then ends my turn here.
    ScoreRow(PlayerNo, row, false);
    EndTurn();
}

void TDiceGame::CloseQuestion() {
    // Answered as No: a question about a turn that is over writes nothing.
    if (question_) CloseMsgform(question_);
}

// Every step is null-checked, so this is safe to reach from a preview or a half-built screen.
void TDiceGame::EndTurn() {
    CloseQuestion();
    if (AutoPlayTimer) AutoPlayTimer->SetEnabled(false);
    MyTurn = false;
    if (Countdown) Countdown->StopAndHide();
    if (RollButton) RollButton->Hide();
}

void TDiceGame::RoundEnd(std::int32_t seat) {
    // The give-up button shows again for the next round.
    if (!IsPreview()) GiveUpButton->Show();
    RoundWon(seat);
    if (!IsPreview()) {
        // The result box waits in its own loop; if the game goes away meanwhile, the sheets are
        // not reset.
        CallGuard guard(*this);
        const std::string text = seat == PlayerNo ? GameText(setup_.WinRound)
                                                  : FillPlaceholders(PlayerName(seat), GameText(setup_.LoseRound));
        (void)MsgBoxGame(Screen, text, "System", MsgOk, mbOk, GameNumber);
        if (guard.unlock() || ReleaseRequested()) return;
    }
    ResetSheets();
    if (setup_.RoundEndFreezesDice)
        for (const auto& die : Dice) die->SetClickable(false);
}

void TDiceGame::GaveUpNotice(const std::string& name) {
    // The cancel flag is set even in a preview, before any box is shown.
    if (questionOpen_ && setup_.GiveUpCancelsPendingScore) gaveUpDuringQuestion_ = true;
    if (IsPreview()) return;
    CallGuard guard(*this);
    (void)MsgBoxGame(Screen, FillPlaceholders(name, GameText(setup_.GaveUp)), "System", MsgOk, mbOk, GameNumber);
}

void TDiceGame::GiveUpClick() {
    CallGuard guard(*this);
    const std::uint8_t answer = MsgBoxGame(Screen, GameText(setup_.GiveUp), "System", MsgYesNo, mbYes, GameNumber);
    // Gives up only after a Yes on a game that is still alive.
    if (guard.unlock() || ReleaseRequested() || answer != mbYes) return;
    // The automatic player may be playing this turn: it must not roll or score after it.
    EndTurn();
    GiveUpButton->Hide();
    // The give-up message goes last, after the turn has ended here.
    Send(dm::BuildGiveUp());
}

void TDiceGame::MinimizeClick() {
    MinimizeButton->ShowNormal();
    if (Application) Application->Minimize();
}

void TDiceGame::CloseClick() {
    // An empty CloseQuestion key leaves at once, without asking.
    if (!setup_.CloseQuestion.empty()) {
        CallGuard guard(*this);
        const std::uint8_t answer =
            MsgBoxGame(Screen, GameText(setup_.CloseQuestion), "System", MsgYesNo, mbYes, GameNumber);
        if (guard.unlock() || ReleaseRequested() || answer != mbYes) return;
    }
    LeaveGame();
}

void TDiceGame::CountdownWarning() {
    if (Chat) Chat->AddNotice(GameText(setup_.Warning));
}

void TDiceGame::CountdownExpired() {
    // The time of the turn ran out: the game is left, and the lobby says why once the window
    // has gone.
    CloseQuestion();
    // Only a real game tells the lobby; a test game or a preview just leaves.
    if (!IsPreview() && !IsTest && DispatcherLinks.ShowAfterGame) DispatcherLinks.ShowAfterGame(GetLangText("Message", "Turntimeout"));
    LeaveGame();
}

void TDiceGame::AutoTimer() {
    // One move per firing: while dice still roll, the timer re-arms and checks again one interval
    // later.
    AutoPlayTimer->SetEnabled(false);
    if (AnyDieAnimating()) {
        AutoPlayTimer->SetEnabled(true);
        return;
    }
    AutoMove();
}

void TDiceGame::LeaveGame() {
    // Once a release has been requested, later calls do nothing, so the leave message goes out
    // once.
    if (ReleaseRequested()) return;
    StopOwnTimers();
    if (MarkerTimer) MarkerTimer->SetEnabled(false);
    if (AutoPlayTimer) AutoPlayTimer->SetEnabled(false);
    if (!IsPreview()) {
        Send(dm::BuildLeave());
        if (Countdown) Countdown->StopAndHide();
    }
    // After my leave message, so that the table's answers to it go with the rest.
    if (testRunner_) testRunner_->Stop();
    TBaseGame::LeaveGame();
}
