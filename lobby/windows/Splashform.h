#pragma once
#include "gfx/Form.h"

#include <cstdint>

class TGreatBitmap;
class TPaint;
class TProgress;

// The splash window of the start-up, with the progress bar that every load step of the
// bitmap registry advances. Its maximum is the number of steps the last start counted
// (Options.ini [Splash] Count), so the bar ends full when nothing changed. Layout: [Splash]
// Progress = x, y of the bar (picture "progon") on the picture "splash".
class TSplashform : public TForm {
public:
    TSplashform();

    // Makes the painter and the bar, shows the bar and hooks it to the registry's progress.
    void FormShow();
    // Another window of the program came to the front: the splash goes.
    void FormDeactivate();

    TPaint* Painter = nullptr;

protected:
    ~TSplashform() override;
};

// The splash window while it exists; none before and after.
extern TSplashform* Splashform;
// The splash's progress bar, made by its FormShow; none before and after the splash.
extern TProgress* Progress;

// The registry's progress event: with the "/debug" switch the bar's position before the
// step goes to "debug.ini" [Startup] Tick of the program folder (written at once), so a
// start that hangs shows how far it came; then the bar moves on by Amount.
void SplashProgress(TGreatBitmap* sender, std::int32_t amount);

TSplashform* CreateSplashform();
