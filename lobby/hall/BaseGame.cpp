/*
 * Implements the shared life of game objects and seat objects. The constructor opens the game's
 * pack, takes a watched table's preview, makes one seat object per seat, then makes the window and
 * its main surface. If anything throws, Dismantle runs, and the destructor uses the same routine;
 * each undo step checks whether its part exists. Start then fills the preview's player list, or
 * stops the banner timer and the tournaments' ready flags, and builds the screen. Incoming
 * messages pass through ReceiveGameMessage under a CallGuard, outgoing ones through SendGame and
 * SendRaw. Free helpers format the Wrong control box and allow only one at a time, give banner
 * slot ranges and name computer seats.
 */
#include "lobby/hall/BaseGame.h"

#include "core/Exception.h"
#include "core/MyMem.h"
#include "core/MyPack.h"
#include "core/MyTimer.h"
#include "gfx/Components.h"
#include "gfx/MessageUnit.h"
#include "gfx/MyGfx.h"
#include "lobby/calendar/Calendar.h"
#include "lobby/hall/GamePreview.h"
#include "lobby/hall/Tour.h"
#include "lobby/net/Client.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/net/LobbyMessages.h"
#include "platform/SystemMessage.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

namespace {

std::string IconCell(std::int32_t icon) {
    // A cell prefix: byte 1, then the icon number as one byte. SetName looks for this two-byte
    // prefix to keep the icon. Only the low byte of the icon is kept, so numbers above 255 wrap.
    return std::string(1, '\x01') + static_cast<char>(static_cast<std::uint8_t>(icon));
}

// The calendar place a game of my own attaches its screen to: game 4 gives "game4".
std::string CalendarPlace(std::int32_t gameNumber) { return "game" + std::to_string(gameNumber); }

}  // namespace

// ---- TBasePlayer -----------------------------------------------------------------------

void TBasePlayer::SetName(const std::string& name) {
    // The old name is kept so NameChanged can be told; a first naming, with an empty old name, is
    // not reported.
    const std::string oldName = Name;
    // Only a one-character name can be a computer code; a longer name maps to 255 and counts as a
    // person. The single byte 3 sets IsComputer and gives AIName followed by " 2", the byte that
    // ComputerSeatName(2) makes.
    const auto code = name.size() == 1 ? static_cast<std::uint8_t>(name[0]) : std::uint8_t{255};
    if (code < 10) {
        IsComputer = true;
        Name = GetLangText("Games", "AIName") + " " + std::to_string(code - 1);
    } else {
        IsComputer = false;
        Name = name;
    }
    if (!oldName.empty()) NameChanged(oldName, Name);
    // Only a watched game whose preview has a player list shows names there; a game of my own
    // stops here.
    if (!Game || !Game->IsPreview() || !Game->Preview || !Game->Preview->PlayerList) return;
    TMultilist* list = Game->Preview->PlayerList;
    // Rows are found by the seat number text in column 0, as Start added them; a seat without a
    // row is left alone.
    const std::int32_t row = list->FindRow(0, std::to_string(Seat));
    if (row < 0) return;
    // The row keeps its icon (whose turn it is, or the player's own).
    const std::string cell = list->GetCell(1, row);
    // Keeps a leading byte 1 and the icon byte after it, as IconCell makes them, and puts the new
    // name after them.
    const std::string icon = cell.size() >= 2 && cell[0] == '\x01' ? cell.substr(0, 2) : std::string();
    list->SetCell(1, row, icon + Name);
}

// A hook for derived player classes; the base does nothing.
void TBasePlayer::NameChanged(const std::string& /*oldName*/, const std::string& /*newName*/) {}

// Seat n gives the single byte n + 1, which SetName turns back into n. Seats 1 to 8 give bytes 2
// to 9, below SetName's limit of 10.
std::string ComputerSeatName(std::int32_t seat) { return std::string(1, static_cast<char>(seat + 1)); }

// ---- Free routines ---------------------------------------------------------------------

