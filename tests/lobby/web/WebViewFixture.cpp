/*
 * Builds the shared setup for the web-view tests. A small picture pack is written into a scratch
 * folder and opened, an in-memory layout and language file are installed as globals, and sound is
 * switched off. The graphics layer, fake web engine, link opener and error reporter are hooked to
 * fields the tests read, and the hooks are in place before WebTestData opens the pack. Teardown
 * closes any open web windows and runs the clock, frees painters and forms newest first, then
 * removes the hooks and the data before graphics stop.
 */
#include "tests/lobby/web/WebViewFixture.h"

#include "core/MyError.h"
#include "core/MyPack.h"
#include "core/MyStrings.h"
#include "gfx/Components.h"
#include "lobby/web/Browser.h"
#include "lobby/web/Webform.h"
#include "tests/support/GfxFixtures.h"
#include "tests/support/PumpUntil.h"

#include <map>

namespace test {
namespace {

// Adds a solid picture of w by h pixels, storing each pixel as 4 bytes with the lowest byte first.
// A 16 by 16 picture therefore takes 1024 bytes.
void AddSolid(PackBuilder& pack, const std::string& name, int w, int h, std::uint32_t pixel) {
    Bytes body;
    for (int i = 0; i < w * h; ++i)
        for (int b = 0; b < 4; ++b) body.push_back(static_cast<std::uint8_t>(pixel >> (8 * b)));
    pack.Graphic(name + ".r32", static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h), body);
}

}  // namespace

WebTestData::WebTestData(const ScratchFolder& scratch) {
    PackBuilder pack;
    AddSolid(pack, "Webwindow", 400, 400, 0x00406080);
    AddSolid(pack, "Cover", 40, 30, 0x00E0C020);
    AddSolid(pack, "Closeon", 16, 16, 0x00F0F0F0);
    AddSolid(pack, "Closeof", 16, 16, 0x00C0C0C0);
    for (const char* part : {"Listupon", "Listupof", "Listdoon", "Listdoof"}) AddSolid(pack, part, 12, 12, 0x00909090);
    AddSolid(pack, "Listbar", 10, 10, 0x00B0B0B0);
    AddSolid(pack, "0_Message", 200, 100, 0x00203040);
    AddSolid(pack, "0_mbOkon", 40, 16, 0x00A0A0A0);
    AddSolid(pack, "0_mbOkof", 40, 16, 0x00808080);
    for (const char* part : {"barleon", "barleof", "barrigon", "barrigof"}) AddSolid(pack, part, 10, 16, 0x00707070);
    for (const char* part : {"Tabon", "Tabof", "forumon", "forumof"}) AddSolid(pack, part, 30, 16, 0x00607080);
    // camera1 to camera3 are the frames the camera tile plays, each in its own colour: 0x00100000
    // times its number.
    for (int i = 1; i <= 3; ++i) AddSolid(pack, "camera" + std::to_string(i), 20, 20, 0x00100000u * i);
    std::map<unsigned char, int> advances;
    // Each character from 33 to 255, 223 in all, gets an advance of 1, which matches the font's
    // 223 by 8 size.
    for (int c = 33; c <= 255; ++c) advances[static_cast<unsigned char>(c)] = 1;
    const Bytes font = F32Body(1, advances, std::vector<std::uint32_t>(223 * 8, 0x00FFFFFF));
    pack.Graphic("webfont.f32", 223, 8, font);
    pack_ = scratch / "web.pac";
    WriteFile(pack_, pack.File());
    Mypacks().Open(pack_);

    layout_ = TInifile::CreateFromStream(ToBytes(
        "[Chat]\r\nWeb=0,0,100,100,16777215,false,true\r\nHtml=20,30,200,150,0,false,false\r\n"
        "Camera=20,30,160,120,0,false,false\r\nCameratext=20,160,160,40,0,false,false\r\n"
        "Htmlbar1=10,5,200,4\r\nHtmlbar2=10,5,200,4\r\n"
        "[Message]\r\n0_Messagetext=10,10,190,0,0,webfont\r\n0_From=10,40,0,0,0,webfont\r\n0_Fromtext=10,30,0,0,0,webfont\r\n0_mbOk=0,80,false\r\n"));
    language_ = TInifile::CreateFromStream(ToBytes("[Message]\r\nSystem=System\r\n"));
    // The globals point at this object's files, so the destructor clears them before the files go.
    LayoutFile = layout_.get();
    LanguageFile = language_.get();
    savedSound_ = SoundEnabled;
    // The old sound setting is saved here and put back by the destructor.
    SoundEnabled = false;
}

WebTestData::~WebTestData() {
    Mypacks().Close(pack_);
    LayoutFile = nullptr;
    LanguageFile = nullptr;
    SoundEnabled = savedSound_;
}

WebViewFixture::WebViewFixture() {
    InitGraphics(windows);
    AppFolder = scratch.Path();
    SetExeFolder(scratch.Path());
    SetWebEngine(&engine);
    SetLinkOpener([this](const std::string& url) { externalLinks.push_back(url); });
    // Names and values are parallel lists, so each Browser.Url or Browser.Flags value is taken at
    // the same index as its name.
    SetWebErrorReporter([this](TMyError& record) {
        errorTexts.push_back(record.Description);
        for (std::size_t i = 0; i < record.ParameterNames().size(); ++i) {
            if (record.ParameterNames()[i] == "Browser.Url") errorUrls.push_back(record.ParameterValues()[i]);
            if (record.ParameterNames()[i] == "Browser.Flags") errorFlags.push_back(record.ParameterValues()[i]);
        }
    });

    data_ = std::make_unique<WebTestData>(scratch);
}

WebViewFixture::~WebViewFixture() {
    // Web windows still open go first, as their timer would take them.
    for (TWebform* w : std::vector<TWebform*>(OpenWebforms())) w->Close();
    // Twenty milliseconds of virtual time plus a pump of pending posts let the closes finish
    // before anything is freed.
    Run(20);
    PumpPending();
    for (auto it = painters_.rbegin(); it != painters_.rend(); ++it) {
        TPaint* p = *it;
        while (!p->Children().empty()) FreeObject(p->Children().front());
        FreeObject(p);
    }
    // Forms are freed newest first, after their painters.
    for (auto it = forms_.rbegin(); it != forms_.rend(); ++it) FreeObject(*it);
    SetWebEngine(nullptr);
    SetLinkOpener(nullptr);
    SetWebErrorReporter(nullptr);
    // The pack and layout files go after the hooks are removed and before graphics stop.
    data_.reset();
    ResetWindowFrames();
    DoneGraphics();
    AppFolder.clear();
    SetExeFolder("");
}

TPaint* WebViewFixture::NewWindow(int width, int height) {
    // The form and painter are recorded so the destructor frees them. The window is made the
    // active one.
    auto* form = new TForm();
    form->SetBounds(100, 100, width, height);
    forms_.push_back(form);
    auto* painter = new TPaint(form, "");
    painters_.push_back(painter);
    form->Show();
    windows.activate(form->Window());
    return painter;
}

void WebViewFixture::Run(std::int64_t milliseconds, std::int64_t step) {
    // Ticks in steps until at least the requested time has passed. For example, Run(25) takes
    // three steps of 10, so the clock moves 30 ms.
    for (std::int64_t done = 0; done < milliseconds; done += step) Advance(step);
}

}  // namespace test
