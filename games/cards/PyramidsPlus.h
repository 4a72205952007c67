#pragma once
#include "games/cards/Pyramids.h"

#include <cstdint>
#include <string>
#include <vector>

class TPyramidsPlusPlayer : public THallGamePlayer {};

// PyramidsPlus (game 16): eight columns of five face-up cards over a stock of 17, with a joker
// for each suit. The hall deals: the round's start carries the order of all 58 cards (one byte
// each, before the common part), and a cleared board sends 0xFC with the board's counter, to
// which the hall answers with a new order (252) that re-lays the board, the stock and the
// waste keeping their cards, whatever the client's state. A round's start whose order is not
// the 58 cards once each ends the stay in the hall; such a new order is a data error that
// changes nothing. Cards of a new board play only while the user plays a round that is not
// over.
//
// Layout [PyramidsPlus]: the texts "ScoreText", "CurrentStreakText" and "BestStreakText"
// beside the stock.
class TPyramidsPlus : public TPyramidsGame {
public:
    static constexpr std::int32_t Number = 16;
    static constexpr std::uint8_t BoardCleared = 0xFC;

    explicit TPyramidsPlus(const TGameParams& params);

    void SetupIdentity() override;
    void CheckGameStartMessage(const std::string& text) override;
    void DoGameStartMessage(std::string& text) override;
    void DoDealMessage(std::string& text) override;
    std::unique_ptr<THallTable> OfflineTable(std::uint32_t seed) const override;

    PyramidsModel::TPyramidsPlusBoard Board;
    // Plays place (J, I) as a left press on it would.
    bool PlayPlace(std::int32_t j, std::int32_t i);

protected:
    ~TPyramidsPlus() override;

    std::int32_t CardCount() const override { return PyramidsModel::TPyramidsPlusBoard::Cards; }
    std::int32_t BoardPlaces() const override { return PyramidsModel::TPyramidsPlusBoard::Places; }
    std::string CardPictureName(std::int32_t card) const override;
    std::string BackPictureName() const override { return "Back"; }
    void CreateBoard() override {}
    void FreeBoard() override {}
    bool InHandledArea(std::int32_t x, std::int32_t y) const override;
    bool PlayAt(std::int32_t x, std::int32_t y) override;
    void Landed() override;
    void ShowPlace(std::int32_t k) override;

private:
    void Deal(const std::vector<std::int32_t>& list, bool full);
};
