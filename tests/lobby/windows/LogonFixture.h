#pragma once
#include "core/MyIni.h"
#include "core/MyMem.h"
#include "core/MyPack.h"
#include "gfx/Components.h"
#include "gfx/MessageUnit.h"
#include "gfx/MyGfx.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/windows/Logon.h"
#include "lobby/windows/Serverform.h"
#include "platform/EventLoop.h"
#include "platform/HeadlessWindowBackend.h"
#include "platform/HttpRecording.h"
#include "tests/support/ConnectionSettings.h"
#include "tests/support/PackBuilder.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/VirtualTimers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The logon window and the server dialog on headless windows, drawn from the demo pack,
// with the user's options in a scratch folder and a scripted web host. Timers run on a
// virtual clock; the lobby connection does real loopback I/O.
class LogonFixture : public testing::Test, protected test::VirtualTimers {
protected:
    LogonFixture() : savedFonts_(Fonts) {
        Fonts = &fonts_;  // the demo fonts stay out of the registry later tests see
        InitGraphics(windows);
        AppFolder = scratch.Path();
        EXPECT_TRUE(std::filesystem::exists(kPack)) << kPack << " is made by the build";
        Mypacks().Open(kPack);
        layout_ = iniOfPack("settings.ini");
        language_ = iniOfPack("text-en.ini");
        LayoutFile = layout_.get();
        LanguageFile = language_.get();
        options = std::make_unique<TInifile>(scratch / "Options.ini");
        OptionsIni = options.get();
        settings = test::LoadConnectionSettings();
        options->WriteString("Connection", "HandshakeConstant", std::to_string(settings.handshakeConstant));
        savedSound_ = SoundEnabled;
        SoundEnabled = false;
    }

    ~LogonFixture() override {
        ReleaseLobbyNet(LobbyNet);
        if (Serverform) FreeObject(Serverform);
        if (Logon) FreeObject(Logon);
        test::PumpPending();
        DoneGraphics();
        Mypacks().Close(kPack);
        LayoutFile = nullptr;
        LanguageFile = nullptr;
        OptionsIni = nullptr;
        options.reset();
        SoundEnabled = savedSound_;
        Fonts = savedFonts_;
        AppFolder.clear();
        for (std::string* global : {&StartUserName, &StartPassword, &SessionName, &WebHost, &WebHostPrefix})
            global->clear();
        Gotfrom = 0;
    }

    // The logon window, shown and active, with the test standing in for the dispatcher.
    TLogon* ShowLogon() {
        TLogon* logon = CreateLogon(http);
        logon->OnLobbyMessage = [this](TMyclientsocket*, const std::string& m) {
            received.push_back(m);
            if (onLobbyMessage) onLobbyMessage(m);
        };
        logon->Show();
        windows.activate(logon->Window());
        windows.paintAll();
        return logon;
    }

    // The same with a name and a password typed in.
    TLogon* ShowLogonAs(const std::string& name, const std::string& password) {
        TLogon* logon = ShowLogon();
        logon->NameEdit()->SetText(name);
        logon->PasswordEdit()->SetText(password);
        return logon;
    }

    // Test mode straight to the scripted lobby server (or to a port given).
    void TestModeTo(const std::string& host, const std::string& ports) {
        options->WriteBool("Generel", "Test", true);
        options->WriteString("Generel", "Server", host);
        options->WriteString("Generel", "Ports", ports);
    }

    // Runs Then from inside the next modal wait (a box's or a dialog's).
    static void InTheWait(std::function<void()> then) { platform::MainLoop().Post(std::move(then)); }

    // The box now current on the logon window, or none.
    static TMsgform* CurrentBox() { return Logon ? Logon->Painter()->CurrentMsgform : nullptr; }
    static std::string Text(const std::string& key) { return GetLangText("Message", key); }

    void Click(TForm* form, TMygfx* element) {
        const TRect& r = element->AbsRect();
        windows.click(form->Window(), {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    }
    // Answers the current box with its first button and gives back its text.
    std::string AnswerBox() {
        TMsgform* box = CurrentBox();
        if (!box) return "(no box)";
        const std::string text = box->Text()->Text();
        Click(Logon, box->Buttons().front());
        return text;
    }

    static constexpr const char* kPack = TAV_BINARY_DIR "/data/data.pac";

    platform::HeadlessWindowSystem windows;
    test::ScratchFolder scratch;
    platform::HttpRecording http;
    std::unique_ptr<TInifile> options;
    test::ConnectionSettings settings;
    std::vector<std::string> received;
    std::function<void(const std::string&)> onLobbyMessage;

private:
    static std::unique_ptr<TInifile> iniOfPack(const std::string& name) {
        const std::unique_ptr<TMymem> text = Mypacks().LoadToStream(name);
        return TInifile::CreateFromStream({text->GetMemory(), std::size_t(text->GetSize())});
    }

    TFonts* savedFonts_;
    TFonts fonts_;
    std::unique_ptr<TInifile> layout_;
    std::unique_ptr<TInifile> language_;
    bool savedSound_ = true;
};