std::string WrongControlText(std::uint8_t code, const std::string& rest, TWrongControlSpelling spelling) {
    std::string text = "Wrong control: " + std::to_string(code);
    if (rest.empty()) return text;
    const bool lower = spelling == TWrongControlSpelling::Subcontrol;
    text += "\r";
    text += lower ? "Subcontrol: " : "SubControl: ";
    // The rest's first byte is written as its number, 0 to 255. The whole rest, that byte
    // included, then follows on the last line.
    text += std::to_string(static_cast<std::uint8_t>(rest[0]));
    text += "\r";
    text += lower ? "Netstring: " : "NetString: ";
    text += rest;
    return text;
}

bool ShowOneWrongControlBox(const std::string& text, const std::function<void()>& show) {
    // One flag for the whole program, shared by the lobby and every game, since they all go
    // through this function.
    static bool open = false;
    if (open) {
        // Bytes from the server, written so that the line stays one line of text.
        std::string line;
        // At most 300 bytes are written. Carriage returns become " / " and other control bytes
        // become \x and two hex digits, so byte 7 appears as \x07.
        for (const char c : text.substr(0, 300)) {
            const auto b = static_cast<std::uint8_t>(c);
            if (b == '\r') {
                line += " / ";
            } else if (b < 32 || b == 127) {
                static constexpr char kHex[] = "0123456789ABCDEF";
                line += "\\x";
                line += kHex[b >> 4];
                line += kHex[b & 15];
            } else {
                line += c;
            }
        }
        std::fprintf(stderr, "Tavaline: not shown while a box of its kind is open: %s\n", line.c_str());
        return false;
    }
    // The flag is set before Show, which waits, so any box asked for while this one is up takes
    // the branch above.
    open = true;
    // The guard clears the flag when the function leaves, also when Show throws, so one failed box
    // does not block every later one.
    struct Reset {
        ~Reset() { open = false; }
        bool& open;
    } reset{open};
    show();
    return true;
}

TBannerSlots GameBannerSlots(std::int32_t gameNumber) {
    // Each game number maps to its first slot and its count: game 8 uses slots 14 and 15. Numbers
    // not listed give {0, 0}.
    switch (gameNumber) {
        case 2: return {4, 3};    // backgammon
        case 4: return {7, 3};    // Yatzy
        case 5: return {10, 3};   // Painted
        case 6: return {13, 1};   // Ludo
        case 8: return {14, 2};   // Spades
        case 9: return {18, 1};   // TripleYatzy
        case 10: return {19, 1};  // Yamb
        case 11: return {20, 1};  // PowerYatzy
        case 12: return {21, 1};  // SuperLudo
        case 13: return {22, 1};  // bingo
        case 14: return {23, 1};  // Pyramids
        case 15: return {24, 1};  // Zarvo
        case 16: return {25, 1};  // PyramidsPlus
        default: return {};
    }
}

// ---- TBaseGame -------------------------------------------------------------------------

