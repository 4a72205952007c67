#pragma once
#include "core/MyObject.h"
#include "gfx/Form.h"
#include "lobby/hall/Games.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The base classes of every game: TBaseGame, one object per played or watched table, and
// TBasePlayer, one object per seat. A game meets the lobby only through these: the hall
// makes it (TGames::CreateGame), hands it its messages (ReceiveGameMessage) and it talks
// back through SendGame. Main thread only.

class TBaseGame;
class TClient;
class TForm;
class TGamePreview;
class TMymem;
class TMygfx;
class TPaint;
class TPBitmap;

// One seat of a game, made from the type's player class (seat numbers 1 .. MaxPlayers).
class TBasePlayer {
public:
    TBasePlayer() = default;
    virtual ~TBasePlayer() = default;
    TBasePlayer(const TBasePlayer&) = delete;
    TBasePlayer& operator=(const TBasePlayer&) = delete;

    bool IsComputer = false;
    // The player's info field of the game start.
    std::string Info;
    // The icon of a watched player; 0 otherwise.
    std::int32_t PeekIcon = 0;
    std::string Name;
    TBaseGame* Game = nullptr;
    std::int32_t Seat = 0;

    // A name of one character below 10 is a computer player, named [Games] AIName, a
    // blank and the code less one; any other name is a person's, taken as it is. A seat
    // that had a name hears of the change; a watched game's player list shows it.
    void SetName(const std::string& name);
    virtual void NameChanged(const std::string& oldName, const std::string& newName);
};

// The one-character seat name that makes a seat's player a computer player, named [Games]
// AIName, a blank and the seat's number: the offline test game's further seats and the
// computer seats a table gives the client.
std::string ComputerSeatName(std::int32_t seat);

// Which spelling a game's "Wrong control" box uses for its two extra lines.
enum class TWrongControlSpelling { Subcontrol, SubControl };

// "Wrong control: " and the code; with a rest, a carriage return, "Subcontrol: " (or
// "SubControl: ") and the rest's first byte, a carriage return, "Netstring: " (or
// "NetString: ") and the rest.
std::string WrongControlText(std::uint8_t code, const std::string& rest, TWrongControlSpelling spelling);

// Shows a "Wrong control" box through Show (which waits for it), unless one is open
// already, in the lobby or any game: then the text is only written to the diagnostic
// output, so a storm of bad messages opens one box and nothing waits on the rest. True
// when shown.
bool ShowOneWrongControlBox(const std::string& text, const std::function<void()>& show);

// The banner slots of a game type's banner views (first slot and count), for the hit and
// click messages; a count of 0 for types without banners.
struct TBannerSlots {
    std::uint8_t First = 0;
    std::uint8_t Count = 0;
};
TBannerSlots GameBannerSlots(std::int32_t gameNumber);

// The base of every game object. Made by TGames::CreateGame through the type's game
// class; freed with Release (the window's close, the game's own end, the end of watching),
// deferred while one of its calls runs.
class TBaseGame : public TMyObject {
public:
    // Opens the game's pack ("Data" + N + ".pac", names prefixed N + "_"), makes the seats,
    // the window with its main surface N + "_Screen" and, unless watching, gives the
    // surface to the advent calendar. A watched game takes its table's preview.
    explicit TBaseGame(const TGameParams& params);

    // The game's borderless window; closing it leaves the game.
    TForm* Form = nullptr;
    // The game type's number: the prefix (N + "_") of the game's pack entries, texts,
    // layout keys and surfaces.
    std::int32_t GameNumber = 0;
    // The main surface on Form.
    TPaint* Screen = nullptr;
    // An offline test game (no server).
    bool IsTest = false;
    // When watching: the table's preview.
    TGamePreview* Preview = nullptr;
    // The lobby connection, or none.
    TClient* Client = nullptr;
    std::int32_t Players = 0;
    // My seat, 1-based.
    std::int32_t PlayerNo = 0;
    std::int32_t Seed = 0;
    // The match length or play-to value.
    std::int32_t Matchlength = 0;
    std::string Level;
    // 0: my own game; 1 or more: the local number of a watched table.
    std::int32_t Table = 0;
    // One seat object per seat of the type.
    std::vector<std::unique_ptr<TBasePlayer>> PlayerList;
    // The surfaces registered with AddScreen, in that order.
    std::vector<TMygfx*> Screens;
    TGame* GameType = nullptr;

