#pragma once
#include "games/cards/SpinHallGame.h"
#include "games/cards/Spinner.h"
#include "games/cards/ZarvoModel.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TMyImage;
class TMyimagelist;
class TMyTimer;
class TMyfont;
class TText;
class TZarvo;

class TZarvoPlayer : public THallGamePlayer {};

// One of the six spinners over the board: its number, its star and the blur while it spins.
class TSpinCell {
public:
    TSpinCell(TZarvo& game, const TRect& rect, std::int32_t starX, std::int32_t starY, TMyfont* font);
    ~TSpinCell();
    TSpinCell(const TSpinCell&) = delete;
    TSpinCell& operator=(const TSpinCell&) = delete;

    // The number and the star hide and the blur runs.
    void Start();
    void Stop();
    // What the spinner drew, hidden once it paid a mark.
    void Show(const ZarvoModel::TSpinner& spinner);

    TText* Number = nullptr;
    TMyImage* StarPicture = nullptr;
    std::unique_ptr<TSpinAnimation> Motion;
    TRect Rect;
};

// The spinner row, laid out by "Spinner" = x, y, width, height, gap, star x and y offset, font.
class TSpinList {
public:
    explicit TSpinList(TZarvo& game);
    std::int32_t Count() const { return ZarvoModel::Spinners; }
    TSpinCell& Cell(std::int32_t i) { return *cells_[static_cast<std::size_t>(i - 1)]; }
    void Start();
    void Stop();
    void Show(const ZarvoModel::TBoard& board);

private:
    std::array<std::unique_ptr<TSpinCell>, ZarvoModel::Spinners> cells_;
};

// A cell of a card: its number, its mark (frame 1 markable, 2 any cell under the pointer, 3 a
// markable one under the pointer) and where a press hits it.
struct TCellData {
    TText* Number = nullptr;
    TMyimagelist* Mark = nullptr;
    TRect Hit;
    // From the card's top left.
    ZarvoModel::TPoint At;
};

// A digit card's spinner: its digit and its blur.
struct TCardSpinData {
    TText* Number = nullptr;
    std::unique_ptr<TSpinAnimation> Motion;
    // From the card's top left.
    TRect Rect;
};

// A digit card's spinners, laid out by "SmallCardSpinner" or "LargeCardSpinner" = count, x, y,
// width, height, gap, font (from the card's top left).
class TCardSpinList {
public:
    TCardSpinList(TZarvo& game, bool small, std::int32_t left, std::int32_t top);
    ~TCardSpinList();
    std::vector<std::unique_ptr<TCardSpinData>> Spinners;
    void MoveTo(std::int32_t left, std::int32_t top);
    void Stop();
    // Stopped on the digits.
    void Show(const std::vector<std::int32_t>& digits);
    void Hide();
};

// The pictures, texts and timers of one card of the board.
class TCardData {
public:
    TCardData(TZarvo& game, const ZarvoModel::TCard& card, std::int32_t left, std::int32_t top);
    ~TCardData();
    TCardData(const TCardData&) = delete;
    TCardData& operator=(const TCardData&) = delete;

    std::int32_t Id = 0;
    TMyimagelist* Picture = nullptr;
    std::vector<TCellData> Cells;
    std::unique_ptr<TCardSpinList> Spinners;
    TText* CountdownText = nullptr;
    TMyTimer* CountdownTimer = nullptr;
    std::array<TText*, ZarvoModel::CyclingCount> CycleTexts{};
    TText* BigNumber = nullptr;
    TMyTimer* CycleTimer = nullptr;
    TText* ShareText = nullptr;
    TText* PointsText = nullptr;
    // A fall: where it goes and how far a tick.
    double Top = 0, FallTarget = 0, FallStep = 0;
    std::int32_t Left = 0;

    void MoveTo(std::int32_t left, std::int32_t top);
    // The picture's fade: 1..32, 0 opaque.
    void SetLevel(std::int32_t level);
    // Everything but the picture.
    void ShowParts(const ZarvoModel::TCard& card);
    void HideParts();
    // The card's clocks stop.
    void StopClocks();
    // The card's completion: its clocks stop, its spinners show their digits, its texts freeze.
    void Completed(const ZarvoModel::TCard& card);
    void ShowShare(const ZarvoModel::TCard& card);
    void ShowCycle(const ZarvoModel::TCard& card);

private:
    TZarvo& game_;
    std::vector<TMygfx*> parts_;
};

