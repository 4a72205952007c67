// The lobby window's chat input: the key handler of both chat edits with the input
// history, the room keys, the symbol chooser and the slash commands.
#include "lobby/windows/Chatform.h"

#include "core/Exception.h"
#include "core/MyError.h"
#include "core/MyMem.h"
#include "core/MyPack.h"
#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "gfx/MessageUnit.h"
#include "lobby/hall/BaseGame.h"
#include "lobby/hall/Games.h"
#include "lobby/net/Client.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/net/LobbyMessages.h"
#include "lobby/net/MySocket.h"
#include "platform/FileLookup.h"
#include "platform/StorageFacts.h"
#include "platform/VirtualKeys.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <cerrno>
#include <system_error>

namespace {

namespace Out = LobbyMessages::Out;
namespace vk = platform::vk;

// Only the bytes A to Z change, so bytes above 127 pass through untouched and the commands compare
// case-blind in ASCII alone.
std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Without the control bytes and blanks at both ends.
std::string Trim(std::string_view text) {
    // Every byte up to the blank counts as blank when read unsigned, while bytes of 128 and more
    // stay; "  hi\t" becomes "hi".
    std::size_t from = 0, to = text.size();
    while (from < to && static_cast<unsigned char>(text[from]) <= ' ') ++from;
    while (to > from && static_cast<unsigned char>(text[to - 1]) <= ' ') --to;
    return std::string(text.substr(from, to - from));
}

// substr clamps to the text's length, so a text shorter than the prefix simply compares unequal.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The name the server stores an upload under: its own programs must not be replaced by
// one that could run there.
std::string UploadName(const std::string& name) {
    // The comparison is case-blind, so "Server.EXE" is stored as "server.ext"; every other name
    // goes out with its case as typed.
    const std::string lower = LowerAscii(name);
    if (lower == "server.exe") return "server.ext";
    if (lower == "database.exe") return "database.ext";
    return name;
}

}  // namespace

// The comparison with SessionName is exact and case-sensitive, and an empty setting never matches,
// even an empty session name.
bool TChatform::IsOperator() const { return !OperatorName.empty() && SessionName == OperatorName; }

// Returns ChatEdit, which may be null, whenever the big edit is missing or hidden.
TMyedit* TChatform::CurrentChatEdit() const {
    if (ChatEditBig && ChatEditBig->Visible()) return ChatEditBig;
    return ChatEdit;
}

// Writes nothing while there is no chat or no current room.
void TChatform::AddSystemLine(const std::string& text) {
    if (Chat && Chat->CurrentRoom()) Chat->AddLine(Chat->CurrentRoom()->RoomId, SystemNameFont, SystemTextFont, text);
}

