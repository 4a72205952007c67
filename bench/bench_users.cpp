// Whether a chat line's speaker is ignored, asked by the dispatcher for every line, beside
// a plain scan of the user list for the same name: the lookups search the sorted lists by
// halves, so the answer should cost about the same for a hundred users as for five
// thousand, while the scan grows with the list (the counter "ratio": scan / lookup).
#include "core/MyIni.h"
#include "core/MyMem.h"
#include "core/MyPack.h"
#include "core/MyTimer.h"
#include "gfx/Components.h"
#include "gfx/MyGfx.h"
#include "lobby/LobbyGlobals.h"
#include "lobby/User.h"
#include "lobby/UserLists.h"
#include "platform/Clock.h"
#include "platform/HeadlessWindowBackend.h"
#include "platform/Text.h"

#include <benchmark/benchmark.h>

#include <chrono>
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

}  // namespace

BENCHMARK_MAIN();