TBaseGame::TBaseGame(const TGameParams& params) {
    // Everything runs inside try, so a throw after the pack is opened or the window is made is
    // undone by Dismantle and then passed on.
    try {
        EnsureGreatBitmap().SetProgress(0);
        GameNumber = params.GameNumber;
        packName_ = "Data" + std::to_string(GameNumber) + ".pac";
        Mypacks().Open(packName_, std::to_string(GameNumber));
        // Set only after Open has returned, so Dismantle closes only a pack that was opened.
        packOpen_ = true;

        GameType = params.GameType;
        Client = params.Client;
        Players = params.Players;
        PlayerNo = params.PlayerNo;
        Matchlength = params.Matchlength;
        Level = params.Level;
        Table = params.Table;
        Seed = params.Seed;
        IsTest = false;

        // Only a watched table of a known type takes a preview; FindPreview may find none, which
        // leaves Preview null.
        if (IsPreview() && GameType) {
            Preview = GameType->Hall().FindPreview(Table);
            if (Preview) {
                // Any earlier table image of that preview is freed. A new one is made only when
                // the type has a peek bitmap and the preview has a surface.
                FreeObject(Preview->TableImage);
                Preview->TableImage = nullptr;
                if (GameType->PeekBitmap && Preview->Surface) {
                    // A copy of its own: the surfaces are shrunk into it.
                    TMyImage* image = TMyImage::CreateFromBitmap(Preview->Surface, GameType->PeekBitmap.get(), true);
                    Preview->TableImage = image;
                    TLayoutEntry at("Games", "Peek");
                    const std::int32_t x = at.NextInt(0);
                    image->SetPosition(x, at.NextInt(0));
                    TGamePreview* preview = Preview;
                    // Captures the preview, not the game, and checks preview->Game on each click,
                    // so the menu pops up only while a game is on that preview.
                    image->OnClick = [preview](TMyImage* sender, std::int32_t, std::int32_t, bool& handled) {
                        if (!preview->Game || !sender->IsShowing() || !preview->Menu) return;
                        preview->Menu->Popup();
                        handled = true;
                    };
                    // The image is shown only while the player list is showing.
                    if (Preview->PlayerList && Preview->PlayerList->IsShowing()) image->Show();
                }
                // Marks the preview as taken by this game; Dismantle closes it only while this is
                // still so.
                Preview->Game = this;
            }
        }

        // A known type gets seats up to its maximum, not only the players at the table, so
        // GetPlayer answers for every seat 1..MaxPlayers; without a type, Players is used.
        const std::int32_t seats = GameType ? GameType->MaxPlayers : Players;
        for (std::int32_t seat = 1; seat <= seats; ++seat) {
            // The unique_ptr owns each new seat before push_back, so a throw there does not leak
            // it.
            std::unique_ptr<TBasePlayer> player(params.PlayerClass ? params.PlayerClass() : new TBasePlayer());
            player->Game = this;
            player->Seat = seat;
            PlayerList.push_back(std::move(player));
        }

        Form = new TForm();
        Form->OnClose = [this](TForm* sender, TCloseAction& action) { FormClose(sender, action); };
        if (GameType) Form->SetCaption(GameType->Name);
        Screen = new TPaint(Form, GameKey(GameNumber, "Screen"));
        // The main surface is registered like any other, so a watched game's preview rectangles
        // apply to it too.
        AddScreen(Screen);
        // Dismantle detaches with this same screen, so a game that goes cannot undo a newer game's
        // attach.
        if (!IsPreview() && Calendar) Calendar->AttachPlace(CalendarPlace(GameNumber), Screen);
    } catch (...) {
        // Dismantle copes with members still at their defaults; the exception then goes on to the
        // caller.
        Dismantle();
        throw;
    }
}

// Runs the same teardown as a failed constructor.
TBaseGame::~TBaseGame() { Dismantle(); }

void TBaseGame::Dismantle() {
    if (Form) {
        // Both handlers are cleared before the form is hidden, so no close or deactivate handler
        // runs on a game being taken apart.
        Form->OnClose = nullptr;
        Form->OnDeactivate = nullptr;
        Form->Hide();
    }
    TGames* hall = GameType ? &GameType->Hall() : nullptr;
    if (!IsPreview()) {
        // A newer game of mine that replaced this one keeps the lobby as it set it.
        const bool current = !hall || !hall->ActiveGame || hall->ActiveGame == this;
        if (current && BannerTimer) BannerTimer->SetEnabled(true);
        if (Calendar && Screen) Calendar->DetachPlace(CalendarPlace(GameNumber), Screen);
    } else if (Preview && hall && Preview->Game == this) {
        hall->ClosePreview(Preview);
    }
    Preview = nullptr;
    Screens.clear();
    // The hall's active game and its game hint are cleared only when the active game is this one.
    if (hall && hall->ActiveGame == this) {
        hall->ActiveGame = nullptr;
        FreeObject(hall->GameHint);
        hall->GameHint = nullptr;
    }
    // The seats are freed here; each one holds a pointer back to this game.
    PlayerList.clear();
    // The painter goes before its form.
    FreeObject(Screen);
    Screen = nullptr;
    FreeObject(Form);
    Form = nullptr;
    if (packOpen_) {
        Mypacks().Close(packName_);
        packOpen_ = false;
    }
    // Only this type's sounds; a sound still playing has its own copy of the wave.
    if (TSoundCache* cache = SoundCache()) {
        // This type's sound names start with N + "_", e.g. "4_". The loop runs backwards, so
        // deleting an entry does not shift the entries still to be checked.
        const std::string prefix = std::to_string(GameNumber) + "_";
        for (std::int32_t i = cache->Count() - 1; i >= 0; --i)
            if (cache->Name(i).compare(0, prefix.size(), prefix) == 0) cache->Delete(i);
    }
}

