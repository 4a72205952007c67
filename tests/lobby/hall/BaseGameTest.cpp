/*
 * Tests TBaseGame, the base of the lobby's game windows, through the fixture's probe game and
 * probe player. The tests cover seat names, the wrong-control text and its box, banner slot
 * numbers, the game's pack and window, leaving in the middle of a call, sending over the lobby
 * connection, the server's clock, loading pictures and files, cached sounds, and the preview of a
 * watched game. Own games are created with table 0 and then started. Watched games take the table
 * number of a preview pushed onto hall->Previews. Counters such as TProbeGame::Freed persist
 * between tests, so the tests compare differences rather than absolute values.
 */
#include "lobby/hall/BaseGame.h"

#include "core/Exception.h"
#include "core/MyMem.h"
#include "core/MyPack.h"
#include "core/MyTimer.h"
#include "gfx/Components.h"
#include "gfx/MessageUnit.h"
#include "lobby/calendar/Calendar.h"
#include "lobby/hall/GamePreview.h"
#include "lobby/net/Client.h"
#include "lobby/net/LobbyGlobals.h"
#include "platform/EventLoop.h"
#include "platform/SoundRecording.h"
#include "platform/SystemMessage.h"
#include "tests/lobby/hall/GameFixture.h"
#include "tests/support/PackBuilder.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/WaveImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace base_game_test {

namespace {

class BaseGame : public test::GameFixture {
protected:
    // The games go before the preview they may be watching on.
    ~BaseGame() override { hall.reset(); }

    // My own game of type 4 (four seats), started.
    test::TProbeGame* StartOwn(std::int32_t players = 2) {
        // The type is registered only once, so StartOwn may be called twice in one test, as
        // GetTimeRunsOnTheServersClockWhenConnected does.
        if (!hall->FindGame(4)) ProbeType(4, 1, 4);
        // The player count goes second and the table last; table 0 means my own game, not a
        // watched one.
        TBaseGame* game = hall->CreateGame(*hall->FindGame(4), players, 1, 1, 3, "", 0);
        game->Start();
        // dynamic_cast gives null if the hall made some other type, and the tests' ASSERT_NE
        // catches that.
        return dynamic_cast<test::TProbeGame*>(game);
    }
    // A watched game of type 4 at table 3, on a preview in the lobby window.
    test::TProbeGame* StartWatched() {
        if (!hall->FindGame(4)) ProbeType(4, 1, 4);
        preview.Surface = lobbyPainter;
        preview.Table = 3;
        hall->Previews.push_back(&preview);
        // Table 3 equals preview.Table, so the game attaches to that preview as a watched one. It
        // is not started here, so a test can name seats before Start.
        TBaseGame* game = hall->CreateGame(*hall->FindGame(4), 2, 1, 1, 3, "", 3);
        return dynamic_cast<test::TProbeGame*>(game);
    }
    bool PackOpen(const std::string& name) const {
        // Scans every open pack by name, so a test can see a game's pack open with the game and
        // close with it.
        for (std::int32_t i = 0; i < Mypacks().PackCount(); ++i)
            if (Mypacks().PackAt(i).GetPackName() == name) return true;
        return false;
    }

