/*
 * Binds the PyramidsPlus board to the shared Pyramids window. The hall's 58-card orders are read
 * and laid out, presses become plays whose cards fly to the waste, and a landed card leads either
 * to the end check or to a report of the cleared board, which the hall answers with a new deal.
 */
#include "games/cards/PyramidsPlus.h"

#include "games/cards/PyramidsTable.h"
#include "gfx/Components.h"

using namespace PyramidsModel;

TPyramidsPlus::TPyramidsPlus(const TGameParams& params) : TPyramidsGame(params, Board) {}

TPyramidsPlus::~TPyramidsPlus() = default;

void TPyramidsPlus::SetupIdentity() {
    GameName = "PyramidsPlus";
    BannerSlot = 25;
    DumpFile = "PyramidsPlus.txt";
}

std::string TPyramidsPlus::CardPictureName(std::int32_t card) const {
    switch (card) {
        case 55: return "JokerClubs";
        case 56: return "JokerDiamonds";
        case 57: return "JokerHearts";
        case 58: return "JokerSpades";
        default: return TPyramidsGame::CardPictureName(card);
    }
}

void TPyramidsPlus::CheckGameStartMessage(const std::string& text) {
    // The order comes first; the part holds nothing else.
    (void)TPyramidsPlusBoard::ReadDeal(text);
}

// The order is read and the counter reset before the check on Bought, so a bad order raises even
// without a bought round. Only a bought round with controls starts and gets a full deal.
void TPyramidsPlus::DoGameStartMessage(std::string& text) {
    const std::vector<std::int32_t> list = TPyramidsPlusBoard::ReadDeal(text);
    Board.StartCounting();
    if (!Bought || !Controls()) return;
    StartRound();
    Deal(list, true);
}

void TPyramidsPlus::DoDealMessage(std::string& text) {
    const std::vector<std::int32_t> list = TPyramidsPlusBoard::ReadDeal(text);
    if (!Controls()) return;
    StopMotion();
    Deal(list, false);
}

bool TPyramidsPlus::InHandledArea(std::int32_t x, std::int32_t y) const {
    return (x > 40 && x < 670 && y > 150 && y < 380) || (x > 245 && x < 690 && y > 500 && y < 630);
}

// Each place's picture is hidden and moved to its new place before StartDeal gets the cards taken.
void TPyramidsPlus::Deal(const std::vector<std::int32_t>& list, bool full) {
    const std::vector<std::int32_t> taken = Board.Deal(list, full);
    for (std::int32_t i = 1; i <= TPyramidsPlusBoard::Rows; ++i)
        for (std::int32_t j = 1; j <= TPyramidsPlusBoard::Columns; ++j) {
            const TPyramidsPlusBoard::TPlace& place = Board.Place(j, i);
            if (TMyImage* picture = CardPicture(place.Card)) {
                picture->Hide();
                picture->SetPosition(place.Rect.Left, place.Rect.Top);
                // A lower row lies over the one above it.
                picture->SetZOrder(i);
            }
        }
    StartDeal(taken, full);
}

void TPyramidsPlus::ShowPlace(std::int32_t k) {
    // Place k counts along the rows: k = 11 gives j = 10 % 8 + 1 = 3 and i = 10 / 8 + 1 = 2.
    const std::int32_t j = (k - 1) % TPyramidsPlusBoard::Columns + 1, i = (k - 1) / TPyramidsPlusBoard::Columns + 1;
    const TPyramidsPlusBoard::TPlace& place = Board.Place(j, i);
    if (place.Removed) return;
    if (TMyImage* picture = CardPicture(place.Card)) picture->Show();
}

bool TPyramidsPlus::PlayAt(std::int32_t x, std::int32_t y) {
    std::int32_t j = 0, i = 0;
    return Board.PlaceAt(x, y, j, i) && PlayPlace(j, i);
}

bool TPyramidsPlus::PlayPlace(std::int32_t j, std::int32_t i) {
    if (!MayPlay()) return false;
    // The range check guards Place's index. The rectangle is read before Play, and the flight
    // starts from it.
    if (j < 1 || j > TPyramidsPlusBoard::Columns || i < 1 || i > TPyramidsPlusBoard::Rows) return false;
    const TRect rect = Board.Place(j, i).Rect;
    const TPlay play = Board.Play(j, i);
    if (!play.Made) return false;
    StartFlight(play, rect.Left, rect.Top);
    return true;
}

void TPyramidsPlus::Landed() {
    if (!Board.Cleared()) {
        EndCheck();
        return;
    }
    // The counter goes as one byte after 0xFC: the first cleared board sends 0xFC, 2.
    const std::int32_t counter = Board.NextBoard();
    Send(std::string(1, static_cast<char>(BoardCleared)) + static_cast<char>(counter));
}

std::unique_ptr<THallTable> TPyramidsPlus::OfflineTable(std::uint32_t seed) const {
    return std::make_unique<TPyramidsPlusTable>(seed);
}
