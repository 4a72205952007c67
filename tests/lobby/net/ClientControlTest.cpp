/*
 * Tests TClient against a loopback lobby server run by ClientFixture: the handshake and its
 * retries, keep-alives, byte acknowledgements, dropping and resuming a session, clock
 * synchronisation, orderly close and scrambling. Each test starts a server with options, makes a
 * client on its port and opens it. It then waits with waitFor for socket progress and moves the
 * client's timers only through advance, so deadlines such as the 5 s retry and the 30 s handshake
 * limit are checked to the millisecond. The server exposes what each connection carried through
 * Take() and Messages(), and the client's callbacks fill events and messages. FaultProxy sits in
 * between where bytes must be split, held or reset.
 */
#include "lobby/net/Client.h"

#include "platform/EventLoop.h"
#include "tests/lobby/net/ClientFixture.h"
#include "tests/support/FaultProxy.h"
#include "tests/support/LoopbackListen.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace client_control_test {

namespace {

// Reads four bytes from at as a little-endian unsigned 32-bit value; for example, bytes 01 02 00
// 00 give 513. At least four bytes must remain from at.
std::uint32_t le32(const std::string& s, std::size_t at) {
    auto b = [&](std::size_t i) { return std::uint32_t(static_cast<std::uint8_t>(s[at + i])); };
    return b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24);
}

// Counts the server's received messages that are exactly "x", which the clock tests count as clock
// requests.
int clockRequests(const test::LoopbackLobbyServer& server) {
    const auto m = server.Messages();
    return static_cast<int>(std::count(m.begin(), m.end(), "x"));
}

using TClientControl = ClientFixture;

// ---- Handshake and attempts ----------------------------------------------------------------

TEST_F(TClientControl, ChallengeAndFirstMessageInOneReadAnswerThenDeliver) {
    // The server sends the queued "Ahello" together with its challenge, so both arrive in one
    // read; the client must answer the challenge and still deliver the message after "connected".
    auto options = quiet();
    options.streamWithChallenge = true;
    startServer(options);
    server->Send("Ahello");
    makeClient(server->Port());
    client->Open(true, false);
    ASSERT_TRUE(waitFor([&] { return !messages.empty(); }));
    EXPECT_EQ(events, (std::vector<std::string>{"connected", "message Ahello"}));
    ASSERT_TRUE(waitFor([&] { return server->Take().handshakes == 1; }));
    const auto s = server->Take();
    const std::string& challenge = s.connections[0].sent;
    const std::string& answer = s.connections[0].received;
    ASSERT_GE(answer.size(), 6u);
    EXPECT_EQ(static_cast<std::uint8_t>(answer[0]), 252) << "the greeting of acknowledged mode";
    EXPECT_EQ(static_cast<std::uint8_t>(answer[1]), 252);
    // Bytes 2 to 5 of the answer are the four challenge bytes that follow its first byte, XORed
    // with the handshake constant, both read little-endian.
    EXPECT_EQ(le32(answer, 2), le32(challenge, 1) ^ settings.handshakeConstant);
    EXPECT_EQ(client->SessionNumber(), 1001u);
    EXPECT_TRUE(client->IsResumable());
}

TEST_F(TClientControl, PlainGreetingWithoutAcknowledgedMode) {
    startServer();
    makeClient(server->Port());
    // Set before Open, so the greeting already differs from the acknowledged one.
    client->SetAcknowledged(false);
    client->Open(true, false);
    ASSERT_TRUE(waitFor([&] { return server->Take().handshakes == 1; }));
    EXPECT_EQ(static_cast<std::uint8_t>(server->Take().connections[0].received[0]), 253);
    EXPECT_FALSE(client->IsResumable());
}

TEST_F(TClientControl, OpenWithoutNoWaitReturnsOnceTheHandshakeIsDone) {
    startServer();
    makeClient(server->Port());
    // Open(false, false) blocks until the handshake completes, so state and the single "connected"
    // event are checked without waitFor.
    client->Open(false, false);
    EXPECT_EQ(client->GetState(), TClient::Connected);
    EXPECT_EQ(count("connected"), 1);
}

