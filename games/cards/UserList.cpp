/*
 * Shows the hall's users in a one-column multilist, each cell an icon chosen by user type followed
 * by the name. names_ is kept parallel to the list's rows, so a name's index is its row. Add skips
 * names already present and inserts the name at whatever row the list gave the new cell; Remove
 * deletes the same row from both.
 */
#include "games/cards/UserList.h"

#include "gfx/Components.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/users/UserLists.h"

#include <algorithm>

TUserList::TUserList(TMygfx* parent, const std::string& section) {
    list_ = new TMultilist(parent, 1, section, "UserList");
    if (UserIcons) {
        // The icons' frames belong to the lobby; this view of them goes with the list.
        TMyimagelist* icons = TMyimagelist::CreateShared(list_, 0, 0, *UserIcons);
        icons->Transparent = true;
        list_->Icons = icons;
    }
    list_->Show();
}

TUserList::~TUserList() {
    if (list_ && list_->Icons) FreeObject(list_->Icons);
    FreeObject(list_);
}

std::uint8_t TUserList::IconOf(std::int32_t type) {
    if (type == 0) return TypeZeroIcon;
    if (type == 1) return TypeOneIcon;
    // Any other type gets GuestIcon clamped into a byte, so 300 would become 255.
    return static_cast<std::uint8_t>(std::clamp<std::int32_t>(GuestIcon, 0, 255));
}

std::int32_t TUserList::IndexOf(std::string_view name) const {
    // The match is exact and case-sensitive.
    const auto it = std::find(names_.begin(), names_.end(), name);
    return it == names_.end() ? -1 : static_cast<std::int32_t>(it - names_.begin());
}

void TUserList::Add(const std::string& name, std::int32_t type) {
    if (IndexOf(name) >= 0) return;
    const std::int32_t row = list_->AddCell(IconCell(IconOf(type)) + name);
    // The row the list returns is clamped to 0..Count, so the insert position in names_ is always
    // within range.
    const auto at = static_cast<std::size_t>(std::clamp<std::int32_t>(row, 0, Count()));
    names_.insert(names_.begin() + static_cast<std::ptrdiff_t>(at), name);
}

void TUserList::Remove(std::string_view name) {
    const std::int32_t row = IndexOf(name);
    if (row < 0) return;
    list_->DeleteRow(row);
    names_.erase(names_.begin() + row);
}
