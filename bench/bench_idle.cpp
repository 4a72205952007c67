// What an idle client costs. Two kinds of case:
// - the main loop with one enabled timer and nothing else to do, on the real clock and the
//   real timer thread, for a few seconds. Counters: the process's wake-ups per second (context
//   switches of all its threads), its CPU time as a share of one core, and how often the timer
//   fired. A lobby left open keeps a 60-second keep-alive and a few slow timers enabled, so
//   the 1000 ms case is the one a laptop lives with;
// - the lobby window with its pages on headless windows and the demo data, logged on to the
//   demo lobby's conversation on a loopback server in this process, which sends a small lobby
//   (rooms, users, chat, tables) and then nothing. Counters: wake-ups per second of the main
//   thread, of a timer thread if the program has one, and of the other threads (the server's),
//   the client's CPU share, the calls per second of every timer that fired ("calls/s ", the
//   code that set its handler, its interval and how many timers share that handler), so a
//   regression names its timer, and the timers still enabled at the end ("enabled ...").

#include "core/MyIni.h"
#include "core/MyPack.h"
#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "games/GameRegistry.h"
#include "gfx/Components.h"
#include "gfx/MessageUnit.h"
#include "gfx/MyGfx.h"
#include "lobby/hall/Games.h"
#include "lobby/net/Client.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/web/Browser.h"
#include "lobby/windows/Chatform.h"
#include "lobby/windows/LobbyDispatcher.h"
#include "lobby/windows/Logon.h"
#include "platform/EventLoop.h"
#include "platform/FakeWebEngine.h"
#include "platform/HeadlessWindowBackend.h"
#include "platform/HttpRecording.h"
#include "platform/StackCapture.h"
#include "tools/demolobby/DemoLobby.h"
#include "tools/lobbyserver/LobbyServer.h"

#include <benchmark/benchmark.h>
#include <glib.h>

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

namespace {

constexpr auto kSpan = std::chrono::seconds(4);

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

// Runs the main loop as the program does, blocking, for the span; a helper ends it from
// outside, costing one wake-up of its own.
void runLoopFor(std::chrono::steady_clock::duration span) {
    platform::EventLoop& loop = platform::MainLoop();
    std::thread stopper([&loop, span] {
        std::this_thread::sleep_for(span);
        loop.Quit();
    });
    loop.Run();
    stopper.join();
}

void BM_IdleLoopWithOneTimer(benchmark::State& state) {
    ResetMainTimer();
    auto* timer = new TMyTimer();
    timer->SetInterval(state.range(0));
    std::int64_t fired = 0;
    timer->OnTimer = [&fired](TMyTimer*) { ++fired; };
    timer->SetEnabled(true);
    for (auto _ : state) {
        fired = 0;
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        const auto began = std::chrono::steady_clock::now();
        runLoopFor(kSpan);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        const double switches = static_cast<double>((after.ru_nvcsw - before.ru_nvcsw) + (after.ru_nivcsw - before.ru_nivcsw));
        const double cpu = seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_stime);
        state.SetIterationTime(wall);
        state.counters["wakeups_per_s"] = switches / wall;
        state.counters["cpu_percent"] = 100.0 * cpu / wall;
        state.counters["fired_per_s"] = static_cast<double>(fired) / wall;
    }
    timer->SetEnabled(false);
    FreeObject(timer);
    ResetMainTimer();
}

// ---- the idle lobby -------------------------------------------------------------------------

// One thread of this process as /proc shows it.
struct ThreadFacts {
    std::string name;
    long long switches = 0;  // voluntary and involuntary
    long long cpuTicks = 0;  // user and system, in clock ticks
};

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

std::map<long, ThreadFacts> threadFacts() {
    std::map<long, ThreadFacts> out;
    DIR* dir = opendir("/proc/self/task");
    if (!dir) return out;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        const std::string base = std::string("/proc/self/task/") + entry->d_name;
        ThreadFacts facts;
        facts.name = readFile(base + "/comm");
        if (!facts.name.empty() && facts.name.back() == '\n') facts.name.pop_back();
        std::istringstream status(readFile(base + "/status"));
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) facts.switches += std::stoll(line.substr(24));
            if (line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) facts.switches += std::stoll(line.substr(27));
        }
        // utime and stime are fields 14 and 15; the name in brackets may hold blanks.
        const std::string stat = readFile(base + "/stat");
        const std::size_t close = stat.rfind(')');
        if (close != std::string::npos) {
            std::istringstream fields(stat.substr(close + 2));
            std::string field;
            for (int i = 3; i <= 15 && fields >> field; ++i)
                if (i >= 14) facts.cpuTicks += std::stoll(field);
        }
        out[std::stol(entry->d_name)] = facts;
    }
    closedir(dir);
    return out;
}