TEST_F(TClientControl, WaitingOpenEndsWhenTheMainLoopIsAskedToEnd) {
    // A waiting open inside the main loop used to go on after the program had asked its
    // loop to end, for as long as the server kept silent.
    auto options = quiet();
    options.answerGreeting = false;
    startServer(options);
    makeClient(server->Port());
    platform::EventLoop& loop = platform::MainLoop();
    bool openReturned = false;
    bool closedLate = false;
    // The outer task starts a blocking Open. While it waits, the loop runs the inner task, which
    // asks the loop to quit and posts a third task. If Open returns on the quit, the third task
    // does nothing; if Open keeps waiting, the third task runs inside it, sets closedLate and
    // closes the client to end the wait.
    loop.Post([&] {
        loop.Post([&] {
            loop.Quit();
            // Only an open that went on past the request meets this call, and ends it.
            loop.Post([&] {
                if (openReturned) return;
                closedLate = true;
                client->Close();
            });
        });
        client->Open(false, false);
        openReturned = true;
    });
    // Run returns after the quit request and the outer task have been handled.
    loop.Run();
    EXPECT_TRUE(openReturned);
    EXPECT_FALSE(closedLate);
    // Runs the leftover third task, which finds openReturned set and returns.
    test::PumpPending();
}

TEST_F(TClientControl, WrongFirstReplyByteRetriesFiveSecondsAfterTheAttemptWithoutEvents) {
    auto options = quiet();
    // A wrong first reply byte fails the handshake; Open(true, true) opens without waiting and
    // with retry.
    options.challengeByte = 'X';
    startServer(options);
    makeClient(server->Port());
    client->Open(true, true);
    ASSERT_TRUE(waitFor([&] { return client->AttemptPending(); }));
    EXPECT_EQ(client->GetState(), TClient::Connecting);
    // 4999 ms after the attempt the retry is still pending with one connection; 2 more ms passes
    // the 5 s mark and the second connection arrives.
    advance(4999);
    test::PumpPending();
    EXPECT_TRUE(client->AttemptPending()) << "the next attempt waits for its time";
    EXPECT_EQ(server->Take().connections.size(), 1u);
    advance(2);
    ASSERT_TRUE(waitFor([&] { return server->Take().connections.size() == 2; }));
    // The streamed message is only evaluated when the check fails, so front() is called only on a
    // non-empty list.
    EXPECT_TRUE(events.empty()) << events.front();
}

TEST_F(TClientControl, HandshakeWithoutReplyGivesUpAfter30SecondsWithoutEvents) {
    auto options = quiet();
    options.answerGreeting = false;
    startServer(options);
    makeClient(server->Port());
    client->Open(true, false);
    // Waits until the greeting has reached the server, which never answers it.
    ASSERT_TRUE(waitFor([&] {
        const auto s = server->Take();
        return !s.connections.empty() && !s.connections[0].received.empty();
    }));
    EXPECT_EQ(client->GetState(), TClient::Handshake);
    // The 30 s deadline: still Handshake at 30000 ms, Closed at 30001. Without retry this happens
    // with no event at all.
    advance(30000);
    EXPECT_EQ(client->GetState(), TClient::Handshake);
    advance(1);
    EXPECT_EQ(client->GetState(), TClient::Closed);
    EXPECT_TRUE(events.empty());
}

TEST_F(TClientControl, CloseDuringTheHandshakeCountsAsAFailedHandshake) {
    auto options = quiet();
    options.answerGreeting = false;
    startServer(options);
    makeClient(server->Port());
    client->Open(true, true);
    ASSERT_TRUE(waitFor([&] {
        const auto s = server->Take();
        return !s.connections.empty() && !s.connections[0].received.empty();
    }));
    // Closing the connection mid-handshake is handled like a failed handshake: with retry, a 5 s
    // wait and then a second connection, again with no events.
    server->Drop(false);
    ASSERT_TRUE(waitFor([&] { return client->AttemptPending(); })) << "with retry the next attempt is due";
    EXPECT_EQ(client->GetState(), TClient::Connecting);
    advance(5001);
    ASSERT_TRUE(waitFor([&] { return server->Take().connections.size() == 2; }));
    EXPECT_TRUE(events.empty());
}