// The board's cards and its changes: complete cards fade out (15 ms a level), the cards above
// fall (20 ticks of 20 ms), new cards fade in (15 ms a level). Places from "Cards" = x, y, column
// step, row step, cell font; place k = 3(c - 1) + r for column c and row r.
class TCardList {
public:
    static constexpr std::int32_t FadeMs = 15, FallMs = 20, FallTicks = 20, Levels = 32;
    enum TPhase : std::uint8_t { Idle = 0, FadingOut = 1, Falling = 2, FadingIn = 3 };

    explicit TCardList(TZarvo& game);
    ~TCardList();

    TRect PlaceRect(std::int32_t place) const { return places_[static_cast<std::size_t>(place - 1)]; }
    TMyfont* CellFont() const { return cellFont_; }
    TCardData* View(std::int32_t id) const;
    const std::vector<std::unique_ptr<TCardData>>& Views() const { return views_; }
    TPhase Phase() const { return phase_; }
    bool Running() const { return phase_ != Idle; }
    std::int32_t FadeLevel() const { return level_; }

    // The cards the board made come in.
    void Arrive(const std::vector<std::int32_t>& made);
    // A change: the board's complete (or old) cards go first.
    void StartChange();
    // The running change ends at once.
    void Finish();
    // No timer runs on.
    void Stop();
    void Clear();

    TMyTimer* FadeOutTimer = nullptr;
    TMyTimer* FallTimer = nullptr;
    TMyTimer* FadeInTimer = nullptr;

private:
    void FadeOutTick();
    void FallTick();
    void FadeInTick();
    void StartFall();
    void StartRefill();
    void RemoveGone();
    void Land();
    void ArriveAll();
    void Make(const std::vector<std::int32_t>& made);

    TZarvo& game_;
    std::vector<std::unique_ptr<TCardData>> views_;
    std::array<TRect, ZarvoModel::Places> places_{};
    TMyfont* cellFont_ = nullptr;
    TPhase phase_ = Idle;
    std::int32_t level_ = 0;
    std::int32_t fallTick_ = 0;
};

// Zarvo (game 15): number cards and six spinners against the round clock. Each spin sets the
// spinners; the user marks the cells of the spun numbers (a star, or the bonus star, any cell),
// 5 points a mark; a card with every cell marked pays its points and its effect. When nothing
// is left to mark, the progress score goes (F8), the next spin comes with a board change, and
// once the round's spins are used the user's round ends with the final score (F9). The hall's
// init carries the spins of a round, one byte before the common part.
//
// Layout [Zarvo]: "ReservedArea" (left, top, right, bottom: a press there never drags the
// window), "ScoreText", "SpinCount", "Spinner", "Cards", "SmallCardSpinner", "LargeCardSpinner"
// and "BonusStar" (x, y).
class TZarvo : public TSpinHallGame {
public:
    static constexpr std::int32_t Number = 15;
    static constexpr std::int32_t SpinMs = 1200, SpinChangeMs = 1400;
    static constexpr std::int32_t MotionFrames = 9, SmallMotionFrames = 7;
    static constexpr std::int32_t CycleMs = 200;

    explicit TZarvo(const TGameParams& params);

    void SetupIdentity() override;
    void CreateGameControls() override;
    // The spin stops without a sound.
    void BeforeClose() override;
    void FreeGameControls() override;
    std::size_t CheckMessageBingoInit(const std::string& text) const override;
    void DoMessageBingoInit(std::string& text) override;
    void DoGameStartMessage(std::string& text) override;
    void DoGameEndMessage() override;
    std::unique_ptr<THallTable> OfflineTable(std::uint32_t seed) const override;
    void Top10Changed() override;

    ZarvoModel::TBoard Board;
    TRect ReservedArea;
    TText* ScoreText = nullptr;
    std::unique_ptr<TCardList> Cards;
    std::unique_ptr<TSpinList> Spins;
    TMyImage* BonusStarPicture = nullptr;

    // The card and cell (0-based) under a point; false none.
    bool CellAt(std::int32_t x, std::int32_t y, std::int32_t& id, std::int32_t& cell) const;
    void PointerMove(std::int32_t x, std::int32_t y) override;
    void PointerDown(TShiftState shift, std::int32_t x, std::int32_t y, bool& handled) override;
    // The leader of the top-10 table (0 while it is empty).
    std::int32_t LeaderScore() const;
    // The cells show what the board lets the user mark.
    void ShowCells();
    void ShowScore();

protected:
    ~TZarvo() override;

private:
    void StartSpin();
    void SpinDone() override;
    void StopReels() override;
    void Evaluate();
    void ShowBonusStar();
};
