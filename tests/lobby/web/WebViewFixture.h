#pragma once
#include "core/MyIni.h"
#include "gfx/Form.h"
#include "gfx/MyGfx.h"
#include "platform/FakeWebEngine.h"
#include "platform/HeadlessWindowBackend.h"
#include "tests/support/PackBuilder.h"
#include "tests/support/VirtualTimers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TMyError;

namespace test {

// The pictures, font and layout of the web-view tests, in use while it lives: the web
// window's frame and close button, the scroll bar, the message box, tab bars, camera frames,
// a "Cover" picture; [Chat] Web, Html, Camera, Cameratext, Htmlbar1 and Htmlbar2.
class WebTestData {
public:
    explicit WebTestData(const ScratchFolder& scratch);
    ~WebTestData();
    WebTestData(const WebTestData&) = delete;
    WebTestData& operator=(const WebTestData&) = delete;

private:
    std::unique_ptr<TInifile> layout_;
    std::unique_ptr<TInifile> language_;
    std::string pack_;
    bool savedSound_ = true;
};

// Web views on the fake engine in headless windows, timers on a virtual clock: the
// graphics layer started, a pack of small pictures (the web window's frame and close
// button, the scroll bar, the message box, tab bars, camera frames) and a layout for the
// views ([Chat] Web, Html, Camera, Cameratext, Htmlbar1, Htmlbar2). Links handed to the
// user's browser and reported errors are recorded. Forms made through it go at the end.
class WebViewFixture : public testing::Test, protected VirtualTimers {
protected:
    WebViewFixture();
    ~WebViewFixture() override;

    // A shown, active form of that size at (100, 100) with a painter on it.
    TPaint* NewWindow(int width, int height);
    platform::HeadlessWindow& WindowOf(TPaint* painter) {
        return platform::HeadlessWindowSystem::of(painter->Form()->Window());
    }
    // Moves the clock on, a tick at a time of at most Step ms, running the timers.
    void Run(std::int64_t milliseconds, std::int64_t step = 10);

    platform::HeadlessWindowSystem windows;
    platform::FakeWebEngine engine;
    ScratchFolder scratch;
    std::vector<std::string> externalLinks;
    std::vector<std::string> errorUrls;    // Browser.Url of each reported record
    std::vector<std::string> errorFlags;   // Browser.Flags
    std::vector<std::string> errorTexts;   // Description

private:
    std::unique_ptr<WebTestData> data_;
    std::vector<TForm*> forms_;
    std::vector<TPaint*> painters_;
};

}  // namespace test