TEST_F(TClientControl, PortsRotateUntilAHandshakeSucceedsThenStay) {
    startServer();
    // Two ports with nothing listening surround the server's port; attempts go through the list in
    // order, starting with the first.
    const std::uint16_t first = test::ClosedLoopbackPort();
    const std::uint16_t third = test::ClosedLoopbackPort();
    makeClient(0);
    client->SetPorts({first, server->Port(), third});
    client->Open(true, true);
    EXPECT_EQ(client->GetPort(), first);
    ASSERT_TRUE(waitFor([&] { return client->AttemptPending(); })) << "the refused first port waits 5 s";
    advance(5001);
    EXPECT_EQ(client->GetPort(), server->Port());
    ASSERT_TRUE(waitFor([&] { return client->GetState() == TClient::Connected && client->SessionNumber() != 0; }));
    EXPECT_EQ(count("error"), 0) << "failed attempts with retry are not reported";

    // After the drop the resume stays on the server's port instead of moving on to the third.
    server->Drop();
    ASSERT_TRUE(waitFor([&] { return server->Take().resumes == 1 && client->GetState() == TClient::Connected; }));
    EXPECT_EQ(client->GetPort(), server->Port()) << "after one handshake the port stays";
}

TEST_F(TClientControl, FailedAttemptWithoutRetryIsReported) {
    // Without retry, the refused connect is reported as one error event and the client ends
    // Closed.
    makeClient(test::ClosedLoopbackPort());
    client->Open(true, false);
    ASSERT_TRUE(waitFor([&] { return !events.empty(); }));
    EXPECT_EQ(events, std::vector<std::string>{"error 111: Connecting"});
    EXPECT_EQ(client->GetState(), TClient::Closed);
}

// ---- Keep-alive and acknowledgements -------------------------------------------------------

TEST_F(TClientControl, KeepAliveAnswerIsReportedAsRoundTripAndTheTimerRepeats) {
    connect();
    // connect() gives a session that began with one keep-alive.
    ASSERT_TRUE(waitFor([&] { return server->Take().keepAlives == 1; })) << "the session begins with one";
    // The clock moves 25 ms before the server's answer, so the client measures a round trip of 25
    // and reports it as "z25".
    advance(25);
    server->SendStream("{");
    ASSERT_TRUE(waitFor([&] { return !server->Messages().empty(); }));
    EXPECT_EQ(server->Messages(), std::vector<std::string>{"z25"});
    EXPECT_EQ(client->RoundTrip(), 25u);
    const std::uint64_t sent = client->SentTotal();
    // The next keep-alive is due 60000 ms after the first: at 25 + 59975 = 60000 nothing new has
    // been sent, and one millisecond later the second goes out.
    advance(60000 - 25);
    test::PumpPending();
    EXPECT_EQ(client->SentTotal(), sent) << "no keep-alive before its minute";
    EXPECT_EQ(server->Take().keepAlives, 1);
    advance(1);
    ASSERT_TRUE(waitFor([&] { return server->Take().keepAlives == 2; }));
}

TEST_F(TClientControl, EveryThousandBytesReceivedQueueOneAcknowledgement) {
    connect();
    EXPECT_EQ(client->ReceivedTotal(), 6u) << "the session number";
    // 6 + 2494 = 2500 bytes received: the two full thousands queue two acknowledgements, and 500
    // stay counted since the last one.
    server->Send(pattern(2492, 1));  // 2494 bytes framed: 2500 in all
    ASSERT_TRUE(waitFor([&] { return client->ReceivedTotal() == 2500; }));
    EXPECT_EQ(client->ReceivedSinceAck(), 500u);
    EXPECT_EQ(client->UnsentBytes(), 2) << "two bytes 127 wait for the next flush";
    EXPECT_EQ(server->Take().acknowledgements, 0);
    client->Flush();
    ASSERT_TRUE(waitFor([&] { return server->Take().acknowledgements == 2; }));
}

