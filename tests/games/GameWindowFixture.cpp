/*
 * Provides the headless game-window fixture. The constructor brings up graphics on headless
 * windows, opens the build's demo pack and points the global layout and language files at inis
 * read from it, and the destructor undoes those steps in reverse. Forms, painters and packs made
 * during a test are recorded and freed there, newest first. Time moves only through Advance and
 * Run, which step the virtual clock shared with the graphics fixture and tick the main timer.
 */
#include "tests/games/GameWindowFixture.h"

#include "tests/gfx/GfxTestSetup.h"

#include "core/MyMem.h"
#include "core/MyPack.h"
#include "core/MyTimer.h"
#include "gfx/Components.h"
#include "gfx/MyGfx.h"
#include "platform/Clock.h"
#include "platform/SystemMessage.h"

#include <filesystem>

namespace test {
namespace {

const std::string kDemoPack = TAV_BINARY_DIR "/data/data.pac";

std::unique_ptr<TInifile> IniFromPack(const std::string& name) {
    const std::unique_ptr<TMymem> data = Mypacks().LoadToStream(name);
    return TInifile::CreateFromStream({data->GetMemory(), static_cast<std::size_t>(data->GetSize())});
}

}  // namespace

// One clock for the graphics layer and the games, so the timers of every fixture in a program
// run on the clock its tests move.
platform::VirtualClock& GameClock() { return GfxClock(); }

std::vector<std::string> TakeGameMessages() { return TakeGfxMessages(); }

DemoDataGfx::DemoDataGfx() {
    // Graphics must be up before any form or painter can be made.
    InitGraphics(windows);
    AppFolder = scratch.Path();
    MainTimer().Tick();
    // A missing demo pack throws, so construction fails and the test never runs.
    if (!std::filesystem::exists(kDemoPack)) throw std::runtime_error(kDemoPack + " is made by the build");
    Mypacks().Open(kDemoPack);
    packs_.push_back(kDemoPack);
    layout_ = IniFromPack("settings.ini");
    language_ = IniFromPack("text-en.ini");
    // The globals point into inis owned by the fixture, and the destructor clears them before
    // those inis are destroyed.
    LayoutFile = layout_.get();
    LanguageFile = language_.get();
    SoundEnabled = false;
}

DemoDataGfx::~DemoDataGfx() {
    // Painters are freed before forms, since each painter was made on a form.
    for (auto it = painters_.rbegin(); it != painters_.rend(); ++it) FreeObject(*it);
    for (auto it = forms_.rbegin(); it != forms_.rend(); ++it) FreeObject(*it);
    LayoutFile = nullptr;
    LanguageFile = nullptr;
    for (auto it = packs_.rbegin(); it != packs_.rend(); ++it) Mypacks().Close(*it);
    DoneGraphics();
    AppFolder.clear();
    // Sound is switched back on, sounds are reset and messages are drained, so the next test
    // starts with none of this test's state.
    SoundEnabled = true;
    ResetSounds();
    (void)TakeGameMessages();
}

TForm* DemoDataGfx::NewForm(int left, int top, int width, int height) {
    auto* f = new TForm();
    f->SetBounds(left, top, width, height);
    forms_.push_back(f);
    return f;
}

TPaint* DemoDataGfx::NewPainter(TForm* form, const std::string& background) {
    auto* p = new TPaint(form, background);
    painters_.push_back(p);
    return p;
}

void DemoDataGfx::Advance(std::int64_t milliseconds) {
    GameClock().AdvanceMilliseconds(milliseconds);
    MainTimer().Tick();
}

void DemoDataGfx::Run(std::int64_t totalMs, std::int64_t stepMs) {
    // With totalMs 25 and stepMs 10, the loop runs at t = 0, 10 and 20, which moves the clock 30
    // ms in all.
    for (std::int64_t t = 0; t < totalMs; t += stepMs) Advance(stepMs);
}

void DemoDataGfx::OpenPack(const std::string& name, const PackBuilder& pack) {
    const std::string path = scratch / name;
    WriteFile(path, pack.File());
    Mypacks().Open(path);
    packs_.push_back(path);
}

void DemoDataGfx::AddSolid(PackBuilder& pack, const std::string& name, int w, int h, std::uint32_t pixel) {
    Bytes body;
    for (int i = 0; i < w * h; ++i)
        for (int b = 0; b < 4; ++b) body.push_back(static_cast<std::uint8_t>(pixel >> (8 * b)));
    pack.Graphic(name + ".r32", static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h), body);
}

}  // namespace test
