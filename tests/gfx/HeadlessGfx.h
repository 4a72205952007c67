#pragma once
#include "core/MyTimer.h"
#include "gfx/MyApplication.h"
#include "gfx/MyGfx.h"
#include "platform/HeadlessWindowBackend.h"
#include "tests/gfx/GfxTestSetup.h"
#include "tests/support/PackBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace test {

// The graphics layer on headless windows and the virtual clock of test_gfx, with a
// scratch folder as the program folder (where render caches go). Forms and painters made
// through it are freed at the end, painters first.
class HeadlessGfx : public testing::Test {
protected:
    HeadlessGfx();
    ~HeadlessGfx() override;

    TForm* NewForm(int left = 0, int top = 0, int width = 0, int height = 0);
    TPaint* NewPainter(TForm* form, const std::string& background = {});
    platform::HeadlessWindow& WindowOf(TForm* form) { return platform::HeadlessWindowSystem::of(form->Window()); }
    // Moves the virtual clock on and runs the timers once.
    void Advance(std::int64_t milliseconds);
    // Writes a pack of pictures (name, width, height, pixels, optional plane) into the
    // scratch folder and opens it; it is closed at the end.
    struct Picture {
        std::string name;
        int width, height;
        std::vector<std::uint32_t> pixels;
        std::vector<std::uint8_t> plane;
    };
    void OpenPictures(const std::string& packName, const std::vector<Picture>& pictures);
    static Picture Solid(const std::string& name, int w, int h, std::uint32_t pixel);

    platform::HeadlessWindowSystem windows;
    ScratchFolder scratch;

private:
    std::vector<TForm*> forms_;
    std::vector<TPaint*> painters_;
    std::vector<std::string> packs_;
};

}  // namespace test