TEST_F(TClientControl, ServerAcknowledgementsReleaseTheSentBytes) {
    connect();
    // 1 + 5 x 502 = 2511 bytes enter the send buffer; the server's two acknowledgements release
    // 2000 of them, leaving 511 with the position at their end.
    for (int i = 0; i < 5; ++i) client->SendText(pattern(500, i));  // "{" and 5 x 502 bytes
    ASSERT_TRUE(waitFor([&] { return server->Take().acknowledgementsSent == 2 && client->SendBuffer().GetSize() == 511; }));
    EXPECT_EQ(client->SendBuffer().GetPosition(), 511);
    // SentTotal counts the 6 handshake bytes plus all 2511, released or not.
    EXPECT_EQ(client->SentTotal(), 6u + 2511u);
}

TEST_F(TClientControl, AcknowledgementOfBytesNeverSentEndsTheSession) {
    connect();
    // Acknowledging bytes the client never sent ends the session with "disconnected" instead of an
    // attempt to resume.
    server->SendStream("\x7f");
    ASSERT_TRUE(waitFor([&] { return client->GetState() == TClient::Closed; }));
    EXPECT_EQ(events, (std::vector<std::string>{"connected", "disconnected"}));
}

// ---- Drop and resume -----------------------------------------------------------------------

TEST_F(TClientControl, DropInTheMiddleOfAFrameResumesWithoutLossOrRepeat) {
    connect();
    // Each 1000-byte message is 1002 bytes framed, so 6 + 1002 + 500 = 1508 cuts the second
    // message after 500 of its bytes.
    server->DropAfterSent(6 + 1002 + 500);  // inside the second message
    const std::vector<std::string> sent = {pattern(1000, 1), pattern(1000, 2), pattern(1000, 3)};
    for (const std::string& m : sent) server->Send(m);
    ASSERT_TRUE(waitFor([&] { return messages.size() == 3 && client->GetState() == TClient::Connected; }));
    EXPECT_EQ(messages, sent);
    EXPECT_EQ(count("reconnecting"), 1);
    EXPECT_EQ(count("error"), 0);
    EXPECT_EQ(count("disconnected"), 0);
    EXPECT_EQ(client->ReconnectCount(), 1);
    const auto s = server->Take();
    ASSERT_EQ(s.connections.size(), 2u);
    EXPECT_TRUE(s.connections[1].resume);
    EXPECT_EQ(s.connections[1].resumeSession, 1001u);
    // The resume reports 1508 received, exactly the bytes before the cut, so the server resends
    // the rest of message two and all of message three.
    EXPECT_EQ(s.connections[1].resumeReceived, 1508u) << "everything that left before the drop had arrived";
    // 6 + 3 x 1002 = 3012, with nothing counted twice.
    EXPECT_EQ(client->ReceivedTotal(), 6u + 3 * 1002);
}

TEST_F(TClientControl, ResumeSendsAgainWhatTheServerLacks) {
    startServer();
    // The proxy splits traffic into pieces of at most 64 bytes with no delays; the seed fixes how
    // it splits.
    test::FaultProxy proxy(server->Port(), {.seed = 5, .largestPiece = 64, .delayOneIn = 0});
    makeClient(proxy.Port());
    client->Open(true, false);
    ASSERT_TRUE(waitFor([&] { return client->GetState() == TClient::Connected && server->Take().keepAlives == 1; }));
    ASSERT_EQ(client->SentTotal(), 7u) << "greeting, answer and the first keep-alive";
    // 3000 bytes sent in all, of which the server gets 2600 before the connection breaks.
    proxy.ResetAt(test::FaultProxy::ToServer, 2600);
    // Framed, these are 1002 + 1002 + 989 = 2993 bytes, which with the 7 already sent makes 3000.
    const std::vector<std::string> sent = {pattern(1000, 1), pattern(1000, 2), pattern(987, 3)};
    for (const std::string& m : sent) client->SendText(m);
    ASSERT_TRUE(waitFor([&] { return server->Take().resumes == 1 && server->Messages().size() == 3; }));
    const auto s = server->Take();
    EXPECT_EQ(s.messages, sent);
    // The server's resume reply gives 2600 as the amount it holds, so the client sends only the
    // last 400 again.
    EXPECT_EQ(s.connections.back().replied, 2600u);
    EXPECT_EQ(client->SentTotal(), 3000u) << "2600 held by the server and the 400 sent again";
    EXPECT_EQ(s.stream, "{" + framed(sent[0]) + framed(sent[1]) + framed(sent[2])) << "each byte once";
}

