/*
 * Defines the single storage of each program-wide value the header declares, with its start value:
 * flags off, numbers zero, pointers null until their owners make them, language "en", and the
 * guest icon's frame as if no game type were registered.
 */
#include "lobby/net/LobbyGlobals.h"

bool DebugStart = false;
std::string StartUserName;
std::string StartPassword;
bool StartingUp = false;
std::string LanguageCode = "en";
TInifile* OptionsIni = nullptr;

Tnet* LobbyNet = nullptr;

std::string WebHostPrefix;
std::string WebHost;
std::int64_t Gotfrom = 0;
std::string SessionName;
std::string WebKey;
std::int32_t ServerId = 0;
std::int32_t ServerUtcOffset = 0;
std::int32_t MemberFlag = 0;
std::int32_t OptionBits = 0;

TPaint* LobbyPainter = nullptr;
TChat* Chat = nullptr;
std::string ProfileUrl;
std::string MailUrl;

std::int32_t GuestIcon = GameIconBase + 1;

TMyTimer* BannerTimer = nullptr;
