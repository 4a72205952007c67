#pragma once
#include <cstdint>
#include <string>
#include <vector>

class TGames;

// Placeholders "{1}", "{2}", ... filled from a list of values, one value a placeholder, so a
// value with a comma in it (a server's text) never shifts the later ones; text a value brings
// in is not filled again. A placeholder without a value stays.
std::string FillPlaceholderValues(const std::string& templ, const std::vector<std::string>& values);

// One tournament of the hall's tournament page, as the server announced it. The hall keeps
// them in the order of the tournament list's rows; each change shows in its row and, when it
// is the selected one, in the buttons and status lines. Main thread only.
class TTour {
public:
    // The hall that lists it; none for a tournament of its own (the tests').
    TGames* Hall = nullptr;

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

    // The join status: joined, or what keeps me out (paid, closed, members only), or that
    // I may join.
    void SetJoined(bool value);
    void SetReady(bool value);
    // The players' cell: Players + " / " + MaxPlayers.
    void SetPlayers(std::int32_t value);
    void SetMaxPlayers(std::int32_t value);
    // A start clears the status lines and shows the start in the row; I hear it when I take
    // part, else a line says I am not in it.
    void SetStarted(bool value);
    // Status line Line (from 1) by the round's status type. The line is checked before
    // anything changes: a line more than one past the last raises, the tournament as it was.
    void SetStatus(std::int64_t line, std::int32_t type, std::int64_t value, const std::string& text);

private:
    void Changed();
    void ShowPlayers();
};