// A server that answers late, in pieces, after a stall. When a busy machine holds the loop up
// until the answer and the deadline's tick come in one turn, the tick first, the answer that
// came in time still counts. A resume request the server never answers is given up at the
// deadline like a refused one, and the next attempt resumes; the resume tells that the
// session is back. The stall is the proxy's: the timers only move when the test moves them.
TEST_F(TClientControl, ASlowServersAnswerCountsUntilTheDeadlineAndAnUnansweredResumeIsTriedAgain) {
    enum class Stall { Challenge, ResumeReply, ResumeNeverAnswered };
    const struct {
        const char* name;
        Stall stall;
    } cases[] = {
        {"the challenge comes 30 s late, read with the deadline's tick", Stall::Challenge},
        {"the resume reply comes 30 s late, read with the deadline's tick", Stall::ResumeReply},
        {"the resume request is never answered", Stall::ResumeNeverAnswered},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startServer();
        // Small pieces and delays make each answer arrive in parts, and the proxy starts anew for
        // each case.
        test::FaultProxy proxy(server->Port(), {.seed = 9, .largestPiece = 2, .delayOneIn = 2});
        events.clear();
        makeClient(proxy.Port());
        using test::FaultProxy;
        // Until the answer stands in the client's socket: the loop is not served meanwhile,
        // as on a machine too busy to run it.
        const auto arrived = [&](std::int32_t bytes) {
            // Polls up to 5000 times at 1 ms, about 5 s, sleeping without serving the loop, until
            // the proxy holds nothing toward the client and the socket has at least the given
            // bytes; it then reports whether they are there.
            for (int i = 0; i < 5000 && (proxy.Waiting(FaultProxy::ToClient) > 0 ||
                                         !client->Socket() || client->Socket()->AvailableBytes() < bytes);
                 ++i)
                ::usleep(1000);
            return client->Socket() && client->Socket()->AvailableBytes() >= bytes;
        };
        // Holding before Open keeps the challenge in the proxy until after the 30 s deadline.
        if (c.stall == Stall::Challenge) proxy.Hold(FaultProxy::ToClient, true);
        client->Open(true, false);
        if (c.stall == Stall::Challenge) {
            ASSERT_TRUE(waitFor([&] { return client->GetState() == TClient::Handshake && server->Take().connections.size() == 1; }));
            // At 30000 ms the deadline has not yet passed. Released, the challenge's 5 bytes reach
            // the socket, and advance(1) brings the deadline tick and the data in one turn, where
            // the answer must still count.
            advance(30000);
            proxy.Hold(FaultProxy::ToClient, false);
            ASSERT_TRUE(arrived(5));
            advance(1);
            EXPECT_EQ(client->GetState(), TClient::Connected);
            EXPECT_EQ(count("connected"), 1);
            EXPECT_TRUE(waitFor([&] { return server->Take().handshakes == 1; }));
            EXPECT_EQ(proxy.Connections(), 1) << "no second attempt";
        } else {
            ASSERT_TRUE(waitFor([&] { return client->GetState() == TClient::Connected && client->SessionNumber() != 0; }));
            // Hold is set before the drop so the resume reply stays in the proxy.
            proxy.Hold(FaultProxy::ToClient, true);
            server->Drop();
            ASSERT_TRUE(waitFor([&] { return client->GetState() == TClient::ResumeRequested && server->Take().resumes == 1; }));
            if (c.stall == Stall::ResumeReply) {
                advance(30000);
                proxy.Hold(FaultProxy::ToClient, false);
                ASSERT_TRUE(arrived(3));
                advance(1);
                EXPECT_EQ(client->GetState(), TClient::Connected);
                EXPECT_EQ(proxy.Connections(), 2) << "no further attempt";
            } else {
                // The unanswered resume still has its time at 30000 ms and is given up at 30001.
                advance(30000);
                test::PumpPending();
                EXPECT_EQ(client->GetState(), TClient::ResumeRequested) << "the reply still has its time";
                advance(1);
                // The next attempt goes at once: the one given up began 30 s ago.
                ASSERT_TRUE(waitFor([&] { return proxy.Connections() == 3 && server->Take().resumes == 2; }));
                proxy.Hold(FaultProxy::ToClient, false);
                ASSERT_TRUE(waitFor([&] { return client->GetState() == TClient::Connected; }));
            }
            EXPECT_EQ(count("resumed"), 1);
            // One reconnect when the late reply counted; two when the unanswered resume was given
            // up and a second one sent.
            EXPECT_EQ(count("reconnecting"), c.stall == Stall::ResumeReply ? 1 : 2);
            EXPECT_EQ(events.back(), "resumed");
            EXPECT_EQ(count("disconnected") + count("error"), 0);
            // The session goes on where it was.
            server->Send("Again");
            ASSERT_TRUE(waitFor([&] { return !messages.empty() && messages.back() == "Again"; }));
            // Still one handshake: the session went on by resume and was never started afresh.
            EXPECT_EQ(server->Take().handshakes, 1);
        }
        // Client and server are torn down at the end of each case, so the next case starts with a
        // fresh server, proxy and client; PumpPending runs posted work before the server goes.
        FreeObject(client);
        client = nullptr;
        test::PumpPending();
        server.reset();
    }
}

