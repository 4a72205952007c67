#pragma once
#include <cstddef>
#include <optional>
#include <string>

namespace platform {

// A private text (a password) passed from one program to the copy it starts, never on the
// command line where every user of the machine can read it: the starter writes the text into
// a pipe, the new program inherits the pipe's reading end, and this environment variable
// names that descriptor.
inline constexpr const char* kHandOverVariable = "TAVALINE_HANDOVER_FD";

// The text is written whole before the new program runs, so it must fit into the pipe at
// once; a longer one is refused by the starter.
inline constexpr std::size_t kHandOverLimit = 4096;

// The text handed over to this process, once: the variable is removed from the environment
// (so nothing this process starts sees a stale name), the descriptor is read to its end and
// closed. Nothing when no text was handed over, or when the named descriptor is not an
// inherited pipe (a standard stream, a file, a socket, a number that is not one): such a
// descriptor is left alone, never read.
std::optional<std::string> TakeHandedOverText();

}  // namespace platform