void TChatform::ChatKeyDown(TMyedit* sender, std::uint16_t& key, TShiftState shift) {
    // The key is copied first because the branches below set it to 0, and the error record must
    // name the key actually pressed.
    const std::uint16_t pressed = key;
    try {
        const bool alt = (shift & ssAlt) != 0, ctrl = (shift & ssCtrl) != 0;
        TChatroom* room = Chat ? Chat->CurrentRoom() : nullptr;
        // Alt with the key counted 'S' - 'A' places after KeyA opens the symbol chooser.
        if (alt && key == vk::KeyA + ('S' - 'A')) {
            ShowSymbols();
        } else if (alt && !ctrl && (key == vk::Key0 || key == vk::Oem5)) {
            // To the window of the game I am playing.
            if (TForm* game = GameHall && GameHall->ActiveGame ? GameHall->ActiveGame->Form : nullptr) {
                game->Show();
                game->BringToFront();
            }
        } else if (alt && !ctrl && key >= vk::Key0 + 1 && key <= vk::Key0 + 9) {
            // Alt+3 gives n = 3 and selects the third tab only when at least three rooms exist;
            // other counts do nothing.
            const std::int32_t n = key - vk::Key0;
            // Selecting the tab runs the room switch once, as the program's own choice.
            if (Chat && RoomsBar && Chat->RoomCount() >= n) RoomsBar->SelectTab(n);
        } else if (key == vk::Prior || key == vk::Next) {
            // Page keys scroll the room's view and are always swallowed, even without a room.
            if (room) key == vk::Prior ? room->View->PageUp() : room->View->PageDown();
            key = 0;
        } else if (key == vk::Down) {
            // HistoryIndex runs from 0 to History.size(), and the size itself means "past the
            // newest line" with an empty edit; with [a, b] and index 2, Up shows b, Up again a,
            // Down b, Down clears the edit at index 2.
            if (HistoryIndex < static_cast<std::int32_t>(History.size())) {
                ++HistoryIndex;
                if (HistoryIndex == static_cast<std::int32_t>(History.size()))
                    sender->SetText("");
                else
                    sender->SetText(History[static_cast<std::size_t>(HistoryIndex)]);
                sender->SelectAll();
                // Down is swallowed only when it moved; at the end it passes on to the edit.
                key = 0;
            }
        } else if (key == vk::Up) {
            if (HistoryIndex > 0) {
                --HistoryIndex;
                sender->SetText(History[static_cast<std::size_t>(HistoryIndex)]);
                sender->SelectAll();
            }
            // Up is always swallowed, so at the oldest line it stays there.
            key = 0;
        } else if (key == vk::Return) {
            // Enter never reaches the edit, even when nothing is entered.
            key = 0;
            // A box a command opened answers the Enter that closes it: the line is not
            // entered a second time from inside its own command.
            if (enteringLine_) return;
            const std::string line = sender->GetText();
            // An empty edit sends nothing and leaves the history alone.
            if (line.empty()) return;
            enteringLine_ = true;
            // The guard clears the flag when EnterLine returns or throws, so an error in a command
            // cannot lock the input.
            struct Done {
                bool& flag;
                ~Done() { flag = false; }
            } done{enteringLine_};
            EnterLine(sender, line);
        }
    } catch (const std::exception& e) {
        // Errors of the commands, such as a failed chat dump or a missing upload file, end here as
        // one error record instead of leaving the handler.
        RecordKeyError(pressed, e.what());
    }
}

void TChatform::RecordKeyError(std::uint16_t key, const std::string& message) {
    TMyError error;
    error.CaptureStack();
    // The history's size and position go along with the key to show where the input stood.
    error.AddParameter("Keypressed", std::to_string(key));
    error.AddParameter("Linescount", std::to_string(History.size()));
    error.AddParameter("LinesNr", std::to_string(HistoryIndex));
    error.Description = message;
    AddErrorInfo(error);
}

void TChatform::EnterLine(TMyedit* edit, const std::string& line) {
    const std::string lower = LowerAscii(line);
    // Without a room to show or send it in, a chat line or a room's command waits in the
    // edit; the other commands need none.
    const bool hasRoom = Chat && Chat->CurrentRoom();
    // A command is handled whether or not a room exists; only a plain chat line needs one.
    if (!RunCommand(line, lower)) {
        // Returning before the history and the clearing leaves the typed line in the edit.
        if (!hasRoom) return;
        SendChatLine(line, lower);
    }
    // A line leaves the edit even when SendChatLine sent nothing because the room is frozen or the
    // connection is missing.
    AddToHistory(line);
    edit->SetText("");
}