// The code that set a timer's handler, from its code address: the function whose lambda the
// handler is, or the handler function itself (the outermost of the inlined frames there).
std::string handlerName(std::uintptr_t code) {
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%zx", static_cast<std::size_t>(platform::ProgramAddress(code)));
    const std::string command = "addr2line -i -f -C -e /proc/" + std::to_string(::getpid()) + "/exe " + hex;
    std::string name;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        // Function and place alternate; the last function is the outermost.
        for (int line = 0; std::fgets(buffer, sizeof buffer, pipe); ++line)
            if (line % 2 == 0) name = buffer;
        ::pclose(pipe);
    }
    if (!name.empty() && name.back() == '\n') name.pop_back();
    for (const char* mark : {"::{lambda", "::<lambda"})
        if (const std::size_t lambda = name.find(mark); lambda != std::string::npos) {
            name.erase(lambda);
            if (const std::size_t invoke = name.rfind("Invoke<"); invoke != std::string::npos) name.erase(0, invoke + 7);
        }
    return name.empty() || name == "??" ? std::string(hex) : name;
}

// Closes whatever box is up on the logon window or the lobby, as a user who read it would;
// it runs at every level of nesting, so a box that waits inside a message's handling goes too.
void closeBoxes() {
    for (TPaint* painter : {Logon ? Logon->Painter() : nullptr, LobbyPainter})
        if (painter && painter->CurrentMsgform) CloseMsgform(painter->CurrentMsgform);
}

