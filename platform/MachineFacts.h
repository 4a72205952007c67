#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// What tells one machine from another: the firmware dates and the id of the system volume.
// Each is empty when it cannot be read.
struct MachineFacts {
    std::optional<std::string> systemBiosDate;
    std::optional<std::string> videoBiosDate;  // no unprivileged source on Linux: always empty there
    std::optional<std::uint64_t> volumeSerial;
};

// Where the facts are read from; tests point these at files and folders of their own.
struct MachineFactSources {
    std::string biosDateFile = "/sys/class/dmi/id/bios_date";
    std::string systemVolume = "/";
};

// Never throws: a fact that cannot be read is simply left empty.
MachineFacts ReadMachineFacts(const MachineFactSources& sources = {});

// Absolute path of the running program file (from /proc/self/exe); empty when unreadable.
std::string RunningProgramFile();

}  // namespace platform
