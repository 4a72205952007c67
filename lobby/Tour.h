#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One tournament of the hall's tournament page, as the server announced it.
class TTour {
public:
    std::int32_t Id = 0;
    // I take part.
    bool Joined = false;
    bool Started = false;
    // I reported ready for the next round.
    bool Ready = false;
    // My last round status said I am out (lost, timed out, won, ranked).
    bool Out = false;
    // My last round status said I am playing.
    bool Waiting = false;
    std::int32_t PlayTo = 0;
    std::int32_t Game = 0;
    std::string Text;
    std::int32_t MaxPlayers = 0;
    std::int32_t Players = 0;
    // My status lines; the first is the join status.
    std::vector<std::string> Status;
    // 0 open to all, 1 members only, 2 paid, 3 closed.
    std::int32_t Kind = 0;
};
