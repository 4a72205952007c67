/*
 * Brings the client from its command line to a running message loop. StartClient reads the
 * switches, opens the data pack and loads the options, layout and language ini files and the
 * calendar into one TStartupState, publishing raw pointers to them through the program's globals.
 * It then shows the splash, builds the card-image cache when needed and creates the forms, with
 * the logon window as main form. RunClient serves the loop and ends the process. ShutDownClient
 * frees the same things and clears each global before its owning pointer.
 */
#include "lobby/windows/TavalineMain.h"

#include "core/Exception.h"
#include "core/MyIni.h"
#include "core/MyMem.h"
#include "core/MyPack.h"
#include "core/MyStrings.h"
#include "gfx/Components.h"
#include "gfx/MyGfx.h"
#include "lobby/calendar/Calendar.h"
#include "lobby/hall/Games.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/windows/Chatform.h"
#include "lobby/windows/ClientRestart.h"
#include "lobby/windows/Infoform.h"
#include "lobby/windows/Languageform.h"
#include "lobby/windows/LobbyDispatcher.h"
#include "lobby/windows/Logon.h"
#include "lobby/windows/MsgAfterGame.h"
#include "lobby/windows/Optionsform.h"
#include "lobby/windows/Questionform.h"
#include "lobby/windows/Serverform.h"
#include "lobby/windows/Splashform.h"
#include "lobby/windows/Update.h"
#include "platform/HandOver.h"
#include "platform/SystemMessage.h"
#include "platform/SystemQuestion.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Only the capitals A to Z of text are lowered, and the prefix is compared as written, so prefixes
// must be given in lower case: "UserName=ann" matches "username=". A text shorter than the prefix
// fails at its terminator.
bool startsWithIgnoringCase(const char* text, const char* prefix) {
    for (; *prefix; ++text, ++prefix) {
        const unsigned char a = static_cast<unsigned char>(*text);
        if (!a) return false;
        const unsigned char lower = (a >= 'A' && a <= 'Z') ? static_cast<unsigned char>(a + 32) : a;
        if (lower != static_cast<unsigned char>(*prefix)) return false;
    }
    return true;
}

// Reading text[strlen(word)] stays within text because the prefix matched, so text is at least
// that long; "/DEBUG" matches, "/debugx" does not.
bool equalsIgnoringCase(const char* text, const char* word) {
    return startsWithIgnoringCase(text, word) && text[std::strlen(word)] == '\0';
}

// What the start-up made and keeps to the end of the process.
struct TStartupState {
    // The ini files and the calendar are owned here; OptionsIni, LayoutFile, LanguageFile and
    // Calendar only borrow them.
    std::unique_ptr<TInifile> options;
    std::unique_ptr<TInifile> layout;
    std::unique_ptr<TInifile> language;
    std::unique_ptr<TCalendar> calendar;
    std::string dataPack;
    std::string cardPack;
    bool displayChanged = false;
};
// Null until StartClient and again after ShutDownClient; StartClient throws when it is already
// set, so the start-up runs at most once at a time.
TStartupState* State = nullptr;

[[noreturn]] void CannotStart(const std::string& text) { platform::FatalExit(ClientTitle, text); }

