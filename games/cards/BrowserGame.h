#pragma once
#include "gfx/MessageUnit.h"
#include "lobby/hall/BaseGame.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class TBrowser;
class TRollover;

// The games that run as the maker's web pages inside a game window (BlockRovant, Poker):
// everything of a game happens in its page, which the game server serves; the lobby
// connection only carries the leave byte and a few control codes. This base builds the
// window (a minimise and a close button, the optional message log), answers the codes and
// leaves through the lobby protocol; a game names itself and places its web view.
//
// The page learns who plays from its start address: the user's session name and the web
// key, which the game server takes in place of the password.

// A seat of a browser game.
class TBrowserGamePlayer : public TBasePlayer {};

// Whether a host prefix from the lobby lookup may stand before the maker's domain: dotted
// labels of ASCII letters, digits and "-", or nothing at all. Anything else could make the
// address name another host, which would get the web key.
bool ValidWebHostPrefix(std::string_view prefix);

// The start address of a browser game: "http://" + Prefix + "." + Domain (Domain alone for
// an empty prefix) + "/startgame.php?game=" + Game + the fixed size and banner keys +
// "&gameId=" + Id + "&username=" + the name in UTF-8, percent-encoded but for the bytes
// from 128 on, + "&password=" + the key percent-encoded. Name is Windows-1252 text. Empty
// when the prefix is no valid one.
std::string BrowserGameAddress(std::string_view prefix, std::string_view domain, std::string_view game,
                               std::int32_t id, std::string_view name, std::string_view webKey);

// The address as a web view takes it (Windows-1252 text): every byte from 128 on written as
// "%" and two hex digits, so that the UTF-8 bytes of the address reach the server as they
// are.
std::string WebViewAddress(std::string_view utf8Address);

// The maker's web domain the browser games' pages lie on: Options.ini [Generel] WebDomain;
// while that is empty, the lookup host's name without a leading "www.", its port and path.
std::string BrowserGameDomain();

class TBrowserGame : public TBaseGame {
public:
    enum Code : std::uint8_t {
        Closed = 21,     // in: the table was closed
        Leave = 25,      // out: I leave the table
        TableGone = 254, // in: the table is gone
    };

    explicit TBrowserGame(const TGameParams& params);

    // The identity, the log's start, the minimise and close buttons, then the game's
    // controls.
    void BuildGameScreen() override;
    // The payload goes to the log; 21 and 254 leave, the lobby's few other codes for these
    // games are passed over, anything else shows the "Wrong control" box.
    void HandleNetMessage(std::string& payload) override;
    // The game's first step of leaving, the leave byte to the server (once, whatever asks
    // for the leave, and never from a watched game), then the base's release.
    void LeaveGame() override;

    // ---- What a game adds (all empty here) ----
    // Sets GameName, GameId and DumpName.
    virtual void SetupIdentity() {}
    // Makes the game's web view.
    virtual void CreateGameControls() {}
    // The first step of leaving.
    virtual void BeforeClose() {}
    // Frees the web view; called once, while the whole game still stands.
    virtual void FreeGameControls() {}

    // The address the game's page opens for this user: empty when the lookup's host
    // prefix is no host name, after one error record that says so.
    std::string StartAddress();
    // One line of the log when it is on: GameName + "_" + seat 1's name + ".txt" in the
    // "Logs" folder; a line that cannot be written is lost.
    void Log(const std::string& text);
    // A game message to the server (nothing from a watched game).
    void Send(const std::string& payload);
    // Hears every payload Send sends.
    std::function<void(const std::string& payload)> OnSent;
    bool Left() const { return left_; }
    // The close question while it is open.
    TMsgform* CloseQuestion() const { return closeQuestion_.Get(); }

    TRollover* CloseButton = nullptr;
    TRollover* MinimizeButton = nullptr;
    // Options.ini [GameName] WriteLog.
    bool WriteLog = false;
    // The game's layout and text section, log name and the start address's game name.
    std::string GameName;
    // The number of the game's keys and pictures.
    std::int32_t GameId = 0;
    std::string DumpName;
    // The game's web view, made by the game.
    TBrowser* View = nullptr;

protected:
    ~TBrowserGame() override;
    void BeforeDestruction() override;

private:
    void MinimizeClick();
    void CloseClick();

    bool built_ = false;
    bool left_ = false;
    TMsgformRef closeQuestion_;
};

// The falling-blocks game of the maker's site (game 17, a hall-game type).
class TBlockRovant : public TBrowserGame {
public:
    static constexpr std::int32_t Number = 17;
    explicit TBlockRovant(const TGameParams& params) : TBrowserGame(params) {}

    void SetupIdentity() override;
    // The view ([BlockRovant] Banner, no scroll bar) is shown, then sent to the start
    // address and shown.
    void CreateGameControls() override;
    void FreeGameControls() override;

protected:
    ~TBlockRovant() override = default;
};

class TBlockRovantPlayer : public TBrowserGamePlayer {};

// The poker game of the maker's site (game 18).
class TPoker : public TBrowserGame {
public:
    static constexpr std::int32_t Number = 18;
    explicit TPoker(const TGameParams& params) : TBrowserGame(params) {}

    void SetupIdentity() override;
    // The start address first, then the view ([Poker] Banner, no scroll bar), sent to it and
    // shown.
    void CreateGameControls() override;
    void FreeGameControls() override;

protected:
    ~TPoker() override = default;
};

class TPokerPlayer : public TBrowserGamePlayer {};
