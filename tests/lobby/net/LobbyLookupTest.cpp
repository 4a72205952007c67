/*
 * Tests the lookup of a lobby's address: port-list parsing and sorted insertion, the server list
 * split into six-field groups, the row text shown for a server, the parse of a lookup reply into a
 * TLobbyAddress, the lookup URL built from the options, and one full lookup against a web server
 * on this machine. The fixtures install globals the code under test reads: WithSymbols points
 * LayoutFile at an in-memory ini, and WithOptions points OptionsIni at a scratch file. Each clears
 * its global in its destructor. Most tests walk a table of cases, each under SCOPED_TRACE, so a
 * failure names its case.
 */
#include "lobby/net/LobbyLookup.h"

#include "core/Exception.h"
#include "core/MyIni.h"
#include "gfx/Components.h"
#include "lobby/net/LobbyGlobals.h"
#include "platform/Http.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/PackBuilder.h"
#include "tests/support/TestPaths.h"
#include "tests/support/VirtualTimers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace lobby_lookup_test {

namespace {

// Builds the inclusive list from..to for expected values. The counter is 32-bit, so with to =
// 65535 the loop ends instead of wrapping back to 0 as a 16-bit counter would.
TPortList range(std::uint16_t from, std::uint16_t to) {
    TPortList ports;
    for (std::uint32_t p = from; p <= to; ++p) ports.push_back(static_cast<std::uint16_t>(p));
    return ports;
}

// A layout file of the test's own with the symbols of two countries.
class WithSymbols : public testing::Test {
protected:
    WithSymbols() {
        // The row test expects pi's 40 as the fallback, en and de as the symbols shown, and xx's 7
        // to be refused.
        layout_ = TInifile::CreateFromStream(test::ToBytes("[Symbols]\r\npi=40\r\nen=41\r\nde=43\r\nxx=7\r\n"));
        // LayoutFile only borrows layout_, so it is valid only while the fixture lives.
        LayoutFile = layout_.get();
    }
    // The destructor body runs before layout_ is destroyed, so the global is cleared while the ini
    // still exists and no later test reads a dangling pointer.
    ~WithSymbols() override { LayoutFile = nullptr; }

private:
    std::unique_ptr<TInifile> layout_;
};

// Options of the test's own (their save timer on a virtual clock) as the user's options.
class WithOptions : public testing::Test, protected test::VirtualTimers {
protected:
    // options is initialised before the body runs, so OptionsIni borrows an object that already
    // exists; the destructor clears it before options is freed.
    WithOptions() : options(std::make_unique<TInifile>(test::ScratchPath("options.ini"))) { OptionsIni = options.get(); }
    ~WithOptions() override { OptionsIni = nullptr; }

