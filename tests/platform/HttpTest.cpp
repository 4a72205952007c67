/*
 * Checks the curl-backed HTTP client against a loopback server. Each test sets the server's
 * replies per path, builds a client and issues GET requests. It then compares the returned reply's
 * ok flag, status, body and error, or the requests the server recorded. The first test runs a
 * table covering plain and error replies, redirects, the body size cap, bodies ended by the
 * connection, hang-ups and refused addresses. The others check the exact request sent and the
 * stall timeout. Replies must be registered on the server before the client asks for them.
 */
#include "platform/Http.h"

#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/LoopbackListen.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace http_test {

using Reply = test::LoopbackHttpServer::Reply;

namespace {

// A port on which nobody listens: taken from the system, then given back.
TEST(CurlHttpClient, GivesTheBodyOfEveryReplyAndFailsWhereThereIsNone) {
    test::LoopbackHttpServer server;
    // 1 << 20 is 1,048,576 bytes, which the cases treat as the body cap: /cap.php at exactly this
    // size must succeed, while the /over variants, one byte longer at 1,048,577, must fail.
    const std::string big(1 << 20, 'x');
    server.SetBody("/list.php", "1;Nord;nord;www;en;12;-");
    server.SetReply("/missing.php", Reply{404, "0"});
    server.SetReply("/moved.php", Reply{302, "elsewhere"});
    server.SetReply("/cap.php", Reply{200, big});
    server.SetReply("/over.php", Reply{200, big + "y"});
    // The NoLength variant gives no length up front, so the client can only notice the excess
    // while the body is still arriving.
    server.SetReply("/over-unannounced.php", Reply{200, big + "y", "text/html", Reply::Kind::NoLength});
    server.SetReply("/unannounced.php", Reply{200, "to the end", "text/html", Reply::Kind::NoLength});
    // An empty body with CloseAtOnce makes the server drop the connection with no reply at all.
    server.SetReply("/hangup.php", Reply{200, {}, "text/html", Reply::Kind::CloseAtOnce});
    const auto client = platform::MakeCurlHttpClient();

    struct Case {
        const char* name;
        std::string url;
        bool ok;
        long status;
        std::string body;
    };
    // For failing rows only the empty body and non-empty error are checked; their status 0 and
    // empty body fields are never compared.
    const std::vector<Case> cases{
        {"a plain reply", server.Url("/list.php"), true, 200, "1;Nord;nord;www;en;12;-"},
        {"an error status still has its body", server.Url("/missing.php"), true, 404, "0"},
        {"a redirect is not followed", server.Url("/moved.php"), true, 302, "elsewhere"},
        {"a body of exactly the cap", server.Url("/cap.php"), true, 200, big},
        {"a body ended by the connection", server.Url("/unannounced.php"), true, 200, "to the end"},
        {"one byte over the cap, announced", server.Url("/over.php"), false, 0, ""},
        {"one byte over the cap, unannounced", server.Url("/over-unannounced.php"), false, 0, ""},
        {"the server hangs up without a reply", server.Url("/hangup.php"), false, 0, ""},
        {"nobody listens", "http://127.0.0.1:" + std::to_string(test::ClosedLoopbackPort()) + "/x", false, 0, ""},
        {"a file address", "file:///etc/hostname", false, 0, ""},
        {"another protocol", "ftp://127.0.0.1:" + std::to_string(server.Port()) + "/x", false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::HttpReply reply = client->Get(c.url);
        // Streaming reply.error into the failure message shows the client's own reason when ok is
        // unexpected.
        EXPECT_EQ(reply.ok, c.ok) << reply.error;
        if (c.ok) {
            EXPECT_EQ(reply.status, c.status);
            // Sizes are compared first, and the bodies through EXPECT_TRUE, so a mismatch on the
            // megabyte bodies reports two lengths instead of printing both strings.
            EXPECT_EQ(reply.body.size(), c.body.size());
            EXPECT_TRUE(reply.body == c.body);
        } else {
            EXPECT_TRUE(reply.body.empty());
            EXPECT_FALSE(reply.error.empty());
        }
    }
}

TEST(CurlHttpClient, SendsOnePlainGetOfTheTargetAsGiven) {
    test::LoopbackHttpServer server;
    server.SetBody("/getserver2.php", "0");
    const auto client = platform::MakeCurlHttpClient();
    // The percent escape must reach the server untouched; the target check below compares it byte
    // for byte.
    ASSERT_TRUE(client->Get(server.Url("/getserver2.php?name=Nord%20West")).ok);
    const auto requests = server.Requests();
    // Exactly one recorded request shows that nothing was retried or followed.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/getserver2.php?name=Nord%20West");
    // Headers are looked up by lower-case name; at() throws if Host is absent, which fails the
    // test.
    EXPECT_EQ(requests[0].headers.at("host"), server.HostAndPort());
}

// A server that takes the request and never answers must not hold the caller for ever:
// the transfer gives up once nothing has come for the stall time.
TEST(CurlHttpClient, AStalledReplyFailsAfterTheStallTime) {
    test::LoopbackHttpServer server;
    server.SetReply("/stall.php", Reply{200, {}, "text/html", Reply::Kind::Stall});
    // Both timeouts are one second, so the stalled reply ends the test quickly.
    const auto client = platform::MakeCurlHttpClient({.connectTimeoutMs = 1000, .stallTimeoutMs = 1000});
    const platform::HttpReply reply = client->Get(server.Url("/stall.php"));
    EXPECT_FALSE(reply.ok);
    EXPECT_FALSE(reply.error.empty());
    // The single request shows that the client gave up rather than retrying after the stall.
    EXPECT_EQ(server.RequestCount(), 1u);
}

}  // namespace

}  // namespace http_test
