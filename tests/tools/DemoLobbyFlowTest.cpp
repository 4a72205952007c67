// The demo lobby as a newcomer meets it: the whole client (its start-up, the logon window, the
// lobby window, the hall, the game windows) on headless windows and the demo data, logged on
// to the demo lobby over loopback, through every flow a person can reach: the Games page,
// each playable game's own table with the demo users as its computer seats played to its
// end, Maja's table, a watched table, Alone and Play alone, the options window, the advent
// calendar and the close. After each flow the error log is empty and the connection was never
// dropped. The games come from the registry and the demo lobby's list, so a game joins these
// flows once it is registered and the demo lobby runs its tables.
#include "core/MyIni.h"
#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "games/GameRegistry.h"
#include "games/board/Gammon.h"
#include "games/board/Ludo.h"
#include "games/board/Puzzle.h"
#include "games/board/Quadrel.h"
#include "games/board/SuperLudo.h"
#include "games/cards/HallGame.h"
#include "games/cards/Spades.h"
#include "games/cards/SpadesTable.h"
#include "games/dice/DiceGame.h"
#include "games/dice/DiceMessages.h"
#include "games/dice/Painted.h"
#include "games/racing/Racing.h"
#include "games/racing/UnitEngineSound.h"
#include "gfx/Components.h"
#include "gfx/Form.h"
#include "gfx/MessageUnit.h"
#include "gfx/MyGfx.h"
#include "lobby/calendar/Calendar.h"
#include "lobby/hall/BaseGame.h"
#include "lobby/hall/GamePreview.h"
#include "lobby/hall/GameSelect.h"
#include "lobby/hall/Games.h"
#include "lobby/hall/Tour.h"
#include "lobby/net/Client.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/net/User.h"
#include "lobby/users/UserLists.h"
#include "lobby/web/Browser.h"
#include "lobby/web/Webform.h"
#include "lobby/windows/Chatform.h"
#include "lobby/windows/Infoform.h"
#include "lobby/windows/Logon.h"
#include "lobby/windows/Optionsform.h"
#include "lobby/windows/TavalineMain.h"
#include "platform/EventLoop.h"
#include "platform/FakeWebEngine.h"
#include "platform/GlView.h"
#include "platform/HeadlessWindowBackend.h"
#include "platform/Http.h"
#include "platform/HttpRecording.h"
#include "platform/PositionalSoundRecording.h"
#include "platform/SoundRecording.h"
#include "platform/SystemMessage.h"
#include "platform/SystemQuestion.h"
#include "scene/gl/SceneViewer.h"
#include "tests/games/racing/RaceDriver.h"
#include "tests/support/Arguments.h"
#include "tests/support/ConnectionSettings.h"
#include "tests/support/PackBuilder.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/VirtualTimers.h"
#include "tests/tools/DemoLobbyConnection.h"
#include "tools/demolobby/DemoLobby.h"
#include "tools/demolobby/DemoWebHost.h"
#include "tools/demolobby/DemoWebPages.h"
#include "tools/lobbyserver/LobbyServer.h"

#include <gtest/gtest.h>

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

namespace demo_lobby_flow_test {

namespace {

namespace fs = std::filesystem;
namespace dm = DiceMessages;

using test::Arguments;

// A step of the virtual clock while nothing else is ready.
constexpr std::int64_t kStepMs = 20;

// The client on headless windows in a program folder of its own with the demo packs, and the
// demo lobby in this process on a loopback port, sending at once. Every box the client opens
// is answered from the main loop (its default button, else its first), except the logon's
// waiting box, which the logon reply closes.
class DemoLobbyFlow : public testing::Test, protected test::VirtualTimers {
protected:
    // The client and the demo lobby; a test that has nothing to walk skips before either.
    void StartAll() {
        started_ = true;
        savedLinks_ = LobbyLinks;
        savedSound_ = SoundEnabled;
        platform::SetFatalExitThrows(true);
        platform::SetSystemMessageSink([this](const std::string& c, const std::string& t) { systemMessages.push_back(c + ": " + t); });
        platform::SetSystemQuestionSink([](const std::string&, const std::string&) { return false; });
        platform::SetExitHook([this](int code) { exits.push_back(code); });
        // The race draws into views that never draw here, and its sound goes to a recording.
        SetGlViewMaker(platform::MakeNeverDrawingGlView);
        SetPositionalSoundMaker([] { return std::unique_ptr<platform::PositionalSound>(std::make_unique<platform::PositionalRecording>()); });
        for (const auto& entry : fs::directory_iterator(TAV_BINARY_DIR "/data"))
            if (entry.path().extension() == ".pac") fs::copy_file(entry.path(), fs::path(scratch.Path()) / entry.path().filename());
        SetExeFolder(scratch.Path());

        const test::ConnectionSettings settings = test::LoadConnectionSettings();
        webHost = std::make_unique<demolobby::DemoWebHost>(0, demolobby::DemoWebPage);
        StartDemoLobby(0);
        std::ofstream(scratch / "Options.ini", std::ios::binary)
            << "[Generel]\r\nTest=True\r\nServer=127.0.0.1\r\nPorts=" << demoLobby.Port()
            << "\r\nLanguage=en\r\nServerlanguage=local\r\n[Connection]\r\nHandshakeConstant=" << settings.handshakeConstant
            << "\r\n";

        InitGraphics(windows);
        SetWebEngine(&web);
        SetSoundOutput(&sound);
        GameHall = new TGames();
        RegisterGames(*GameHall);
        start.Http = &http;
        StartProgram();
    }
    // The demo lobby on a port of the system's choice (0) or on the one it had; what the users
    // chose in their options it keeps in the scratch folder.
    void StartDemoLobby(std::uint16_t port) {
        demolobby::Settings demo;
        demo.paceMs = 0;
        demo.seed = 2024;
        demo.calendarDay = calendarDay;
        demo.webHost = webHost->Address();
        demo.keptFile = scratch / "demolobby-kept.txt";
        lobbyserver::LobbyServer::Options options;
        options.port = port;
        demoLobby.Start(test::LoadConnectionSettings(), demo, options);
    }
    // The program's start with the start-up's name and password, which log on at once.
    void StartProgram() {
        Arguments args({"username=Rita", "password=demo-word"});
        StartClient(args.argc(), args.argv(), start);
        answerer_ = g_timeout_add(1, &DemoLobbyFlow::AnswerBoxes, this);
    }
    // The lobby closed as a person closes it, and the program and the demo lobby started anew
    // (as the script that runs them does), with only what the first run left in their files.
    void Restart() {
        const std::size_t ended = exits.size();
        Chatform->Close();
        ASSERT_TRUE(Run([&] { return exits.size() > ended; }, 5000)) << testing::PrintToString(boxes);
        g_source_remove(answerer_);
        ShutDownClient();
        test::PumpPending();
        demoLobby.Stop();
        // A port of its own again: the one given up may be taken meanwhile by another program's
        // connection. Only the options' port follows it.
        StartDemoLobby(0);
        const fs::path options = scratch / "Options.ini";
        const test::Bytes bytes = test::ReadFile(options.string());
        std::string text(bytes.begin(), bytes.end());
        const std::size_t at = text.find("Ports=");
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at, text.find_first_of("\r\n", at) - at, "Ports=" + std::to_string(demoLobby.Port()));
        std::ofstream(options, std::ios::binary) << text;
        delete GameHall;
        // What a new process starts with.
        OptionBits = 0;
        MemberFlag = 0;
        OwnUser = TUser();
        SessionName.clear();
        SoundEnabled = true;
        GameHall = new TGames();
        RegisterGames(*GameHall);
        StartProgram();
        LogOn();
    }

    ~DemoLobbyFlow() override {
        if (!started_) return;
        g_source_remove(answerer_);
        ShutDownClient();
        test::PumpPending();
        delete GameHall;
        GameHall = nullptr;
        SetSoundOutput(nullptr);
        ResetSounds();
        SetWebEngine(nullptr);
        DoneGraphics();
        demoLobby.Stop();
        webHost.reset();
        SetExeFolder("");
        LobbyLinks = savedLinks_;
        SoundEnabled = savedSound_;
        platform::SetExitHook({});
        SetGlViewMaker({});
        SetPositionalSoundMaker({});
        platform::SetSystemQuestionSink({});
        platform::SetSystemMessageSink({});
        platform::SetFatalExitThrows(false);
        StartUserName.clear();
        StartPassword.clear();
        SessionName.clear();
    }

    // ---- Running the client.

