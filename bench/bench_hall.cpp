// A burst of score reports into a round's standings of a thousand users, through the hall
// games' list (TTop10List::Update) and beside it the same reports into a plain sorted
// std::vector searched by halves. The list keeps the order an exchange sort over the whole
// list would give after every report, but not its cost: a report should cost about what
// the plain vector's does (the closing line: list rate / vector rate).
#include "RatioTable.h"
#include "games/cards/Top10List.h"
#include "platform/Text.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kStandings = 1000;
constexpr int kReports = 20000;

struct Report {
    std::string name;
    std::int32_t score;
};

// Every user scores once, then the burst: random users, each score a little above their
// last, the way a round's progress reports come in.
const std::vector<Report>& Burst() {
    static const std::vector<Report> burst = [] {
        std::mt19937 random(20240611);
        std::vector<Report> out;
        std::vector<std::int32_t> scores(kStandings, 0);
        for (int i = 0; i < kStandings; ++i) {
            scores[std::size_t(i)] = static_cast<std::int32_t>(random() % 100);
            out.push_back({"Player" + std::to_string(i), scores[std::size_t(i)]});
        }
        for (int i = 0; i < kReports; ++i) {
            const std::size_t who = random() % kStandings;
            scores[who] += static_cast<std::int32_t>(random() % 40);
            out.push_back({"Player" + std::to_string(who), scores[who]});
        }
        return out;
    }();
    return burst;
}

void BM_Top10ListUpdate(benchmark::State& state) {
    const std::vector<Report>& burst = Burst();
    double clock = 0;
    for (auto _ : state) {
        TTop10List list;
        list.Now = [&clock] { return clock += 1e-6; };
        for (const Report& r : burst) benchmark::DoNotOptimize(list.Update(r.name, r.score, true));
    }
    state.counters["reports/s"] =
        benchmark::Counter(double(burst.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Top10ListUpdate)->Unit(benchmark::kMillisecond);

// The plain form: entries by value in one vector sorted by (score down, stamp up), a map
// from the folded name to the entry's key, each report found, erased and put back in place
// by binary search.
void BM_SortedVectorUpdate(benchmark::State& state) {
    struct Entry {
        std::int32_t score;
        std::uint64_t stamp;
        std::string name;
    };
    const auto before = [](const Entry& a, const Entry& b) {
        return a.score != b.score ? a.score > b.score : a.stamp < b.stamp;
    };
    const std::vector<Report>& burst = Burst();
    for (auto _ : state) {
        std::vector<Entry> entries;
        std::unordered_map<std::string, std::pair<std::int32_t, std::uint64_t>> keys;
        std::uint64_t stamp = 0;
        for (const Report& r : burst) {
            const std::string key = platform::LowerCp1252(r.name);
            const auto found = keys.find(key);
            if (found != keys.end()) {
                if (r.score <= found->second.first) continue;
                const Entry old{found->second.first, found->second.second, {}};
                const auto at = std::lower_bound(entries.begin(), entries.end(), old, before);
                entries.erase(at);
            }
            Entry entry{r.score, ++stamp, r.name};
            keys[key] = {entry.score, entry.stamp};
            const auto place = std::upper_bound(entries.begin(), entries.end(), entry, before);
            benchmark::DoNotOptimize(entries.insert(place, std::move(entry)));
        }
    }
    state.counters["reports/s"] =
        benchmark::Counter(double(burst.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SortedVectorUpdate)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunWithRatioTable(argc, argv, "reports/s", [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_Top10ListUpdate", "BM_SortedVectorUpdate");
    });
}