void TBaseGame::StartTestGame() { IsTest = true; }

void TBaseGame::LeaveGame() { Release(); }

void TBaseGame::Start() {
    // A game that leaves while its screen is built goes when this returns.
    CallGuard guard(*this);
    if (IsPreview()) {
        if (Preview && Preview->PlayerList) {
            TMultilist* list = Preview->PlayerList;
            // Four cells per seat: the seat number, the icon cell with the name, the info, then "0
            // / " and the match length, e.g. "0 / 7".
            for (std::int32_t seat = 1; seat <= Players; ++seat) {
                const TBasePlayer* player = GetPlayer(seat);
                (void)list->AddCell(std::to_string(seat));
                (void)list->AddCell(IconCell(GameIconBase + GameNumber) + (player ? player->Name : std::string()));
                (void)list->AddCell(player ? player->Info : std::string());
                (void)list->AddCell("0 / " + std::to_string(Matchlength));
            }
        }
    } else {
        // Banner rotation stays off while a game of my own runs; Dismantle turns it back on if
        // this game is still current.
        if (BannerTimer) BannerTimer->SetEnabled(false);
        if (GameType)
            for (const auto& tour : GameType->Hall().Tours)
                if (tour->Ready) tour->Ready = false;
    }
    BuildGameScreen();
    // The window is not shown when BuildGameScreen led to a release request; the guard then frees
    // the game on return.
    if (!IsPreview() && !ReleaseRequested() && Form) Form->Show();
}

void TBaseGame::ReceiveGameMessage(std::string payload) {
    // The payload is this call's own copy, so HandleNetMessage can consume it.
    CallGuard guard(*this);
    HandleNetMessage(payload);
}

void TBaseGame::SendGame(const std::string& payload) {
    if (IsPreview()) {
        MsgBox(LobbyPainter ? LobbyPainter : Screen, "Preview should not be sending? - " + payload, "System", MsgOk,
               mbOk);
        return;
    }
    // Without a connection nothing is sent. The game number goes as a single byte.
    if (Client) LobbyMessages::Send(*Client, LobbyMessages::Out::CurrentGame{static_cast<std::uint8_t>(GameNumber), payload});
}

void TBaseGame::SendRaw(const std::string& message) {
    // Empty messages are dropped.
    if (Client && !message.empty()) LobbyMessages::SendBuilt(*Client, message, false);
}

void TBaseGame::SendBannerHit(std::uint8_t slot) { SendRaw(LobbyMessages::Build(LobbyMessages::Out::Bannerhit{slot})); }

void TBaseGame::SendBannerClick(std::uint8_t slot) {
    SendRaw(LobbyMessages::Build(LobbyMessages::Out::Bannerclick{slot}));
}

void TBaseGame::PlaySound(const std::string& name) {
    if (!IsPreview()) PlaySoundByName(name);
}

void TBaseGame::StopSounds() {
    if (!IsPreview()) StopAllSounds();
}

// Without a connection the time comes from the local clock instead.
std::int64_t TBaseGame::GetTime() const { return Client ? Client->ServerTime() : GetMilliseconds(); }