    // Serves the loop until Done holds; while nothing is ready the virtual clock moves on by a
    // step. Act runs between the steps, outside every modal wait: a person's next press. The
    // clock stands while the demo lobby works on what the client sent: its thread may wait
    // its turn on a busy machine for longer than the steps take to run out a limit or one of
    // the client's deadlines.
    bool Run(const std::function<bool()>& done, std::int64_t virtualLimitMs = 10 * 60 * 1000,
             const std::function<void()>& act = {}) {
        const auto realEnd = std::chrono::steady_clock::now() + std::chrono::seconds(240);
        std::int64_t passed = 0;
        while (!done()) {
            if (platform::MainLoop().PumpOnce(false)) continue;
            if (demoLobby.Busy() && std::chrono::steady_clock::now() <= realEnd) {
                std::this_thread::sleep_for(std::chrono::microseconds(50));
                continue;
            }
            if (act) act();
            if (passed >= virtualLimitMs || std::chrono::steady_clock::now() > realEnd) return done();
            Advance(kStepMs);
            passed += kStepMs;
            if (!platform::MainLoop().PumpOnce(false)) std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        return true;
    }
    // Lets the virtual clock run a while.
    void Idle(std::int64_t ms) {
        Run([] { return false; }, ms);
    }

    static gboolean AnswerBoxes(gpointer self) {
        static_cast<DemoLobbyFlow*>(self)->AnswerOpenBoxes();
        return G_SOURCE_CONTINUE;
    }
    void AnswerOpenBoxes() {
        std::vector<TPaint*> painters;
        if (Logon) painters.push_back(Logon->Painter());
        if (Chatform) painters.push_back(Chatform->Painter);
        if (GameHall && GameHall->ActiveGame && GameHall->ActiveGame->Screen) painters.push_back(GameHall->ActiveGame->Screen);
        if (GameHall)
            for (TGamePreview* preview : GameHall->Previews)
                if (preview->Game && preview->Game->Screen) painters.push_back(preview->Game->Screen);
        for (TPaint* painter : painters) {
            TMsgform* box = painter ? painter->CurrentMsgform : nullptr;
            if (!box || !box->IsShowing() || box->Result() != 0 || box->ReleaseRequested()) continue;
            // The logon's waiting box: the logon reply closes it.
            if (box->Buttons().size() == 1 && box->Buttons().front()->Tag == mbCan) continue;
            boxes.push_back(box->Caption()->Text() + ": " + box->Text()->Text());
            std::uint8_t answer = box->Default();
            if (!answer || !box->Button(answer)) answer = static_cast<std::uint8_t>(box->Buttons().front()->Tag);
            box->SetResult(answer);
        }
        // The player information is read and closed: the player, the game type it shows and
        // that type's games.
        if (Infoform && Infoform->Visible() && !Infoform->ReleaseRequested()) {
            infoWindows.push_back(Infoform->Name->Text() + ": " + Infoform->GameName->Text() + " " +
                                  Infoform->Gamesvalue->Text() + " games, place " + Infoform->Placevalue->Text() +
                                  ", score " + Infoform->Scorevalue->Text());
            Infoform->CloseClick(nullptr);
        }
        // A web window is read and closed: what its view was asked to load.
        for (TWebform* window : std::vector<TWebform*>(OpenWebforms())) {
            if (window->Closed()) continue;
            const TBrowserContainer* loading = window->Browser() ? window->Browser()->LoadingContainer() : nullptr;
            const auto* view = loading ? static_cast<const platform::FakeWebView*>(loading->Browser()->View()) : nullptr;
            webWindows.push_back(view ? view->currentUrl() : std::string());
            window->Close();
        }
    }

    // ---- What a person does.

    void Click(TForm* form, TMygfx* element) {
        ASSERT_TRUE(element && element->IsShowing()) << "a button that is not there";
        const TRect& r = element->AbsRect();
        windows.activate(form->Window());
        windows.click(form->Window(), {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    }
    void LoggedOn() {
        StartAll();
        LogOn();
    }
    // The logon window's first paint logs on; the lobby opens with its help box.
    void LogOn() {
        Logon->Show();
        windows.activate(Logon->Window());
        windows.paintAll();
        const std::size_t boxesBefore = boxes.size();
        ++logons_;
        ASSERT_TRUE(Run([&] {
            return Chatform && Chatform->Visible() && RecordedStartingWith("logon Rita accepted") == logons_ &&
                   boxes.size() > boxesBefore;
        })) << testing::PrintToString(Record());
        session_ = LobbyNet ? LobbyNet->SessionNumber() : 0;
        ASSERT_NE(session_, 0u);
        Idle(500);
    }
    // Picks the game in the hall's game bar.
    void Choose(std::int32_t n) {
        TGameButton* button = GameHall->GameSelect->ButtonOfGame(n);
        ASSERT_NE(button, nullptr);
        Click(Chatform, button);
        ASSERT_EQ(GameHall->SelectedType, n);
        Idle(100);
    }
    // Create, then the play-to menu's shortest choice (the least number).
    void CreateTable(std::int32_t n) {
        Choose(n);
        TGame& type = *GameHall->FindGame(n);
        Click(Chatform, GameHall->CreateButton);
        if (!type.PlayToMenu) return;
        ASSERT_TRUE(Run([&] { return type.PlayToMenu->IsOpen() && !type.PlayToMenu->IsOpening(); }, 2000));
        TRollover* shortest = type.PlayToMenu->GetItem(0);
        const auto value = [](TRollover* item) { return std::atol(item->Caption().c_str()); };
        for (std::int32_t i = 0; i < type.PlayToMenu->ItemCount(); ++i)
            if (value(type.PlayToMenu->GetItem(i)) < value(shortest)) shortest = type.PlayToMenu->GetItem(i);
        Click(Chatform, shortest);
    }
    // Marks every joiner of my table and presses Accept (Play alone without joiners).
    void AcceptJoiners(std::int32_t n, std::int32_t joiners) {
        TGame& type = *GameHall->FindGame(n);
        ASSERT_TRUE(Run([&] { return type.JoinsList && type.JoinsList->RowCount() == joiners; }, 5000))
            << type.JoinsList->RowCount() << " joiners";
        for (std::int32_t row = 0; row < joiners; ++row) type.ToggleJoiner(row);
        ASSERT_TRUE(Run([&] { return GameHall->JoinJaButton->IsShowing(); }, 2000));
        Click(Chatform, GameHall->JoinJaButton);
    }

    // Plays my seat of the running game to its end: each game's own moves where the flow
    // knows the game, else what the game does when nobody moves (its turn runs out, its well
    // fills), or, for a game that never ends so, the window's close after a while. Returns
    // when the window has gone.
    void PlayToTheEnd() {
        ASSERT_TRUE(Run([] { return GameHall->ActiveGame != nullptr; }, 5000)) << "no game started: " << testing::PrintToString(Record());
        const bool known = KnowsHowToPlay(*GameHall->ActiveGame);
        const bool ended = Run([] { return GameHall->ActiveGame == nullptr; }, PlayingTimeMs(*GameHall->ActiveGame), [&] { PlayMyMove(); });
        ASSERT_TRUE(ended || !known) << "the game never ended: " << Describe(*GameHall->ActiveGame) << " "
                                     << testing::PrintToString(Record()) << " boxes " << testing::PrintToString(boxes)
                                     << " error log " << ErrorLog();
        if (!ended) GameHall->ActiveGame->LeaveGame();
        ASSERT_TRUE(Run([] { return GameHall->ActiveGame == nullptr; }, 5000));
    }
    // Where a game that never ended stood, for the failure's message.
    static std::string Describe(TBaseGame& game) {
        std::ostringstream s;
        if (auto* ludo = dynamic_cast<TLudo*>(&game)) {
            s << "seat " << ludo->CurrentSeat << " on turn (mine " << ludo->PlayerNo << "), my turn " << ludo->MyTurn
              << ", controller " << ludo->Controller << ", die " << (ludo->DiceImage ? ludo->DiceImage->Value : -1)
              << ", a path " << ludo->Board.AnyPath(ludo->CurrentSeat) << ", roll timer "
              << (ludo->RollTimer && ludo->RollTimer->GetEnabled()) << ", computer timer "
              << (ludo->ComputerTimer && ludo->ComputerTimer->GetEnabled()) << ", turn-over timer "
              << (ludo->TurnOverTimer && ludo->TurnOverTimer->GetEnabled()) << ", pieces";
            for (std::int32_t seat = 1; seat <= ludo->Board.Players(); ++seat) {
                s << (seat > 1 ? " |" : "");
                for (std::int32_t piece = 1; piece <= LudoModel::kPieces; ++piece) s << " " << ludo->Board.Piece(seat, piece).Pos;
            }
            if (auto* super = dynamic_cast<TSuperLudo*>(ludo))
                s << ", bonus " << super->BonusRunning() << " (counting " << super->BonusCountdown->Running() << ")"
                  << ", wheel " << (super->WheelTimer && super->WheelTimer->GetEnabled())
                  << ", help " << (super->HelpTimer && super->HelpTimer->GetEnabled()) << ", luck piece " << (super->LuckPiece != nullptr);
        }
        return s.str();
    }
    // The longest a whole game may take on the virtual clock. Four seats of SuperLudo race
    // one round on a ring with few safe squares, where captures, the wheel and the yard's 6
    // send pieces back again and again; at the game's own pace (a roll, a move and the
    // turn's end take four to five seconds a computer seat) a round often runs past half an
    // hour and now and then past an hour.
    static std::int64_t PlayingTimeMs(TBaseGame& game) {
        if (dynamic_cast<TSuperLudo*>(&game)) return 3 * 60 * 60 * 1000;
        return 30 * 60 * 1000;
    }
    // The games whose seat the flow plays itself; a new game joins the flows without one.
    static bool KnowsHowToPlay(TBaseGame& game) {
        return dynamic_cast<TDiceGame*>(&game) || dynamic_cast<TLudo*>(&game) || dynamic_cast<TGammon*>(&game) ||
               dynamic_cast<TQuadrel*>(&game) || dynamic_cast<TPuzzle*>(&game) || dynamic_cast<TSpadesGame*>(&game) ||
               dynamic_cast<TRacing*>(&game);
    }
    // Plays a minute of the running game, then leaves it by its window when it still runs.
    void PlayAWhile() {
        Run([] { return GameHall->ActiveGame == nullptr; }, 60 * 1000, [&] { PlayMyMove(); });
        if (GameHall->ActiveGame) GameHall->ActiveGame->LeaveGame();
        ASSERT_TRUE(Run([] { return GameHall->ActiveGame == nullptr; }, 5000));
    }
    void PlayMyMove() {
        TBaseGame* game = GameHall->ActiveGame;
        if (!game || game->ReleaseRequested()) return;
        if (auto* dice = dynamic_cast<TDiceGame*>(game)) return PlayDice(*dice);
        if (auto* ludo = dynamic_cast<TLudo*>(game)) return PlayLudo(*ludo);
        if (auto* gammon = dynamic_cast<TGammon*>(game)) return PlayGammon(*gammon);
        if (auto* spades = dynamic_cast<TSpadesGame*>(game)) return PlaySpades(*spades);
        if (auto* race = dynamic_cast<TRacing*>(game)) return PlayRace(*race);
        if (auto* quadrel = dynamic_cast<TQuadrel*>(game)) {
            // The level, then nothing: the well fills and the match is lost.
            if (quadrel->LevelDialogShown()) Click(quadrel->Form, quadrel->LevelButtons[0]);
        }
        if (auto* puzzle = dynamic_cast<TPuzzle*>(game)) {
            // The quickest level, then nothing: the full clock fires each shot until a field
            // runs over the line.
            if (puzzle->LevelDialogShown()) Click(puzzle->Form, puzzle->LevelButtons[2]);
        }
    }
    // My car driven at the keyboard round the track to the race's end and on for a few
    // seconds more, as a player drives on past the line; the end as the player sees it, then
    // the window closed.
    void PlayRace(TRacing& game) {
        if (!game.Engine || !game.Started) return;
        // A new race (it may stand where the last one stood).
        if (raceWatched_ != &game || (raceEnd_.Over() && !game.RaceFinished)) {
            raceWatched_ = &game;
            raceEnd_ = {};
            raceOverAt_ = -1;
        }
        raceEnd_.Look(game);
        if (raceEnd_.Over() && raceOverAt_ < 0) raceOverAt_ = GetMilliseconds();
        if (raceEnd_.Over() && GetMilliseconds() - raceOverAt_ > 5000) {
            raceEnd_.Ended(game);
            driver_.Release(*game.Engine);
            return game.LeaveGame();
        }
        if (!game.Form->Active()) windows.activate(game.Form->Window());
        (void)driver_.Steer(*game.Engine);
    }
    // The bid the table would give my hand, then the first card of the hand the rules allow.
    void PlaySpades(TSpadesGame& game) {
        if (!game.Queue.Empty()) return;
        if (game.BidBoard && game.BidBoard->IsShowing()) {
            game.BidPanel->SetValue(TSpadesTable::SuggestBid(game.HandCards(game.PlayerNo)));
            return Click(game.Form, game.BidButton);
        }
        Spades::TPlayer* me = game.Seat(game.PlayerNo);
        if (game.SeatToPlay != game.PlayerNo || !me || me->Hand->LastPlayed) return;
        for (std::int32_t slot = 1; slot <= 13; ++slot) {
            TStandardCard* card = me->Hand->Card(slot);
            if (card && card->InHand && game.MayPlayOwn(*card)) return game.CardClicked(card);
        }
    }
    void PlayDice(TDiceGame& game) {
        if (!game.MyTurn || game.AnyDieAnimating() || (game.AutoPlayTimer && game.AutoPlayTimer->GetEnabled())) return;
        if (game.Setup().AutoPlayer) {
            // My turn as the server would have it played for me: the game's automatic player.
            if (game.RollCount == 0) game.ReceiveGameMessage(dm::BuildPlayAuto());
            return;
        }
        auto* painted = dynamic_cast<TPainted*>(&game);
        if (!painted) return;
        if (game.RollCount == 0) return game.RollDice(false);
        for (std::int32_t row = 1; row <= PaintedModel::RowCount; ++row)
            if (painted->Seat(game.PlayerNo)->Sheet.RowFree(row)) {
                const auto [x, y] = painted->CellCentre(game.PlayerNo, row);
                windows.click(game.Form->Window(), {x, y});
                return;
            }
    }
    void PlayLudo(TLudo& game) {
        if (game.AutoCheck && !game.AutoCheck->Checked()) game.AutoCheck->SetChecked(true);
        if (!game.MyTurn || game.CurrentSeat != game.PlayerNo || !game.Board.AnyPath(game.PlayerNo)) return;
        // The piece the game's own computer player would take (SuperLudo's by its rules).
        const std::int32_t piece = game.ChooseMove();
        if (piece <= 0) return;
        Ludo::TBrick* b = game.BrickOf(game.PlayerNo, piece);
        for (std::int32_t dy = 0; dy < b->RestH; ++dy)
            for (std::int32_t dx = 0; dx < b->RestW; ++dx)
                if (game.OwnBrickAt(b->Visible().X + dx, b->Visible().Y + dy) == b) {
                    windows.click(game.Form->Window(), {b->Visible().X + dx, b->Visible().Y + dy});
                    return;
                }
    }
    void PlayGammon(TGammon& game) {
        game.Anims = false;
        if (game.RollButton->IsShowing() && !game.MyTurn) return Click(game.Form, game.RollButton);
        if (!game.MyTurn) return;
        GammonModel::TBoardModel& m = game.Board->Model;
        const auto plays = m.LegalPlays(m.OwnWhite);
        if (plays.empty() || plays.front().empty()) return;
        const GammonModel::TStep& step = plays.front().front();
        const TBrick& brick = *game.Board->Bricks[static_cast<std::size_t>(step.Checker)];
        const std::int32_t fx = brick.X + brick.Width / 2, fy = brick.Y + brick.Height / 2;
        std::int32_t tx = 0, ty = 0;
        if (step.Target == GammonModel::kOff) {
            tx = m.Geometry.TakeoutX + m.Geometry.TakeoutWidth / 2;
            ty = m.Geometry.TopY + m.Geometry.Height / 2;
        } else {
            tx = m.PointX(step.Target) + m.Geometry.BrickWidth / 2;
            ty = m.SlotY(step.Target, m.Height(step.Target)) + m.Geometry.BrickHeight / 2;
        }
        const platform::Window& w = game.Form->Window();
        windows.mouseMove(w, {fx, fy});
        windows.mouseDown(w, {fx, fy});
        windows.mouseMove(w, {(fx + tx) / 2, (fy + ty) / 2});
        windows.mouseMove(w, {tx, ty});
        windows.mouseUp(w, {tx, ty});
    }

    // ---- What a person sees.

    // Why a caption of the lobby cannot be read in full where it stands: its label narrower
    // than its text, reaching out of Within, or too faint on what lies behind it (below a
    // contrast of 4.5 to 1 at its strongest pixel, against what that pixel shows without the
    // caption); empty when it can.
    std::string Unreadable(TText* label, const TRect& within) {
        if (!label || !label->IsShowing()) return "not shown";
        if (label->Width() < label->TextWidth())
            return "cut to " + std::to_string(label->Width()) + " of " + std::to_string(label->TextWidth()) + " pixels";
        const TRect r = label->AbsRect();
        if (r.Left < within.Left || r.Right > within.Right || r.Top < within.Top || r.Bottom > within.Bottom)
            return "out of its place at " + std::to_string(r.Left) + ".." + std::to_string(r.Right);
        const auto picture = [&] {
            windows.paintAll();
            return platform::HeadlessWindowSystem::of(Chatform->Window()).shown();
        };
        const platform::PixelImage with = picture();
        label->Hide();
        const platform::PixelImage without = picture();
        label->Show();
        (void)picture();
        const auto luminance = [](std::uint32_t pixel) {
            const auto linear = [](std::uint32_t c) {
                const double v = c / 255.0;
                return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * linear(pixel >> 16 & 0xFF) + 0.7152 * linear(pixel >> 8 & 0xFF) + 0.0722 * linear(pixel & 0xFF);
        };
        double contrast = 0;
        for (std::int32_t y = r.Top; y < r.Bottom; ++y)
            for (std::int32_t x = r.Left; x < r.Right; ++x) {
                const double a = luminance(with.at(x, y)), b = luminance(without.at(x, y));
                contrast = std::max(contrast, (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05));
            }
        if (contrast < 4.5) return "faint: a contrast of " + std::to_string(contrast);
        return {};
    }
    // The hall's page that shows, inside its frame (the demo pages' rim is 3 pixels wide).
    static TRect ShownHallPage() {
        const TRect page = (GameHall->Page1->IsShowing() ? GameHall->Page1 : GameHall->Page2)->AbsRect();
        constexpr std::int32_t kRim = 3;
        return {page.Left + kRim, page.Top + kRim, page.Right - kRim, page.Bottom - kRim};
    }

    // ---- What the flows leave behind.

    // The names the running game's window gives its seats are the ones the lobby's log gave
    // them when the game started, one a seat.
    void ExpectSeatsNamedAsLogged() {
        const TBaseGame* game = GameHall->ActiveGame;
        ASSERT_NE(nullptr, game);
        std::string seats;
        for (std::int32_t seat = 1; seat <= game->Players; ++seat)
            seats += (seat > 1 ? ", " : "") + game->GetPlayer(seat)->Name;
        std::string logged;
        for (const std::string& line : Record())
            if (line.rfind("game started: ", 0) == 0) logged = line;
        EXPECT_EQ(logged.substr(0, logged.rfind(", play to ")), "game started: " + seats);
    }

    std::vector<std::string> Record() const { return demoLobby.Record(); }
    bool Recorded(const std::string& line) const { return demoLobby.Recorded(line); }
    std::size_t RecordedStartingWith(const std::string& prefix) {
        const auto all = Record();
        return static_cast<std::size_t>(std::count_if(all.begin(), all.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }
    std::string ErrorLog() const {
        std::ifstream in(scratch / "Errorlog.txt", std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Nothing went wrong: no error record, no box that tells of an error, no message of the
    // system, and the one session of the logon still there.
    void NothingWentWrong() {
        EXPECT_EQ(ErrorLog(), "");
        for (const std::string& box : boxes) {
            EXPECT_EQ(box.find("Wrong control"), std::string::npos) << box;
            EXPECT_NE(box.rfind("Error", 0), 0u) << box;
        }
        EXPECT_TRUE(systemMessages.empty()) << systemMessages.front();
        ASSERT_NE(LobbyNet, nullptr);
        EXPECT_EQ(LobbyNet->GetState(), TClient::Connected);
        EXPECT_EQ(LobbyNet->SessionNumber(), session_) << "the connection was dropped";
        EXPECT_EQ(RecordedStartingWith("session started"), logons_) << "a new session: " << testing::PrintToString(Record());
        for (const std::string& raw : Chat->CurrentRoom()->RawLines)
            EXPECT_EQ(raw.find("Reconnecting"), std::string::npos) << raw;
    }

    // The games the flows play: registered with a game of their own and run by the demo
    // lobby; with Hall, those the hall's start button opens.
    static std::vector<demolobby::DemoGameInfo> PlayableGames(bool hall) {
        TGames registry;
        RegisterGames(registry);
        std::vector<demolobby::DemoGameInfo> games;
        for (const demolobby::DemoGameInfo& g : demolobby::DemoGames()) {
            const TGame* type = registry.FindGame(g.number);
            if (type && type->PlaysOffline && g.hallStart == hall) games.push_back(g);
        }
        return games;
    }
    static std::optional<demolobby::DemoGameInfo> PlayableGame(std::int32_t n) {
        for (const bool hall : {false, true})
            for (const demolobby::DemoGameInfo& g : PlayableGames(hall))
                if (g.number == n) return g;
        return std::nullopt;
    }

    // The day of the advent calendar the demo lobby gives at the logon.
    std::int32_t calendarDay = 1;
    test::ScratchFolder scratch;
    platform::HeadlessWindowSystem windows;
    platform::FakeWebEngine web;
    platform::HttpRecording http;
    platform::SoundRecording sound;
    TClientStart start;
    test::DemoLobbyLoopback demoLobby;
    std::vector<std::string> boxes;
    // What each player information window showed, in order.
    std::vector<std::string> infoWindows;
    // The addresses of the web windows that opened, in order.
    std::vector<std::string> webWindows;
    std::unique_ptr<demolobby::DemoWebHost> webHost;
    std::vector<std::string> systemMessages;
    std::vector<int> exits;

private:
    bool started_ = false;
    racetest::KeyboardDriver driver_;
    racetest::RaceEndWatch raceEnd_;
    const TRacing* raceWatched_ = nullptr;
    std::int64_t raceOverAt_ = -1;
    TLobbyLinks savedLinks_;
    bool savedSound_ = true;
    guint answerer_ = 0;
    std::uint32_t session_ = 0;
    std::size_t logons_ = 0;
};

// The logon opens the lobby on its Games page with the game bar and the hall's buttons; the
// options window and a door of the advent calendar open and close; closing the lobby asks,
// then the connection goes in order and the program ends.
TEST_F(DemoLobbyFlow, LogonGamesPageOptionsCalendarAndClose) {
    LoggedOn();
    EXPECT_EQ(boxes.front(), "Help: " + GetLangText("Message", "StartHelp"));
    EXPECT_EQ(Chatform->MenuPage, TChatform::PageHall) << "the Games page is open";
    EXPECT_TRUE(GameHall->CreateButton->IsShowing());
    EXPECT_TRUE(GameHall->GameSelect->ButtonOfGame(4)->IsShowing());
    // Everyone is in the Lobby room, and Maja's table is listed.
    EXPECT_EQ(Chat->CurrentRoom()->Users->RowCount(), 5);

    LobbyLinks.ShowOptions();
    ASSERT_TRUE(Run([] { return Optionsform->Visible(); }, 2000));
    Click(Optionsform, Optionsform->CloseButton);
    ASSERT_TRUE(Run([] { return !Optionsform->Visible(); }, 2000));

    // The server gave day 1: a closed door stands in the lobby; it opens with a click.
    TCalendarday* door = nullptr;
    ASSERT_TRUE(Run([&] {
        door = Calendar->DaySlot(1).Door;
        return door && door->Button && door->Button->IsShowing();
    }, 2000));
    Click(Chatform, door->Button);
    Idle(4000);
    EXPECT_TRUE(door->Opened);
    NothingWentWrong();

    Chatform->Close();
    ASSERT_TRUE(Run([&] { return !exits.empty(); }, 5000)) << testing::PrintToString(boxes);
    EXPECT_EQ(exits, std::vector<int>{0});
    EXPECT_TRUE(Recorded("logoff Rita"));
    EXPECT_EQ(ErrorLog(), "");
}

// What the options window sets lasts into the next start: the sound in Options.ini, on the
// disk within the second, the switches the server keeps and the face with the demo lobby,
// which sends them back at the next logon.
TEST_F(DemoLobbyFlow, EachOptionSetInTheWindowIsThereAtTheNextStart) {
    LoggedOn();
    struct Case {
        const char* what;
        TCheck* TOptionsform::*box;
        std::int32_t state;  // the state set, from the one a new user has
    };
    const Case kCases[] = {
        {"the sounds off", &TOptionsform::SoundCheck, 0},
        {"the rich graphics on", &TOptionsform::GfxCheck, 1},
        {"the friend status on", &TOptionsform::FriendStatusCheck, 1},
        {"strangers' tells ignored", &TOptionsform::IgnoreTellCheck, 1},
        {"the second face", &TOptionsform::BoyFaces, 1},
    };
    LobbyLinks.ShowOptions();
    ASSERT_TRUE(Run([] { return Optionsform->Visible(); }, 2000));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        TCheck* box = Optionsform->*c.box;
        EXPECT_NE(box->State(), c.state) << "a new user has it already";
        Click(Optionsform, box);
        Idle(200);
        EXPECT_EQ(box->State(), c.state);
    }
    Click(Optionsform, Optionsform->CloseButton);
    ASSERT_TRUE(Run([] { return !Optionsform->Visible(); }, 2000));
    Idle(1500);
    EXPECT_EQ(TInifile(scratch / "Options.ini").ReadString("Generel", "SoundOn", ""), "False");
    NothingWentWrong();

    Restart();
    LobbyLinks.ShowOptions();
    ASSERT_TRUE(Run([] { return Optionsform->Visible(); }, 2000));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ((Optionsform->*c.box)->State(), c.state);
    }
    EXPECT_FALSE(SoundEnabled);
    EXPECT_EQ(OptionBits, TOptionsform::GfxOption | TOptionsform::FriendStatusOption | TOptionsform::IgnoreTellOption);
    Click(Optionsform, Optionsform->CloseButton);
    ASSERT_TRUE(Run([] { return !Optionsform->Visible(); }, 2000));
    NothingWentWrong();
}

// Every caption of the game bar, with its player count (as the demo lobby gives it, and of
// two digits), and the tournament button's with its count, reads in full on the hall's page.
TEST_F(DemoLobbyFlow, TheGameBarsCaptionsReadInFullOnTheHallsPage) {
    LoggedOn();
    for (const std::int32_t players : {-1, 12}) {
        for (std::int32_t i = 0; i < GameHall->Count(); ++i) {
            TGame& type = *GameHall->GetGame(i);
            SCOPED_TRACE(type.Name + (players < 0 ? "" : ", " + std::to_string(players) + " players"));
            if (players >= 0) GameHall->GameSelect->SetCaption(type.Number, type.Name, players);
            TGameButton* button = GameHall->GameSelect->ButtonOfGame(type.Number);
            ASSERT_NE(button, nullptr);
            ASSERT_NE(button->CaptionText(), nullptr);
            EXPECT_EQ(button->CaptionText()->Text().rfind(type.Name, 0), 0u) << button->CaptionText()->Text();
            EXPECT_EQ(Unreadable(button->CaptionText(), button->AbsRect()), "") << button->CaptionText()->Text();
        }
    }
    SCOPED_TRACE("the tournaments");
    ASSERT_NE(GameHall->TourPageButton->CaptionText(), nullptr);
    EXPECT_EQ(Unreadable(GameHall->TourPageButton->CaptionText(), ShownHallPage()), "")
        << GameHall->TourPageButton->CaptionText()->Text();
    NothingWentWrong();
}

// The button that starts my table reads in full in both its words: "Play alone" while
// nobody is chosen, "Accept" once a joiner is.
TEST_F(DemoLobbyFlow, TheAcceptButtonsCaptionReadsInFullBeforeAndAfterAJoinerIsChosen) {
    LoggedOn();
    CreateTable(4);
    TGame& yatzy = *GameHall->FindGame(4);
    ASSERT_TRUE(Run([&] { return yatzy.JoinsList->RowCount() > 0 && GameHall->JoinJaButton->IsShowing(); }, 5000));
    const struct {
        const char* word;
        bool chosen;
    } kCases[] = {{"JoinJaSingle", false}, {"JoinJa", true}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.word);
        if (c.chosen) yatzy.ToggleJoiner(0);
        Idle(100);
        ASSERT_NE(GameHall->JoinJaButton->CaptionText(), nullptr);
        EXPECT_EQ(GameHall->JoinJaButton->Caption(), GetLangText("Games", c.word));
        EXPECT_EQ(Unreadable(GameHall->JoinJaButton->CaptionText(), ShownHallPage()), "")
            << GameHall->JoinJaButton->Caption();
    }
    Click(Chatform, GameHall->DelButton);
    ASSERT_TRUE(Run([&] { return yatzy.OwnTableRow() < 0; }, 5000));
    NothingWentWrong();
}

// Each type's own table plays to what was picked in its play-to menu: Create, the pick, the
// table the demo lobby opens and the game it starts, which is then left.
TEST_F(DemoLobbyFlow, EachTypesTablePlaysToThePickOfItsMenu) {
    LoggedOn();
    struct Case {
        std::int32_t game;
        const char* pick;  // the menu item's caption
        std::int64_t playTo;
        const char* level;
    };
    const Case kCases[] = {
        {1, "3 games", 3, ""},   {2, "11 points", 11, ""}, {3, "5 games", 5, ""},
        {4, "3 games", 3, ""},   {5, "5 games", 5, ""},    {6, "4 games", 4, ""},
        {7, "6 Canyon", 6, "Canyon"},                      {8, "100 points", 100, ""},
        {9, "3 games", 3, ""},   {10, "5 games", 5, ""},   {11, "2 games", 2, ""},
        {12, "3 games", 3, ""},  {18, "300 points", 300, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE("game " + std::to_string(c.game) + ", " + c.pick);
        Choose(c.game);
        TGame& type = *GameHall->FindGame(c.game);
        Click(Chatform, GameHall->CreateButton);
        ASSERT_TRUE(Run([&] { return type.PlayToMenu->IsOpen() && !type.PlayToMenu->IsOpening(); }, 2000));
        TRollover* item = nullptr;
        for (std::int32_t i = 0; i < type.PlayToMenu->ItemCount(); ++i)
            if (type.PlayToMenu->GetItem(i)->Caption() == c.pick) item = type.PlayToMenu->GetItem(i);
        ASSERT_NE(item, nullptr);
        Click(Chatform, item);
        const std::string opened = "table Rita opened, play to " + std::to_string(c.playTo);
        ASSERT_TRUE(Run([&] { return Recorded(opened) && type.OwnTableRow() >= 0; }, 5000)) << testing::PrintToString(Record());
        EXPECT_EQ(type.CreatedList->GetCellText(2, type.OwnTableRow()), std::to_string(c.playTo));

        // Alone where the game allows it, else with the joiners it needs at least.
        const std::size_t games = RecordedStartingWith("game over: ");
        const std::int32_t joiners = type.MinPlayers - 1;
        ASSERT_TRUE(Run([&] { return type.JoinsList->RowCount() >= joiners; }, 5000));
        for (std::int32_t row = 0; row < joiners; ++row) type.ToggleJoiner(row);
        ASSERT_TRUE(Run([&] { return GameHall->JoinJaButton->IsShowing(); }, 2000));
        Click(Chatform, GameHall->JoinJaButton);
        ASSERT_TRUE(Run([] { return GameHall->ActiveGame != nullptr; }, 5000)) << testing::PrintToString(Record());
        EXPECT_EQ(GameHall->ActiveGame->Matchlength, c.playTo);
        EXPECT_EQ(GameHall->ActiveGame->Level, c.level);
        const auto all = Record();
        const auto started = std::find_if(all.rbegin(), all.rend(), [](const std::string& l) { return l.rfind("game started: ", 0) == 0; });
        ASSERT_NE(started, all.rend());
        EXPECT_TRUE(started->ends_with(", play to " + std::to_string(c.playTo))) << *started;
        // A while of the game (Quadrel's and Puzzle's level picked), then its window's close.
        Run([] { return false; }, 2000, [&] { PlayMyMove(); });
        GameHall->ActiveGame->LeaveGame();
        ASSERT_TRUE(Run([&] { return GameHall->ActiveGame == nullptr && RecordedStartingWith("game over: ") > games; }, 5000))
            << (GameHall->ActiveGame != nullptr) << testing::PrintToString(Record()) << testing::PrintToString(boxes);
        Idle(500);
    }
    NothingWentWrong();
}

// Maja's open table, joined and played to its end; the demo users' running table watched on
// the Watch page, then left.
TEST_F(DemoLobbyFlow, JoinMajasTableAndWatchARunningTable) {
    LoggedOn();
    Choose(4);
    TGame& yatzy = *GameHall->FindGame(4);
    ASSERT_TRUE(Run([&] { return yatzy.CreatedList->RowCount() == 1; }, 2000));
    Click(Chatform, GameHall->JoinButton);
    PlayToTheEnd();
    ASSERT_TRUE(Run([&] { return yatzy.CreatedList->RowCount() == 1; }, 5000)) << "Maja's table is open again";
    EXPECT_EQ(RecordedStartingWith("game over: left"), 0u);
    NothingWentWrong();

    Click(Chatform, Chatform->MenuBar->GetTab(TChatform::PagePreviews));
    TGame* watched = nullptr;
    ASSERT_TRUE(Run([&] {
        for (std::int32_t i = 0; i < GameHall->Count() && !watched; ++i)
            if (GameHall->GetGame(i)->RunningList && GameHall->GetGame(i)->RunningList->RowCount() > 0)
                watched = GameHall->GetGame(i);
        return watched != nullptr;
    }, 5000)) << "no running table";
    GameHall->WatchTable(watched->RunningList->GetCellText(0, 0), false);
    ASSERT_TRUE(Run([] { return !GameHall->Previews.empty() && GameHall->Previews.front()->Game; }, 5000));
    Idle(20000);
    GameHall->LeavePreview(GameHall->Previews.front());
    Idle(1000);
    EXPECT_TRUE(Recorded("watching stopped"));
    NothingWentWrong();
}

// Every door of the demo calendar hides on its place: inside it, over no control or caption
// of its window (the chat's doors over each menu page in turn, the Watch page's with a table
// watched, a game's in its window while the game runs), and a click opens it.
TEST_F(DemoLobbyFlow, EveryDoorOfTheCalendarStandsClearOfTheControlsAndOpens) {
    // The most a colour channel steps from a pixel to its neighbour on a plain background.
    constexpr std::int32_t kPlainStep = 16;
    LoggedOn();
    // Given one day at a time, every day comes as a closed door.
    for (std::int32_t day = 2; day <= TCalendar::Days; ++day) SetCalendarDay(day, false);
    std::map<std::string, std::vector<std::int32_t>> places;
    for (std::int32_t day = 1; day <= TCalendar::Days; ++day) places[Calendar->DaySlot(day).Place].push_back(day);
    std::set<const TMygfx*> doors;
    for (std::int32_t day = 1; day <= TCalendar::Days; ++day) {
        const TCalendarday* door = Calendar->DaySlot(day).Door;
        ASSERT_NE(door, nullptr);
        doors.insert(door->Button);
        doors.insert(door->Picture);
    }
    // The elements of the window that the door's rectangle covers: those showing, and the web
    // views, whose pages show whenever the server sends one; the place, what holds it and a
    // backdrop as large as the place aside.
    const auto covered = [&](const TMygfx* surface, const TRect& rect) {
        std::set<const TMygfx*> holders;
        const TMygfx* root = surface;
        for (; root->Parent(); root = root->Parent()) holders.insert(root);
        holders.insert(root);
        const TRect place = surface->AbsRect();
        std::vector<std::string> found;
        std::function<void(const TMygfx*)> walk = [&](const TMygfx* element) {
            for (const TMygfx* child : element->Children()) {
                if (doors.count(child)) continue;
                const bool webView = dynamic_cast<const TBrowser*>(child) != nullptr && !child->HiddenByParent();
                if (!child->IsShowing() && !webView) continue;
                const TRect& r = child->AbsRect();
                const bool backdrop = IntersectRect(r, place) == place;
                if (!holders.count(child) && !backdrop && RectsOverlap(r, rect))
                    found.push_back(std::string(typeid(*child).name()) + " " + std::to_string(r.Left) + "," +
                                    std::to_string(r.Top) + "-" + std::to_string(r.Right) + "," + std::to_string(r.Bottom));
                if (child->IsShowing()) walk(child);
            }
        };
        walk(root);
        return found;
    };
    // The window as it shows without the doors: a caption, a line or a picture drawn in a
    // background under a door shows as a step between neighbouring pixels there, which a
    // smooth background never makes.
    const auto roughness = [](const platform::PixelImage& image, const TRect& rect) {
        std::int32_t most = 0;
        for (std::int32_t y = rect.Top; y < rect.Bottom; ++y)
            for (std::int32_t x = rect.Left; x < rect.Right; ++x)
                for (const int shift : {0, 8, 16}) {
                    const auto c = static_cast<std::int32_t>((image.at(x, y) >> shift) & 0xFF);
                    if (x + 1 < rect.Right)
                        most = std::max(most, std::abs(c - static_cast<std::int32_t>((image.at(x + 1, y) >> shift) & 0xFF)));
                    if (y + 1 < rect.Bottom)
                        most = std::max(most, std::abs(c - static_cast<std::int32_t>((image.at(x, y + 1) >> shift) & 0xFF)));
                }
        return most;
    };
    const auto checkDays = [&](const std::vector<std::int32_t>& days, TForm* form, TMygfx* surface,
                               const std::string& state) {
        for (const std::int32_t day : days) Calendar->DaySlot(day).Door->Button->Hide();
        windows.paintAll();
        const platform::PixelImage shown = platform::ComposeWithPages(platform::HeadlessWindowSystem::of(form->Window()), web);
        for (const std::int32_t day : days) Calendar->DaySlot(day).Door->Button->Show();
        for (const std::int32_t day : days) {
            SCOPED_TRACE("day " + std::to_string(day) + state);
            const TCalendarday* door = Calendar->DaySlot(day).Door;
            ASSERT_TRUE(door->Button && door->Button->IsShowing() && door->Surface == surface) << "the door is not there";
            const TRect rect = door->Button->AbsRect();
            EXPECT_EQ(IntersectRect(rect, surface->AbsRect()), rect) << "the door reaches out of its place";
            ASSERT_EQ(rect.Width() * rect.Height(), door->Width * door->Height) << "the door is cut";
            EXPECT_EQ(covered(surface, rect), std::vector<std::string>{});
            EXPECT_LE(roughness(shown, rect), kPlainStep) << "the door hides a caption or picture of the background";
        }
    };
    for (const auto& [place, days] : places) {
        SCOPED_TRACE(place);
        TForm* form = Chatform;
        TMygfx* surface = nullptr;
        if (place == "chat") {
            surface = Chatform->Painter;
            for (std::int32_t page = 1; page <= Chatform->MenuBar->TabCount(); ++page) {
                Click(Chatform, Chatform->MenuBar->GetTab(page));
                Idle(300);
                checkDays(days, form, surface, ", menu page " + std::to_string(page));
            }
        } else if (place == "preview") {
            surface = Chatform->Menu2;
            Click(Chatform, Chatform->MenuBar->GetTab(TChatform::PagePreviews));
            ASSERT_TRUE(Run([] { return GameHall->EmbeddedPreview->Game && GameHall->EmbeddedPreview->TableImage; }, 10000));
            Idle(1000);
            checkDays(days, form, surface, "");
        } else if (place == "friends") {
            surface = Chatform->Menu3;
            Click(Chatform, Chatform->MenuBar->GetTab(TChatform::PageUsers));
            Idle(300);
            checkDays(days, form, surface, "");
        } else if (place == "options") {
            LobbyLinks.ShowOptions();
            ASSERT_TRUE(Run([] { return Optionsform->Visible(); }, 2000));
            form = Optionsform;
            surface = Optionsform->Painter;
            checkDays(days, form, surface, "");
        } else {
            ASSERT_EQ(place.rfind("game", 0), 0u) << "a place no window has";
            Click(Chatform, Chatform->MenuBar->GetTab(TChatform::PageHall));
            Choose(std::atoi(place.c_str() + 4));
            Click(Chatform, GameHall->SingleplayerButton);
            ASSERT_TRUE(Run([] { return GameHall->ActiveGame != nullptr; }, 5000));
            Idle(2000);
            form = GameHall->ActiveGame->Form;
            surface = GameHall->ActiveGame->Screen;
            checkDays(days, form, surface, "");
        }
        for (const std::int32_t day : days) {
            SCOPED_TRACE("day " + std::to_string(day));
            TCalendarday* door = Calendar->DaySlot(day).Door;
            if (!door->Button || !door->Button->IsShowing()) continue;
            Click(form, door->Button);
            EXPECT_TRUE(Run([&] { return door->Opened; }, 1000)) << "the click did not open the door";
        }
        if (form == Optionsform) Click(Optionsform, Optionsform->CloseButton);
        if (GameHall->ActiveGame) GameHall->ActiveGame->LeaveGame();
        ASSERT_TRUE(Run([] { return !GameHall->ActiveGame && !Optionsform->Visible(); }, 5000));
    }
    Idle(4000);
    for (std::int32_t day = 1; day <= TCalendar::Days; ++day)
        EXPECT_TRUE(Recorded("calendar day " + std::to_string(day) + " opened")) << day;
    NothingWentWrong();
}

// The tournament of the demo lobby on the Tours page: joined, it starts with its sound and a
// status line asks for ready; ready, its round starts a table with the sound again, the round
// is played to its end and the tournament ends with its notice and chat line, making room for
// the next one.
TEST_F(DemoLobbyFlow, TheTournamentIsJoinedPlaysItsRoundAndEnds) {
    LoggedOn();
    const auto roomHas = [](const std::string& text) {
        const auto& lines = Chat->CurrentRoom()->RawLines;
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    // The lobby tells of it in the room.
    EXPECT_TRUE(roomHas(FillPlaceholderValues(GetLangText("Games", "TourInfoAdded"), {GameHall->FindGame(4)->Name + "(1)", ""})));
    Choose(4);
    Click(Chatform, GameHall->TourPageButton);
    ASSERT_TRUE(Run([] { return GameHall->TourList->IsShowing() && GameHall->TourList->RowCount() == 1; }, 2000))
        << "the Tours page lists " << GameHall->TourList->RowCount() << " tournaments";
    EXPECT_EQ(GameHall->TourPageButton->Caption(), GameHall->Texts.TourPage + " (1)");
    EXPECT_EQ(GameHall->TourList->GetCellText(0, 0), GameHall->Texts.TourAsap);
    EXPECT_EQ(GameHall->TourList->GetCellText(2, 0), "1 / 2");
    const auto statusLines = [] {
        std::vector<std::string> lines;
        for (std::int32_t row = 0; row < GameHall->TourStatus->RowCount(); ++row)
            lines.push_back(GameHall->TourStatus->GetCellText(1, row));
        return lines;
    };
    EXPECT_EQ(statusLines(), std::vector<std::string>{GameHall->Texts.TourStatusJoin});
    const auto fanfares = [this] {
        const auto started = sound.Started();
        return std::count(started.begin(), started.end(), "Tournement.wav");
    };

    Click(Chatform, GameHall->TourJa);
    ASSERT_TRUE(Run([] { return GameHall->TourReady->IsShowing(); }, 2000)) << testing::PrintToString(statusLines());
    EXPECT_TRUE(Recorded("tournament 1 joined by Rita"));
    EXPECT_EQ(GameHall->TourList->GetCellText(0, 0), GameHall->Texts.TourStarted);
    EXPECT_EQ(statusLines(), std::vector<std::string>{FillPlaceholders("1", GameHall->Texts.TourStatusNotReady)});
    EXPECT_EQ(fanfares(), 1) << "the start of a tournament I take part in";

    Click(Chatform, GameHall->TourReady);
    ASSERT_TRUE(Run([] { return GameHall->ActiveGame != nullptr; }, 5000)) << testing::PrintToString(Record());
    EXPECT_EQ(fanfares(), 2) << "the round's start";
    EXPECT_EQ(statusLines(), std::vector<std::string>{GameHall->Texts.TourStatusPlaying});
    const std::string round = "Round 1 of " + GameHall->FindGame(4)->Name + "(P:1;ID:1) has started";
    EXPECT_TRUE(roomHas(round));
    EXPECT_EQ(GameHall->ActiveGame->GameType->Number, 4);
    PlayToTheEnd();

    ASSERT_TRUE(Run([] { return GameHall->FindTour(2) != nullptr; }, 5000)) << testing::PrintToString(Record());
    Idle(1000);
    const bool won = Recorded("tournament 1 over: won");
    EXPECT_TRUE(won || Recorded("tournament 1 over: lost")) << testing::PrintToString(Record());
    const std::string notice =
        ": " + FillPlaceholders(won ? "1,2" : "1", won ? GameHall->Texts.TourInfoWon : GameHall->Texts.TourInfoOut);
    EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [&](const std::string& box) {
        return box.size() > notice.size() && box.compare(box.size() - notice.size(), notice.size(), notice) == 0;
    })) << testing::PrintToString(boxes);
    EXPECT_TRUE(roomHas("The tournament " + GameHall->FindGame(4)->Name + "(P:1;ID:1) is over"));
    // The finished one has gone; the next waits for its players.
    EXPECT_EQ(GameHall->FindTour(1), nullptr);
    EXPECT_EQ(GameHall->TourList->RowCount(), 1);
    EXPECT_EQ(GameHall->TourPageButton->Caption(), GameHall->Texts.TourPage + " (1)");
    NothingWentWrong();
}

// The hall's Help button opens the demo lobby's page of how to play: a row for every game
// type of the hall with its name and players, where the demo lobby offers it (the start
// button for a hall game, Create for the tables it runs, Join for Maja's, Alone where the
// game plays offline) and how it is played; the chosen game's row stands out.
TEST_F(DemoLobbyFlow, TheHelpButtonShowsHowToPlayEveryGame) {
    LoggedOn();
    Choose(4);
    Click(Chatform, GameHall->HelpButton);
    ASSERT_EQ(webWindows.size(), 1u);
    const std::string address = webWindows.front();
    ASSERT_EQ(address.rfind(webHost->Address() + "/help/index.php?", 0), 0u) << address;
    const platform::HttpReply page = platform::MakeCurlHttpClient()->Get(address);
    ASSERT_TRUE(page.ok) << page.error;
    ASSERT_EQ(page.status, 200);
    std::set<std::string> tables;
    for (const demolobby::DemoGameInfo& g : demolobby::DemoGames())
        if (!g.hallStart) tables.insert(std::to_string(g.number));
    for (std::int32_t i = 0; i < GameHall->Count(); ++i) {
        const TGame& type = *GameHall->GetGame(i);
        SCOPED_TRACE(type.Name);
        const std::string id = "<tr id=\"game" + std::to_string(type.Number) + "\"";
        const std::size_t at = page.body.find(id);
        ASSERT_NE(at, std::string::npos);
        const std::string row = page.body.substr(at, page.body.find("</tr>", at) - at);
        EXPECT_NE(row.find("<b>" + type.Name + "</b>"), std::string::npos) << row;
        const std::string players = type.MinPlayers == type.MaxPlayers
                                        ? std::to_string(type.MinPlayers)
                                        : std::to_string(type.MinPlayers) + " to " + std::to_string(type.MaxPlayers);
        EXPECT_NE(row.find("<td>" + players + "</td>"), std::string::npos) << row;
        EXPECT_EQ(row.find("Alone") != std::string::npos, type.PlaysOffline) << row;
        EXPECT_EQ(row.find("start button") != std::string::npos, type.HallGame) << row;
        EXPECT_EQ(row.find("Create") != std::string::npos, tables.count(std::to_string(type.Number)) == 1) << row;
        EXPECT_EQ(row.find("Join Maja's") != std::string::npos, type.Number == 4) << row;
        EXPECT_EQ(row.find("class=\"chosen\"") != std::string::npos, type.Number == 4) << row;
    }
    Idle(500);
    NothingWentWrong();
}

// Each action of the menu a click on a user opens reaches its end with the demo lobby's
// users: the player information shows the player and a game type's statistics, a friend
// says yes at once and is listed until the user drops him, an ignored user is listed until
// forgiven, a private room and a forum open with the other user, who comes when invited, and
// the room is left again.
TEST_F(DemoLobbyFlow, EachActionOfAUsersMenuReachesItsEnd) {
    LoggedOn();
    webWindows.clear();
    const auto room = [](std::int32_t kind, const std::string& caption) -> TChatroom* {
        for (std::int32_t i = 0; i < Chat->RoomCount(); ++i) {
            TChatroom* r = Chat->GetRoom(i);
            if (r->Kind == kind && r->Caption == caption) return r;
        }
        return nullptr;
    };
    const auto inRoom = [&](std::int32_t kind, const std::string& caption, const std::string& user) {
        const TChatroom* r = room(kind, caption);
        return r && r->FindUserAnyCase(user) >= 0;
    };
    struct Case {
        const char* user;
        const char* what;
        TUserAction action;
        bool contact;  // offered only to a user with contact
        std::function<bool()> done;
    };
    const Case kCases[] = {
        {"Maja", "Info", TUserAction::Info, false, [&] { return !infoWindows.empty() && infoWindows.back().rfind("Maja: ", 0) == 0; }},
        {"Maja", "Profile", TUserAction::Profile, false, [&] { return webWindows.size() == 1; }},
        {"Rita", "Info", TUserAction::Info, false, [&] { return infoWindows.size() == 2 && infoWindows.back().rfind("Rita: ", 0) == 0; }},
        {"Olek", "Friend", TUserAction::Friend, true, [] { return FindFriendRow("Olek") >= 0; }},
        {"Olek", "Mail", TUserAction::Mail, false, [&] { return webWindows.size() == 2; }},
        {"Olek", "NotFriend", TUserAction::NotFriend, false, [] { return FindFriendRow("Olek") < 0; }},
        {"Ines", "Ignore", TUserAction::Ignore, false, [] { return IsOnIgnoreList("Ines"); }},
        {"Ines", "Unignore", TUserAction::Unignore, false, [] { return !IsOnIgnoreList("Ines"); }},
        {"Tarmo", "Private", TUserAction::Private, true, [&] { return inRoom(0, "Tarmo", "Tarmo") && Chat->CurrentRoom() == room(0, "Tarmo"); }},
        {"Maja", "Forum", TUserAction::Forum, true, [&] { return inRoom(1, "Rita", "Maja") && Chat->CurrentRoom() == room(1, "Rita"); }},
        {"Olek", "Forum", TUserAction::Forum, true, [&] { return inRoom(1, "Rita", "Olek"); }},
        {"Olek", "LeaveRoom", TUserAction::LeaveRoom, false, [&] { return !room(1, "Rita"); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.what) + " " + c.user);
        if (c.contact) {
            EXPECT_TRUE(CanContact(c.user)) << "the menu offers it only to a user with contact";
        }
        TargetUser = c.user;
        RunUserAction(c.action);
        EXPECT_TRUE(Run(c.done, 4000));
    }
    // The profile and the mail open pages of the demo's web host that say what the game hall's
    // server would show.
    ASSERT_EQ(webWindows.size(), 2u);
    const char* pages[][2] = {{"/user/profile.php", "<h1>Maja</h1>"}, {"/user/mail.php", "<h1>Mail</h1>"}};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(webWindows[i]);
        EXPECT_EQ(webWindows[i].rfind(webHost->Address() + pages[i][0] + "?", 0), 0u);
        const platform::HttpReply page = platform::MakeCurlHttpClient()->Get(webWindows[i]);
        ASSERT_TRUE(page.ok) << page.error;
        EXPECT_EQ(page.status, 200);
        EXPECT_NE(page.body.find(pages[i][1]), std::string::npos) << page.body;
        EXPECT_NE(page.body.find("game hall's server"), std::string::npos) << page.body;
    }
    ASSERT_EQ(infoWindows.size(), 2u);
    for (const std::string& shown : infoWindows) {
        SCOPED_TRACE(shown);
        EXPECT_NE(shown.find(GameHall->GetGame(0)->Name + " "), std::string::npos);
        // As the demo's Top 100 page says: nobody has played here yet.
        EXPECT_NE(shown.find(" 0 games, place 0, score 1500"), std::string::npos);
    }
    const std::string accepted = ": " + FillPlaceholderValues(GetLangText("Message", "Friendaccept"), {"Olek"});
    EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [&](const std::string& box) { return box.ends_with(accepted); }))
        << testing::PrintToString(boxes);
    Idle(500);
    NothingWentWrong();
}

// The hall's buttons that used to open a blank window or an empty page each show what they
// are for: Top 100 and Rating a page of the demo lobby's web host about the chosen game that
// says what needs the game hall's server, Tours the tournament the demo lobby runs.
TEST_F(DemoLobbyFlow, TopHundredRatingAndToursShowWhatTheyAreFor) {
    LoggedOn();
    struct Case {
        const char* name;
        TRollover* TGames::*button;
        const char* path;  // the web host's page, none for a page of the hall
        const char* says;
    };
    const Case cases[] = {
        {"Top 100", &TGames::Top100Button, "/hiscore/top.php", "<h1>Top 100: Yatzy</h1>"},
        {"Rating", &TGames::RatingButton, "/hiscore/rating.php", "<h1>Rating: Yatzy</h1>"},
        {"Tours", &TGames::TourPageButton, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Choose(4);
        webWindows.clear();
        Click(Chatform, GameHall->*c.button);
        if (!c.path) {
            ASSERT_TRUE(Run([] { return GameHall->TourList->IsShowing(); }, 2000));
            EXPECT_EQ(GameHall->TourList->RowCount(), 1);
            ASSERT_EQ(GameHall->TourStatus->RowCount(), 1) << "its status line";
            EXPECT_TRUE(GameHall->TourJa->IsShowing());
            // The line is read whole, and neither list lies over the other or the buttons.
            const std::string line = GameHall->TourStatus->GetCellText(1, 0);
            EXPECT_LE(GameHall->TourStatus->TextWidth(line), GameHall->TourStatus->ColumnWidth(1)) << line;
            const TRect& list = GameHall->TourList->AbsRect();
            const TRect& status = GameHall->TourStatus->AbsRect();
            EXPECT_FALSE(RectsOverlap(list, status));
            for (TMygfx* button : {static_cast<TMygfx*>(GameHall->TourJa), static_cast<TMygfx*>(GameHall->TourPageButton)}) {
                EXPECT_FALSE(RectsOverlap(list, button->AbsRect()));
                EXPECT_FALSE(RectsOverlap(status, button->AbsRect()));
            }
            continue;
        }
        ASSERT_EQ(webWindows.size(), 1u);
        ASSERT_EQ(webWindows.front().rfind(webHost->Address() + c.path + "?", 0), 0u) << webWindows.front();
        const platform::HttpReply page = platform::MakeCurlHttpClient()->Get(webWindows.front());
        ASSERT_TRUE(page.ok) << page.error;
        EXPECT_EQ(page.status, 200);
        EXPECT_NE(page.body.find(c.says), std::string::npos) << page.body;
        EXPECT_NE(page.body.find("<td>Maja</td>"), std::string::npos) << "the demo's players";
        EXPECT_NE(page.body.find("game hall's server"), std::string::npos) << "what needs the real server";
    }
    Idle(500);
    NothingWentWrong();
}

// The flows of one game, the registry's number: a game that is registered with a game of its
// own and that the demo lobby runs is walked, the others are skipped. A table game: Create,
// the demo users come and are accepted, each seat named in the window as the log names it,
// and the game is played to its end; then Alone, its offline game against the computer; then
// Play alone, where one may play it alone. A hall game: its start button opens the hall, a
// round bought runs on the demo's clock, the window's close leaves it; then Alone, the game's
// own hall played offline to a round's scores.
class DemoLobbyGameFlow : public DemoLobbyFlow, public testing::WithParamInterface<std::int32_t> {};

TEST_P(DemoLobbyGameFlow, EveryFlowOfTheGameEndsWithoutAnError) {
    const std::optional<demolobby::DemoGameInfo> game = PlayableGame(GetParam());
    if (!game) GTEST_SKIP() << "game " << GetParam() << " is not played in the demo lobby yet";
    const demolobby::DemoGameInfo& g = *game;
    LoggedOn();
    Choose(g.number);
    if (g.hallStart) {
        GameHall->StartHallGame(g.number);
        ASSERT_TRUE(Run([] { return GameHall->ActiveGame != nullptr; }, 5000)) << testing::PrintToString(Record());
        // The next round, bought.
        const auto buy = [&](THallGame& hallGame) {
            ASSERT_TRUE(Run([&] { return hallGame.BuyButton && hallGame.BuyButton->IsShowing(); }, 5000));
            Click(hallGame.Form, hallGame.BuyButton);
        };
        const bool ownHall = dynamic_cast<THallGame*>(GameHall->ActiveGame) != nullptr;
        if (auto* hallGame = dynamic_cast<THallGame*>(GameHall->ActiveGame)) buy(*hallGame);
        for (int i = 0; i < 160 && GameHall->ActiveGame; ++i) {
            demoLobby.Conversation().Advance(1000);
            Idle(1000);
        }
        ASSERT_NE(GameHall->ActiveGame, nullptr);
        GameHall->ActiveGame->LeaveGame();
        ASSERT_TRUE(Run([] { return GameHall->ActiveGame == nullptr; }, 5000));
        NothingWentWrong();
        if (!ownHall) return;

        // Alone: the game's own hall with the computer's users, a round bought and played to
        // its scores, then the window's close.
        Click(Chatform, GameHall->SingleplayerButton);
        ASSERT_TRUE(Run([] { return GameHall->ActiveGame != nullptr; }, 2000)) << "Alone started nothing";
        auto* alone = dynamic_cast<THallGame*>(GameHall->ActiveGame);
        ASSERT_NE(alone, nullptr);
        EXPECT_TRUE(alone->IsTest);
        buy(*alone);
        ASSERT_TRUE(Run([&] { return alone->State() == THallGame::Running; }, 60000));
        EXPECT_TRUE(alone->Bought);
        ASSERT_TRUE(Run([&] { return alone->State() == THallGame::Waiting; }, 200000)) << "the round's scores came";
        EXPECT_GE(alone->Top10->List().IndexOf(alone->GetPlayer(1)->Name), 0);
        alone->LeaveGame();
        ASSERT_TRUE(Run([] { return GameHall->ActiveGame == nullptr; }, 5000));
        NothingWentWrong();
        return;
    }

    // My own table, with the demo users in its seats.
    CreateTable(g.number);
    AcceptJoiners(g.number, g.joiners);
    ASSERT_TRUE(Run([] { return GameHall->ActiveGame != nullptr; }, 5000)) << testing::PrintToString(Record());
    ExpectSeatsNamedAsLogged();
    const bool known = KnowsHowToPlay(*GameHall->ActiveGame);
    PlayToTheEnd();
    ASSERT_TRUE(Run([&] { return RecordedStartingWith("game over: ") == 1; }, 5000));
    if (known) {
        EXPECT_EQ(RecordedStartingWith("game over: left"), 0u) << "played to its end: " << testing::PrintToString(Record());
    }
    Idle(1000);
    NothingWentWrong();

    // Alone: the game offline against the computer, a while, then the window's close.
    Click(Chatform, GameHall->SingleplayerButton);
    ASSERT_TRUE(Run([] { return GameHall->ActiveGame != nullptr; }, 2000)) << "Alone started nothing";
    EXPECT_TRUE(GameHall->ActiveGame->IsTest);
    PlayAWhile();
    NothingWentWrong();

    // Play alone: my own table started without joiners, where the game allows it.
    if (GameHall->FindGame(g.number)->MinPlayers != 1) return;
    const std::size_t started = RecordedStartingWith("game started: ");
    CreateTable(g.number);
    ASSERT_TRUE(Run([&] { return GameHall->JoinJaButton->IsShowing(); }, 5000));
    EXPECT_EQ(GameHall->JoinJaButton->Caption(), GetLangText("Games", "JoinJaSingle"));
    Click(Chatform, GameHall->JoinJaButton);
    ASSERT_TRUE(Run([&] { return RecordedStartingWith("game started: ") > started; }, 5000)) << testing::PrintToString(Record());
    ASSERT_TRUE(Run([] { return GameHall->ActiveGame != nullptr; }, 5000));
    EXPECT_FALSE(GameHall->ActiveGame->IsTest);
    ExpectSeatsNamedAsLogged();
    PlayAWhile();
    Idle(1000);
    NothingWentWrong();
}

// Every registered type, three to a suite: each suite is a process of its own, so the games'
// flows share the machine's cores.
std::string GameName(const testing::TestParamInfo<std::int32_t>& info) { return "Game" + std::to_string(info.param); }
INSTANTIATE_TEST_SUITE_P(Games1To3, DemoLobbyGameFlow, testing::Range(1, 4), GameName);
INSTANTIATE_TEST_SUITE_P(Games4To6, DemoLobbyGameFlow, testing::Range(4, 7), GameName);
INSTANTIATE_TEST_SUITE_P(Games7To9, DemoLobbyGameFlow, testing::Range(7, 10), GameName);
INSTANTIATE_TEST_SUITE_P(Games10To12, DemoLobbyGameFlow, testing::Range(10, 13), GameName);
INSTANTIATE_TEST_SUITE_P(Games13To15, DemoLobbyGameFlow, testing::Range(13, 16), GameName);
INSTANTIATE_TEST_SUITE_P(Games16To18, DemoLobbyGameFlow, testing::Range(16, 19), GameName);

}  // namespace

}  // namespace demo_lobby_flow_test
