#pragma once
#include "core/Exception.h"
#include "gfx/MyGfxImage.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

// The pictures a card game draws its cards with, the animated card sprite and a hand of
// thirteen cards. Every picture is made once from a few source pictures in the card
// game's pack (a back at a few angles up to a quarter turn, thirteen faces a suit, a trick
// mark), drawn through the render cache into "Data" + n + "Card.pac" and read from there on
// every later start; a shown card only ever switches frames. Main thread only.
//
// Suits: 1 spades, 2 hearts, 3 clubs, 4 diamonds; values 1..13 with 1 the ace (14 shows
// the ace too). A card on the wire is two bytes, suit then value.

class TBaseGame;
class TMyTimer;

// A card pack whose pictures cannot make the card lists (no back, a back count that does
// not divide a quarter turn, a suit without its thirteen faces). Names the pack.
class CardPackError : public Exception {
public:
    using Exception::Exception;
};

// A frame list that also draws its own derived frames: each renderer returns a new
// picture made from the frame (0-based) it is given.
class TMyCardList : public TMyimagelist {
public:
    static TMyCardList* Create() { return new TMyCardList(); }

    // Read by the shrink renderer; the width is also the fade renderer's mask level.
    std::int32_t TargetWidth = 0;
    std::int32_t TargetHeight = 0;
    // The list the from-source renderer scales frames of.
    TMyimagelist* SourceList = nullptr;
    // Drawn over a frame by the overlay renderer.
    TMyImage* OverlayImage = nullptr;

    // Frame a turned by 90, 180 or 270 degrees.
    BitmapRef RenderRotate(std::int32_t frame, int degrees);
    // Frame a shrunk into the centred TargetWidth x TargetHeight rectangle of a blank picture.
    BitmapRef RenderShrink(std::int32_t frame);
    // A copy of frame a with its alpha plane faded to level TargetWidth (of 32).
    BitmapRef RenderFade(std::int32_t frame);
    // A copy of frame a with OverlayImage drawn over it through the image's mask.
    BitmapRef RenderOverlay(std::int32_t frame);
    // Frame a of SourceList scaled to the whole picture.
    BitmapRef RenderFromSource(std::int32_t frame);

private:
    TMyCardList() : TMyimagelist(nullptr, 0, 0) {}
    ~TMyCardList() override = default;
    // A new picture of the list's size, cleared; with an empty plane when the list is masked.
    BitmapRef Blank(std::int32_t width, std::int32_t height) const;
};

// The lists and their frame numbers; frame numbers are 1-based as ShowFrame takes them.
extern TMyCardList* CardPictures;        // full size: backs at every angle and size, faces
extern TMyCardList* CardPicturesMedium;  // 80 x 80 backs from -90 to +90 degrees
extern TMyCardList* CardPicturesSmall;   // 55 x 55 backs, faded backs, marked backs
extern std::int32_t CardAngleStep;       // degrees between two rotation frames
extern std::int32_t CardBackStart;
extern std::array<std::int32_t, 5> CardSuitStart;   // [1..4]: frames before that suit's faces
extern std::array<std::int32_t, 11> CardSizeStart;  // [1..10]: frames before that size's set
extern std::int32_t CardRotationCount;
extern std::int32_t CardMediumCount;
extern std::int32_t CardSmallShrinkCount;
extern std::int32_t CardSmallFadeEnd;

// Builds the three lists and their numbers from the pictures of game n (its pack
// "Data" + n + ".pac" is opened when no one has it open yet); later calls return at
// once. Pictures the cache lacks are drawn and the cache is written once, at the end.
// Raises CardPackError for source pictures that cannot make the lists, leaving none.
void BuildCardList(std::int32_t n);
// Frees the lists and clears the numbers, so that BuildCardList builds again: for the
// program's tools and tests, which build lists of several packs in one run.
void FreeCardList();

// A card on a game's screen: a frame element on CardPictures' frames that shows the
// picture its face, angle and size call for, and flies, turns and shrinks on a timer.
class TStandardCard : public TMyimagelist {
public:
    // Called once when the running animation or spin ends.
    using TEndCallback = std::function<void(TStandardCard* card)>;

    static TStandardCard* Create(TBaseGame* game, std::int32_t suit, std::int32_t value);

