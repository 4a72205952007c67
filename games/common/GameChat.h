#pragma once
#include "games/common/TableMessages.h"
#include "gfx/Components.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TCharselect;
class TChat;
class TMyedit;
class TPaint;
class TRollover;

// What differs between the games that carry a chat box.
struct TGameChatSetup {
    std::int32_t GameNumber = 0;
    // The game's layout section and the chat edit's key in it.
    std::string Section;
    std::string EditKey = "Chatedit";
    // The welcome line: a language text of WelcomeSection (empty: "Message").
    std::string WelcomeSection;
    std::string WelcomeKey;
    // The file "/dumpchat" writes into the program's folder.
    std::string DumpFile;
    // Place the picker as if it had the lobby chooser's size (the newer games).
    bool LobbyPickerSize = false;
};

// The chat box of a game window: a one-room chat view with the welcome line, a one-line
// edit with the history of sent lines, a symbol button and picker for the emoticon font,
// the commands "/clear" and "/dumpchat", keys that page the view and switch the lobby's
// room, and the lines the server relays. Every game with a chat owns one; a watched game
// has none. The edit and the view are children of the game's screen and go with it.
class TGameChat {
public:
    // Sends a game payload (the game's SendGame): chat line 8.
    using TSend = std::function<void(const std::string& payload)>;

    static constexpr std::int32_t RoomId = 1;
    static constexpr std::int32_t MaxLength = 200;
    static constexpr std::size_t MaxHistory = 50;
    static constexpr std::uint8_t SendCode = TableMessages::Chat;
    static constexpr std::uint8_t RelayCode = TableMessages::ChatLine;

    // Builds the box on the game's screen (whose form places the picker); the symbol
    // button is shown, the edit only once the game starts.
    TGameChat(TPaint* screen, const TGameChatSetup& setup, TSend send);
    ~TGameChat();
    TGameChat(const TGameChat&) = delete;
    TGameChat& operator=(const TGameChat&) = delete;

    // Whether a relayed line's speaker is ignored: the lobby's ignore list unless replaced;
    // none: no one.
    std::function<bool(const std::string& line)> IsIgnored;
    // The lobby's chat rooms, for Alt+1..9: how many there are, and switching the lobby to
    // room N (1-based) with its window focused. The lobby window's rooms unless replaced;
    // none: the keys do nothing.
    std::function<std::int32_t()> LobbyRoomCount;
    std::function<void(std::int32_t room)> SelectLobbyRoom;
    // The lobby chooser's size, for games that place their picker by it.
    std::function<std::pair<std::int32_t, std::int32_t>()> LobbyPickerSize;

    // The edit's events.
    void ChatKeyDown(TMyedit* sender, std::uint16_t& key, TShiftState shift);
    void ChatKeyPress(TMyedit* sender, char& key);
    void AddToHistory(const std::string& line);
    void ShowSymbols();
    void SymbolChosen(TCharselect* sender, std::int32_t ch);

    // Game message 9 without its code: two bytes skipped, the name font, the text font,
    // the line and one final byte that is not part of it. A message too short for the
    // four bytes is dropped.
    void HandleRelayedLine(std::string_view message);
    // A line of the game itself (turn warning, drop-out notice) in fonts 0 and 0.
    void AddNotice(const std::string& text);
    // The game started: the edit shows and takes the focus.
    void GameStarted();
    // Writes every row of the view into the dump file; a failure ends it silently.
    void WriteDump() const;

    TMyedit* Edit() const { return edit_; }
    TChat* View() const { return chat_; }
    TRollover* SymbolButton() const { return symbolButton_; }
    TCharselect* Picker() const { return picker_; }
    const std::vector<std::string>& History() const { return history_; }
    std::int32_t HistoryIndex() const { return historyIndex_; }
    const TGameChatSetup& Setup() const { return setup_; }
    std::string DumpPath() const;

private:
    TPaint* screen_;
    TGameChatSetup setup_;
    TSend send_;
    TMyedit* edit_ = nullptr;
    TChat* chat_ = nullptr;
    TRollover* symbolButton_ = nullptr;
    TCharselect* picker_ = nullptr;
    std::vector<std::string> history_;
    std::int32_t historyIndex_ = 0;
};
