// The lobby's user lists under load.
//
// BM_IsIgnored: whether a chat line's speaker is ignored, asked by the dispatcher for every
// line, beside a plain scan of the user list for the same name: the lookups search the
// sorted lists by halves, so the answer should cost about the same for a hundred users as
// for five thousand, while the scan grows with the list (the counter "ratio": scan / lookup).
//
// BM_LogonBurst: what a logon brings at once, through the dispatcher into the lobby window
// on the headless backend with the demo data: 50 rooms, N users each listed and put in one
// of the rooms, 200 tables (open and running), then the window drawn. Counters: the CPU
// milliseconds of the whole burst, per 1,000 users, and at 20,000 users the ratio of the
// cost per user to that at 2,000 (flat: about 1).
#include "core/MyIni.h"
#include "core/MyMem.h"
#include "core/MyPack.h"
#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "games/GameRegistry.h"
#include "gfx/Components.h"
#include "gfx/MyGfx.h"
#include "lobby/hall/Games.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/net/LobbyMessages.h"
#include "lobby/net/User.h"
#include "lobby/users/UserLists.h"
#include "lobby/web/Browser.h"
#include "lobby/windows/Chatform.h"
#include "lobby/windows/LobbyDispatcher.h"
#include "platform/Clock.h"
#include "platform/EventLoop.h"
#include "platform/FakeWebEngine.h"
#include "platform/HeadlessWindowBackend.h"
#include "platform/Text.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<TInifile> IniFromPack(const std::string& name) {
    const std::unique_ptr<TMymem> data = Mypacks().LoadToStream(name);
    return TInifile::CreateFromStream({data->GetMemory(), static_cast<std::size_t>(data->GetSize())});
}

// The graphics layer on headless windows with the demo pack, and the lists with Count
// users, every tenth of them ignored.
class Lobby {
public:
    explicit Lobby(int count) {
        ResetMainTimer({&clock_, false});
        InitGraphics(windows_);
        Mypacks().Open(TAV_DEMO_PACK);
        layout_ = IniFromPack("settings.ini");
        LayoutFile = layout_.get();
        SoundEnabled = false;
        root_ = new TMygfx;
        root_->SetSize(1024, 768);
        CreateUserList(root_);
        CreateUserStatsFriendsIgnores(root_);
        for (int i = 0; i < count; ++i) {
            names_.push_back("Player" + std::to_string((i * 7919) % 100000));
            (void)AddUserRow(names_.back(), 16, new TUser(0, 0, 0, 1));
            if (i % 10 == 0) (void)AddIgnoreRow(names_.back(), 16);
        }
    }
    ~Lobby() {
        DestroyUserLists();
        FreeObject(root_);
        LayoutFile = nullptr;
        Mypacks().Close(TAV_DEMO_PACK);
        DoneGraphics();
        ResetMainTimer();
    }
    Lobby(const Lobby&) = delete;
    Lobby& operator=(const Lobby&) = delete;

    const std::string& Name(std::size_t i) const { return names_[i % names_.size()]; }

private:
    platform::VirtualClock clock_;
    platform::HeadlessWindowSystem windows_;
    std::unique_ptr<TInifile> layout_;
    TMygfx* root_ = nullptr;
    std::vector<std::string> names_;
};

// The speaker's row found by walking the list from the top: what a lookup without the
// sorted search would cost.
bool ScanFor(const std::string& name) {
    for (std::int32_t row = 0; row < Users->RowCount(); ++row)
        if (platform::CompareTextCp1252(Users->GetCell(0, row), name) == 0) return true;
    return false;
}

template <class Ask>
double SecondsPerLine(const Lobby& lobby, const Ask& ask, int lines) {
    const auto start = std::chrono::steady_clock::now();
    int found = 0;
    for (int i = 0; i < lines; ++i) found += ask(lobby.Name(std::size_t(i) * 31) + ": hello there") ? 1 : 0;
    benchmark::DoNotOptimize(found);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / lines;
}

void BM_IsIgnored(benchmark::State& state) {
    const Lobby lobby(static_cast<int>(state.range(0)));
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(IsIgnored(lobby.Name(i++ * 31) + ": hello there"));
    const double lookup = SecondsPerLine(lobby, [](const std::string& line) { return IsIgnored(line); }, 2000);
    const double scan = SecondsPerLine(
        lobby, [](const std::string& line) { return ScanFor(line.substr(0, line.find(':'))); }, 200);
    state.counters["ratio"] = scan / lookup;
}
BENCHMARK(BM_IsIgnored)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

namespace In = LobbyMessages::In;
using LobbyMessages::Build;

double CpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void PumpPending() {
    while (platform::MainLoop().PumpOnce(false)) {
    }
}

