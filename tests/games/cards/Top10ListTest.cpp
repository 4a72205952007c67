#include "games/cards/Top10List.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace top10_list_test {
namespace {

// A list on a clock that moves a millisecond a reading, so every report has its own moment.
struct Standings {
    Standings() {
        list.Now = [this] { return clock += 1.0 / 86400000.0; };
    }
    std::vector<std::pair<std::string, std::int32_t>> Order() const {
        std::vector<std::pair<std::string, std::int32_t>> out;
        for (std::int32_t i = 0; i < list.Count(); ++i) out.emplace_back(list.Items(i)->Name, list.Items(i)->Score);
        return out;
    }
    TTop10List list;
    double clock = 45000.0;
};

using Order = std::vector<std::pair<std::string, std::int32_t>>;

TEST(Top10List, HigherScoresFirstEqualScoresByWhoReachedThemFirstAndScoresOnlyRise) {
    Standings s;
    EXPECT_EQ(s.list.Update("Anna", 50, true), 0);
    EXPECT_EQ(s.list.Update("Bob", 80, true), 0);
    EXPECT_EQ(s.list.Update("Cid", 50, true), 2);
    // A lower score of a known user (in any letter case) changes its present flag only.
    EXPECT_EQ(s.list.Update("anna", 40, false), 1);
    EXPECT_EQ(s.list.Update("Cid", 90, true), 0);
    EXPECT_EQ(s.list.Update("Dan", 90, true), 1);
    EXPECT_EQ(s.Order(), (Order{{"Cid", 90}, {"Dan", 90}, {"Bob", 80}, {"Anna", 50}}));
    EXPECT_FALSE(s.list.Items(3)->Present);
    // An equal score is no raise: Anna keeps her moment and stays ahead of a later 50.
    (void)s.list.Update("Eve", 50, true);
    (void)s.list.Update("ANNA", 50, true);
    EXPECT_EQ(s.list.IndexOf("anna"), 3);
    EXPECT_EQ(s.list.IndexOf("eve"), 4);
    EXPECT_TRUE(s.list.Items(3)->Present);
}

TEST(Top10List, FindsRemovesAndDropsTheAbsentByNameInAnyCase) {
    Standings s;
    for (const auto& [name, score, present] :
         std::vector<std::tuple<std::string, std::int32_t, bool>>{
             {"Zo\xEB", 10, true}, {"Bob", 30, false}, {"Cid", 20, true}, {"Dan", 5, false}, {"Eve", 40, true}})
        (void)s.list.Update(name, score, present);
    struct Case {
        const char* name;
        std::int32_t index;
    };
    for (const Case& c : {Case{"ZO\xCB", 3}, Case{"eve", 0}, Case{"bOB", 1}, Case{"Nobody", -1}, Case{"", -1}})
        EXPECT_EQ(s.list.IndexOf(c.name), c.index) << c.name;

    s.list.Remove("CID");
    s.list.Remove("Nobody");
    s.list.Delete(7);
    s.list.Delete(-1);
    EXPECT_EQ(s.Order(), (Order{{"Eve", 40}, {"Bob", 30}, {"Zo\xEB", 10}, {"Dan", 5}}));
    s.list.RemoveAbsent();
    EXPECT_EQ(s.Order(), (Order{{"Eve", 40}, {"Zo\xEB", 10}}));
    EXPECT_EQ(s.list.IndexOf("bob"), -1);
    // A name that went may come back as a new entry.
    EXPECT_EQ(s.list.Update("bob", 1, true), 2);
    s.list.Clear();
    EXPECT_EQ(s.list.Count(), 0);
    EXPECT_EQ(s.list.IndexOf("eve"), -1);
    EXPECT_EQ(s.list.Items(0), nullptr);
}

// The rule the standings follow, written the slow way: after every report the whole list
// is sorted by exchange, each place compared with every later one.
struct ExchangeSorted {
    struct Entry {
        std::string name;
        std::int32_t score;
        double time;
    };
    void Update(const std::string& name, std::int32_t score, double time) {
        bool known = false;
        for (Entry& e : entries)
            if (e.name == name) {
                known = true;
                if (score > e.score) {
                    e.score = score;
                    e.time = time;
                }
            }
        if (!known) entries.push_back({name, score, time});
        for (std::size_t i = 0; i + 1 < entries.size(); ++i)
            for (std::size_t j = i + 1; j < entries.size(); ++j)
                if (entries[i].score < entries[j].score ||
                    (entries[i].score == entries[j].score && entries[j].time < entries[i].time))
                    std::swap(entries[i], entries[j]);
    }
    std::vector<Entry> entries;
};

TEST(Top10List, KeepsTheOrderOfAnExchangeSortAfterEveryReportOfRandomBursts) {
    for (const std::uint32_t seed : {1u, 7u, 99u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        Standings s;
        ExchangeSorted reference;
        for (int i = 0; i < 600; ++i) {
            const std::string name = "P" + std::to_string(random() % 40);
            // Small scores, so equal ones are common, and lower ones too.
            const auto score = static_cast<std::int32_t>(random() % 25);
            const std::int32_t place = s.list.Update(name, score, true);
            reference.Update(name, score, s.clock);
            ASSERT_EQ(place, s.list.IndexOf(name));
            ASSERT_EQ(s.list.Count(), static_cast<std::int32_t>(reference.entries.size()));
            for (std::size_t k = 0; k < reference.entries.size(); ++k) {
                const TTop10User* user = s.list.Items(static_cast<std::int32_t>(k));
                ASSERT_EQ(user->Name, reference.entries[k].name) << "report " << i << ", place " << k;
                ASSERT_EQ(user->Score, reference.entries[k].score);
            }
        }
    }
}

TEST(Top10List, TwoReportsInOneClockReadingStandInTheOrderTheyCame) {
    TTop10List list;
    list.Now = [] { return 45000.5; };
    (void)list.Update("Late", 10, true);
    (void)list.Update("Later", 10, true);
    (void)list.Update("First", 5, true);
    (void)list.Update("First", 10, true);
    EXPECT_EQ(list.Items(0)->Name, "Late");
    EXPECT_EQ(list.Items(1)->Name, "Later");
    EXPECT_EQ(list.Items(2)->Name, "First");
}

}  // namespace
}  // namespace top10_list_test
