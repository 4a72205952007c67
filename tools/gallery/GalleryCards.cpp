// Shots of the card pictures of Data8.pac, built through the render cache as a first start
// builds them: a hand of thirteen cards fanned out face up, a card turning on its way to a
// quarter turn, and the medium and small backs.
#include "core/MyPack.h"
#include "core/MyStrings.h"
#include "games/cards/CardTypes.h"
#include "gfx/MyGfx.h"
#include "tools/gallery/Gallery.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace gallery {

namespace {

TStandardCard* card(TMygfx* root, std::int32_t suit, std::int32_t value, std::int32_t x, std::int32_t y) {
    TStandardCard* c = TStandardCard::Create(nullptr, suit, value);
    c->SetParent(root);
    c->SetPosition(x, y);
    c->Show();
    return c;
}

}  // namespace

void ShotsCards(Gallery& g, const std::string& dataFolder) {
    SetExeFolder(dataFolder);
    const CacheFolder cache({"Data8Card.pac"});
    bool packWasOpen = false;
    for (std::int32_t i = 0; i < Mypacks().PackCount(); ++i) packWasOpen |= Mypacks().PackAt(i).GetPrefix() == "8";
    BuildCardList(8);

    g.Shot("cards_fanned_hand", 520, 200, [](TMygfx* root) {
        // A hand as it is dealt: spades, hearts, clubs, diamonds, each from the ace down.
        const std::int32_t hand[13][2] = {{1, 14}, {1, 12}, {1, 9}, {1, 4}, {2, 13}, {2, 10}, {2, 3},
                                          {3, 11}, {3, 7},  {3, 2}, {4, 14}, {4, 8},  {4, 5}};
        for (int i = 0; i < 13; ++i) {
            const double from = i - 6.0;
            TStandardCard* c = card(root, hand[i][0], hand[i][1], 24 + i * 30, 30 + int(std::lround(from * from * 1.2)));
            c->SetZOrder(i + 1);
            c->SetFaceUp(true);
        }
    });

    g.Shot("cards_mid_rotation", 420, 200, [&g](TMygfx* root) {
        // The same card resting face up, then on its way to a quarter turn, turning its back.
        card(root, 2, 12, 10, 40)->SetFaceUp(true);
        TStandardCard* turning = card(root, 2, 12, 140, 40);
        turning->SetFaceUp(true);
        turning->AnimateTo(300, 40, 90, 0.4, 0, 1);
        for (int i = 0; i < 20; ++i) g.Advance(10);
    });

    g.Shot("cards_medium_small_backs", 480, 330, [](TMygfx* root) {
        // Medium backs from -90 to +90 degrees, then the small plain, faded and marked ones.
        const std::int32_t step = (CardMediumCount - 1) / 4;
        for (int i = 0; i < 5; ++i) {
            TMyimagelist* m = TMyimagelist::CreateShared(root, 10 + i * 92, 10, *CardPicturesMedium);
            m->ShowFrame(1 + i * step);
            m->Show();
        }
        for (int f = 0; f < CardSmallFadeEnd + 6; ++f) {
            TMyimagelist* s = TMyimagelist::CreateShared(root, 10 + (f % 6) * 76, 110 + (f / 6) * 70, *CardPicturesSmall);
            s->ShowFrame(f + 1);
            s->Show();
        }
    });

    FreeCardList();
    if (!packWasOpen) Mypacks().Close("Data8.pac");  // the build opened it
    SetExeFolder("");
}

}  // namespace gallery
