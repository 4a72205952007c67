/*
 * Splits update texts into fields at byte 1 and into comma-separated items, and fills numbered
 * placeholders. Each splitter takes from the front of the string it is given, so repeated calls
 * walk it until it is empty.
 */
#include "updater/UpdateFields.h"

namespace updater {

std::string NextField(std::string& s) {
    const auto at = s.find(kFieldSeparator);
    std::string field;
    if (at == std::string::npos) {
        field.swap(s);
    } else {
        field = s.substr(0, at);
        s.erase(0, at + 1);
    }
    return field;
}

void NextCommaItem(std::string& list, std::string& item) {
    const auto at = list.find(',');
    if (at == std::string::npos) {
        item.swap(list);
        // The swap hands item's previous text to list, so list has to be cleared.
        list.clear();
    } else {
        item = list.substr(0, at);
        list.erase(0, at + 1);
    }
}

std::string FillPlaceholders(std::string values, const std::string& templ) {
    std::string result = templ;
    // n counts every item, empty ones too: values "a,,b" fill {1} with "a", {2} with nothing and
    // {3} with "b"; a trailing comma adds no item.
    for (int n = 1; !values.empty(); ++n) {
        std::string item;
        NextCommaItem(values, item);
        const std::string placeholder = "{" + std::to_string(n) + "}";
        std::size_t from = 0;
        while ((from = result.find(placeholder, from)) != std::string::npos) {
            result.replace(from, placeholder.size(), item);
            from += item.size();  // what the item brought in stays as it is
        }
    }
    return result;
}

}  // namespace updater
