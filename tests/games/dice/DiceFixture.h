#pragma once
#include "core/MyIni.h"
#include "gfx/Form.h"
#include "platform/Clock.h"
#include "platform/HeadlessWindowBackend.h"
#include "tests/support/PackBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TForm;
class TPaint;

namespace test {

// The clock behind every timer of test_games_dice; tests move it and tick by hand.
platform::VirtualClock& DiceClock();
// Captions and texts of the system messages shown since the last call.
std::vector<std::string> TakeDiceMessages();

// The graphics layer on headless windows, as the client runs it on the demo data: the demo
// pack with its fonts, layout and texts, a scratch folder as the program's folder, and the
// timers on the virtual clock. Forms and painters made through it go at the end.
class DemoDataGfx : public testing::Test {
protected:
    DemoDataGfx();
    ~DemoDataGfx() override;

    TForm* NewForm(int left, int top, int width, int height);
    TPaint* NewPainter(TForm* form, const std::string& background = {});
    platform::HeadlessWindow& WindowOf(TForm* form) { return platform::HeadlessWindowSystem::of(form->Window()); }
    // Moves the virtual clock on and runs the timers once.
    void Advance(std::int64_t milliseconds);
    // Moves the clock on in steps of StepMs (each tick running the timers) for Total ms.
    void Run(std::int64_t totalMs, std::int64_t stepMs = 10);
    // Opens a pack written into the scratch folder (closed at the end).
    void OpenPack(const std::string& name, const PackBuilder& pack);
    // A solid picture entry for a test pack.
    static void AddSolid(PackBuilder& pack, const std::string& name, int w, int h, std::uint32_t pixel);

    platform::HeadlessWindowSystem windows;
    ScratchFolder scratch;

private:
    std::unique_ptr<TInifile> layout_;
    std::unique_ptr<TInifile> language_;
    std::vector<TForm*> forms_;
    std::vector<TPaint*> painters_;
    std::vector<std::string> packs_;
};

}  // namespace test