bool TBaseGame::GameFileExists(const std::string& name) const { return Mypacks().Exists(GameKey(GameNumber, name)); }

void TBaseGame::LoadGraphic(const std::string& name, TPBitmap& graphic) {
    const std::string full = GameKey(GameNumber, name);
    const auto failed = [&full](std::int32_t width, std::int32_t height) {
        return Exception("Failed to load gfx (" + full + ") - Width: " + std::to_string(width) +
                         ",Height: " + std::to_string(height));
    };
    std::int32_t width = 0, height = 0;
    // When a .r32 entry exists, its stored size is checked first, so a zero-sized picture fails
    // before loading; the loaded bitmap is checked as well.
    const std::int32_t index = Mypacks().IndexOf(full + ".r32");
    if (index >= 0 && Mypacks().GetGfxSizeWords(index, width, height) && (width == 0 || height == 0))
        throw failed(width, height);
    graphic.LoadFromFile(full);
    if (graphic.Width() == 0 || graphic.Height() == 0) throw failed(graphic.Width(), graphic.Height());
}

void TBaseGame::LoadGameFile(const std::string& name, TMymem& stream) {
    // A name starting with '/' is a path on disk. If no regular file is there, the program goes to
    // the fatal exit without trying the packs.
    if (!name.empty() && name.front() == '/') {
        std::error_code error;
        if (std::filesystem::is_regular_file(name, error)) {
            (void)stream.LoadFromFile(name);  // an empty file reads as nothing
            return;
        }
    } else {
        // The game's own prefixed entry is tried first; a name holding ".wav" may then come from
        // the lobby pack without the prefix.
        if (Mypacks().AppendToStream(GameKey(GameNumber, name), stream)) return;
        // Sounds may come from the lobby's pack under their own names.
        if (name.find(".wav") != std::string::npos && Mypacks().AppendToStream(name, stream)) return;
    }
    // Reached when no source held the file.
    platform::FatalExit("Error", name + " not found!");
}

void TBaseGame::AddScreen(TMygfx* surface) {
    if (!surface) return;
    // The surface's index is its place in Screens before it is added. PreviewGroups chooses which
    // preview rectangles belong to it; the rectangles of group 0 go to the first surface. The loop
    // runs over the shorter of the two lists.
    const auto index = static_cast<std::int32_t>(Screens.size());
    if (IsPreview() && Preview && Preview->TableImage && GameType) {
        surface->SetOverlayTarget(Preview->TableImage);
        for (std::size_t i = 0; i < GameType->PreviewRects.size() && i < GameType->PreviewGroups.size(); ++i)
            if (GameType->PreviewGroups[i] == index)
                surface->AddOverlay(std::make_unique<TShrinkRect>(*GameType->PreviewRects[i]));
    }
    Screens.push_back(surface);
}

void TBaseGame::FormClose(TForm* /*sender*/, TCloseAction& /*action*/) { LeaveGame(); }

bool TBaseGame::IsPreviewLive() const {
    return IsPreview() && Preview && Preview->TableImage && Preview->TableImage->IsShowing() && !Preview->Replaying;
}

TBasePlayer* TBaseGame::GetPlayer(std::int32_t seat) const {
    // Seat numbers start at 1; 0, negative seats and seats past the list give null.
    if (seat < 1 || seat > static_cast<std::int32_t>(PlayerList.size())) return nullptr;
    return PlayerList[static_cast<std::size_t>(seat - 1)].get();
}

void TBaseGame::ShowWrongControl(std::uint8_t code, const std::string& rest, TWrongControlSpelling spelling) {
    if (!Screen) return;
    const std::string text = WrongControlText(code, rest, spelling);
    // The box is shown only if self still tests true and Screen is still set when Show runs.
    const TMyLink<TBaseGame> self(this);
    (void)ShowOneWrongControlBox(text, [&] {
        if (self && Screen) MsgBoxGame(Screen, text, "System", MsgYes, 0, GameNumber);
    });
}
