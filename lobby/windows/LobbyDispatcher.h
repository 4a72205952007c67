#pragma once
// The handler of every lobby message the lobby connection delivers, and the connection's
// other events once the logon has begun: the error box, the data-error report, the
// reconnecting notice and the restart offer after a lost connection. Everything runs on
// the main thread, inside the connection's read event; a modal box shown for one message
// lets the next ones be handled before it returns, so every handler reads the globals it
// needs again after a box.
#include "lobby/net/LobbyMessagesChat.h"
#include "lobby/net/LobbyMessagesGames.h"
#include "lobby/net/LobbyMessagesLogon.h"
#include "lobby/net/LobbyMessagesUsers.h"
#include "platform/WebView.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class TBarWindow;
class TBarWindows;
class TClient;
class TMyclientsocket;
class Tnet;
namespace platform {
class ProcessStarter;
}

// What the dispatcher hands to the small windows the start-up makes. The start-up fills
// them before the first logon; a link left empty leaves that part of a message unshown
// (the lobby's own state still changes as the message says).
struct TDispatcherLinks {
    // The player-information window: the value labels from the message (the statistics
    // are already in the game types' records), shown modally.
    std::function<void(const LobbyMessages::In::Info& message)> ShowPlayerInfo;
    // The question window with the question and its lines (the first line is the
    // window's own header), shown modally; answers the selected line's index (1 or more
    // for an answer), 0 when none was chosen.
    std::function<std::int32_t(const std::string& question, const std::vector<std::string>& lines)> AskQuestion;
    // The result text shown once my game has ended.
    std::function<void(const std::string& text)> ShowAfterGame;
    // The options window's four switches: sound, graphics, friend status, ignoring tells.
    std::function<void(bool sound, bool graphics, bool friendStatus, bool ignoreTells)> ShowOptionSwitches;
    // Starts the error-list viewer and the default program for a file; none: the
    // platform's own starter.
    platform::ProcessStarter* Starter = nullptr;
};
extern TDispatcherLinks DispatcherLinks;

// The connection's message event: the message log, then the change the message's code
// asks for. Message is the whole message, code byte first.
void DispatchLobbyMessage(TMyclientsocket* sender, const std::string& message);

// The connection's error event from its first handshake on: the logon window's waiting
// box closes and Text shows in a box over the logon window while it is visible, else over
// the lobby.
void ShowConnectionError(TMyclientsocket* sender, const std::string& text);
// The connection's data-error event: one error record with the client's facts, Text and
// Detail (the message that failed; for the logon reply and the refusal only its code
// byte), into the error log and on to the server.
void ReportDataError(TMyclientsocket* sender, const std::string& text, const std::string& detail);
// The connection's reconnecting event once logged on: a line in the current room.
void ShowReconnecting(TMyclientsocket* sender);
// The connection's resumed event once logged on: the line [Message] Reconnected in the
// current room, telling that the connection is back.
void ShowResumed(TMyclientsocket* sender);
// The connection's disconnected event once logged on: asks whether to start again, starts
// a new copy logged on as the same user on Yes, and ends the process 100 ms later.
void OfferRestart(TMyclientsocket* sender);

// Puts the dispatcher's handlers where the logon and the lobby window look for them.
void InstallLobbyDispatcher();

// The pack pictures the operator's icon views list, each with its caption (the name
// without its last two characters): number 1 the room pictures (35 x 35, named "...on",
// the top-left pixel near red 248, green 216, blue 192), number 2 the menu pictures
// (40 x 40, named "...of", near red 248 and green 176 with blue below 9).
std::vector<std::pair<std::string, std::string>> OperatorIcons(std::int32_t number);
// The window of that number of the set, showing those pictures as tabs (each in its two
// states) with their captions.
TBarWindow* ShowOperatorIcons(TBarWindows& windows, std::int32_t number);
// The operator's icon view of that number while its window is up; none otherwise.
TBarWindow* OperatorIconWindow(std::int32_t number);

// "Wrong control: " and the code, with the rest's first byte and the rest when the
// message had more than its code.
std::string LobbyWrongControlText(std::uint8_t code, const std::string& rest);
// The sound file a Playsound name plays: lower case, ".wav" added when missing.
std::string PlaysoundFileName(const std::string& name);
// A Quit amount in hundredths as the box shows it: "1250" is "12.5".
std::string QuitAmountText(const std::string& amount);
// The after-game text of an Addpoint message.
std::string AfterGameText(const LobbyMessages::In::Addpoint& message);
// A refusal's web page (codes 13 to 16): its address, every value percent-encoded, and the
// password as a form field the page is sent (POST), never a part of the address, which
// servers and proxies write to their logs. No address for other codes.
struct TRefusalPage {
    std::string Address;
    std::vector<platform::WebFormField> Fields;
};
TRefusalPage RefusalPage(const LobbyMessages::In::LogonError& message, const std::string& webHost,
                         const std::string& name, const std::string& password);
