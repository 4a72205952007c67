/*
 * Builds the splash window's painter and a progress bar on its first show, taking the bar's
 * maximum from Count in section Splash of OptionsIni. It hooks SplashProgress to the great
 * bitmap's progress so that each loading step moves the bar. Losing focus hides the window.
 */
#include "lobby/windows/Splashform.h"

#include "core/MyIni.h"
#include "core/MyStrings.h"
#include "gfx/Components.h"
#include "gfx/MyGfx.h"
#include "lobby/net/LobbyGlobals.h"

TSplashform* Splashform = nullptr;
TProgress* Progress = nullptr;

TSplashform::TSplashform() {
    OnShow = [this](TForm*) { FormShow(); };
    OnDeactivate = [this](TForm*) { FormDeactivate(); };
}

TSplashform::~TSplashform() {
    if (Splashform == this) Splashform = nullptr;
    // Unhooking first stops the bitmap from reporting into the bar that is about to be freed.
    if (GreatBitmap) GreatBitmap->OnProgress = nullptr;
    if (Progress) FreeObject(Progress);
    Progress = nullptr;
    if (Painter) FreeObject(Painter);
}

void TSplashform::FormShow() {
    if (Painter) return;  // shown once; a second show keeps the bar where it is
    Painter = new TPaint(this, "splash");
    TLayoutEntry entry("Splash", "Progress");
    const std::int32_t x = entry.NextInt(10);
    const std::int32_t y = entry.NextInt(10);
    Progress = new TProgress(Painter, x, y, "progon", TProgress::GrowRight);
    Progress->Max = OptionsIni ? OptionsIni->ReadInteger("Splash", "Count", 0) : 0;
    Progress->SetPosition(0);
    Progress->Show();
    EnsureGreatBitmap().OnProgress = SplashProgress;
}

void TSplashform::FormDeactivate() { Hide(); }

void SplashProgress(TGreatBitmap*, std::int32_t amount) {
    if (!Progress) return;
    if (DebugStart) {
        TInifile debug(ExeFolder() + "debug.ini");
        // With DebugStart, each step records the position before amount is added, under Startup
        // Tick in debug.ini next to the executable.
        debug.WriteInteger("Startup", "Tick", Progress->Position());
        // A failed write is tried again by the file's own timer; the start goes on.
        (void)debug.Save();
    }
    Progress->SetPosition(Progress->Position() + amount);
}

TSplashform* CreateSplashform() {
    Splashform = new TSplashform();
    return Splashform;
}
