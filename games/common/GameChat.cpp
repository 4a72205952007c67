/*
 * Runs a game window's chat: an edit box for typing, one room for every line shown, a symbol
 * button and a picker that inserts symbol-font characters. A typed line goes to the send callback
 * wrapped in a code byte and a trailing 0x01, and it joins a short history that Up and Down walk.
 * Lines relayed from others come through HandleRelayedLine, which strips the header and the last
 * byte and drops ignored lines. The constructor wires the lobby hooks and the key handlers, and
 * the destructor frees the four objects it created.
 */
#include "games/common/GameChat.h"

#include "core/MyMem.h"
#include "gfx/Form.h"
#include "lobby/users/UserLists.h"
#include "lobby/windows/Chatform.h"
#include "platform/VirtualKeys.h"

#include <algorithm>
#include <tuple>

namespace vk = platform::vk;

namespace {

// Only ASCII letters are lowered, so the slash commands match in any case and all other bytes are
// kept.
std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

TGameChat::TGameChat(TPaint* screen, const TGameChatSetup& setup, TSend send)
    : screen_(screen), setup_(setup), send_(std::move(send)) {
    // The lobby hooks default to the global functions of the same names; ChatKeyDown and
    // HandleRelayedLine test a hook before calling it, so an empty hook is skipped.
    IsIgnored = [](const std::string& line) { return ::IsIgnored(line); };
    LobbyRoomCount = [] { return ::LobbyRoomCount(); };
    SelectLobbyRoom = [](std::int32_t n) { ::SelectLobbyRoom(n); };
    edit_ = new TMyedit(screen_, setup_.Section, setup_.EditKey, MaxLength);
    edit_->AllowFonts = true;
    edit_->SetText("");
    edit_->OnKeyDown = [this](TMyedit* sender, std::uint16_t& key, TShiftState shift) { ChatKeyDown(sender, key, shift); };
    edit_->OnKeyPress = [this](TMyedit* sender, char& key) { ChatKeyPress(sender, key); };

    // A single room without users holds every line; it is cleared before the welcome line is
    // added.
    chat_ = new TChat(screen_, nullptr, setup_.Section, "Chat", {});
    chat_->AddRoom(RoomId, TChatroom::KindNoUsers, "", "", 0);
    chat_->ShowRoomById(RoomId);
    if (TChatroom* room = chat_->CurrentRoom()) room->Clear();
    chat_->AddLine(RoomId, 0, 0, GetLangText(setup_.WelcomeSection, setup_.WelcomeKey));

    symbolButton_ = new TRollover(screen_, setup_.Section, "Symbol", "Symbol", [this](TMyObject*) { ShowSymbols(); },
                                  setup_.GameNumber);
    symbolButton_->Show();

    // An index equal to the history's size means the edit holds a new line, not a history entry.
    history_.clear();
    historyIndex_ = 0;
    picker_ = new TCharselect("Font99", [this](TCharselect* sender, std::int32_t ch) { SymbolChosen(sender, ch); },
                              std::to_string(setup_.GameNumber));
}

TGameChat::~TGameChat() {
    FreeObject(picker_);
    FreeObject(symbolButton_);
    FreeObject(chat_);
    FreeObject(edit_);
}

// Alt+S opens the picker, and Alt with a digit 1 to 9 (without Ctrl) selects that lobby room if it
// exists. Setting key to 0 keeps a key from the edit.
void TGameChat::ChatKeyDown(TMyedit*, std::uint16_t& key, TShiftState shift) {
    if ((shift & ssAlt) && key == vk::KeyA + ('S' - 'A')) ShowSymbols();
    if ((shift & ssAlt) && !(shift & ssCtrl) && key >= vk::Key0 + 1 && key <= vk::Key0 + 9) {
        const std::int32_t n = key - vk::Key0;
        if (LobbyRoomCount && SelectLobbyRoom && LobbyRoomCount() >= n) SelectLobbyRoom(n);
    }
    TChatroom* room = chat_->CurrentRoom();
    const auto count = static_cast<std::int32_t>(history_.size());
    switch (key) {
    case vk::Prior:
        if (room) room->View->PageUp();
        key = 0;
        break;
    case vk::Next:
        if (room) room->View->PageDown();
        key = 0;
        break;
    // At the newest entry, Down steps past the end and clears the edit; when already past the end,
    // the key goes to the edit.
    case vk::Down:
        if (historyIndex_ != count) {
            ++historyIndex_;
            if (historyIndex_ == count)
                edit_->SetText("");
            else
                edit_->SetText(history_[static_cast<std::size_t>(historyIndex_)]);
            edit_->SelectAll();
            key = 0;
        }
        break;
    case vk::Up:
        if (historyIndex_ > 0) {
            --historyIndex_;
            edit_->SetText(history_[static_cast<std::size_t>(historyIndex_)]);
            edit_->SelectAll();
        }
        key = 0;
        break;
    // /clear and /dumpchat run locally and are neither sent nor kept in history; only sent text
    // swallows the key.
    case vk::Return: {
        const std::string text = edit_->GetText();
        if (text.empty()) break;
        const std::string command = LowerAscii(text);
        if (command == "/clear") {
            if (room) room->Clear();
        } else if (command == "/dumpchat") {
            WriteDump();
        } else {
            key = 0;
            if (send_) send_(std::string(1, static_cast<char>(SendCode)) + text + '\x01');
            AddToHistory(text);
        }
        edit_->SetText("");
        break;
    }
    default:
        break;
    }
}

// Dropping the carriage return keeps Return from reaching the edit as a character.
void TGameChat::ChatKeyPress(TMyedit*, char& key) {
    if (key == '\r') key = 0;
}

// A repeated line moves to the end rather than being kept twice, the oldest line goes once
// MaxHistory is reached, and the index moves past the end. Example: a, b, c plus b becomes a, c,
// b.
void TGameChat::AddToHistory(const std::string& line) {
    history_.erase(std::remove(history_.begin(), history_.end(), line), history_.end());
    if (history_.size() >= MaxHistory) history_.erase(history_.begin());
    history_.push_back(line);
    historyIndex_ = static_cast<std::int32_t>(history_.size());
}

// The picker's right edge lands 8 past the edit's right edge and its bottom 6 below the edit's
// bottom, in form coordinates. The lobby's picker size replaces the picker's own when the setup
// asks for it.
void TGameChat::ShowSymbols() {
    TForm* form = screen_->Form();
    if (!form) return;
    std::int32_t width = picker_->PaintWidth(), height = picker_->PaintHeight();
    if (setup_.LobbyPickerSize && LobbyPickerSize) std::tie(width, height) = LobbyPickerSize();
    const std::int32_t x = form->Left() + edit_->Left() + edit_->Width() - width + 8;
    const std::int32_t y = form->Top() + edit_->Top() + edit_->Height() - height + 6;
    picker_->ShowAt(x, y);
}

void TGameChat::SymbolChosen(TCharselect*, std::int32_t ch) {
    // Only codes 33..255 are inserted, so space and control codes are ignored.
    if (ch >= 33 && ch <= 255) edit_->InsertChar(FontMarkup::SymbolFont, static_cast<char>(ch));
}

void TGameChat::HandleRelayedLine(std::string_view message) {
    // Bytes 2 and 3 give the name and text fonts, and the line is the rest minus its last byte;
    // messages shorter than 4 bytes are dropped, and a 4-byte message adds an empty line.
    if (message.size() < 4) return;
    const auto nameFont = static_cast<std::uint8_t>(message[2]);
    const auto textFont = static_cast<std::uint8_t>(message[3]);
    std::string line(message.substr(4));
    if (!line.empty()) line.pop_back();
    if (IsIgnored && IsIgnored(line)) return;
    chat_->AddLine(RoomId, nameFont, textFont, line);
}

void TGameChat::AddNotice(const std::string& text) { chat_->AddLine(RoomId, 0, 0, text); }

void TGameChat::GameStarted() {
    edit_->Show();
    edit_->SetFocus();
}

std::string TGameChat::DumpPath() const { return AppFolder + setup_.DumpFile; }

// Writes the current room's first column one row per line, each ending in CR LF; without a current
// room, nothing is written before the save.
void TGameChat::WriteDump() const {
    TMymem out;
    if (TChatroom* room = chat_->CurrentRoom()) {
        for (std::int32_t row = 0; row < room->View->RowCount(); ++row) {
            const std::string line = room->View->GetCellText(0, row) + "\r\n";
            out.WriteBuffer(line.data(), static_cast<std::int32_t>(line.size()));
        }
    }
    // Nothing reads the dump back and the user asked for nothing more than the file: a
    // folder that cannot take it leaves the chat as it was.
    (void)out.SaveToFile(DumpPath());
}