    std::int32_t Value = 1;
    std::uint8_t Suit = 0;
    bool FaceUp = false;
    std::int32_t RestX = 0, RestY = 0;
    std::int32_t TargetY = 0, TargetX = 0, TargetAngle = 0, TargetSize = 1;
    // Applied when the running animation ends, when above 0.
    std::int32_t PendingZOrder = 0;
    double StepX = 0, StepY = 0, StepAngle = 0, StepSize = 0;
    double CurrentX = 0, CurrentY = 0, CurrentAngle = 0, CurrentSize = 1;
    std::int32_t Angle = 0;
    std::int32_t SizeStep = 1;
    TBaseGame* Game = nullptr;
    bool InHand = false;
    bool PointerFollow = false;
    std::int32_t Slot = 0;
    TEndCallback EndCallback;

    void SetValue(std::int32_t v);
    void SetSuit(std::int32_t s);
    void SetSize(std::int32_t k);
    // Folded into 0..359.
    void SetAngle(std::int32_t a);
    void SetFaceUp(bool flag);
    // Chooses the frame: the back while face down or turning, else the face.
    void UpdatePicture();

    // Speed in pixels per millisecond, delay in milliseconds. A card that is hidden, a
    // speed of 0 or a watched table not shown live jump there at once.
    void AnimateTo(std::int32_t x, std::int32_t y, std::int32_t angle, double speed, std::int32_t delay,
                   std::int32_t size);
    void MoveTo(std::int32_t x, std::int32_t y, std::int32_t angle, double speed);
    void MoveToDelayed(std::int32_t x, std::int32_t y, std::int32_t angle, double speed, std::int32_t delay);
    void MoveTick(std::int32_t count);
    // One full turn in steps of CardAngleStep every 25 ms, after Delay.
    void Spin(std::int32_t delay);
    void Lower();
    // Lifts the card by 15 (hover) or 50 (select) pixels, dragging the mouse pointer along.
    void RaiseHover();
    void RaiseSelect();
    bool IsAnimating() const;
    bool IsSpinning() const;
    std::string ToWire() const;

    TMyTimer* MoveTimer() const { return moveTimer_; }

protected:
    TStandardCard(TBaseGame* game, std::int32_t suit, std::int32_t value);
    ~TStandardCard() override;

private:
    void ApplyPendingZOrder();
    void CallEnd();
    void Raise(std::int32_t lift, double speed);
    void FollowPointer(bool moveX);
    void SpinTick(std::int32_t count);

    TMyTimer* moveTimer_ = nullptr;
    TMyTimer* spinTimer_ = nullptr;
};

// The thirteen cards of one hand with the places they lie on, the deck they wait on and
// the table place a played card flies to. The owner fills the places first.
class TCardBox {
public:
    struct Place {
        std::int32_t X = 0, Y = 0, Angle = 0;
        // The slot of the card lying there; 0 empty.
        std::int32_t Slot = 0;
    };

    explicit TCardBox(TBaseGame* game);
    virtual ~TCardBox();
    TCardBox(const TCardBox&) = delete;
    TCardBox& operator=(const TCardBox&) = delete;

    TBaseGame* Game = nullptr;
    std::array<TStandardCard*, 14> Cards{};  // [1..13]
    std::int32_t Count = 0;
    TStandardCard* LastPlayed = nullptr;
    std::array<Place, 14> Places{};  // [1..13]
    std::int32_t DeckAngle = 0, DeckX = 0, DeckY = 0;
    std::int32_t TableX = 0, TableY = 0, TableAngle = 0;

    // Slot i (1..13); none outside.
    TStandardCard* Card(std::int32_t i) const;
    void SetCard(std::int32_t i, std::int32_t suit, std::int32_t value);
    void AddCard(std::int32_t suit, std::int32_t value);
    // Bytes: suit, value. Too short a piece is ignored.
    void SetCardFromWire(const std::string& bytes, std::int32_t i);
    void AddCardFromWire(const std::string& bytes);
    // Thirteen two-byte cards; a shorter string gives the cards it holds.
    void FillFromWire(const std::string& bytes);
    // Deals slot i to place i, flying above the others at z, after Delay.
    void PlaceCard(std::int32_t i, std::int32_t z, std::int32_t delay);
    // Sends slot i to the table place face up, closes the gap in the hand, and calls
    // Callback with the card when it lands.
    void PlayCard(std::int32_t i, std::int32_t z, TStandardCard::TEndCallback callback);
    // Parks every card face down on the deck place.
    void Reset();
    virtual void HideAll();
};
