#pragma once
// Lookups in a control's own list of items, numbered from 1 as its callers count them.
#include <cstddef>
#include <cstdint>
#include <vector>

// The item numbered Index; none outside 1 .. the count.
template <class T>
T* NumberedItem(const std::vector<T*>& items, std::int32_t index) {
    if (index < 1 || index > static_cast<std::int32_t>(items.size())) return nullptr;
    return items[std::size_t(index) - 1];
}

// The number of Item; 0 for one not in the list.
template <class T>
std::int32_t NumberOfItem(const std::vector<T*>& items, const T* item) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] == item) return static_cast<std::int32_t>(i) + 1;
    return 0;
}

// The number of the first item whose Tag is Tag; -1 without one.
template <class T>
std::int32_t NumberOfTag(const std::vector<T*>& items, std::int32_t tag) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i]->Tag == tag) return static_cast<std::int32_t>(i) + 1;
    return -1;
}