bool TChatform::RunCommand(const std::string& line, const std::string& lower) {
    TChatroom* room = Chat ? Chat->CurrentRoom() : nullptr;
    if (lower == "/clear") {
        if (room) room->Clear();
    } else if (lower == "/hangup" || StartsWith(lower, "/reconnect")) {
        HangUp();
    } else if (lower == "/dumpchat") {
        DumpChat();
    } else if (lower == "/netstatus") {
        NetStatus();
    } else if (lower == "/ping") {
        PingTime = static_cast<std::uint32_t>(GetMilliseconds());
        if (LobbyNet) LobbyMessages::Send(*LobbyNet, Out::Ping{});
    } else if (StartsWith(lower, "/submiterror")) {
        // 13 skips the 12 letters of "/submiterror" plus one following byte, and the description
        // keeps the typed case; "/submiterror Lost table" gives "Lost table".
        const std::string description = Trim(line.size() > 13 ? std::string_view(line).substr(13) : std::string_view());
        if (description.empty()) {
            AddSystemLine("You must supply a description");
        } else {
            TMyError error;
            error.Description = description;
            AddErrorInfo(error);
            AddSystemLine("Error submitted");
        }
    } else if (lower == "/mem") {
        // Storage set by the tests takes precedence over the live figures.
        const platform::StorageFacts& storage = Storage ? *Storage : platform::LiveStorageFacts();
        (void)MsgBox(Painter, "Alloc. mem: " + std::to_string(storage.heapBytes()) + " ", "System", MsgOk, mbOk);
    } else if (IsOperator() && StartsWith(lower, "/sendfile")) {
        if (UploadStream)
            AddSystemLine("Quzle: Already sending file");
        else
            SendFile(line.size() > 10 ? line.substr(10) : std::string());
    } else if (IsOperator() && lower == "/showfilesnotloaded") {
        ShowFilesNotLoaded();
    } else if (IsOperator() && StartsWith(lower, "/filestatus")) {
        if (UploadStream)
            AddSystemLine("Quzle: " + std::to_string(UploadStream->GetPosition()) + " / " +
                          std::to_string(UploadStream->GetSize()));
    } else {
        // False lets EnterLine send the line to the room as chat.
        return false;
    }
    return true;
}

void TChatform::SendChatLine(const std::string& line, const std::string& lower) {
    // EnterLine has checked that a current room exists before calling this.
    TChatroom* room = Chat->CurrentRoom();
    if (room->UsersFrozen || !LobbyNet) return;
    // The room number goes out truncated to 16 bits.
    const auto roomId = static_cast<std::uint16_t>(room->RoomId);
    LobbyMessages::Send(*LobbyNet, Out::SendText{roomId, line});
    // The server marks the user as away.
    if (StartsWith(lower, ":afk") || StartsWith(lower, ":brb")) LobbyMessages::Send(*LobbyNet, Out::SendText{roomId, "/sleep"});
}

void TChatform::HangUp() {
    // The line drops as if the network had lost it: the connection resumes or reconnects.
    if (LobbyNet && LobbyNet->Socket()) LobbyNet->Socket()->Close();
}

void TChatform::DumpChat() {
    TChatroom* room = Chat ? Chat->CurrentRoom() : nullptr;
    if (!room) return;
    std::string text;
    // Only column 0 of each row is written, each row ended by CR LF.
    for (std::int32_t row = 0; row < room->View->RowCount(); ++row) text += room->View->GetCellText(0, row) + "\r\n";
    TMymem out;
    out.WriteBuffer(text.data(), static_cast<std::int32_t>(text.size()));
    const std::string path = ExeFolder() + "chat.txt";
    // An existing chat.txt is overwritten; a failed write throws up to the key handler's error
    // record.
    if (!out.SaveToFile(path)) throw EInOutError("cannot write the chat dump (" + path + ")", 0);
}

void TChatform::NetStatus() {
    Tnet* net = LobbyNet;
    if (!net) return;
    const TMyclientsocket* socket = net->Socket();
    // All the figures go into the room as a single system line broken by line feeds.
    AddSystemLine("System: Bytes sent to server: " + std::to_string(net->SentTotal()) +
                  "\nBytes read from server: " + std::to_string(net->ReceivedTotal()) +
                  "\nBytes not read server: " + std::to_string(net->UnreadBytes()) +
                  "\nBytes not sent server: " + std::to_string(net->UnsentBytes()) +
                  "\nIP and port: " + (socket ? socket->LocalAddress() : std::string()) + ":" +
                  std::to_string(net->GetPort()) + "\nReconnections: " + std::to_string(net->ReconnectCount()));
}

