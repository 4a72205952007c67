#pragma once

namespace platform {

// Where the two programs sit in an installation. The updater lives in the install folder
// itself; the client lives one level below it, in a folder of its own.
inline constexpr const char* kClientProgramPath = "Tavaline/Tavaline";
inline constexpr const char* kUpdaterProgramName = "start";

}  // namespace platform
