#pragma once
#include "games/cards/HallTable.h"
#include "games/cards/Top10Table.h"
#include "games/cards/UserList.h"
#include "games/common/GameChat.h"
#include "games/common/GameRandom.h"
#include "games/common/TestGameRunner.h"
#include "lobby/hall/BaseGame.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class TBrowser;
class TCountdown;
class TMyImage;
class TMyTimer;
class TRollover;
class TText;

// The seat of a hall game: the own player, always seat 1.
class THallGamePlayer : public TBasePlayer {};

// The base of the hall games (RovantBingo, Pyramids, Zarvo, PyramidsPlus): timed rounds that
// every user of a hall plays at once against the clock, each on their own screen. The server
// announces the rounds, the user buys into one, the round runs here and only scores go to the
// server: a progress score while it runs, the final score once. This base owns what the games
// share: the frame around the board (banner, buttons, the user list, the chat, the top-10
// table, the round clock, the player count), the message box with its countdown, the buy-in
// and the top-3 box, the keep-alive, the optional message log, and the client's state, which
// refuses a message that comes in the wrong state by leaving the hall. A game adds its board
// through the hooks below, all empty here.
//
// Messages from the server end with one byte that is no part of their content. Inside them
// fields are separated by the byte 8, numbers are decimal text and a time is four digits,
// minutes then seconds. The init (233) is: the game's part, the price byte, the phase byte,
// the time and the top-3 list, which follows the time at once (a byte 8 between them is
// passed over); the round's start (237) is the game's part, the bought byte and the time. A
// message of the round's course that cannot be read ends the stay at once; a number field
// of the lists that is no number raises: the rest of that message is not handled and the
// connection's data-error report tells it.
class THallGame : public TBaseGame {
public:
    enum Code : std::uint8_t {
        ChatOut = 8,
        ChatIn = 9,
        Leave = 25,
        Ready = '>',
        Banner = 85,
        Init = 233,
        UserListMsg = 234,
        Top10ListMsg = 235,
        WaitStart = 236,
        RoundStart = 237,
        RoundEnd = 238,
        Scores = 239,
        Top10Add = 241,
        Top10Remove = 242,
        PlayerCountMsg = 243,
        UserEnter = 244,
        UserLeave = 245,
        Pong = 246,
        TextAll = 251,
        Deal = 252,
        Buy = 0xF7,
        Progress = 0xF8,
        Final = 0xF9,
        Ping = 0xFA,
    };
    // The client's state: where the messages of the hall may come.
    enum TState : std::uint8_t { Joined = 0, Waiting = 1, Running = 2, Over = 3 };
    static constexpr char kSeparator = '\x08';
    static constexpr std::int32_t KeepAliveMs = 60000;
    static constexpr std::int32_t AnswerWaitMs = 30000;
    static constexpr std::int32_t RoundWarnSeconds = 15;
    static constexpr std::int32_t MessageZ = 6;
    // The hall played alone moves on by a tenth of a second, and holds this many computer
    // users besides the user.
    static constexpr std::int32_t OfflineClockMs = 100;
    static constexpr std::int32_t OfflineUsers = 3;

    explicit THallGame(const TGameParams& params);

    void BuildGameScreen() override;
    void HandleNetMessage(std::string& payload) override;
    // Alone: the game's own hall (OfflineTable) runs here, with the computer's users in it,
    // and plays the server: the user buys into its rounds and plays them as online. A game
    // without a hall of its own only shows its frame.
    void StartTestGame() override;
    // The game's own leaving steps, the timers and countdowns stop, the leave byte goes to
    // the server (once, from a watched hall too), then the base's release.
    void LeaveGame() override;

    // ---- What a game adds ----
    // Names the game: GameName (also its layout and text section), BannerSlot, DumpFile.
    virtual void SetupIdentity() {}
    // Makes the board, after the frame's chat, clock and top-10 table and before the message
    // box, which lies over it.
    virtual void CreateGameControls() {}
    // The first step of leaving: timers of the board stop.
    virtual void BeforeClose() {}
    // Frees the board; called once, while the whole game still stands, before it goes.
    virtual void FreeGameControls() {}
    // The init (233): how many bytes at the front of Text are the game's part (the common
    // part follows them); raising here says the part is none the game can take. Nothing of
    // the game changes here.
    virtual std::size_t CheckMessageBingoInit(const std::string& text) const {
        (void)text;
        return 0;
    }
    // The init's game part (the bytes CheckMessageBingoInit counted), once the common part
    // behind it was read whole.
    virtual void DoMessageBingoInit(std::string& text) { (void)text; }
    // The game's part of a round's start (237), before anything of the message is taken:
    // raising here (a part the game cannot play) leaves the game as it was.
    virtual void CheckGameStartMessage(const std::string& text) { (void)text; }
    // A round started (237), after the common steps: Bought says whether the user plays it
    // (the message box is hidden and the round clock runs), and Text holds the game's part.
    virtual void DoGameStartMessage(std::string& text) { (void)text; }
    // The round ended (238) while the user played it: the board stops and the game sends its
    // final score unless it did (SendFinal keeps to once a round).
    virtual void DoGameEndMessage() {}
    // The top-10 table changed (241, 242).
    virtual void Top10Changed() {}
    // A deal (252): the game's cards.
    virtual void DoDealMessage(std::string& text) { (void)text; }
    // The game's hall for playing alone, on Seed; none: the game has none.
    virtual std::unique_ptr<THallTable> OfflineTable(std::uint32_t seed) const {
        (void)seed;
        return nullptr;
    }

