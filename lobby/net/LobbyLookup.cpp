/*
 * Builds the maker's web addresses from Options.ini and reads the two plain-text replies that come
 * back. For the server list, ServerListAddress gives the request, ParseServerList turns the body
 * into entries and ServerRowText makes one list row of each. At logon, LookupLobby asks
 * LookupAddress for the request, blocks on the HTTP get, and hands the body to ParseLookupReply,
 * which checks the items and parses the ports through ParsePortList. Both replies are
 * ";"-separated items split by SplitReplyItems. Any failure at any step ends as a language key
 * shown in one error box.
 */
#include "lobby/net/LobbyLookup.h"

#include "core/Exception.h"
#include "core/MyIni.h"
#include "core/MyStrings.h"
#include "gfx/Components.h"
#include "gfx/MessageUnit.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/net/LobbyMessages.h"
#include "platform/Http.h"

#include <algorithm>
#include <bitset>
#include <optional>

namespace {

constexpr const char* kDefaultLookupHost = "www.example.com";
constexpr std::int32_t kDefaultSymbol = 33;
constexpr std::uint8_t kSymbolFont = 99;

// Bytes are compared unsigned, so only blanks and control bytes (at most ' ') are stripped, and
// bytes of 128 and above are kept as text.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && static_cast<std::uint8_t>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<std::uint8_t>(s.back()) <= ' ') s.remove_suffix(1);
    return s;
}

// A port number: decimal digits only, 1 .. 65535.
std::optional<std::uint16_t> portOf(std::string_view text) {
    text = trimmed(text);
    // Five digits at most keeps the value far from int32 overflow before the range check. "100000"
    // fails here, while "65536" and "0" pass and then fail the range check.
    if (text.empty() || text.size() > 5) return std::nullopt;
    std::int32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

bool hasScheme(std::string_view host) { return host.starts_with("http://") || host.starts_with("https://"); }

}  // namespace

void AddPortSorted(TPortList& ports, std::int64_t port) {
    // Binary search keeps the list ascending with no repeats. With {80, 443}, adding 443 finds it
    // and returns, and adding 100 inserts it between the two.
    if (port < 1 || port > 65535) return;
    const auto value = static_cast<std::uint16_t>(port);
    const auto at = std::lower_bound(ports.begin(), ports.end(), value);
    if (at != ports.end() && *at == value) return;
    ports.insert(at, value);
}

TPortList ParsePortList(std::string_view text) {
    // Marked first and read out in order: a wide range costs one pass, not one insertion a
    // port.
    std::bitset<65536> marked;
    for (const std::string& entry : SplitText(text, ",")) {
        // An entry is split at its first dash. "80-90" marks 80 through 90, while "-5", "90-80"
        // and "a-b" mark nothing because a bound fails portOf or the range is reversed.
        const auto dash = entry.find('-');
        if (dash == std::string::npos) {
            if (const auto port = portOf(entry)) marked.set(*port);
            continue;
        }
        const auto from = portOf(std::string_view(entry).substr(0, dash));
        const auto to = portOf(std::string_view(entry).substr(dash + 1));
        if (!from || !to || *to < *from) continue;
        // The counter is 32-bit, so a range ending at 65535 still stops; a 16-bit counter would
        // wrap to 0 and never end.
        for (std::uint32_t p = *from; p <= *to; ++p) marked.set(p);
    }
    TPortList ports;
    // The scan starts at 1 because portOf never yields 0, so bit 0 is never set.
    for (std::uint32_t p = 1; p <= 65535; ++p)
        if (marked.test(p)) ports.push_back(static_cast<std::uint16_t>(p));
    return ports;
}

std::vector<std::string> SplitReplyItems(std::string_view body) {
    std::vector<std::string> items;
    for (const std::string& item : SplitText(body, ";")) items.emplace_back(trimmed(item));
    return items;
}

std::vector<TServerEntry> ParseServerList(std::string_view body) {
    std::vector<std::string> items = SplitReplyItems(body);
    std::vector<TServerEntry> servers;
    if (items.empty() || items.front() != "1") return servers;
    // An index past the end reads as empty, so a short last group throws rather than reading out
    // of range. For "1;a;b" the group gets name "a" and host "b", then throws "www Empty".
    const auto item = [&](std::size_t i) -> const std::string& {
        static const std::string none;
        return i < items.size() ? items[i] : none;
    };
    // Each group is six items, but only the first five are read; the sixth is skipped.
    for (std::size_t at = 1; at < items.size(); at += 6) {
        TServerEntry server;
        server.Name = item(at);
        server.Host = item(at + 1);
        server.Www = item(at + 2);
        server.Country = item(at + 3);
        if (server.Name.empty()) throw Exception("Name Empty");
        if (server.Host.empty()) throw Exception("Host Empty");
        if (server.Www.empty()) throw Exception("www Empty");
        if (server.Country.empty()) throw Exception("Country Empty");
        // The count must be the whole item in decimal. "12a" and an empty item throw, and "-3" is
        // accepted.
        const auto users = LobbyMessages::ParseDecimal(item(at + 4));
        if (!users) throw Exception("'" + item(at + 4) + "' is not a valid integer value");
        server.Users = *users;
        servers.push_back(std::move(server));
    }
    return servers;
}

