/*
 * Keeps the standings as a vector of owned entries sorted by Before (higher score first, then
 * earlier Time, then lower Stamp), together with a map from the case-folded name to its entry.
 * Places are never stored. PlaceOf finds them by binary search on the sort key, which works
 * because the stamps make every key unique. Update inserts a new name at its sorted place and
 * rotates a known entry upward when its score rises. Delete, Remove, RemoveAbsent and Clear take
 * entries out of both containers together, so the map holds only live entries.
 */
#include "games/cards/Top10List.h"

#include "platform/Text.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace {

// Days since 30.12.1899 in local time, with the milliseconds.
double LocalDateTime() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // The milliseconds come from the same time point, so the fraction belongs to the same second
    // as the whole seconds.
    const double ms = static_cast<double>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    // Adding tm_gmtoff shifts the Unix seconds to local wall time; 25569 is the day count from
    // 30.12.1899 to 1.1.1970, so Unix time 0 maps to 25569.0.
    const double unixLocal = static_cast<double>(seconds) + static_cast<double>(local.tm_gmtoff);
    return 25569.0 + (unixLocal + ms / 1000.0) / 86400.0;
}

}  // namespace

TTop10List::TTop10List() : Now(&LocalDateTime) {}

TTop10List::~TTop10List() = default;

// Lowercasing in Windows-1252 makes "Anna" and "ANNA" the same key, and so the same entry.
std::string TTop10List::Key(std::string_view name) { return platform::LowerCp1252(name); }

// For example, a score of 50 comes before 40; with equal scores, Time 1.2 comes before 1.3; with
// equal times as well, Stamp 7 comes before 8.
bool TTop10List::Before(const TTop10User& a, const TTop10User& b) {
    if (a.Score != b.Score) return a.Score > b.Score;
    if (a.Time != b.Time) return a.Time < b.Time;
    return a.Stamp < b.Stamp;
}

std::size_t TTop10List::PlaceOf(const TTop10User& user) const {
    // Every key differs (the stamps do), so the first entry not before it is the entry itself.
    const auto it = std::lower_bound(items_.begin(), items_.end(), &user,
                                     [](const std::unique_ptr<TTop10User>& a, const TTop10User* b) { return Before(*a, *b); });
    return static_cast<std::size_t>(it - items_.begin());
}

const TTop10User* TTop10List::Items(std::int32_t index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return items_[static_cast<std::size_t>(index)].get();
}

std::int32_t TTop10List::IndexOf(std::string_view name) const {
    const auto it = byName_.find(Key(name));
    if (it == byName_.end()) return -1;
    return static_cast<std::int32_t>(PlaceOf(*it->second));
}

void TTop10List::Clear() {
    byName_.clear();
    items_.clear();
}

std::int32_t TTop10List::Update(const std::string& name, std::int32_t score, bool present) {
    const std::string key = Key(name);
    const auto found = byName_.find(key);
    const auto before = [](const std::unique_ptr<TTop10User>& a, const std::unique_ptr<TTop10User>& b) {
        return Before(*a, *b);
    };
    if (found == byName_.end()) {
        auto user = std::make_unique<TTop10User>();
        user->Name = name;
        user->Score = score;
        user->Present = present;
        // Without a clock every Time is 0, so ties between equal scores fall to the order of the
        // stamps alone.
        user->Time = Now ? Now() : 0.0;
        user->Stamp = ++nextStamp_;
        TTop10User* entry = user.get();
        // A fresh entry has the newest time and the largest stamp, so it lands after every entry
        // with an equal score: with scores 90, 70, 70, a new 70 goes to index 3.
        const auto at = std::upper_bound(items_.begin(), items_.end(), user, before);
        const auto place = items_.insert(at, std::move(user));
        byName_.emplace(key, entry);
        return static_cast<std::int32_t>(place - items_.begin());
    }
    TTop10User& user = *found->second;
    user.Present = present;
    // The old place is found before the score changes, because PlaceOf needs the entry's key to
    // still match its position in the sorted vector.
    const std::size_t old = PlaceOf(user);
    // An equal or lower score leaves the score and the time untouched, so the entry keeps its
    // place, though the present flag has already been updated.
    if (score <= user.Score) return static_cast<std::int32_t>(old);
    user.Score = score;
    user.Time = Now ? Now() : 0.0;
    user.Stamp = ++nextStamp_;
    // A higher score only moves the entry up: the entries it passes shift down one place.
    const auto from = items_.begin() + static_cast<std::ptrdiff_t>(old);
    // The search covers only the entries before this one: with scores 90, 80, 60 and the 60 raised
    // to 85, upper_bound gives index 1, and the rotate puts 85 there and moves 80 to index 2.
    const auto to = std::upper_bound(items_.begin(), from, *from, before);
    std::rotate(to, from, from + 1);
    return static_cast<std::int32_t>(to - items_.begin());
}

void TTop10List::Delete(std::int32_t index) {
    if (index < 0 || index >= Count()) return;
    const auto at = items_.begin() + index;
    // The map entry is erased by the entry's own name while that entry still exists; the entry is
    // destroyed only afterwards.
    byName_.erase(Key((*at)->Name));
    items_.erase(at);
}

// IndexOf gives -1 for an unknown name, and Delete ignores -1.
void TTop10List::Remove(std::string_view name) { Delete(IndexOf(name)); }

void TTop10List::RemoveAbsent() {
    // The map entries go first, while the users they point to still exist; erase_if then destroys
    // those users and keeps the others in order.
    for (const auto& user : items_)
        if (!user->Present) byName_.erase(Key(user->Name));
    std::erase_if(items_, [](const std::unique_ptr<TTop10User>& user) { return !user->Present; });
}
