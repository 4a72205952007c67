#pragma once
// The lobby's program-wide state: one instance each, read by the windows, the dispatcher
// and the games, each set where its owner says (start-up, logon, lobby lookup, logon
// reply). Main thread only. Add a global here when more than one module reads it.
#include <cstdint>
#include <string>

class TInifile;
class TChat;
class TPaint;
class Tnet;
class TMyTimer;

// The version every error record carries.
inline constexpr const char* ClientVersion = "Tavaline7.07.01";

// Start-up (command line and options).
extern bool DebugStart;             // "/debug" was given
extern std::string StartUserName;   // "username=" value; read and cleared by the logon window
extern std::string StartPassword;   // "password=" value; read and cleared by the logon window
extern bool StartingUp;             // from the splash until every form exists
extern std::string LanguageCode;    // language in use, default "en"
// The user's options, "Options.ini" in the program's folder (writable); made by the
// start-up, none before. Readers take the defaults while there is none.
extern TInifile* OptionsIni;

// The lobby connection, made by the logon window at each attempt; none before the first
// attempt and after a failed or cancelled one. Every user checks it.
extern Tnet* LobbyNet;

// Lobby lookup and logon reply.
extern std::string WebHostPrefix;   // put before the maker's domain in the browser games' address
// The address of the maker's web pages for the chosen server: Options.ini [Generel] WWW,
// replaced by the server dialog's choice and by the logon reply.
extern std::string WebHost;
// The number the server gets back in the logon message; the update download reads it from
// version.ini.
extern std::int64_t Gotfrom;
extern std::string SessionName;     // the logged-on name as the server knows it
extern std::string WebKey;          // the key the web pages take in place of the password
extern std::int32_t ServerId;
extern std::int32_t ServerUtcOffset;
extern std::int32_t MemberFlag;     // member value of the logged-on user (logon reply, fan status)
extern std::int32_t OptionBits;     // option bits the server keeps for the user

// The lobby window's pieces that the lists, the dispatcher and the games reach; none until
// the lobby window has made them.
extern TPaint* LobbyPainter;        // the lobby window's painter: boxes and web windows "on the lobby"
extern TChat* Chat;                 // the lobby chat with its rooms and the room tab bar
// Fonts of the lines the lobby itself writes into a room of Chat: the speaker part in font 0
// and the text in a number no font has, so both show in the view's font.
inline constexpr std::int32_t SystemNameFont = 0, SystemTextFont = 8355711;

// The web addresses the user menus open: the web host followed by the layout's [Web]
// Profileurl and Mailurl; set by the lobby window.
extern std::string ProfileUrl;
extern std::string MailUrl;

// Frame numbers (1-based) of the user-state icons UserIcons that the lobby window builds:
// 60 face pictures, then the friend icons, one icon per registered game type from
// GameIconBase + 1 on, and last the guest icon. An icon above GameIconBase (and below
// GuestIcon) means the user plays the game type with that index.
inline constexpr std::int32_t FriendIconBase = 61;  // "Neutral"
inline constexpr std::int32_t GameIconBase = 63;    // FriendIconBase + 2: "Small_on"
extern std::int32_t GuestIcon;                      // GameIconBase + game types + 1

// The lobby window's banner rotation, made with it; none before. A game of my own stops it
// while it runs.
extern TMyTimer* BannerTimer;
