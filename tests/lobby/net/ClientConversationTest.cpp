#include "lobby/net/Client.h"

#include "tests/lobby/net/ClientFixture.h"
#include "tests/support/FaultProxy.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace client_conversation_test {

namespace {

// Messages of mixed sizes: mostly small, some of a few kilobytes, a few long enough to go
// compressed. Any bytes, except a first byte the connection keeps for its own texts.
std::vector<std::string> conversation(std::mt19937& random, std::size_t count) {
    std::vector<std::string> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned kind = random() % 100;
        std::size_t n;
        if (kind < 75) {
            n = 1 + random() % 128;
        } else if (kind < 99) {
            n = 129 + random() % 4000;
        } else {
            n = 30001 + random() % 6000;
        }
        std::string m(n, '\0');
        for (char& c : m) c = static_cast<char>(random());
        const auto first = static_cast<unsigned char>(m[0]);
        if (first == 'x' || first == '~' || first == '{' || first == '|' || first == 127) m[0] = 'M';
        out.push_back(std::move(m));
    }
    return out;
}

std::size_t wireSize(const std::vector<std::string>& messages) {
    std::size_t n = 0;
    for (const std::string& m : messages) n += m.size() <= 128 ? m.size() + 1 : m.size() + 2;
    return n;
}

using TClientConversation = ClientFixture;

TEST_F(TClientConversation, SurvivesCutReadsAndTwoResetsCompleteInOrderWithoutRepeats) {
    std::mt19937 random(20240601);
    const std::vector<std::string> up = conversation(random, 2500);
    const std::vector<std::string> down = conversation(random, 2500);

    startServer();
    test::FaultProxy proxy(server->Port(), {.seed = 77, .largestPiece = 2048, .delayOneIn = 64});
    // One reset in each direction, somewhere inside the traffic, so each falls mid-frame with
    // the odds of a real network.
    proxy.ResetAt(test::FaultProxy::ToClient, wireSize(down) * 2 / 5 + 17);
    proxy.ResetAt(test::FaultProxy::ToServer, wireSize(up) * 7 / 10 + 3);

    makeClient(proxy.Port());
    client->SetSendDelay(100);
    client->Open(true, true);
    ASSERT_TRUE(waitFor([&] { return client->GetState() == TClient::Connected; }));
    for (const std::string& m : down) server->Send(m);

    // Time moves only while nothing else is ready: the send delay, and the pause before a
    // second attempt should a reset hit a reconnect.
    auto idle = [&] { advance(10); };
    std::size_t next = 0;
    const bool done = test::PumpUntil(
        [&] {
            for (int i = 0; i < 20 && next < up.size(); ++i) client->SendText(up[next++]);
            return next == up.size() && messages.size() >= down.size() && server->MessageCount() >= up.size();
        },
        std::chrono::seconds(120), idle);
    ASSERT_TRUE(done) << "client got " << messages.size() << " of " << down.size() << ", server "
                      << server->MessageCount() << " of " << up.size();

    EXPECT_EQ(proxy.Resets(), 2);
    EXPECT_EQ(client->ReconnectCount(), 2);
    const auto s = server->Take();
    EXPECT_EQ(s.resumes, 2);
    EXPECT_EQ(s.refusedResumes, 0);
    EXPECT_TRUE(s.protocolError.empty()) << s.protocolError;
    ASSERT_EQ(messages.size(), down.size());
    for (std::size_t i = 0; i < down.size(); ++i) ASSERT_EQ(messages[i], down[i]) << "message " << i << " to the client";
    ASSERT_EQ(s.messages.size(), up.size());
    for (std::size_t i = 0; i < up.size(); ++i) ASSERT_EQ(s.messages[i], up[i]) << "message " << i << " to the server";
    EXPECT_EQ(count("error"), 0);
    EXPECT_EQ(count("dataerror"), 0);
    EXPECT_EQ(count("disconnected"), 0);
    EXPECT_EQ(count("reconnecting"), 2);
}

}  // namespace

}  // namespace client_conversation_test
