// Shots of the small dialogs and the options window: the splash with its bar part of the
// way, the question window with a question and its answers, the language chooser, a
// player's information and the options window. Each is a window of its own, so its
// painter's pixels are copied into the shot.
#include "gfx/Components.h"
#include "gfx/MyGfx.h"
#include "lobby/hall/Games.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/net/User.h"
#include "lobby/windows/Infoform.h"
#include "lobby/windows/Languageform.h"
#include "lobby/windows/Optionsform.h"
#include "lobby/windows/Questionform.h"
#include "lobby/windows/Splashform.h"
#include "tools/gallery/Gallery.h"

#include <functional>
#include <string>
#include <utility>

namespace gallery {

namespace {

// One dialog window in one state: Make builds it (and prepares it), Painter names its painter.
template <class Form>
void dialogShot(Gallery& g, const std::string& name, std::int32_t width, std::int32_t height,
                const std::function<Form*()>& make) {
    Form* form = nullptr;
    g.Shot(
        name, width, height,
        [&](TMygfx*) {
            form = make();
            g.Keep(form);
            form->Show();
            g.Windows().activate(form->Window());
            g.Advance(1000);  // selection bars slide to their rows
            g.Windows().paintAll();
        },
        [&](TPBitmap& buffer) { CopyWindow(form->Painter, buffer); });
}

}  // namespace

void ShotsDialogs(Gallery& g) {
    g.Shot(
        "splash", 400, 240,
        [&](TMygfx*) {
            TSplashform* splash = CreateSplashform();
            g.Keep(splash);
            splash->Show();
            g.Windows().activate(splash->Window());
            Progress->Max = 10;
            Progress->SetPosition(6);
            g.Windows().paintAll();
        },
        [&](TPBitmap& buffer) { CopyWindow(Splashform->Painter, buffer); });

    dialogShot<TQuestionform>(g, "question", 360, 270, [] {
        TQuestionform* q = CreateQuestionform();
        q->QuestionText->SetText("Which of the open Yatzy tables do you want to join?");
        for (const char* answer : {"Anna's table (2 of 4)", "Bo's table (3 of 4)", "A new table of my own"})
            q->Answers->AddCell(answer);
        q->Answers->SetSelected(1);
        return q;
    });

    dialogShot<TLanguageform>(g, "language_chooser", 320, 330, [] { return CreateLanguageform(); });

    TGames hall;
    TGame& yatzy = hall.Register(4);
    yatzy.Name = "Yatzy";
    yatzy.Stat4 = 12;
    yatzy.Stat5 = 1530;
    yatzy.Stat1 = 46;
    yatzy.Stat2 = 31;
    yatzy.Stat3 = 5;
    yatzy.StatTotal = 82;
    TGames* savedHall = std::exchange(GameHall, &hall);
    // As the client links them: the hall's button of the shown type, which opens its menu.
    InstallInfoformLinks();
    dialogShot<TInfoform>(g, "player_info", 440, 300, [] {
        TInfoform* info = CreateInfoform();
        info->Name->SetText("Anna");
        info->Date->SetText("14.12.2026");
        info->Time->SetText("20:15");
        info->Logincountvalue->SetText("318");
        info->Pingvalue->SetText("42 ms");
        return info;
    });
    InfoformLinks = {};
    hall.FreeViews();
    GameHall = savedHall;

    const TUser savedUser = OwnUser;
    const std::int32_t savedMember = MemberFlag;
    OwnUser.Kind = 1;
    MemberFlag = 1;
    dialogShot<TOptionsform>(g, "options", 380, 320, [] {
        TOptionsform* options = CreateOptionsform();
        options->SoundCheck->SetChecked(true);
        options->FriendStatusCheck->SetChecked(true);
        options->GirlFaces->SetState(2);
        return options;
    });
    OwnUser = savedUser;
    MemberFlag = savedMember;
}

}  // namespace gallery
