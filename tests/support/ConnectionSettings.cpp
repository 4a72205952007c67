/*
 * Reads the shared lobby connection values from a key=value settings file, and points a lobby
 * client at a server on this machine with them.
 */
#include "tests/support/ConnectionSettings.h"

#include "lobby/net/Client.h"

#include <charconv>
#include <fstream>
#include <map>
#include <stdexcept>

namespace test {

ConnectionSettings LoadConnectionSettings(const std::string& path) {
    // An empty path falls back to the test data file under the source tree.
    const std::string file = path.empty() ? std::string(TAV_SOURCE_DIR) + "/tests/data/lobby/connection-settings.ini" : path;
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read connection settings " + file);
    std::map<std::string, std::string> values;
    std::string line;
    while (std::getline(in, line)) {
        // A trailing carriage return is dropped, so files with CRLF line ends parse the same.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Lines starting with ';' are comments and '[' lines are section headers. Sections are
        // ignored, so a key in any section counts, and a later duplicate overwrites an earlier
        // one.
        if (line.empty() || line[0] == ';' || line[0] == '[') continue;
        const auto eq = line.find('=');
        // Key and value are kept exactly as written, with no trimming. "ClientSendKey = 5" stores
        // the key "ClientSendKey " and the lookup below then throws.
        if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    auto number = [&](const char* key) {
        auto it = values.find(key);
        std::uint32_t v = 0;
        // from_chars fails on a value with no leading digits or one that overflows 32 bits. Text
        // after the digits is accepted: "12abc" gives 12.
        if (it == values.end() ||
            std::from_chars(it->second.data(), it->second.data() + it->second.size(), v).ec != std::errc())
            throw std::runtime_error(std::string("connection settings lack ") + key + " in " + file);
        return v;
    };
    ConnectionSettings s;
    s.handshakeConstant = number("HandshakeConstant");
    s.clientSendKey = number("ClientSendKey");
    s.clientReceiveKey = number("ClientReceiveKey");
    return s;
}

void AimAtLoopback(TClient& client, const ConnectionSettings& settings, std::uint16_t port) {
    client.SetHost("127.0.0.1");
    client.SetPort(port);
    client.SetHandshakeConstant(settings.handshakeConstant);
    client.SetVariant(2);
    client.SetAcknowledged(true);
}

}  // namespace test
