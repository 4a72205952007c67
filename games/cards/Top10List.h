#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The standings of a hall game's current round: one entry a user who scored, kept sorted
// by score, higher first; of equal scores the one reached first stands higher. A score
// only ever rises. Names are matched ignoring letter case (Windows-1252). Main thread only.

struct TTop10User {
    std::string Name;
    std::int32_t Score = 0;
    // The user is still in the hall.
    bool Present = true;
    // When the score was last raised or the entry made (days since 30.12.1899).
    double Time = 0;
    // The order of those moments, for two that fall into the same clock reading.
    std::uint64_t Stamp = 0;
};

class TTop10List {
public:
    // The moment an entry is made or raised; the local date and time unless replaced.
    using TClock = std::function<double()>;

    TTop10List();
    virtual ~TTop10List();
    TTop10List(const TTop10List&) = delete;
    TTop10List& operator=(const TTop10List&) = delete;

    std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
    // 0-based; none out of range.
    const TTop10User* Items(std::int32_t index) const;
    // The entry's place (0-based), -1 when the name has none.
    std::int32_t IndexOf(std::string_view name) const;
    void Clear();
    // A new name gets an entry; a known one its present flag and, only when Score is higher,
    // the new score and moment. The entry's place afterwards.
    std::int32_t Update(const std::string& name, std::int32_t score, bool present);
    void Delete(std::int32_t index);
    void Remove(std::string_view name);
    // Every entry of a user who left the hall goes.
    void RemoveAbsent();

    TClock Now;

private:
    static bool Before(const TTop10User& a, const TTop10User& b);
    // The place of an entry that is in the list, by its sort key.
    std::size_t PlaceOf(const TTop10User& user) const;
    static std::string Key(std::string_view name);

    std::vector<std::unique_ptr<TTop10User>> items_;
    std::unordered_map<std::string, TTop10User*> byName_;
    std::uint64_t nextStamp_ = 0;
};
