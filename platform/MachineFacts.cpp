/*
 * Reads facts that tell machines apart, each on its own, so a source that fails leaves only its
 * field empty. Also finds the path of the running program.
 */
#include "platform/MachineFacts.h"

#include <fstream>
#include <limits.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// Returns nullopt when the file cannot be opened or yields no line. Trailing CRs and spaces are
// trimmed.
std::optional<std::string> firstLine(const std::string& file) {
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line)) return std::nullopt;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

}  // namespace

MachineFacts ReadMachineFacts(const MachineFactSources& sources) {
    MachineFacts facts;
    facts.systemBiosDate = firstLine(sources.biosDateFile);
    struct statvfs vfs {};
    // A failing statvfs leaves volumeSerial empty; f_fsid serves as the serial.
    if (::statvfs(sources.systemVolume.c_str(), &vfs) == 0) facts.volumeSerial = vfs.f_fsid;
    return facts;
}

std::string RunningProgramFile() {
    std::vector<char> buf(PATH_MAX);
    for (;;) {
        // readlink writes no terminator and truncates without error, so a result that fills the
        // buffer may be cut; the buffer doubles and the call is retried.
        const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return {};
        if (static_cast<std::size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<std::size_t>(n));
        buf.resize(buf.size() * 2);
    }
}

}  // namespace platform
