#pragma once
#include "core/MyIni.h"
#include "core/MyMem.h"
#include "core/MyPack.h"
#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "gfx/Components.h"
#include "gfx/MessageUnit.h"
#include "gfx/MyApplication.h"
#include "gfx/MyGfx.h"
#include "lobby/net/Client.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/net/MySocket.h"
#include "lobby/web/Browser.h"
#include "lobby/windows/Chatform.h"
#include "platform/Clock.h"
#include "platform/EventLoop.h"
#include "platform/FakeWebEngine.h"
#include "platform/HeadlessWindowBackend.h"
#include "platform/StorageFacts.h"
#include "platform/SystemInfo.h"
#include "platform/SystemMessage.h"
#include "tests/support/ConnectionSettings.h"
#include "tests/support/LoopbackLobbyServer.h"
#include "tests/support/PackBuilder.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace test {

// A machine with fixed facts, so error records read the same everywhere.
class FixedSystemInfo final : public platform::SystemInfo {
public:
    std::vector<platform::GraphicsDevice> graphicsDevices() const override { return {{0, "Test card"}}; }
    platform::ScreenFacts screen() const override { return {1024, 768, 1, 32}; }
    std::optional<platform::KernelVersion> kernelVersion() const override { return platform::KernelVersion{"Linux", "6.1"}; }
    std::string localeName() const override { return "en_US"; }
    platform::KeyboardLayout keyboardLayout() const override { return {"us", 0}; }
    std::uint64_t totalMemory() const override { return 1 << 30; }
};

// Storage as a test describes it: the program folder on the file system mounted at Mount
// ("/" for the root file system).
class FixedStorage final : public platform::StorageFacts {
public:
    std::string mount = "/";
    std::uint64_t rootFree = 5000, folderFree = 7000, heap = 123456;
    std::optional<std::uint64_t> freeBytes(const std::string& path) const override {
        return path == "/" ? rootFree : folderFree;
    }
    std::string mountPoint(const std::string&) const override { return mount; }
    std::uint64_t heapBytes() const override { return heap; }
};

// The lobby window on headless windows, built from the demo pack the build makes, with
// timers on a virtual clock, the program folder in a scratch folder (Options.ini, the error
// log and the chat dump go there) and exits recorded instead of taken. Connect() puts a
// lobby connection to a scripted server in place.
class ChatformFixture : public testing::Test {
protected:
    ChatformFixture() {
        ResetMainTimer({&clock, false});
        MainTimer().Tick();
        platform::SetFatalExitThrows(true);
        platform::SetSystemMessageSink(
            [this](const std::string& caption, const std::string& text) { systemMessages.push_back(caption + ": " + text); });
        platform::SetBeforeExit([this] { exits.push_back("flush"); });
        platform::SetExitHook([this](int code) { exits.push_back("exit " + std::to_string(code)); });
        SetExeFolder(scratch.Path());
        InitGraphics(windows);
        AppFolder = scratch.Path();
        Mypacks().Open(kDemoPack);
        layout_ = IniFromPack("settings.ini");
        language_ = IniFromPack("text-en.ini");
        LayoutFile = layout_.get();
        LanguageFile = language_.get();
        Options("");
        SetWebEngine(&webEngine);
        savedLinks_ = LobbyLinks;
    }

    ~ChatformFixture() override {
        Free();
        Disconnect();
        PumpPending();
        LobbyLinks = savedLinks_;
        SetWebEngine(nullptr);
        OptionsIni = nullptr;
        options_.reset();
        LayoutFile = nullptr;
        LanguageFile = nullptr;
        SessionName.clear();
        OptionBits = 0;
        Mypacks().Close(kDemoPack);
        DoneGraphics();
        AppFolder.clear();
        SetExeFolder("");
        platform::SetExitHook({});
        platform::SetBeforeExit({});
        platform::SetSystemMessageSink({});
        platform::SetFatalExitThrows(false);
        ResetMainTimer();
    }

    // Options.ini lines to add before the window is made (say "Operator=Quzle\r\n").
    void Options(const std::string& lines) {
        std::ofstream(scratch / "Options.ini") << "[Generel]\r\nSoundOn=false\r\n" << lines;
        options_ = std::make_unique<TInifile>(scratch / "Options.ini");
        OptionsIni = options_.get();
    }