void pumpUntil(const std::function<bool()>& done, const char* what) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) throw std::runtime_error(std::string("idle lobby: ") + what);
        platform::MainLoop().PumpOnce(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Every page the lobby asked for has loaded, the way its web host would answer.
void finishPages(platform::FakeWebEngine& engine) {
    for (bool more = true; more;) {
        more = false;
        for (platform::FakeWebView* view : engine.views())
            if (view->busy()) {
                view->finish(view->view().bounds().h + 200);
                more = true;
                break;  // a swap may free views: look again from the start
            }
    }
}

std::unique_ptr<TInifile> iniFromPack(const std::string& name) {
    const std::unique_ptr<TMymem> data = Mypacks().LoadToStream(name);
    return TInifile::CreateFromStream({data->GetMemory(), static_cast<std::size_t>(data->GetSize())});
}

void BM_IdleLobby(benchmark::State& state) {
    namespace fs = std::filesystem;
    ResetMainTimer();  // the real clock and the real timer thread
    platform::HeadlessWindowSystem windows;
    InitGraphics(windows);
    Mypacks().Open(TAV_DATA_DIR "/data.pac");
    const std::unique_ptr<TInifile> layout = iniFromPack("settings.ini");
    const std::unique_ptr<TInifile> language = iniFromPack("text-en.ini");
    LayoutFile = layout.get();
    LanguageFile = language.get();
    SoundEnabled = false;
    platform::FakeWebEngine engine;
    SetWebEngine(&engine);
    auto hall = std::make_unique<TGames>();
    RegisterGames(*hall);
    GameHall = hall.get();
    hall->ReadSettings();
    InstallHallLinks();
    const fs::path folder = fs::temp_directory_path() / ("bench_idle." + std::to_string(::getpid()));
    fs::create_directories(folder);
    AppFolder = folder.string() + "/";
    SetExeFolder(AppFolder);

    // Client and server share a handshake constant made for this run.
    lobbyserver::ConnectionSettings connection;
    connection.handshakeConstant = std::random_device()();
    demolobby::Settings demo;
    demo.paceMs = 0;
    demo.seed = 1;
    auto conversation = std::make_unique<demolobby::DemoLobby>(demo, demolobby::DemoLobby::Record{});
    lobbyserver::LobbyServer::Options serverOptions;
    serverOptions.record = false;
    serverOptions.systemClock = true;
    auto server = std::make_unique<lobbyserver::LobbyServer>(connection, serverOptions, conversation.get());

    auto options = std::make_unique<TInifile>((folder / "Options.ini").string());
    OptionsIni = options.get();
    options->WriteBool("Generel", "Test", true);
    options->WriteString("Generel", "Server", "127.0.0.1");
    options->WriteString("Generel", "Ports", std::to_string(server->Port()));
    options->WriteBool("Generel", "SoundOn", false);
    options->WriteString("Connection", "HandshakeConstant", std::to_string(connection.handshakeConstant));

    auto* lobby = new TChatform();
    platform::HttpRecording http;
    TLogon* logon = CreateLogon(http);
    InstallLobbyDispatcher();
    logon->Show();
    windows.activate(logon->Window());
    logon->NameEdit()->SetText("Idle");
    logon->PasswordEdit()->SetText("secret");
    // The logon waits in its box until the reply; the help box waits inside the reply's
    // handling. A closer on the loop ends every box at whatever level of nesting.
    const guint closer = g_timeout_add(2, +[](gpointer) -> gboolean {
        closeBoxes();
        return G_SOURCE_CONTINUE;
    }, nullptr);
    logon->TryLogon();
    pumpUntil([&] { return lobby->Visible() && Chat && Chat->RoomCount() >= 3; }, "the logon did not finish");
    windows.activate(lobby->Window());
    // What the lobby still sends, its pages loaded, and whatever that set going, settled.
    const auto settle = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    pumpUntil([&] {
        finishPages(engine);
        return std::chrono::steady_clock::now() > settle;
    }, "the lobby did not settle");
    g_source_remove(closer);

    TMaintimer& main = MainTimer();
    // By handler and interval: one handler may run timers of several intervals.
    struct Calls {
        std::int64_t count = 0;
        std::set<const TMyTimer*> timers;
    };
    std::map<std::pair<std::uintptr_t, std::int64_t>, Calls> calls;
    main.OnCall = [&calls](const TMyTimer& timer, std::uintptr_t code) {
        Calls& c = calls[{code, timer.GetInterval()}];
        ++c.count;
        c.timers.insert(&timer);
    };
    const long mainThread = static_cast<long>(::getpid());
    for (auto _ : state) {
        calls.clear();
        const auto before = threadFacts();
        const auto began = std::chrono::steady_clock::now();
        runLoopFor(kSpan);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        const auto after = threadFacts();
        double mainSwitches = 0, timerSwitches = 0, otherSwitches = 0, clientTicks = 0;
        for (const auto& [tid, facts] : after) {
            const auto was = before.find(tid);
            const long long switches = facts.switches - (was != before.end() ? was->second.switches : 0);
            const long long ticks = facts.cpuTicks - (was != before.end() ? was->second.cpuTicks : 0);
            if (tid == mainThread) {
                mainSwitches += double(switches);
                clientTicks += double(ticks);
            } else if (facts.name == "timer") {
                timerSwitches += double(switches);
                clientTicks += double(ticks);
            } else {
                otherSwitches += double(switches);
            }
        }
        state.SetIterationTime(wall);
        state.counters["main_wakeups/s"] = mainSwitches / wall;
        state.counters["timer_wakeups/s"] = timerSwitches / wall;
        state.counters["other_wakeups/s"] = otherSwitches / wall;
        state.counters["client_cpu_percent"] = 100.0 * clientTicks / double(sysconf(_SC_CLK_TCK)) / wall;
        for (const auto& [key, c] : calls)
            state.counters["calls/s " + handlerName(key.first) + " " + std::to_string(key.second) + " ms x" +
                           std::to_string(c.timers.size())] = double(c.count) / wall;
        // What stays enabled at the end, called or not: the timers the worker plans for.
        std::map<std::string, int> enabled;
        for (std::size_t i = 0; i < main.Count(); ++i) {
            const TMyTimer* timer = main.Item(i);
            const std::uintptr_t code =
                timer->OnTimerCount ? timer->OnTimerCount.CodeAddress() : timer->OnTimer.CodeAddress();
            ++enabled["enabled " + (code ? handlerName(code) : std::string("(no handler)")) + " " +
                      std::to_string(timer->GetInterval()) + " ms"];
        }
        for (const auto& [name, n] : enabled) state.counters[name] = n;
    }
    main.OnCall = nullptr;

    ReleaseLobbyNet(LobbyNet);
    FreeObject(logon);
    hall->FreeViews();  // they lie on the lobby's painter
    FreeObject(lobby);
    while (platform::MainLoop().PumpOnce(false)) {
    }
    GameHall = nullptr;
    hall.reset();
    conversation->Stop();
    server.reset();
    conversation.reset();
    OptionsIni = nullptr;
    options.reset();
    SetWebEngine(nullptr);
    LayoutFile = nullptr;
    LanguageFile = nullptr;
    Mypacks().Close(TAV_DATA_DIR "/data.pac");
    DoneGraphics();
    AppFolder.clear();
    SetExeFolder("");
    fs::remove_all(folder);
    ResetMainTimer();
}

}  // namespace

BENCHMARK(BM_IdleLoopWithOneTimer)->Arg(1000)->Arg(10)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleLobby)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