// A read-only ini from an entry of the data pack; a pack without it cannot start the client.
std::unique_ptr<TInifile> iniFromPack(const std::string& entry, const std::string& what) {
    // CannotStart does not return, so the stream is present wherever it is read below.
    const std::unique_ptr<TMymem> text = Mypacks().LoadToStream(entry);
    if (!text)
        CannotStart("The " + what + " \"" + entry + "\" is missing from " + State->dataPack +
                    ". Please install the game hall again.");
    return TInifile::CreateFromStream({text->GetMemory(), static_cast<std::size_t>(text->GetSize())});
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

void ReadStartSwitches(int argc, char** argv) {
    DebugStart = false;
    StartUserName.clear();
    StartPassword.clear();
    constexpr std::size_t kPrefix = 9;  // "username=" and "password=" alike
    for (int i = 1; i < argc; ++i) {
        char* arg = argv[i];
        if (!arg) continue;
        if (equalsIgnoringCase(arg, "/debug")) {
            DebugStart = true;
        } else if (startsWithIgnoringCase(arg, "username=")) {
            StartUserName = arg + kPrefix;
        } else if (startsWithIgnoringCase(arg, "password=")) {
            char* value = arg + kPrefix;
            StartPassword = value;
            // The string has already copied the value, so wiping the argument's bytes in place
            // loses nothing.
            std::memset(value, 0, std::strlen(value));
        }
    }
    // Applied after the loop, so a handed-over text wins over any password= switch.
    if (std::optional<std::string> handed = platform::TakeHandedOverText()) StartPassword = std::move(*handed);
}

void StartClient(int argc, char** argv, const TClientStart& start) {
    if (State) throw Exception("The client is started already in StartClient");
    State = new TStartupState();
    ClientStarter = start.Starter;
    // Decimal texts use a comma through the program's own number conversions (core), which
    // never touch the C library's locale; nothing is switched here.
    ReadStartSwitches(argc, argv);

    State->dataPack = ExeFolder() + "data.pac";
    if (!fileExists(State->dataPack))
        CannotStart("The game hall's data file " + State->dataPack +
                    " is missing. Please install the game hall again.");
    try {
        Mypacks().Open(State->dataPack);
    } catch (const PackError& e) {
        CannotStart(std::string("The game hall's data file cannot be read: ") + e.what() +
                    ". Please install the game hall again.");
    }

    // Options.ini is opened before the language file because the language code is read from it:
    // Language=de, for example, loads text-de.ini from the pack, and a missing key gives en.
    State->options = std::make_unique<TInifile>(ExeFolder() + "Options.ini");
    OptionsIni = State->options.get();
    State->layout = iniFromPack("settings.ini", "layout file");
    LayoutFile = State->layout.get();
    LanguageCode = OptionsIni->ReadString("Generel", "Language", "en");
    State->language = iniFromPack("text-" + LanguageCode + ".ini", "language file");
    LanguageFile = State->language.get();
    // The hall reads its settings only once the options, layout and language files are published.
    if (GameHall) GameHall->ReadSettings();

    State->calendar = std::make_unique<TCalendar>();
    Calendar = State->calendar.get();

    State->displayChanged = false;
    // displayChanged is true only when the user agreed and SetDisplayMode reported success;
    // RunClient and DisplayModeChanged go by it.
    if (ScreenTooSmall(1024, 768) && platform::AskSystemQuestion(ClientTitle, GetLangText("Message", "changeres")))
        State->displayChanged = SetDisplayMode(1024, 768);

    StartingUp = false;
    CreateSplashform();
    Splashform->Show();
    // Update paints the splash now, since the message loop does not run until RunClient.
    Splashform->Update();
    StartingUp = true;

    if (Application) Application->SetTitle(ClientTitle);
    platform::SetProgramTitle(ClientTitle);

    // Only a run with Data8.pac present but no Data8Card.pac builds the card-image cache.
    if (!fileExists(ExeFolder() + "Data8Card.pac") && fileExists(ExeFolder() + "Data8.pac")) {
        // The splash's maximum and the registry's counter are saved and the bar gets the cache's
        // own maximum. Afterwards both are restored and the bar is set back to 0, so the cache
        // build never counts toward the Count written at the end.
        const std::int32_t keptMax = Progress ? Progress->Max : 0;
        const std::int32_t keptCounter = EnsureGreatBitmap().Progress();
        if (Progress) Progress->Max = CardCacheProgress;
        State->cardPack = ExeFolder() + "Data8.pac";
        Mypacks().Open(State->cardPack, "8");
        if (start.BuildCardList) start.BuildCardList(8);
        if (Progress) {
            Progress->Max = keptMax;
            Progress->SetPosition(0);
        }
        GreatBitmap->SetProgress(keptCounter);
    }

    LobbyLinks.ShowOptions = [] {
        if (Optionsform) Optionsform->Show();
    };
    InstallHallLinks();
    // The splash came first, but the logon window is the main form: closing it ends the client.
    if (Application) Application->SetMainForm(CreateLogon(*start.Http));
    else CreateLogon(*start.Http);
    new TChatform();
    CreateOptionsform();
    // The update download answers the version questions of every lobby connection.
    CreateUpdateDownload(nullptr);
    CreateInfoform();
    CreateQuestionform();
    CreateLanguageform();
    CreateServerform(*start.Http);
    InstallDispatcherDialogs();
    // A client started anew shows its first logon's help and offers a restart once more.
    InstallLobbyDispatcher();
    Logon->OnLanguageClick = [] {
        if (Languageform) Languageform->ShowModal();
    };
    if (Application)
        for (TForm* form : Application->Forms())
            if (form->Caption().empty()) form->SetCaption(ClientTitle);
    if (start.FormsCreated) start.FormsCreated();
    StartingUp = false;

    // Only a count that differs from the maximum is written: with a maximum of 300 and 280 steps
    // made, Count becomes 280, and the next start's bar ends full.
    if (Progress && Progress->Position() != Progress->Max)
        OptionsIni->WriteInteger("Splash", "Count", Progress->Position());
}

void RunClient() {
    // Application->Run returns only when the application ends; the display mode is restored after
    // that, and ExitProgram ends the process.
    if (Logon) Logon->Show();
    if (Application) Application->Run();
    if (State && State->displayChanged) RestoreDisplayMode();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    platform::ExitProgram(0);
}

void TavalineMain(int argc, char** argv, const TClientStart& start) {
    StartClient(argc, argv, start);
    RunClient();
}

// The server's questions, player facts, option switches and results open the dialogs the
// start-up made; each dialog may have gone by the time a message asks for it.
void InstallDispatcherDialogs() {
    DispatcherLinks.ShowPlayerInfo = [](const LobbyMessages::In::Info& m) {
        if (!Infoform) return;
        Infoform->Name->SetText(m.Name);
        Infoform->Date->SetText(m.Date);
        Infoform->Time->SetText(m.Time);
        Infoform->Logincountvalue->SetText(m.LoginCount);
        Infoform->Pingvalue->SetText(m.Ping);
        Infoform->ShowModal();
    };
    DispatcherLinks.AskQuestion = [](const std::string& question, const std::vector<std::string>& lines) {
        // Without the form the answer is 0, the same as an answer with no row selected.
        if (!Questionform) return std::int32_t(0);
        Questionform->QuestionText->SetText(question);
        Questionform->Answers->Clear();
        for (const std::string& line : lines) Questionform->Answers->AddCell(line);
        // ShowModal returns once the user has answered; a Selected below 0 is reported as 0.
        Questionform->ShowModal();
        // The form may have gone while it waited (the program ending).
        return Questionform ? std::max<std::int32_t>(0, Questionform->Answers->Selected()) : std::int32_t(0);
    };
    DispatcherLinks.ShowAfterGame = [](const std::string& text) { TMsgAfterGame::Create(text); };
    DispatcherLinks.ShowOptionSwitches = [](bool sound, bool graphics, bool friendStatus, bool ignoreTells) {
        if (!Optionsform) return;
        // The boxes show what the server holds; only the user's own clicks are sent back.
        const auto show = [](TCheck* box, bool on) {
            if (!box) return;
            // The handler is taken off for the single SetChecked and put back afterwards, even
            // when it was empty.
            const TNotifyEvent handler = box->OnChange;
            box->OnChange = nullptr;
            box->SetChecked(on);
            box->OnChange = handler;
        };
        show(Optionsform->SoundCheck, sound);
        show(Optionsform->GfxCheck, graphics);
        show(Optionsform->FriendStatusCheck, friendStatus);
        show(Optionsform->IgnoreTellCheck, ignoreTells);
    };
}

bool DisplayModeChanged() { return State && State->displayChanged; }

void ShutDownClient() {
    if (!State) return;
    // The dispatcher's links go first, so no server message can open a dialog while it is being
    // freed.
    DispatcherLinks = {};
    if (Serverform) FreeObject(Serverform);
    if (Languageform) FreeObject(Languageform);
    if (Questionform) FreeObject(Questionform);
    if (Infoform) FreeObject(Infoform);
    if (Optionsform) FreeObject(Optionsform);
    FreeUpdateDownload();
    if (Chatform) FreeObject(Chatform);
    ReleaseLobbyNet(LobbyNet);
    if (Logon) FreeObject(Logon);
    if (Splashform) FreeObject(Splashform);
    LobbyLinks.ShowOptions = nullptr;
    // Each global is set to null before the object it points at is freed.
    Calendar = nullptr;
    State->calendar.reset();
    LanguageFile = nullptr;
    LayoutFile = nullptr;
    OptionsIni = nullptr;
    State->language.reset();
    State->layout.reset();
    State->options.reset();
    // The card pack is closed only when this start opened it, the data pack only while any pack is
    // still open.
    if (!State->cardPack.empty()) Mypacks().Close(State->cardPack);
    if (Mypacks().PackCount() > 0) Mypacks().Close(State->dataPack);
    ClientStarter = nullptr;
    StartingUp = false;
    delete State;
    State = nullptr;
}