    TChatform* Make() {
        form = new TChatform();
        form->SystemFacts = &systemInfo;
        form->Storage = &storage;
        return form;
    }
    // Shows the window and makes it the active one, as the logon does.
    TChatform* MakeShown() {
        Make();
        form->Show();
        windows.activate(form->Window());
        return form;
    }
    void Free() {
        if (form) FreeObject(form);
        form = nullptr;
    }

    // A lobby connection that has done its handshake, as LobbyNet.
    void Connect() {
        settings = LoadConnectionSettings();
        server = std::make_unique<LoopbackLobbyServer>(settings, QuietServerOptions());
        net = new Tnet();
        ConnectLobbyNet(*net, settings, server->Port());
    }
    void Disconnect() {
        LobbyNet = nullptr;
        if (net) FreeObject(net);
        net = nullptr;
        PumpPending();
        server.reset();
    }
    // The messages the server has received, after waiting for at least Count of them.
    std::vector<std::string> Received(std::size_t count) {
        if (net) net->FlushNow();
        EXPECT_TRUE(PumpUntil([&] { return server->MessageCount() >= count; }, std::chrono::seconds(10)))
            << "only " << server->MessageCount() << " of " << count;
        return server->Messages();
    }
    // Whatever has arrived once the client's buffer is out and the loop is idle.
    std::vector<std::string> ReceivedSoFar() {
        if (net) net->FlushNow();
        // A marker message the client sends after everything else: when it is in, all is.
        const std::size_t before = server->MessageCount();
        net->SendText("\xFA" "marker");
        net->FlushNow();
        EXPECT_TRUE(PumpUntil([&] { return server->MessageCount() > before; }, std::chrono::seconds(10)));
        std::vector<std::string> all = server->Messages();
        std::erase(all, std::string("\xFA" "marker"));
        return all;
    }

    void Advance(std::int64_t ms) {
        clock.AdvanceMilliseconds(ms);
        MainTimer().Tick();
    }

    // Runs a call from the main loop, inside whatever wait pumps it next (a modal box).
    static void Later(std::function<void()> call) { platform::MainLoop().Post(std::move(call)); }

    // The boxes on a painter, oldest first.
    static std::vector<TMsgform*> Boxes(TPaint* painter) {
        std::vector<TMsgform*> out;
        for (TMygfx* child : painter->Children())
            if (auto* box = dynamic_cast<TMsgform*>(child)) out.push_back(box);
        return out;
    }
    // Clicks the middle of an element of a form.
    void ClickOn(TForm* on, TMygfx* element) {
        const TRect& r = element->AbsRect();
        windows.click(on->Window(), {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    }

    std::string FileText(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }
    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        std::string text = FileText(scratch / "Errorlog.txt");
        for (std::size_t at; (at = text.find("\r\n")) != std::string::npos; text.erase(0, at + 2))
            lines.push_back(text.substr(0, at));
        if (!text.empty()) lines.push_back(text);
        return lines;
    }

    static std::unique_ptr<TInifile> IniFromPack(const std::string& name) {
        const std::unique_ptr<TMymem> data = Mypacks().LoadToStream(name);
        return TInifile::CreateFromStream({data->GetMemory(), static_cast<std::size_t>(data->GetSize())});
    }

    static constexpr const char* kDemoPack = TAV_BINARY_DIR "/data/data.pac";
    platform::VirtualClock clock;
    platform::HeadlessWindowSystem windows;
    platform::FakeWebEngine webEngine;
    ScratchFolder scratch;
    FixedSystemInfo systemInfo;
    FixedStorage storage;
    ConnectionSettings settings;
    std::unique_ptr<LoopbackLobbyServer> server;
    Tnet* net = nullptr;
    TChatform* form = nullptr;
    std::vector<std::string> systemMessages;
    std::vector<std::string> exits;

private:
    std::unique_ptr<TInifile> layout_;
    std::unique_ptr<TInifile> language_;
    std::unique_ptr<TInifile> options_;
    TLobbyLinks savedLinks_;
};

}  // namespace test
