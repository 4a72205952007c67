/*
 * Builds the world the hall's game tests run in. It makes a scratch program folder holding a game
 * pack for each of games 1 to 18, plus a lobby picture pack, layout and language ini files kept in
 * memory, and a shown 300 x 200 lobby form whose painter becomes the global LobbyPainter. The
 * constructor sets process globals: sound off, the exe folder, LayoutFile, LanguageFile and
 * LobbyPainter. The destructor undoes them, freeing the hall before the connection and the server.
 * Tests add probe types with ProbeType and may swap the layout with UseLayout. AnswerNextBox
 * answers message boxes, and ConnectLobby and ServerMessages reach a loopback lobby server.
 */
#include "tests/lobby/hall/GameFixture.h"

#include "core/MyMem.h"
#include "core/MyPack.h"
#include "core/MyStrings.h"
#include "gfx/Components.h"
#include "gfx/MessageUnit.h"
#include "lobby/net/Client.h"
#include "lobby/net/LobbyGlobals.h"
#include "platform/EventLoop.h"
#include "tests/support/GfxFixtures.h"
#include "tests/support/PumpUntil.h"

#include <map>

namespace test {

namespace {

// Glyph height in pixels; the glyph body below holds 223 * 8 pixels.
constexpr int kFontHeight = 8;

// Every character one pixel wide, so a text is as wide as it is long.
void AddThinFont(const std::string& name) {
    // The font list outlives a fixture, so a font added by an earlier test in the run is kept as
    // it is.
    if (EnsureFonts().FindFont(name)) return;
    std::map<unsigned char, int> advances;
    // Characters 33 to 255 make the 223 glyphs passed to FromEntry.
    for (int c = 33; c <= 255; ++c) advances[static_cast<unsigned char>(c)] = 1;
    EnsureFonts().Add(TMyfont::FromEntry(name, 223, kFontHeight,
                                         F32Body(1, advances, std::vector<std::uint32_t>(223 * kFontHeight, 0x00FFFFFF))));
}

// Pixels are written four bytes each, lowest byte first, so 0x00203040 becomes 40 30 20 00 and a 2
// x 1 picture is 8 bytes.
std::vector<std::uint8_t> SolidBody(int w, int h, std::uint32_t pixel) {
    std::vector<std::uint8_t> body;
    for (int i = 0; i < w * h; ++i)
        for (int b = 0; b < 4; ++b) body.push_back(static_cast<std::uint8_t>(pixel >> (8 * b)));
    return body;
}

PackEntry SolidEntry(const std::string& name, int w, int h, std::uint32_t pixel) {
    return {name, SolidBody(w, h, pixel), w, h};
}

}  // namespace

GameFixture::GameFixture() {
    // The sound setting is saved for the destructor; the exe folder is pointed at the scratch
    // folder so packs written there are the ones loaded.
    savedSound_ = SoundEnabled;
    SoundEnabled = false;
    SetExeFolder(scratch.Path());
    AddThinFont("boxfont");
    AddThinFont("fontxmas");
    // Every game number gets its pack before any game exists; a test needing more pictures calls
    // WriteGamePack again with extra entries.
    for (std::int32_t n = 1; n <= 18; ++n) WriteGamePack(n);

    std::vector<Picture> lobby{Solid("0_Message.r32", 100, 60, 0x00203040), Solid("0_mbOkon.r32", 20, 8, 0x00A0A0A0),
                               Solid("0_mbOkof.r32", 20, 8, 0x00808080), Solid("Calendar.r32", 16, 16, 0x00405060),
                               Solid("Peek_4.r32", 40, 30, 0x00112233)};
    // The scroll bar of the preview's player list.
    for (const char* part : {"upon", "upof", "doon", "doof"}) lobby.push_back(Solid(std::string("List") + part + ".r32", 6, 6, 0x00808000));
    lobby.push_back(Solid("Listbar.r32", 4, 4, 0x00909000));
    // Each calendar picture's colour differs by its day, so XMas1 to XMas25 can be told apart.
    for (int day = 1; day <= 25; ++day)
        lobby.push_back(Solid("XMas" + std::to_string(day) + ".r32", 12, 10, 0x00100000u + std::uint32_t(day)));
    OpenPictures("lobby.pac", lobby);

    // The lobby's own box uses prefix 0_. Each game N adds an N_ box with a Yes button and an
    // N_Close button in section GameN. For N = 4 that is 4_Messagetext=2,2,58,... through
    // 4_mbYes=0,30,false, then [Game4] with 4_Close=50,2,false.
    baseLayout_ =
        "[Games]\r\nPeek=5,6\r\n"
        "[Message]\r\n0_Messagetext=2,2,98,0,0,boxfont\r\n0_From=2,20,0,0,0,boxfont\r\n"
        "0_Fromtext=2,30,0,0,0,boxfont\r\n0_mbOk=0,40,false\r\n";
    for (std::int32_t n = 1; n <= 18; ++n) {
        const std::string k = std::to_string(n) + "_";
        baseLayout_ += k + "Messagetext=2,2,58,0,0,boxfont\r\n" + k + "From=2,20,0,0,0,boxfont\r\n" + k +
                       "Fromtext=2,30,0,0,0,boxfont\r\n" + k + "mbYes=0,30,false\r\n";
    }
    for (std::int32_t n = 1; n <= 18; ++n)
        baseLayout_ += "[Game" + std::to_string(n) + "]\r\n" + std::to_string(n) + "_Close=50,2,false\r\n";
    // Must follow the loops above, since UseLayout parses baseLayout_ as it stands.
    UseLayout("");
    // Only games 4 and 7 get names; AIName gives computer seats names such as "Computer 2".
    language_ = TInifile::CreateFromStream(
        ToBytes("[Games]\r\nAIName=Computer\r\n[Game4]\r\nGamename=Yatzy\r\n[Game7]\r\nGamename=Racing\r\n"));
    LanguageFile = language_.get();

    // The hall is made last, once the form, painter and ini globals are in place.
    lobbyForm = NewForm(0, 0, 300, 200);
    lobbyPainter = NewPainter(lobbyForm);
    lobbyForm->Show();
    LobbyPainter = lobbyPainter;
    hall = std::make_unique<TGames>();
}

GameFixture::~GameFixture() {
    // The games first: they reach the connection, the lobby painter and the packs.
    hall.reset();
    // Pumping after each release lets queued work run while what it may still touch exists; the
    // connection is freed only after the games' work, and the server only after the connection's.
    PumpPending();
    if (net) FreeObject(net);
    net = nullptr;
    LobbyNet = nullptr;
    PumpPending();
    server.reset();
    LobbyPainter = nullptr;
    // Cleared here, before the unique_ptr members that own the ini objects are destroyed after
    // this body, so the globals never name freed files.
    LayoutFile = nullptr;
    LanguageFile = nullptr;
    ResetSounds();
    SoundEnabled = savedSound_;
    SetExeFolder("");
}

void GameFixture::WriteGamePack(std::int32_t number, const std::vector<PackEntry>& extra) {
    // The file is DataN.pac in the scratch folder; extra entries follow the six standard pictures.
    TMypack pack("", scratch / ("Data" + std::to_string(number) + ".pac"));
    std::vector<PackEntry> entries{SolidEntry("Screen.r32", 64, 48, 0x00300000u + std::uint32_t(number)),
                                   SolidEntry("Closeon.r32", 8, 8, 0x00C0C0C0),
                                   SolidEntry("Closeof.r32", 8, 8, 0x00909090),
                                   SolidEntry("Message.r32", 60, 40, 0x00203040),
                                   SolidEntry("mbYeson.r32", 10, 6, 0x00A0A0A0),
                                   SolidEntry("mbYesof.r32", 10, 6, 0x00808080)};
    entries.insert(entries.end(), extra.begin(), extra.end());
    for (const PackEntry& entry : entries) {
        TMymem mem;
        // Each body is copied into a TMymem and added with its width and height; nothing reaches
        // disk before Save.
        mem.WriteBuffer(entry.body.data(), static_cast<std::int32_t>(entry.body.size()));
        pack.AddFile(entry.name, mem, entry.width, entry.height);
    }
    pack.Save();
}

void GameFixture::UseLayout(const std::string& extraLines) {
    // Cleared before the old ini is replaced, so LayoutFile never names a freed object.
    LayoutFile = nullptr;
    layout_ = TInifile::CreateFromStream(ToBytes(baseLayout_ + extraLines));
    LayoutFile = layout_.get();
}

TGame& GameFixture::ProbeType(std::int32_t number, std::int32_t minPlayers, std::int32_t maxPlayers) {
    // Register may place the type anywhere in the hall's order; the returned reference is the one
    // to configure.
    TGame& type = hall->Register(number);
    type.GameClass = &MakeGame<TProbeGame>;
    type.PlayerClass = &MakePlayer<TProbePlayer>;
    type.MinPlayers = minPlayers;
    type.MaxPlayers = maxPlayers;
    return type;
}

void GameFixture::AnswerNextBox(TPaint* painter) {
    // Posted to the main loop so it runs once the box is up and the loop is pumped. If no box is
    // current by then it does nothing. The answer is the first button's tag, or 0 for a box
    // without buttons.
    platform::MainLoop().Post([this, painter] {
        TMsgform* box = painter->CurrentMsgform;
        if (!box) return;
        boxTexts.push_back(box->Text()->Text());
        box->SetResult(box->Buttons().empty() ? 0 : static_cast<std::uint8_t>(box->Buttons().front()->Tag));
        CloseMsgform(box);
    });
}

void GameFixture::ConnectLobby() {
    const ConnectionSettings settings = LoadConnectionSettings();
    LoopbackLobbyServer::Options options;
    // The server does not answer keep-alives; the Tnet made here is freed with FreeObject in the
    // destructor.
    options.answerKeepAlive = false;
    server = std::make_unique<LoopbackLobbyServer>(settings, options);
    net = new Tnet();
    ConnectLobbyNet(*net, settings, server->Port());
}

// Empty until ConnectLobby has made a server.
std::vector<std::string> GameFixture::ServerMessages() const { return server ? server->Messages() : std::vector<std::string>{}; }

}  // namespace test
