#pragma once
#include <string>
#include <string_view>

namespace platform {

// Names that come from data (pack entries, server texts) are looked up the way the file
// system they were made for did it: ignoring case, and only directly inside one folder.

// True for a name that can only mean an entry directly inside a folder: not empty, not "."
// or "..", and without "/" or "\".
bool IsBareFileName(std::string_view name);

// The path of the regular file in folder (which ends with "/") whose name equals the
// Windows-1252 name ignoring case; an exact match wins over others. Empty when there is
// none or when name is not bare.
std::string FindFileIgnoringCase(const std::string& folder, std::string_view name);

// The same for a sub-folder; the result ends with "/".
std::string FindFolderIgnoringCase(const std::string& folder, std::string_view name);

}  // namespace platform