    // ---- For the games ----
    // A uniform draw 0 .. N - 1 (0 for N below 1) of the game's generator, seeded from the
    // clock when the screen is built; nothing of a round is shared with the server.
    std::int32_t RandomInt(std::int32_t n);
    TGameRandom Random;
    // The seed the build gives Random; none: the clock. Tests set it before the build.
    std::function<std::uint32_t()> SeedSource;
    // Ends the stay in the hall: the "CloseInactive" box, then leaving. Once.
    void CloseInactive();
    void HideMessageBox();
    // The list: own position, own score, own points, then up to three names, scores and
    // points, separated by the byte 8.
    void ShowTop3(const std::string& list);
    void ShowWaitStart(bool bought, std::int32_t seconds);
    void ShowWaitEnd(std::int32_t seconds);
    // The user's round is over before the clock: what the round clock had left runs on in
    // the message box.
    void ShowWaitGameOver();
    void ShowGameOver();
    // One line of the message log, when it is on.
    void LogMessage(const std::string& text);
    // F8 with the score.
    void SendProgress(std::int32_t score);
    // F9 with the score, once a round; false when it was sent already.
    bool SendFinal(std::int32_t score);
    bool FinalSent() const { return finalSent_; }
    // The game's text of Key: [GameName] Number + "_" + Key of the language file.
    std::string GameText(const std::string& key) const;
    // A game message to the server (nothing from a watched hall), or to the hall played
    // alone.
    void Send(const std::string& payload);
    // Hears every payload Send sends, and the leave of a watched hall.
    std::function<void(const std::string& payload)> OnSent;

    // ---- The game's identity (SetupIdentity) ----
    std::string GameName;
    std::int32_t BannerSlot = 0;
    std::string DumpFile;

    // ---- State ----
    // The server's phase: 1 waiting for the start, 2 a round running, 3 the round over.
    std::int32_t Phase = 0;
    // The board takes clicks.
    bool InputActive = false;
    // The user plays the current round.
    bool Bought = false;
    TState State() const { return state_; }
    bool Closing() const { return closing_; }
    bool LogOn() const { return logOn_; }
    std::string LogName() const;

    // ---- The frame ----
    TBrowser* BannerView = nullptr;
    TRollover* CloseButton = nullptr;
    TRollover* MinimizeButton = nullptr;
    TText* UsersLabel = nullptr;
    std::unique_ptr<TUserList> Users;
    TText* ChatLabel = nullptr;
    std::unique_ptr<TGameChat> Chat;
    TText* PlayerCount = nullptr;
    std::unique_ptr<TTop10Table> Top10;
    TCountdown* GameTimer = nullptr;
    // The message box: background, text, countdown and the buy-in.
    TMyImage* MessageBackground = nullptr;
    TText* MessageText = nullptr;
    TCountdown* MessageTimer = nullptr;
    TText* MessageBuy1Label = nullptr;
    TText* MessageBuy2Label = nullptr;
    TRollover* BuyButton = nullptr;
    // The top-3 box: the headers, the line under them, three rows and the own line.
    std::array<TText*, 4> Top3Headers{};
    TMyImage* Top3Line = nullptr;
    struct TTop3Row {
        TMyImage* Medal = nullptr;
        TText* Name = nullptr;
        TText* Score = nullptr;
        TText* Points = nullptr;
    };
    std::array<TTop3Row, 3> Top3Rows{};
    TText* OwnPosition = nullptr;
    TText* OwnName = nullptr;
    TText* OwnScore = nullptr;
    TText* OwnPoints = nullptr;
    std::int32_t OwnLineTop = 0;
    TMyTimer* KeepAliveTimer = nullptr;
    TMyTimer* AnswerTimer = nullptr;

    // The time field (four digits) at the front of Text, taken off; raises when it is none.
    static std::int32_t TakeTime(std::string& text);
    // A decimal number field; raises when it is none.
    static std::int32_t ToNumber(std::string_view field, const char* what);

protected:
    ~THallGame() override;
    void BeforeDestruction() override;

private:
    void HandleMessage(std::uint8_t code, std::string& rest);
    // A message of the round's course (233, 236, 237, 239) that cannot be read leaves the
    // client's state behind the server's: the stay ends at once, as a message in the wrong
    // state ends it, and the error still goes on to the connection's report.
    void HandleCourse(const std::function<void()>& handle);
    // The message's state is not the client's: leave the hall.
    bool Expect(TState state);
    void HandleInit(std::string& rest);
    void HandleUserList(const std::string& rest);
    void HandleTop10List(const std::string& rest);
    void HandleWaitStart(std::string& rest);
    void HandleRoundStart(std::string& rest);
    void HandleRoundEnd();
    void HandleScores(std::string& rest);
    void HandleTop10Add(std::string& rest);
    void HandleUserEnter(const std::string& rest);
    void SendLeave();
    void RestartKeepAlive();
    void KeepAliveFired();
    void AnswerWaitOver();
    void CloseClick();
    void MinimizeClick();
    void BuyClick();
    void ShowBuyControls(bool show);
    void ShowMessage(const std::string& key);
    // Starts a countdown; at 0 seconds it shows 0:00 and stays stopped.
    static void StartCountdown(TCountdown* countdown, std::int32_t seconds, std::int32_t warnAt);
    void BuildMessageBox();
    void BuildTop3Box();
    void HideTop3();
    void FreeFrame();

    // The hall played alone; its runner goes first.
    std::unique_ptr<THallTable> offlineTable_;
    std::unique_ptr<TTestGameRunner> offlineRunner_;
    TState state_ = Joined;
    bool finalSent_ = false;
    bool closing_ = false;
    bool left_ = false;
    bool logOn_ = false;
    bool built_ = false;
    bool frameFreed_ = false;
};
