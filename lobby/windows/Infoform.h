#pragma once
#include "gfx/Form.h"

#include <array>
#include <cstdint>
#include <functional>

class TMyObject;
class TPaint;
class TProgress;
class TRollover;
class TText;

// The player-information window: a player's name, last logon, logons and ping, and per game
// type the place, score and games with three bars of won, lost and dropped games growing
// upwards. Layout and texts: section "Info", picture "Info". The dispatcher fills the values
// and shows it. Made once by the start-up.
class TInfoform : public TForm {
public:
    TInfoform();

    // The first registered game type's statistics (through the hall's selection when the
    // hall has put its game-type buttons here).
    void FormShow();
    // The statistics of that game type; an unknown number changes nothing.
    void Showgame(std::int32_t gameNumber);
    void CloseClick(TMyObject* sender);

    TPaint* Painter = nullptr;
    TRollover* CloseButton = nullptr;
    TText* Name = nullptr;
    TText* Date = nullptr;
    TText* Time = nullptr;
    TText* Logincountvalue = nullptr;
    TText* Pingvalue = nullptr;
    TText* Placevalue = nullptr;
    TText* Scorevalue = nullptr;
    TText* Gamesvalue = nullptr;
    TText* GameName = nullptr;
    // Won, lost and dropped games.
    std::array<TProgress*, 3> Bars{};

protected:
    ~TInfoform() override;

private:
    std::array<TText*, 8> fixed_{};
};

// What the game hall adds to the window: its menu of game types on the painter, whose
// choice calls the handler with the type's number, and the choice of a type through that
// menu. Set by the hall before the window is made; left empty the window shows the first
// registered type only.
struct TInfoformLinks {
    std::function<void(TPaint* painter, std::function<void(std::int32_t gameNumber)> handler)> BuildInfoMenu;
    std::function<void(std::int32_t gameNumber)> SelectInfoType;
};
extern TInfoformLinks InfoformLinks;
// The client's links: the menu of the registered types of GameHall, whichever hall it is
// when the window is made.
void InstallInfoformLinks();

// The one information window, or none before the start-up made it and after it went.
extern TInfoform* Infoform;
TInfoform* CreateInfoform();
