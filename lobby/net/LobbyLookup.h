#pragma once
// What the client asks the maker's web host before it connects: the list of lobby servers
// and, at each logon, the chosen server's lobby address. Main thread only; both requests
// block it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TPaint;
namespace platform {
class HttpClient;
}

// ---- Port lists ------------------------------------------------------------------------

// TCP ports in ascending order, each once: the order the connection tries them in.
using TPortList = std::vector<std::uint16_t>;

// Puts Port at its place; a port already there, and a number that is no port (outside
// 1 .. 65535), change nothing.
void AddPortSorted(TPortList& ports, std::int64_t port);

// Entries separated by ",": a decimal port, or a range "a-b" of them with a <= b, each
// item trimmed. An entry that is no number or no port, and a range with such a bound or
// with b below a, add nothing; so no range is longer than the port numbers themselves.
TPortList ParsePortList(std::string_view text);

// ---- Replies ---------------------------------------------------------------------------

// The items of a reply body: the texts between ";", each trimmed of blanks and control
// bytes at both ends.
std::vector<std::string> SplitReplyItems(std::string_view body);

struct TServerEntry {
    std::string Name;     // shown in the list
    std::string Host;     // the server's name for the lobby lookup
    std::string Www;      // the address of the maker's web pages for this server
    std::string Country;  // picks the row's symbol
    std::int64_t Users = 0;
};

// The servers of a server-list body: status "1", then six items a server. Another status
// gives none. An empty name, host, web address or country raises "Name Empty", "Host
// Empty", "www Empty" or "Country Empty", a user count that is no number a conversion
// error: the list as a whole is then not to be shown.
std::vector<TServerEntry> ParseServerList(std::string_view body);

// The symbol character of a country or language code: layout [Symbols] <Code>, else
// [Symbols] pi, else 33; a value that is no character of the symbol font counts as none.
std::uint8_t SymbolOf(const std::string& code);

// The list row of a server: its country's symbol in the symbol font, two blanks, the name
// and the user count in brackets, as a rich cell.
std::string ServerRowText(const TServerEntry& server);

// Where the lobby of one server is.
struct TLobbyAddress {
    std::string Host;
    std::string PortText;  // the port list as the reply gave it
    TPortList Ports;       // never empty
    std::string WebHostPrefix;
};

// Reads a lookup body: an empty text and the address, or the language key of the
// failure ("ErrorConnectInvalidRequest" for "0", "ErrorConnectInvalidCount",
// "ErrorConnectInvalidStatus", "ErrorConnectInvalidServer", "ErrorConnectInvalidPorts"
// also for a port list that holds no port, "ErrorConnectInvalidHTTPServer").
std::string ParseLookupReply(std::string_view body, TLobbyAddress& address);

// ---- Addresses -------------------------------------------------------------------------

// The maker's web host: Options.ini [Generel] LookupHost. It may carry a port, and
// "https://" in front to be asked over https; plain http otherwise.
std::string LookupHost();
// The host without the "http://" or "https://" in front.
std::string LookupHostName();
// The maker's domain: that host's name, lower-cased, without a port and without a leading
// "www."; the maker's pages lie on it or on hosts under it.
std::string MakerWebDomain();
// Path on that host, as an address.
std::string WebHostAddress(std::string_view host, std::string_view path);
std::string ServerListAddress();
// The lookup address of one server; the name is percent-encoded, every byte but letters,
// digits and "-", ".", "_", "~".
std::string LookupAddress(std::string_view serverName);
std::string QueryEncode(std::string_view text);

// Asks the web host for the lobby of ServerName. On failure shows its error box (caption
// key "Error", Ok) over Owner and answers false; the address is then unchanged.
bool LookupLobby(platform::HttpClient& http, TPaint* owner, const std::string& serverName, TLobbyAddress& address);