TEST_F(TClientControl, RefusedResumeWaitsFiveSecondsBeforeTheNextAttempt) {
    connect();
    // The server refuses every resume from now on.
    server->SetRefuseResume(true);
    server->Drop();
    ASSERT_TRUE(waitFor([&] { return server->Take().refusedResumes == 1 && client->AttemptPending(); }))
        << "the first attempt after a drop goes at once";
    // 4999 ms after the first refusal there is still only one; at 5001 ms the second attempt is
    // refused.
    advance(4999);
    test::PumpPending();
    EXPECT_TRUE(client->AttemptPending()) << "the next attempt waits for its time";
    EXPECT_EQ(server->Take().refusedResumes, 1);
    advance(2);
    ASSERT_TRUE(waitFor([&] { return server->Take().refusedResumes == 2; }));
    EXPECT_EQ(count("error"), 0);
    EXPECT_EQ(count("disconnected"), 0);
    // Each refused attempt reports "reconnecting" and never "error" or "disconnected".
    EXPECT_EQ(count("reconnecting"), 2);
}

TEST_F(TClientControl, ResumeReplyCutOffByADropIsForgottenBeforeTheNextAttempt) {
    auto options = quiet();
    // The server cuts off its next resume reply, so part of a reply is left over when that
    // connection drops.
    options.cutNextResumeReply = true;
    connect(options);
    server->Send("Abefore");
    ASSERT_TRUE(waitFor([&] { return messages.size() == 1; }));
    server->Drop();
    ASSERT_TRUE(waitFor([&] { return server->Take().connections.size() == 2 && client->AttemptPending(); }));
    // "Bafter" is queued while the client waits 5 s for its next attempt. That attempt must read a
    // fresh reply rather than the leftover part, so both messages arrive with no data error and
    // nothing left unread.
    server->Send("Bafter");
    advance(5001);
    ASSERT_TRUE(waitFor([&] { return messages.size() == 2 && client->GetState() == TClient::Connected; }));
    EXPECT_EQ(messages, (std::vector<std::string>{"Abefore", "Bafter"}));
    EXPECT_EQ(count("dataerror"), 0);
    EXPECT_EQ(client->UnreadBytes(), 0);
}

