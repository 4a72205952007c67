#pragma once
#include "lobby/hall/Games.h"
#include "tests/lobby/hall/GameFixture.h"

#include "core/MyIni.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TMyImage;

namespace test {

// The hall's views built on three pages of the lobby window for four types played by the
// probe game: 2 (two players, listed), 4 (up to four, listed), 7 (two to six, the choice
// sent whole) and 13 (a hall game). I am "me"; the hall page is open on the first type.
class HallFixture : public GameFixture {
protected:
    HallFixture();
    ~HallFixture() override;

    // The lobby's page switches as the lobby window makes them.
    void OpenHall() { hall->OpenHallPage(true); }
    void OpenPreviews();

    // A server message as the dispatcher hands it on.
    void Table(std::int32_t game, const std::string& owner, std::int64_t playTo = 3, const std::string& info = "1500");
    void NoTable(std::int32_t game, const std::string& owner);
    void Joiner(std::int32_t game, const std::string& name, std::int64_t value = 1400);
    void Running(std::int32_t game, const std::vector<std::string>& players);

    // What the buttons show, as "Create Join ..." in a fixed order.
    std::string Buttons() const;
    // The lobby messages the server received up to a marker sent last (so that "nothing"
    // can be seen too), without the marker.
    std::vector<std::string> Sent();
    // The cells of a list, one "a|b|c" string a row, markup left in.
    static std::vector<std::string> Rows(const TMultilist* list);

    TMyImage* page1 = nullptr;
    TMyImage* page2 = nullptr;
    TMyImage* previewPage = nullptr;
    TMyimagelist* icons = nullptr;

private:
    std::unique_ptr<TInifile> language2_;
    std::string savedSession_;
    std::size_t seen_ = 0;
};

// The icon markup of list cells: byte 1 and the frame.
inline std::string IconText(std::int32_t frame) { return std::string(1, '\x01') + static_cast<char>(frame); }

}  // namespace test