    std::unique_ptr<TInifile> options;
};

TEST(ParsePortList, SortsMergesAndSkipsWhatIsNoPort) {
    struct Case {
        const char* text;
        TPortList ports;
    };
    // Duplicates merge ("9999,9000-9002,9001"), a token that is no number is skipped while the
    // others stay, a reversed range gives nothing, and spaces around numbers and dashes are
    // allowed. Port 0 and values above 65535 are dropped, and a range that touches 0 or overflows
    // is dropped whole ("0-3", "1-99999999"). The last case shows that trailing letters, a double
    // dash and a plus sign each reject their token.
    const std::vector<Case> cases{
        {"9999,9000-9002,9001", {9000, 9001, 9002, 9999}},
        {"80,abc,81", {80, 81}},
        {"90-85", {}},
        {" 7000 , 6000 - 6001 ", {6000, 6001, 7000}},
        {"", {}},
        {",,", {}},
        {"0", {}},
        {"65535", {65535}},
        {"65536", {}},
        {"99999999999999999999", {}},
        {"-5", {}},
        {"5-", {}},
        {"1-99999999", {}},
        {"0-3", {}},
        {"65530-65535", range(65530, 65535)},
        {"1-65535", range(1, 65535)},
        {"8-8,8", {8}},
        {"12a,1-2-3,+4", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Whole vectors are compared, so both order and duplicates count.
        EXPECT_EQ(ParsePortList(c.text), c.ports);
    }
}

TEST(AddPortSorted, KeepsTheOrderAndEachPortOnce) {
    TPortList ports;
    // The parameter is 64-bit, so 0, 65536 and -1 reach the function and must be ignored there;
    // the repeated 80 and 443 must not be added twice.
    for (const std::int64_t p : {9999, 80, 443, 80, 1, 65535, 0, 65536, -1, 443}) AddPortSorted(ports, p);
    EXPECT_EQ(ports, (TPortList{1, 80, 443, 9999, 65535}));
}

TEST(ParseServerList, ReadsGroupsOfSixAfterTheStatus) {
    // "1" is the status that enables the list. Fields are trimmed (" Nord " gives "Nord"), and the
    // sixth field of each group ("-", "x") is not checked.
    const auto servers = ParseServerList(" 1 ; Nord ;nord.example; http://nord.example ;en;12;- ;Süd;sued;www2;de;0;x");
    ASSERT_EQ(servers.size(), 2u);
    EXPECT_EQ(servers[0].Name, "Nord");
    EXPECT_EQ(servers[0].Host, "nord.example");
    EXPECT_EQ(servers[0].Www, "http://nord.example");
    EXPECT_EQ(servers[0].Country, "en");
    EXPECT_EQ(servers[0].Users, 12);
    EXPECT_EQ(servers[1].Name, "Süd");
    EXPECT_EQ(servers[1].Users, 0);
}

TEST(ParseServerList, AnyFaultLeavesNothingToShow) {
    struct Case {
        const char* name;
        std::string body;
        std::string error;  // empty: no servers and no error
    };
    // One complete group with its leading separator, so "1" + good is a valid one-server reply.
    const std::string good = ";A;a;w;en;1;-";
    // A status other than 1, or a body without groups, gives an empty list and no error. A missing
    // field, or one that is blank after trimming, throws with a message naming the field; a group
    // cut after its host reports its web address as empty. The user count must parse as an
    // integer.
    const std::vector<Case> cases{
        {"status 2", "2" + good, ""},
        {"no status", "", ""},
        {"status only", "1", ""},
        {"an empty name", "1" + good + ";;b;w;en;1;-", "Name Empty"},
        {"an empty host", "1;B;;w;en;1;-", "Host Empty"},
        {"an empty web address", "1;B;b; ;en;1;-", "www Empty"},
        {"a third group without its country", "1" + good + good + ";C;c;w;;3;-", "Country Empty"},
        {"a group cut short", "1" + good + ";C;c", "www Empty"},
        {"a user count that is no number", "1;B;b;w;en;many;-", "'many' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.error.empty()) {
            EXPECT_TRUE(ParseServerList(c.body).empty());
            continue;
        }
        // Only Exception is caught; any other throw escapes and gtest reports it as a failure of
        // this test.
        try {
            (void)ParseServerList(c.body);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.what(), c.error);
        }
    }
}

using ServerRowText_ = WithSymbols;

// The row must be the country's symbol byte wrapped in fixed markup bytes, then two spaces, the
// name, and the user count in parentheses. "se" has no entry and "xx" has a refused value, and
// both fall back to pi's 40.
TEST_F(ServerRowText_, ShowsTheCountrysSymbolInTheSymbolFontBeforeNameAndUsers) {
    struct Case {
        const char* country;
        char symbol;
    };
    // A country without a symbol takes pi's; a value that is no glyph of the font too.
    for (const Case c : {Case{"en", 41}, Case{"de", 43}, Case{"se", 40}, Case{"xx", 40}}) {
        SCOPED_TRACE(c.country);
        const std::string row = ServerRowText({"Nord", "nord", "w", c.country, 12});
        EXPECT_EQ(row, std::string("\x01\xFF\x01\xFC\x63") + c.symbol + "\x01\xFC\xFF  Nord (12)");
        // ReadCell must class the row as rich text, so the markup is taken as font markup and not
        // as plain characters.
        EXPECT_EQ(FontMarkup::ReadCell(row).Kind, FontMarkup::CellKind::Rich);
    }
}

TEST(ParseLookupReply, NamesTheFaultOfEveryBrokenReply) {
    struct Case {
        const char* name;
        const char* body;
        const char* error;
    };
    // Status 0 is reported before the count. Any count but four fails, and the cases show a
    // trailing empty item is not counted: "1;lobby;9000;" has three items, while "1;lobby;9000; ;"
    // has four and fails on its blank prefix. A port field with no valid port fails as a whole.
    const std::vector<Case> cases{
        {"unknown server", "0", "ErrorConnectInvalidRequest"},
        {"three items", "1;lobby;9000", "ErrorConnectInvalidCount"},
        {"five items", "1;lobby;9000;www;x", "ErrorConnectInvalidCount"},
        {"empty body", "", "ErrorConnectInvalidCount"},
        {"status 2", "2;lobby;9000;www", "ErrorConnectInvalidStatus"},
        {"no host", "1; ;9000;www", "ErrorConnectInvalidServer"},
        {"no ports", "1;lobby;;www", "ErrorConnectInvalidPorts"},
        {"ports that are no ports", "1;lobby;0,70000,x;www", "ErrorConnectInvalidPorts"},
        {"no web-host prefix", "1;lobby;9000;", "ErrorConnectInvalidCount"},
        {"a blank web-host prefix", "1;lobby;9000; ;", "ErrorConnectInvalidHTTPServer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLobbyAddress address;
        EXPECT_EQ(ParseLookupReply(c.body, address), c.error);
        // After every failure Host stays empty, so a caller never gets a half-filled address.
        EXPECT_TRUE(address.Host.empty());
    }
    TLobbyAddress address;
    // Fields are trimmed; PortText keeps the port text as sent, while Ports holds it parsed and
    // sorted.
    EXPECT_EQ(ParseLookupReply(" 1 ; lobby.example ; 9001-9002,9000 ; games ", address), "");
    EXPECT_EQ(address.Host, "lobby.example");
    EXPECT_EQ(address.PortText, "9001-9002,9000");
    EXPECT_EQ(address.Ports, (TPortList{9000, 9001, 9002}));
    EXPECT_EQ(address.WebHostPrefix, "games");
}

using LookupAddress_ = WithOptions;

TEST_F(LookupAddress_, GoesToTheConfiguredHostWithTheServerNameEncoded) {
    struct Case {
        const char* host;  // Options.ini [Generel] LookupHost; none: the default
        const char* server;
        const char* address;
    };
    const std::vector<Case> cases{
        {nullptr, "nord", "http://www.example.com/getserver2.php?name=nord"},
        {"hall.example:8080", "Nord West", "http://hall.example:8080/getserver2.php?name=Nord%20West"},
        {"https://hall.example/", "a&b=c#d", "https://hall.example/getserver2.php?name=a%26b%3Dc%23d"},
        {"http://hall.example", "S\xFC" "d/../x", "http://hall.example/getserver2.php?name=S%FCd%2F..%2Fx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        // An empty value selects the default host, as the first case expects.
        options->WriteString("Generel", "LookupHost", c.host ? c.host : "");
        EXPECT_EQ(LookupAddress(c.server), c.address);
    }
}

// The requests as a web host on this machine sees them, and the address it answers with.
using LookupLobby_ = WithOptions;

TEST_F(LookupLobby_, AsksTheWebHostAndTakesTheAddressOfItsReply) {
    test::LoopbackHttpServer web;
    // The loopback server answers that path with this body; the ports arrive unsorted, and the
    // lookup must sort them.
    web.SetBody("/getserver2.php", "1;127.0.0.1;9100,9000-9001;games");
    // LookupHost without a scheme points the lookup at the loopback server.
    options->WriteString("Generel", "LookupHost", web.HostAndPort());
    const auto http = platform::MakeCurlHttpClient();
    TLobbyAddress address;
    EXPECT_TRUE(LookupLobby(*http, nullptr, "Nord Ost", address));
    EXPECT_EQ(address.Host, "127.0.0.1");
    EXPECT_EQ(address.Ports, (TPortList{9000, 9001, 9100}));
    EXPECT_EQ(address.WebHostPrefix, "games");
    // Exactly one GET must arrive, with the space in the name encoded as %20.
    const auto requests = web.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/getserver2.php?name=Nord%20Ost");
}

}  // namespace

}  // namespace lobby_lookup_test