// The lobby window as the client shows it, with its hall and dispatcher, on headless
// windows with the demo pack; the program folder is a scratch folder.
class LobbyWindow {
public:
    LobbyWindow() : folder_(std::filesystem::temp_directory_path() / ("tav-bench-users-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(folder_);
        ResetMainTimer({&clock_, false});
        MainTimer().Tick();
        SetExeFolder(folder_.string() + "/");
        InitGraphics(windows_);
        AppFolder = folder_.string() + "/";
        Mypacks().Open(TAV_DEMO_PACK);
        layout_ = IniFromPack("settings.ini");
        language_ = IniFromPack("text-en.ini");
        LayoutFile = layout_.get();
        LanguageFile = language_.get();
        std::ofstream(folder_ / "Options.ini") << "[Generel]\r\nSoundOn=false\r\n";
        options_ = std::make_unique<TInifile>((folder_ / "Options.ini").string());
        OptionsIni = options_.get();
        SetWebEngine(&engine_);
        hall_ = std::make_unique<TGames>();
        RegisterGames(*hall_);
        hall_->ReadSettings();
        GameHall = hall_.get();
        InstallHallLinks();
        InstallLobbyDispatcher();
        SessionName = "Me";
        form_ = new TChatform();
        SoundEnabled = false;
        form_->Show();
        windows_.activate(form_->Window());
        PumpPending();
        windows_.paintAll();
    }
    ~LobbyWindow() {
        FreeObject(form_);
        PumpPending();
        GameHall = nullptr;
        hall_.reset();
        SetWebEngine(nullptr);
        OptionsIni = nullptr;
        options_.reset();
        LayoutFile = nullptr;
        LanguageFile = nullptr;
        SessionName.clear();
        Mypacks().Close(TAV_DEMO_PACK);
        DoneGraphics();
        AppFolder.clear();
        SetExeFolder("");
        ResetMainTimer();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    LobbyWindow(const LobbyWindow&) = delete;
    LobbyWindow& operator=(const LobbyWindow&) = delete;

    void Draw() {
        PumpPending();
        windows_.paintAll();
    }

private:
    std::filesystem::path folder_;
    platform::VirtualClock clock_;
    platform::HeadlessWindowSystem windows_;
    platform::FakeWebEngine engine_;
    std::unique_ptr<TInifile> layout_, language_, options_;
    std::unique_ptr<TGames> hall_;
    TChatform* form_ = nullptr;
};

// The messages of a logon burst with Users users, in the order a server sends them.
std::vector<std::string> LogonBurst(int users) {
    std::vector<std::string> out;
    constexpr int kRooms = 50, kTables = 200;
    for (int r = 0; r < kRooms; ++r)
        out.push_back(Build(In::GetChatrooms{2, static_cast<std::uint16_t>(1000 + r), 0, "Room " + std::to_string(r), "Forum"}));
    // Names in no particular order: each sorted insert lands somewhere in the list.
    const auto name = [users](int i) { return "Player" + std::to_string((std::int64_t(i) * 7919) % users); };
    for (int i = 0; i < users; ++i) {
        // Faces, a player of some game now and then, and a few guests.
        std::uint8_t icon = static_cast<std::uint8_t>(1 + i % 60);
        std::uint8_t kind = static_cast<std::uint8_t>(i % 2);
        if (i % 10 == 3) icon = static_cast<std::uint8_t>(GameIconBase + 1 + i % 12);
        if (i % 20 == 7) {
            icon = static_cast<std::uint8_t>(GuestIcon);
            kind = 2;
        }
        out.push_back(Build(In::Adduser{icon, kind, 1, 0, 0, name(i)}));
        out.push_back(Build(In::AddChatroomUser{static_cast<std::uint16_t>(1000 + i % kRooms), icon, kind, 1, 0, 0, name(i)}));
    }
    const std::uint8_t types[] = {2, 4, 5, 6, 9, 11};
    for (int t = 0; t < kTables; ++t) {
        const std::uint8_t game = types[t % 6];
        if (t % 2 == 0)
            out.push_back(Build(In::AddGame{game, false, name(t), 3, "", ""}));
        else
            out.push_back(Build(In::Newgamerunning{game, {{name(t), ""}, {name(t + 1), ""}}}));
    }
    return out;
}

std::map<int, double>& MsPerThousand() {
    static std::map<int, double> figures;
    return figures;
}

void BM_LogonBurst(benchmark::State& state) {
    const int users = static_cast<int>(state.range(0));
    // The first burst of the process also pays for what stays cached across windows (the
    // pictures' renderings, the fonts' glyphs): a small one goes first, untimed.
    static const bool warm = [] {
        LobbyWindow lobby;
        for (const std::string& message : LogonBurst(2000)) DispatchLobbyMessage(nullptr, message);
        lobby.Draw();
        return true;
    }();
    (void)warm;
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            LobbyWindow lobby;
            // Made once the window has set the icons' numbers.
            const std::vector<std::string> burst = LogonBurst(users);
            state.ResumeTiming();
            const double start = CpuSeconds();
            for (const std::string& message : burst) DispatchLobbyMessage(nullptr, message);
            lobby.Draw();
            cpu += CpuSeconds() - start;
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    const double ms = cpu * 1000 / double(state.iterations());
    const double perThousand = ms * 1000 / users;
    MsPerThousand()[users] = perThousand;
    state.counters["burst_cpu_ms"] = ms;
    state.counters["ms_per_1000_users"] = perThousand;
    if (users == 20000 && MsPerThousand().count(2000))
        state.counters["ratio_20000_to_2000"] = perThousand / MsPerThousand()[2000];
}
BENCHMARK(BM_LogonBurst)->Arg(2000)->Arg(5000)->Arg(20000)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
