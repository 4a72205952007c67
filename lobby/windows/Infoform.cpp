/*
 * Builds the player-information window's controls on one painter and fills its game-type part from
 * GameHall. The constructor makes the fixed labels, the close button, the game-type menu when
 * InfoformLinks offers one, the value labels and three bars placed from the layout. Showing the
 * form runs FormShow, which picks the first registered game type. Showgame copies that type's
 * stored statistics into the labels and bars. The destructor frees what the constructor made and
 * clears the global Infoform when it still points to this window.
 */
#include "lobby/windows/Infoform.h"

#include "gfx/Components.h"
#include "gfx/MyGfx.h"
#include "lobby/hall/Games.h"

#include <string>
#include <utility>

TInfoform* Infoform = nullptr;
TInfoformLinks InfoformLinks;

namespace {
constexpr const char* kSection = "Info";
}

TInfoform::TInfoform() {
    OnShow = [this](TForm*) { FormShow(); };
    Painter = new TPaint(this, "Info");
    const char* fixedKeys[] = {"Logincount", "Ping", "Place", "Point", "Games", "Won", "Lost", "dropped"};
    // fixed_ has eight slots and fixedKeys eight keys, so each slot gets the label of the key at
    // the same index.
    for (std::size_t i = 0; i < fixed_.size(); ++i) fixed_[i] = TText::Create2(Painter, kSection, fixedKeys[i]);
    CloseButton = new TRollover(Painter, kSection, "iClose", "iClose", [this](TMyObject* s) { CloseClick(s); }, 0);
    CloseButton->Show();
    if (InfoformLinks.BuildInfoMenu)
        InfoformLinks.BuildInfoMenu(Painter, [this](std::int32_t n) { Showgame(n); });
    Name = TText::Create2(Painter, kSection, "Name");
    Date = TText::Create2(Painter, kSection, "Date");
    Time = TText::Create2(Painter, kSection, "Time");
    Logincountvalue = TText::Create2(Painter, kSection, "Logincountvalue");
    Pingvalue = TText::Create2(Painter, kSection, "Pingvalue");
    Placevalue = TText::Create2(Painter, kSection, "Placevalue");
    Scorevalue = TText::Create2(Painter, kSection, "Scorevalue");
    Gamesvalue = TText::Create2(Painter, kSection, "Gamesvalue");
    GameName = TText::Create2(Painter, kSection, "GameName");
    TLayoutEntry columns(kSection, "Columns");
    for (TProgress*& bar : Bars) {
        // Columns is read as x then y for each bar in turn, so the first bar takes the first pair
        // and the third bar the third.
        const std::int32_t x = columns.NextInt(0);
        const std::int32_t y = columns.NextInt(0);
        bar = new TProgress(Painter, x, y, "Column", TProgress::GrowUp);
        // A bar starts empty, with maximum and position 0, until Showgame gives it a game type's
        // counts.
        bar->Max = 0;
        bar->SetPosition(0);
        bar->Show();
    }
}

TInfoform::~TInfoform() {
    // The global is cleared only when it still names this window, so a window made later stays
    // registered.
    if (Infoform == this) Infoform = nullptr;
    for (TProgress* bar : Bars) FreeObject(bar);
    for (TText* label : {GameName, Gamesvalue, Scorevalue, Placevalue, Pingvalue, Logincountvalue, Time, Date, Name})
        FreeObject(label);
    FreeObject(CloseButton);
    for (TText* label : fixed_) FreeObject(label);
    FreeObject(Painter);
}

void TInfoform::FormShow() {
    // Without a hall, or with no registered types, the window keeps whatever it showed before;
    // otherwise the type at index 0 is chosen.
    if (!GameHall || GameHall->Count() == 0) return;
    const std::int32_t first = GameHall->GetGame(0)->Number;
    if (InfoformLinks.SelectInfoType)
        InfoformLinks.SelectInfoType(first);
    else
        Showgame(first);
}

void TInfoform::Showgame(std::int32_t gameNumber) {
    const TGame* type = GameHall ? GameHall->FindGame(gameNumber) : nullptr;
    if (!type) return;
    GameName->SetText(type->Name);
    Placevalue->SetText(std::to_string(type->Stat4));
    Scorevalue->SetText(std::to_string(type->Stat5));
    Gamesvalue->SetText(std::to_string(type->StatTotal));
    const std::int32_t positions[] = {type->Stat1, type->Stat2, type->Stat3};
    for (std::size_t i = 0; i < Bars.size(); ++i) {
        // Every bar shares one maximum, the game type's StatTotal, so the three bars compare
        // directly; with Stat1 5, Stat2 3 and Stat3 2 the maximum is 10 and the bars stand at 5, 3
        // and 2.
        Bars[i]->Max = type->StatTotal;
        Bars[i]->SetPosition(positions[i]);
    }
}

void TInfoform::CloseClick(TMyObject*) { Close(); }

void InstallInfoformLinks() {
    InfoformLinks.BuildInfoMenu = [](TPaint* painter, std::function<void(std::int32_t)> handler) {
        if (GameHall) GameHall->BuildInfoMenu(painter, std::move(handler));
    };
    InfoformLinks.SelectInfoType = [](std::int32_t n) {
        if (GameHall) GameHall->SelectInfoType(n);
    };
}

TInfoform* CreateInfoform() {
    Infoform = new TInfoform();
    return Infoform;
}
