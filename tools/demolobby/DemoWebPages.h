#pragma once
#include "tools/demolobby/DemoWebHost.h"

#include <cstdint>
#include <string>
#include <vector>

namespace demolobby {

// One game type of the help page: its number and name as the hall shows them, how many
// sit at a table, where the demo lobby offers it and how it is played.
struct HelpRow {
    std::uint8_t number = 0;
    std::string name;
    std::string players;
    std::string reach;
    std::string play;
};
// Every game type of the hall, in the order of its number.
const std::vector<HelpRow>& HelpRows();

// The pages the demo lobby's web host has: the hall's Help ("/help/index.php": how to play
// each game, the chosen one marked), Top 100 ("/hiscore/top.php") and Rating
// ("/hiscore/rating.php") of the chosen game, a player's profile ("/user/profile.php") and
// mail to a friend ("/user/mail.php"), which say what needs the game hall's server. Other
// paths have no page (404).
WebReply DemoWebPage(const std::string& path, const std::string& query);

}  // namespace demolobby