    TGamePreview preview;
};

TEST(TBasePlayer, OneCharacterBelowTenIsAComputerPlayer) {
    struct Case {
        std::string name;
        bool computer;
        std::string shown;
    };
    // Without a language file AIName is empty: the number alone follows the blank.
    const std::vector<Case> cases{
        {"\x03", true, " 2"},
        {"\x09", true, " 8"},
        {"A", false, "A"},
        {"\x0a", false, "\x0a"},
        {"\x03\x03", false, "\x03\x03"},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TProbePlayer player;
        // IsComputer starts at the opposite value, so the check proves SetName sets it both to
        // true and to false.
        player.IsComputer = !c.computer;
        player.SetName(c.name);
        EXPECT_EQ(c.computer, player.IsComputer);
        EXPECT_EQ(c.shown, player.Name);
        EXPECT_TRUE(player.Changes.empty());  // the seat had no name before
    }
    test::TProbePlayer player;
    player.SetName("Alice");
    player.SetName("\x02");
    player.SetName("Bob");
    // Each rename records "old>new" as the names are shown. "\x02" is shown as " 1", which gives
    // "Alice> 1" and then " 1>Bob".
    EXPECT_EQ((std::vector<std::string>{"Alice> 1", " 1>Bob"}), player.Changes);
}

TEST(TBaseGame, WrongControlTextInBothSpellings) {
    struct Case {
        std::uint8_t code;
        std::string rest;
        TWrongControlSpelling spelling;
        std::string text;
    };
    // Without a rest only the code line appears. With one, the rest's first byte follows as a
    // number and the whole rest follows the net-string label, with the spelling choosing the
    // capitals. Byte 0xff reads 255, so the byte is taken as unsigned.
    const std::vector<Case> cases{
        {200, "", TWrongControlSpelling::Subcontrol, "Wrong control: 200"},
        {200, "", TWrongControlSpelling::SubControl, "Wrong control: 200"},
        {7, "\x05xy", TWrongControlSpelling::Subcontrol, "Wrong control: 7\rSubcontrol: 5\rNetstring: \x05xy"},
        {7, "\x05xy", TWrongControlSpelling::SubControl, "Wrong control: 7\rSubControl: 5\rNetString: \x05xy"},
        {0, std::string("\xff", 1), TWrongControlSpelling::Subcontrol, "Wrong control: 0\rSubcontrol: 255\rNetstring: \xff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.text, WrongControlText(c.code, c.rest, c.spelling));
    }
}

TEST(TBaseGame, BannerSlotsOfTheGameTypes) {
    struct Case {
        std::int32_t game;
        std::uint8_t first, count;
    };
    // Each triple gives the type, its first slot and its count of slots. For example, type 2 holds
    // slots 4 to 6 and type 4 starts at 7 right after; types 1, 7, 17 and 18 have none.
    const std::vector<Case> cases{{2, 4, 3},  {4, 7, 3},  {5, 10, 3}, {6, 13, 1}, {8, 14, 2},  {9, 18, 1},
                                  {10, 19, 1}, {11, 20, 1}, {12, 21, 1}, {13, 22, 1}, {16, 25, 1}, {1, 0, 0},
                                  {7, 0, 0},  {17, 0, 0}, {18, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game);
        const TBannerSlots slots = GameBannerSlots(c.game);
        EXPECT_EQ(c.first, slots.First);
        EXPECT_EQ(c.count, slots.Count);
    }
}

TEST_F(BaseGame, AGameOpensItsPackAndWindowAndClosingTheWindowFreesAll) {
    auto* game = StartOwn();
    ASSERT_NE(nullptr, game);
    // The pack's name is built from the type number, so type 4 opens Data4.pac.
    EXPECT_TRUE(PackOpen("Data4.pac"));
    ASSERT_NE(nullptr, game->Screen);
    EXPECT_EQ("4_Screen", game->Screen->Name());
    // The window takes the background's size and shows once the game has started.
    EXPECT_EQ(64, game->Form->Width());
    EXPECT_EQ(48, game->Form->Height());
    EXPECT_TRUE(game->Form->Visible());
    EXPECT_EQ(1u, game->Screens.size());
    EXPECT_TRUE(game->GameFileExists("Screen.r32"));
    EXPECT_FALSE(game->GameFileExists("Nothing.r32"));
    const int freed = test::TProbeGame::Freed;
    // Closing the form frees the game exactly once, clears hall->ActiveGame and closes Data4.pac.
    game->Form->Close();
    EXPECT_EQ(freed + 1, test::TProbeGame::Freed);
    EXPECT_EQ(nullptr, hall->ActiveGame);
    EXPECT_FALSE(PackOpen("Data4.pac"));
}

TEST_F(BaseGame, AGameLeavingInsideItsMessageHandlerGoesOnlyAfterTheCall) {
    auto* game = StartOwn();
    game->LeaveOnMessage = true;
    test::TProbeGame::LeftWhileAlive = false;
    const int freed = test::TProbeGame::Freed;
    // With LeaveOnMessage set, the probe asks to leave inside its handler, and LeftWhileAlive
    // records that it was still whole at that moment.
    game->ReceiveGameMessage("\x15");
    // Inside the call the game was asked to go but stayed whole; it went once the call
    // had returned.
    EXPECT_TRUE(test::TProbeGame::LeftWhileAlive);
    EXPECT_EQ(freed + 1, test::TProbeGame::Freed);
    EXPECT_EQ(nullptr, hall->ActiveGame);
}

TEST_F(BaseGame, AGameLeavingWhileItsScreenIsBuiltIsNeverShown) {
    ProbeType(4, 1, 4);
    TBaseGame* made = hall->CreateGame(*hall->FindGame(4), 1, 1, 1, 1, "", 0);
    auto* game = dynamic_cast<test::TProbeGame*>(made);
    // The probe leaves while Start builds its screen. Start must still return, with the game freed
    // once and never made active.
    game->LeaveWhileBuilding = true;
    const int freed = test::TProbeGame::Freed;
    game->Start();
    EXPECT_EQ(freed + 1, test::TProbeGame::Freed);
    EXPECT_EQ(nullptr, hall->ActiveGame);
}

TEST_F(BaseGame, SendGameFramesCode71TheGameNumberAndThePayload) {
    ConnectLobby();
    auto* game = StartOwn();
    ASSERT_EQ(net, game->Client);
    // Each game send arrives as 'G', the byte 4 and the payload unchanged, so the 7-byte payload
    // becomes 9 bytes. The banner hit 7 and the click 8 arrive as "a" and "b" followed by the slot
    // byte.
    game->SendGame(">");
    game->SendGame(std::string("\x08hello\x01", 7));
    game->SendBannerHit(7);
    game->SendBannerClick(8);
    ASSERT_TRUE(test::PumpUntil([&] { return server->MessageCount() >= 4; }));
    EXPECT_EQ((std::vector<std::string>{std::string("G\x04>"), std::string("G\x04\x08hello\x01", 9), "a\x07", "b\x08"}),
              ServerMessages());
}

TEST_F(BaseGame, AWatchedGameSendsNothingAndSaysSoOverTheLobby) {
    ConnectLobby();
    auto* game = StartWatched();
    ASSERT_NE(nullptr, game);
    EXPECT_TRUE(game->IsPreview());
    EXPECT_EQ(game, preview.Game);
    EXPECT_EQ(nullptr, hall->ActiveGame);
    // The send buffer's size is taken before the send and compared after it, to prove nothing was
    // queued for the watched game.
    const std::int32_t buffered = net->SendBuffer().GetSize();
    // The fixture answers the box so that SendGame can return; the box's text ends with the
    // payload.
    AnswerNextBox(lobbyPainter);
    game->SendGame("x");
    EXPECT_EQ((std::vector<std::string>{"Preview should not be sending? - x"}), boxTexts);
    EXPECT_EQ(buffered, net->SendBuffer().GetSize());
    game->Release();
    // Release unlinks the preview from its game and removes it from hall->Previews.
    EXPECT_EQ(nullptr, preview.Game);
    EXPECT_TRUE(hall->Previews.empty());
}

TEST_F(BaseGame, GetTimeRunsOnTheServersClockWhenConnected) {
    auto* offline = StartOwn();
    EXPECT_EQ(nullptr, offline->Client);
    // Without a client, GetTime is the local millisecond clock.
    EXPECT_EQ(GetMilliseconds(), offline->GetTime());
    offline->Release();

    ConnectLobby();
    // The server answers the clock request with 987654321. After that, GetTime adds local elapsed
    // time, so 250 ms later it reads 987654571.
    server->SetClockAnswers({987654321});
    net->RequestTime();
    ASSERT_TRUE(test::PumpUntil([&] { return net->ClockSamples() >= 1; }));
    auto* game = StartOwn();
    // The virtual clock stood still between the request and the answer.
    EXPECT_EQ(987654321, game->GetTime());
    test::GfxClock().AdvanceMilliseconds(250);
    EXPECT_EQ(987654321 + 250, game->GetTime());
}

TEST_F(BaseGame, LoadGraphicSizesThePictureAndNamesAZeroSizeOne) {
    const std::string flat = scratch / "flat.pac";
    // 4_Flat is stored with width 0 and height 5, and the error text repeats both numbers.
    test::WriteFile(flat, test::PackBuilder().Graphic("4_Flat.r32", 0, 5, test::Bytes(4, 1)).File());
    Mypacks().Open(flat);
    auto* game = StartOwn();
    TPBitmap graphic;
    game->LoadGraphic("Screen", graphic);
    EXPECT_EQ(64, graphic.Width());
    EXPECT_EQ(48, graphic.Height());
    EXPECT_EQ(0x00300004u, graphic.Pixel(0, 0));
    try {
        game->LoadGraphic("Flat", graphic);
        ADD_FAILURE() << "a picture without pixels loaded";
    } catch (const Exception& e) {
        // A zero width throws Exception rather than loading. The message names the picture with
        // its type prefix but without the extension.
        EXPECT_STREQ("Failed to load gfx (4_Flat) - Width: 0,Height: 5", e.what());
    }
    Mypacks().Close(flat);
}

TEST_F(BaseGame, LoadGameFileReadsTheDiskThePacksOrEndsTheProgram) {
    WriteGamePack(4, {{"level.txt", test::ToBytes("from the game pack"), 0, 0}});
    const std::string lobbySounds = scratch / "sounds.pac";
    test::OpenPackOf(lobbySounds, {{"Tick.wav", test::ToBytes("RIFF lobby"), 0, 0}});
    const std::string onDisk = scratch / "track.trk";
    test::WriteFile(onDisk, test::ToBytes("from the disk"));
    auto* game = StartOwn();
    struct Case {
        std::string name, content;
    };
    // One name of each kind is found: a path on disk, a file in the game's pack, and a file in
    // another open pack such as the lobby's sounds.
    const std::vector<Case> cases{
        {onDisk, "from the disk"},
        {"level.txt", "from the game pack"},
        {"Tick.wav", "RIFF lobby"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMymem stream;
        game->LoadGameFile(c.name, stream);
        EXPECT_EQ(c.content, std::string(stream.Bytes().begin(), stream.Bytes().end()));
    }
    // A missing name of each kind ends the program through platform::FatalExitRequested, with
    // caption "Error", the text "<name> not found!" and a nonzero code. The same text also goes to
    // the graphics message log.
    for (const std::string& missing : {std::string("Gone.txt"), scratch / "gone.trk", std::string("Gone.wav")}) {
        SCOPED_TRACE(missing);
        (void)test::TakeGfxMessages();
        TMymem stream;
        try {
            game->LoadGameFile(missing, stream);
            ADD_FAILURE() << "no end of the program";
        } catch (const platform::FatalExitRequested& e) {
            EXPECT_EQ("Error", e.caption);
            EXPECT_EQ(missing + " not found!", e.text);
            EXPECT_NE(0, e.code);
        }
        EXPECT_EQ((std::vector<std::string>{"Error: " + missing + " not found!"}), test::TakeGfxMessages());
    }
    Mypacks().Close(lobbySounds);
}

TEST_F(BaseGame, TheWrongControlBoxUsesTheGamesPicturesAndTheYesButtonAlone) {
    auto* game = StartOwn();
    std::vector<std::string> buttons;
    // ShowWrongControl does not return until its box is closed, so the checks run in a task posted
    // beforehand, which the loop runs while the box waits.
    platform::MainLoop().Post([&] {
        TMsgform* box = game->Screen->CurrentMsgform;
        ASSERT_NE(nullptr, box);
        EXPECT_EQ(4, box->GameId());
        EXPECT_EQ(0, box->Default());
        for (TRollover* b : box->Buttons()) buttons.push_back(std::to_string(b->Tag));
        boxTexts.push_back(box->Text()->Text());
        CloseMsgform(box);
    });
    game->ShowWrongControl(99, "\x02z", TWrongControlSpelling::SubControl);
    // The box offers a single button, mbYes, uses game 4's pictures and has default 0.
    EXPECT_EQ((std::vector<std::string>{std::to_string(mbYes)}), buttons);
    EXPECT_EQ((std::vector<std::string>{"Wrong control: 99\rSubControl: 2\rNetString: \x02z"}), boxTexts);
}

// Bad messages in a storm: the first shows its box, and while that box waits the others,
// from the game or the lobby, are written down instead of each opening a box of its own
// that processing would wait on. Once it is closed, the next one shows again.
TEST_F(BaseGame, AStormOfWrongControlsOpensOneBoxAndWritesDownTheRest) {
    auto* game = StartOwn();
    TMsgform* first = nullptr;
    int extraBoxes = 0, returned = 0;
    bool storming = true;
    std::string told;
    // Closes any box but the first, should one open: a box the storm opened would wait.
    std::function<void()> closer = [&] {
        for (TMygfx* child : game->Screen->Children())
            if (auto* box = dynamic_cast<TMsgform*>(child); box && box != first && box->Result() == 0) {
                ++extraBoxes;
                CloseMsgform(box);
            }
        if (storming) platform::MainLoop().Post(closer);
    };
    platform::MainLoop().Post([&] {
        first = game->Screen->CurrentMsgform;
        ASSERT_NE(nullptr, first);
        platform::MainLoop().Post(closer);
        // Stderr is captured because the written-down messages go there one line each: 40 from the
        // game and 1 from the lobby give 41 newlines.
        testing::internal::CaptureStderr();
        for (int i = 0; i < 40; ++i) {
            game->ShowWrongControl(static_cast<std::uint8_t>(100 + i), "\x01", TWrongControlSpelling::Subcontrol);
            ++returned;
        }
        (void)ShowOneWrongControlBox("Wrong control: 3", [&] { ++extraBoxes; });
        told = testing::internal::GetCapturedStderr();
        storming = false;
        CloseMsgform(first);
    });
    game->ShowWrongControl(99, "", TWrongControlSpelling::Subcontrol);
    EXPECT_EQ(returned, 40);
    EXPECT_EQ(extraBoxes, 0);
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 41) << told;
    // The written form joins the lines with " / " and writes the byte 1 as the escape \x01.
    EXPECT_NE(told.find("Wrong control: 100 / Subcontrol: 1 / Netstring: \\x01\n"), std::string::npos) << told;

    bool shownAgain = false;
    platform::MainLoop().Post([&] {
        shownAgain = game->Screen->CurrentMsgform != nullptr;
        if (shownAgain) CloseMsgform(game->Screen->CurrentMsgform);
    });
    // Once the first box has closed, a new wrong control opens a box again.
    game->ShowWrongControl(98, "", TWrongControlSpelling::Subcontrol);
    EXPECT_TRUE(shownAgain);
}

TEST_F(BaseGame, DestroyingAGameFreesOnlyItsOwnCachedSoundsAndLetsThemPlayOn) {
    const std::string sounds = scratch / "sounds.pac";
    // One short PCM wave is stored under three names: one with game 8's prefix, one whose name
    // merely contains "8_" after a 1, and one without a prefix.
    const test::Bytes wave = test::PcmWave(1, 8000, 8, 40);
    test::OpenPackOf(sounds, {{"8_Deal.wav", wave, 0, 0}, {"18_Chips.wav", wave, 0, 0}, {"Join.wav", wave, 0, 0}});
    platform::SoundRecording output;
    SetSoundOutput(&output);
    SoundEnabled = true;
    ProbeType(8, 1, 4);
    TBaseGame* game = hall->CreateGame(*hall->FindGame(8), 1, 1, 1, 1, "", 0);
    PlaySoundByName("18_Chips.wav");
    output.Finish();
    PlaySoundByName("Join.wav");
    output.Finish();
    game->PlaySound("8_Deal.wav");
    ASSERT_EQ(3, SoundCache()->Count());
    ASSERT_TRUE(output.IsPlaying());
    // Release drops only 8_Deal.wav. 18_Chips.wav stays, so the match is on the leading type
    // prefix, not on any occurrence of "8_".
    game->Release();
    ASSERT_EQ(2, SoundCache()->Count());
    EXPECT_EQ(-1, SoundCache()->IndexOf("8_Deal.wav"));
    EXPECT_GE(SoundCache()->IndexOf("18_Chips.wav"), 0);
    EXPECT_GE(SoundCache()->IndexOf("Join.wav"), 0);
    // The game's sound was neither stopped nor cut short.
    EXPECT_TRUE(output.IsPlaying());
    const auto& requests = output.Requests();
    EXPECT_TRUE(std::none_of(requests.begin(), requests.end(),
                             [](const auto& r) { return r.kind == platform::SoundRecording::Request::Kind::Stop; }));
    // The last request is the game's wave itself, which is still playing.
    EXPECT_EQ(wave, requests.back().image);
    SoundEnabled = false;
    SetSoundOutput(nullptr);
    Mypacks().Close(sounds);
}

TEST_F(BaseGame, AWatchedGameFillsItsPreviewsPlayerList) {
    UseLayout("[Games]\r\nPeekPlayers=boxfont,0,0,60,10\r\n");
    // The preview's player list is built from the layout's PeekPlayers entry.
    auto* list = new TMultilist(lobbyPainter, 4, "Games", "PeekPlayers");
    preview.PlayerList = list;
    auto* game = StartWatched();
    ASSERT_NE(nullptr, game);
    game->GetPlayer(1)->SetName("Alice");
    game->GetPlayer(1)->Info = "1500";
    game->GetPlayer(2)->SetName("\x03");
    game->Start();
    // Start leaves a watched game's window hidden.
    EXPECT_FALSE(game->Form->Visible());
    ASSERT_EQ(2, list->RowCount());
    // Each name in the list carries a two-character icon: the byte 1, then GameIconBase plus the
    // type 4.
    const std::string icon = std::string(1, '\x01') + static_cast<char>(GameIconBase + 4);
    EXPECT_EQ("1", list->GetCell(0, 0));
    EXPECT_EQ(icon + "Alice", list->GetCell(1, 0));
    EXPECT_EQ("1500", list->GetCell(2, 0));
    EXPECT_EQ("0 / 3", list->GetCell(3, 0));
    // The second row holds seat 2's computer name with the same icon.
    EXPECT_EQ(icon + "Computer 2", list->GetCell(1, 1));
    // A later name shows in the list, the row keeping its icon.
    game->GetPlayer(1)->SetName("Alicia");
    EXPECT_EQ(icon + "Alicia", list->GetCell(1, 0));
    game->Release();
    // The preview forgot its game and emptied its list.
    EXPECT_EQ(0, list->RowCount());
    FreeObject(list);
}

TEST_F(BaseGame, AWatchedGamesSurfacesDrawTheirRectanglesIntoTheTableImage) {
    TGame& type = ProbeType(4, 1, 4);
    type.PeekBitmap = TMybitmap::CreateNamed("Peek_4");
    // Each rectangle maps a source area onto a place in the table picture. Group 0 serves the
    // game's first screen and group 1 the screen added later. The third argument, true, becomes
    // SkipTransparent on the overlay.
    type.PreviewRects.push_back(TShrinkRect::Create({0, 0, 64, 48}, {0, 0, 16, 12}, false));
    type.PreviewGroups.push_back(0);
    type.PreviewRects.push_back(TShrinkRect::Create({0, 0, 10, 10}, {20, 0, 25, 5}, true));
    type.PreviewGroups.push_back(1);
    type.PreviewRects.push_back(TShrinkRect::Create({0, 0, 10, 10}, {30, 0, 35, 5}, false));
    type.PreviewGroups.push_back(1);
    auto* game = StartWatched();
    ASSERT_NE(nullptr, game);
    ASSERT_NE(nullptr, preview.TableImage);
    // At [Games] Peek, a copy of the type's table picture.
    EXPECT_EQ(5, preview.TableImage->Left());
    EXPECT_EQ(6, preview.TableImage->Top());
    EXPECT_NE(type.PeekBitmap.get(), preview.TableImage->Bitmap());
    // The game's screen draws its overlays into the preview's table image, one overlay per
    // rectangle of group 0.
    EXPECT_EQ(preview.TableImage, game->Screen->OverlayTarget());
    ASSERT_EQ(1u, game->Screen->Overlays().size());
    EXPECT_EQ((TRect{0, 0, 16, 12}), game->Screen->Overlays()[0]->DestRect);
    TMyImage* second = TMyImage::Create(game->Screen, 10, 10);
    game->AddScreen(second);
    // The screen added later gets both rectangles of group 1, in the order they were pushed.
    ASSERT_EQ(2u, second->Overlays().size());
    EXPECT_TRUE(second->Overlays()[0]->SkipTransparent);
    EXPECT_EQ((TRect{30, 0, 35, 5}), second->Overlays()[1]->DestRect);
    EXPECT_FALSE(game->IsPreviewLive());  // the table image is not showing
    FreeObject(second);
    game->Release();
    // Releasing the game frees the table image and clears the preview's pointer to it.
    EXPECT_EQ(nullptr, preview.TableImage);
}

}  // namespace

}  // namespace base_game_test