    // Builds the window's contents.
    virtual void BuildGameScreen() = 0;
    // One game message: the payload (control byte and fields), consumed with TakeByte
    // and TakeField.
    virtual void HandleNetMessage(std::string& payload) = 0;
    // Marks the game as an offline test game; a game that plays itself offline feeds
    // itself its first messages here.
    virtual void StartTestGame();
    // Leaves the game: the base releases it. A game of my own tells the server first.
    virtual void LeaveGame();

    // Finishes a made game: a watched game fills its preview's player list, my own game
    // stops the banner rotation and the tournaments' ready flags; then the screen is built
    // and, unless watching, the window shown.
    void Start();
    // Hands one game message to HandleNetMessage with the game locked, so a game that
    // leaves while handling it goes once the handler has returned.
    void ReceiveGameMessage(std::string payload);

    // A game message to the server: code 71, the game number byte and the payload. A
    // watched game sends nothing and says so in a box over the lobby.
    void SendGame(const std::string& payload);
    // A lobby message as it stands (the banner hit and click messages).
    void SendRaw(const std::string& message);
    // "a" or "b" and the slot: a banner view of the game showed a page, or was clicked.
    void SendBannerHit(std::uint8_t slot);
    void SendBannerClick(std::uint8_t slot);
    // Both do nothing when watching.
    void PlaySound(const std::string& name);
    void StopSounds();
    // Milliseconds on the server's clock when connected, else the local clock.
    std::int64_t GetTime() const;
    // Whether the packs hold N + "_" + Name.
    bool GameFileExists(const std::string& name) const;
    // The picture N + "_" + Name into Graphic, sized to it. A picture without pixels raises
    // "Failed to load gfx (...)"; a missing one ends the program.
    void LoadGraphic(const std::string& name, TPBitmap& graphic);
    // Appends the file's bytes to Stream. An absolute path is read from the disk; another
    // name from the packs as N + "_" + Name, or as itself when it holds ".wav". A file
    // found nowhere ends the program after the system box Name + " not found!".
    void LoadGameFile(const std::string& name, TMymem& stream);
    // Registers a drawing surface; a watched game's surfaces draw their preview
    // rectangles into the table image.
    void AddScreen(TMygfx* surface);
    // The window's close: LeaveGame.
    void FormClose(TForm* sender, TCloseAction& action);
    bool IsPreview() const { return Table >= 1; }
    // Watching, the table image is showing and the backlog is not being replayed.
    bool IsPreviewLive() const;
    // Seat 1 .. MaxPlayers, none otherwise.
    TBasePlayer* GetPlayer(std::int32_t seat) const;
    // The game's "Wrong control" box: the game's box pictures, caption "System", the
    // single button Yes without a default.
    void ShowWrongControl(std::uint8_t code, const std::string& rest, TWrongControlSpelling spelling);

protected:
    ~TBaseGame() override;

private:
    // Everything the constructor made, in the order it goes; safe on a half-made game.
    void Dismantle();
    std::string packName_;
    bool packOpen_ = false;
};

// A game with nothing on its screen that ignores its table's messages: what the tools need
// that show a game's pack in its window without its table.
class TBareGame final : public TBaseGame {
public:
    explicit TBareGame(const TGameParams& params) : TBaseGame(params) {}
    void BuildGameScreen() override {}
    void HandleNetMessage(std::string&) override {}

protected:
    ~TBareGame() override = default;
};