std::uint8_t SymbolOf(const std::string& code) {
    const auto usable = [](std::int32_t c) { return c > 32 && c <= 255; };
    std::int32_t fallback = kDefaultSymbol;
    if (LayoutFile) {
        const std::int32_t pi = LayoutFile->ReadInteger("Symbols", "pi", kDefaultSymbol);
        if (usable(pi)) fallback = pi;
        // An empty code skips its own key. The value is picked from [Symbols] <code>, else
        // [Symbols] pi, else 33, and a value outside 33 .. 255 falls through to the next one.
        const std::int32_t own = code.empty() ? fallback : LayoutFile->ReadInteger("Symbols", code, fallback);
        if (usable(own)) return static_cast<std::uint8_t>(own);
    }
    return static_cast<std::uint8_t>(fallback);
}

std::string ServerRowText(const TServerEntry& server) {
    // The row starts with these two marker bytes, switches to font kSymbolFont for the one symbol
    // character, then switches to font 255 for the name and the count.
    std::string row{'\x01', '\xFF'};
    row += FontMarkup::FontSwitch(kSymbolFont);
    row += static_cast<char>(SymbolOf(server.Country));
    row += FontMarkup::FontSwitch(255);
    row += "  " + server.Name + " (" + std::to_string(server.Users) + ")";
    return row;
}

std::string ParseLookupReply(std::string_view body, TLobbyAddress& address) {
    // This is checked before splitting, because "0" would otherwise split into one item and be
    // reported as a wrong count.
    if (body == "0") return "ErrorConnectInvalidRequest";
    const std::vector<std::string> items = SplitReplyItems(body);
    if (items.size() != 4) return "ErrorConnectInvalidCount";
    if (items[0] != "1") return "ErrorConnectInvalidStatus";
    if (items[1].empty()) return "ErrorConnectInvalidServer";
    // A list without a single port would leave the connection nowhere to go.
    TPortList ports = ParsePortList(items[2]);
    if (ports.empty()) return "ErrorConnectInvalidPorts";
    if (items[3].empty()) return "ErrorConnectInvalidHTTPServer";
    // The address is written only after every check has passed, so a rejected reply leaves the
    // caller's address unchanged.
    address.Host = items[1];
    address.PortText = items[2];
    address.Ports = std::move(ports);
    address.WebHostPrefix = items[3];
    return {};
}

std::string LookupHost() {
    // Before start-up has made OptionsIni, and also for a blank or all-whitespace value, the
    // default host is used.
    std::string host = OptionsIni ? OptionsIni->ReadString("Generel", "LookupHost", "") : std::string();
    host = std::string(trimmed(host));
    return host.empty() ? kDefaultLookupHost : host;
}

std::string LookupHostName() {
    std::string host = LookupHost();
    if (hasScheme(host)) host.erase(0, host.find("//") + 2);
    while (!host.empty() && host.back() == '/') host.pop_back();
    return host;
}

std::string MakerWebDomain() {
    std::string host = LookupHostName();
    host = host.substr(0, std::min(host.find_first_of("/\\?#"), host.size()));
    if (const std::size_t user = host.rfind('@'); user != std::string::npos) host.erase(0, user + 1);
    // A host starting with '[' keeps its whole text, any port included; only other hosts are cut
    // at the first ':'. Only ASCII capitals are lower-cased.
    if (!host.empty() && host.front() != '[') host = host.substr(0, std::min(host.find(':'), host.size()));
    for (char& c : host) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    if (host.rfind("www.", 0) == 0) host.erase(0, 4);
    return host;
}

std::string WebHostAddress(std::string_view host, std::string_view path) {
    std::string address = hasScheme(host) ? std::string(host) : "http://" + std::string(host);
    while (!address.empty() && address.back() == '/') address.pop_back();
    return address + std::string(path);
}

std::string ServerListAddress() { return WebHostAddress(LookupHost(), "/getservers.php"); }

std::string LookupAddress(std::string_view serverName) {
    return WebHostAddress(LookupHost(), "/getserver2.php?name=" + QueryEncode(serverName));
}

std::string QueryEncode(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto b = static_cast<std::uint8_t>(c);
        // Any byte outside the unreserved set, UTF-8 bytes included, becomes '%' followed by
        // ByteToHex of the byte; a blank, for example, becomes '%' and ByteToHex(32).
        const bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
                           b == '.' || b == '_' || b == '~';
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += ByteToHex(b);
        }
    }
    return out;
}

bool LookupLobby(platform::HttpClient& http, TPaint* owner, const std::string& serverName, TLobbyAddress& address) {
    std::string failure;
    try {
        // A thrown get lands in the catch as "ErrorConnectException". The reply is parsed into a
        // local copy, so the caller's address changes only when the whole reply is good.
        const platform::HttpReply reply = http.Get(LookupAddress(serverName));
        if (!reply.ok) {
            failure = "ErrorConnectRequest";
        } else {
            TLobbyAddress found;
            failure = ParseLookupReply(reply.body, found);
            if (failure.empty()) address = std::move(found);
        }
    } catch (const std::exception&) {
        failure = "ErrorConnectException";
    }
    if (failure.empty()) return true;
    // The failure text is a language key, passed to MsgBox as the message.
    MsgBox(owner, failure, "Error", MsgOk, mbOk);
    return false;
}