TEST_F(TClientControl, ResumeReplyClaimingBytesNeverSentEndsTheSession) {
    auto options = quiet();
    // The resume reply's count is shifted by 5000, past anything the client sent, so the client
    // gives up after "reconnecting" with "disconnected".
    options.replyOffset = 5000;
    connect(options);
    server->Drop();
    ASSERT_TRUE(waitFor([&] { return client->GetState() == TClient::Closed; }));
    EXPECT_EQ(events, (std::vector<std::string>{"connected", "reconnecting", "disconnected"}));
}

// ---- Clock ---------------------------------------------------------------------------------

TEST_F(TClientControl, FiveClockSamplesSetTheServerOffset) {
    struct Case {
        const char* name;
        std::vector<std::int64_t> samples;  // what each answer makes of local minus server time
        int requests;
        std::int64_t offset;
    };
    // In "steady", the samples stay close together. In the second case, 1050 and 950 are exactly
    // 50 from 1000 and are still accepted. In "one far out", 1200 throws away the round and the
    // last answer repeats, so a second round of five 1200s takes 10 requests in all.
    const Case cases[] = {
        {"steady", {1000, 1010, 990, 1005, 995}, 5, 1000},
        {"exactly 50 off still passes", {1000, 1050, 950, 1000, 1000}, 5, 1000},
        {"zero is a real sample", {0, 0, 0, 0, 0}, 5, 0},
        // The last answer repeats, so the second round is steady at 1200.
        {"one far out starts over", {1000, 1000, 1000, 1000, 1200}, 10, 1200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto options = quiet();
        options.answerClock = true;
        connect(options);
        // The clock stands still, so each sample is the request time minus the answer.
        const std::int64_t now = GetMilliseconds();
        std::vector<std::int64_t> answers;
        // The answer is now minus the sample, so local minus server time is the sample itself; for
        // example, sample 1000 makes the server answer now - 1000.
        for (std::int64_t s : c.samples) answers.push_back(now - s);
        server->SetClockAnswers(answers);
        client->SetTimeSync(true);
        // Waits until the expected number of requests has been sent and five samples are held.
        ASSERT_TRUE(waitFor([&] { return clockRequests(*server) == c.requests && client->ClockSamples() == 5; }));
        const std::uint64_t sent = client->SentTotal();
        test::PumpPending();
        EXPECT_EQ(client->SentTotal(), sent) << "no clock request after the fifth sample";
        EXPECT_EQ(clockRequests(*server), c.requests);
        EXPECT_EQ(client->ServerOffset(), c.offset);
        // ServerTime is local time minus the offset.
        EXPECT_EQ(client->ServerTime(), GetMilliseconds() - c.offset);
        FreeObject(client);
        client = nullptr;
    }
}

TEST_F(TClientControl, KeepAliveAfterAnHourSynchronisesTheClockAgain) {
    auto options = quiet();
    options.answerClock = true;
    connect(options);
    // The one answer repeats for every request, for an offset of 700.
    server->SetClockAnswers({GetMilliseconds() - 700});
    client->SetTimeSync(true);
    ASSERT_TRUE(waitFor([&] { return clockRequests(*server) == 5 && client->ClockSamples() == 5; }));
    advance(60 * 60 * 1000 + 1);  // more than an hour since the last synchronisation
    // The keep-alive after the hour sends five more clock requests, 10 in all, and records the
    // current time as the last synchronisation.
    ASSERT_TRUE(waitFor([&] { return clockRequests(*server) == 10 && client->ClockSamples() == 5; }));
    EXPECT_EQ(client->LastSynchronisation(), GetMilliseconds());
}

// ---- Orderly close -------------------------------------------------------------------------

TEST_F(TClientControl, CloseOfAResumableSessionSendsTheCloseByteAndReportsNothing) {
    connect();
    // The delayed flush would hold "Alast" for 100 ms; Close still gets it and the close byte to
    // the server, leaves the state Closed and reports nothing beyond "connected".
    client->SetSendDelay(100);
    client->SendText("Alast");  // waits for the delayed flush, which the close must not wait for
    client->Close();
    EXPECT_EQ(client->GetState(), TClient::Closed);
    ASSERT_TRUE(waitFor([&] { return server->Take().clientClosed; }));
    EXPECT_EQ(server->Messages(), std::vector<std::string>{"Alast"});
    // Handle 0 shows the socket ended after the server closed its side.
    ASSERT_TRUE(waitFor([&] { return client->Socket()->Handle() == 0; })) << "the server's close ends the socket";
    EXPECT_EQ(events, std::vector<std::string>{"connected"});
}

TEST_F(TClientControl, CloseByteFromTheServerDisconnects) {
    connect();
    // Receiving the close byte from the server ends the session with "disconnected" and leaves
    // nothing to resume.
    server->SendStream("|");
    ASSERT_TRUE(waitFor([&] { return client->GetState() == TClient::Closed; }));
    EXPECT_EQ(events, (std::vector<std::string>{"connected", "disconnected"}));
    EXPECT_FALSE(client->IsResumable());
}

TEST_F(TClientControl, CloseWhileConnectingLeavesNoLateHandshake) {
    startServer();
    makeClient(server->Port());
    // Close comes right after a non-waiting Open, before the connect completes; the connection
    // still reaches the server, but no greeting may follow on it.
    client->Open(true, false);
    client->Close();
    EXPECT_EQ(client->GetState(), TClient::Closed);
    EXPECT_EQ(client->Socket()->Handle(), 0u);
    ASSERT_TRUE(waitFor([&] { return !server->Take().connections.empty(); }));
    // Twenty pumps give any late connect event the chance to run.
    for (int i = 0; i < 20; ++i) test::PumpPending();
    EXPECT_EQ(client->SentTotal(), 0u) << "a closed client sent a greeting";
    EXPECT_TRUE(server->Take().connections[0].received.empty()) << "a closed client sent a greeting";
    EXPECT_EQ(client->GetState(), TClient::Closed);
}

TEST_F(TClientControl, CloseWhileReconnectingStopsTheAttempts) {
    connect();
    // Closing from inside the reconnect callback must stop all further attempts.
    client->OnReconnecting = [this](TMyclientsocket*) { client->Close(); };
    server->Drop();
    ASSERT_TRUE(waitFor([&] { return client->GetState() == TClient::Closed; }));
    // 10000 ms spans two 5 s retry periods, yet there is no pending attempt and still only one
    // connection.
    advance(10000);
    for (int i = 0; i < 20; ++i) test::PumpPending();
    EXPECT_EQ(client->GetState(), TClient::Closed);
    EXPECT_FALSE(client->AttemptPending());
    EXPECT_EQ(server->Take().connections.size(), 1u);
}

// ---- Scrambling ----------------------------------------------------------------------------

TEST_F(TClientControl, ScrambledSessionSurvivesAResume) {
    auto options = quiet();
    options.scrambling = true;
    startServer(options);
    makeClient(server->Port());
    // Each direction has its own key from the fixture settings; the server scrambles with matching
    // keys because of options.scrambling.
    client->SetScrambling(true, settings.clientSendKey, settings.clientReceiveKey);
    // Queued before Open, so it goes out on the first connection.
    server->Send("Afirst");
    client->Open(true, false);
    ASSERT_TRUE(waitFor([&] { return messages.size() == 1; }));
    client->SendText("Bup");
    ASSERT_TRUE(waitFor([&] { return server->Messages().size() == 1; }));

    server->Drop();
    ASSERT_TRUE(waitFor([&] { return server->Take().resumes == 1 && client->GetState() == TClient::Connected; }));
    server->Send("Csecond");
    client->SendText("Dafter");
    ASSERT_TRUE(waitFor([&] { return messages.size() == 2 && server->Messages().size() == 2; }));
    EXPECT_EQ(messages, (std::vector<std::string>{"Afirst", "Csecond"}));
    EXPECT_EQ(server->Messages(), (std::vector<std::string>{"Bup", "Dafter"}));
    const auto s = server->Take();
    // The first connection's raw bytes do not contain "Bup", and messages after the resume still
    // arrive in order both ways.
    EXPECT_EQ(s.connections[0].received.find("Bup"), std::string::npos) << "the wire carries no plain text";
}

}  // namespace

}  // namespace client_control_test