void TChatform::ShowFilesNotLoaded() {
    TMypacks& packs = Mypacks();
    for (std::int32_t p = 0; p < packs.PackCount(); ++p) {
        const TMypack& pack = packs.PackAt(p);
        for (std::int32_t i = 0; i < pack.GetCount(); ++i)
            if (pack.Getloadcount(i) == 0) AddSystemLine("System: File not used: " + pack.GetFilename(i));
    }
}

void TChatform::AddToHistory(const std::string& line) {
    // Removing earlier copies first keeps each line once; [a, b, c] plus "a" becomes [b, c, a].
    std::erase(History, line);
    // At 50 lines the oldest goes, so the list never exceeds HistoryLimit.
    if (History.size() >= HistoryLimit) History.erase(History.begin());
    History.push_back(line);
    // The index moves past the newest line, so the next Up shows the line just entered.
    HistoryIndex = static_cast<std::int32_t>(History.size());
}

void TChatform::SendFile(const std::string& name) {
    // Any earlier upload is dropped first, so a refused or failed attempt leaves none under way.
    UploadStream.reset();
    // Only a file of the program's own folder, named without any folder part.
    if (!platform::IsBareFileName(name)) {
        AddSystemLine("Quzle: Not a file of the program folder: " + name);
        return;
    }
    const std::string path = platform::FindFileIgnoringCase(ExeFolder(), name);
    // The exception reaches the key handler, which records it.
    if (path.empty()) throw EInOutError("file not found in send file (" + name + ")", ENOENT);
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) throw EInOutError("cannot read the file in send file (" + name + ")", ec.value());
    // The size is checked before loading, so at most 64 MiB is read into memory.
    if (size > static_cast<std::uintmax_t>(UploadLimit)) {
        AddSystemLine("Quzle: File too large: " + name);
        return;
    }
    auto stream = std::make_unique<TMymem>();
    if (!stream->LoadFromFile(path)) throw EInOutError("cannot read the file in send file (" + name + ")", 0);
    stream->SetPosition(0);
    const std::int64_t bytes = stream->GetSize();
    // The stream is in place before Getfile goes out, so the server's first request for a piece
    // finds it.
    UploadStream = std::move(stream);
    if (LobbyNet) LobbyMessages::Send(*LobbyNet, Out::Getfile{UploadName(name), bytes});
}

void TChatform::ShowSymbols() {
    TMyedit* edit = CurrentChatEdit();
    if (!edit || !SymbolChooser) return;
    const TRect& at = edit->AbsRect();
    // The chooser opens in screen coordinates 6 pixels right of the edit, its bottom 6 pixels
    // below the edit's bottom; with Left 100, edit left 20 and width 300 it opens at x = 426.
    SymbolChooser->ShowAt(Left() + at.Left + edit->Width() + 6,
                          Top() + at.Top + edit->Height() + 6 - SymbolChooser->PaintHeight());
}

void TChatform::SymbolChosen(TCharselect*, std::int32_t ch) {
    // Values below 33 or above 255 are ignored: no control bytes, no blank, nothing outside one
    // byte.
    if (ch < 33 || ch > 255) return;
    TMyedit* edit = CurrentChatEdit();
    if (!edit) return;
    edit->InsertChar(SymbolFont, static_cast<char>(ch));
    // The focus returns to the edit, so typing goes on after the symbol.
    edit->SetFocus();
}

void TChatform::SendUploadPiece() {
    if (!IsOperator() || !UploadStream || !LobbyNet) return;
    // The 64 MiB limit keeps the remaining count within 32 bits.
    const std::int32_t left = UploadStream->GetSize() - UploadStream->GetPosition();
    // A 60000-byte file goes in pieces of 25000, 25000 and 10000.
    const auto count = std::min<std::int32_t>(left, static_cast<std::int32_t>(Out::Getfiledata::kMaxPart));
    LobbyMessages::Send(*LobbyNet, Out::Getfiledata{UploadStream->ReadString(count)});
    // Once the position reaches the size, the upload ends and a later Getfile sends nothing.
    if (UploadStream->GetPosition() >= UploadStream->GetSize()) UploadStream.reset();
}
