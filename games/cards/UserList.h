#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TMultilist;
class TMygfx;

// Who is in a hall: one row a user, the lobby's user-state icon before the name (16 for a
// user of type 0, 11 for type 1, the guest icon for any other), in the order they came.
// Names are matched exactly. Layout: the list "UserList" of the game's section.
class TUserList {
public:
    static constexpr std::uint8_t TypeZeroIcon = 16, TypeOneIcon = 11;

    // The list on Parent, shown, its icons shared with the lobby's when it has made them.
    TUserList(TMygfx* parent, const std::string& section);
    ~TUserList();
    TUserList(const TUserList&) = delete;
    TUserList& operator=(const TUserList&) = delete;

    // Nothing when the name is listed already.
    void Add(const std::string& name, std::int32_t type);
    void Remove(std::string_view name);
    // The row of the name, -1 when it has none.
    std::int32_t IndexOf(std::string_view name) const;
    std::int32_t Count() const { return static_cast<std::int32_t>(names_.size()); }
    static std::uint8_t IconOf(std::int32_t type);

    TMultilist* List() const { return list_; }

private:
    TMultilist* list_ = nullptr;
    // The names of the rows, in the rows' order.
    std::vector<std::string> names_;
};
