/*
 * Tests lobbyserver::LobbyServer from two sides. RawClient talks to it byte by byte: the
 * handshake, then frames built by shortFrame, longFrame and blockFrame and cut at chosen points.
 * The LobbyServerClient fixture runs a real TClient against the server on a virtual clock that
 * pumpUntil drives. Every server is given a RecordingConversation, which logs what the server
 * reports and, unless told not to, echoes each message with "R" in front, so a test can check both
 * what reached the conversation and what came back, once each and in order. The last test reads an
 * options file through ReadConnectionSettings.
 */
#include "core/MyTimer.h"
#include "lobby/net/Client.h"
#include "lobby/net/MySocket.h"
#include "platform/Clock.h"
#include "tests/support/ConnectionSettings.h"
#include "tests/support/PumpUntil.h"
#include "tools/lobbyserver/LobbyServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lobby_server_test {

namespace {

using lobbyserver::LobbyServer;

// What the server's conversation was told, in order; each message is answered with "R" and
// the message, so a client can see its messages came through once each. The message named
// by holdOn keeps the server's thread in the conversation until Release: a server held up.
class RecordingConversation : public lobbyserver::Conversation {
public:
    void SessionStarted(LobbyServer&) override { add("started"); }
    // Runs on the server's thread. When the message equals holdOn it blocks that thread until
    // Release, so the echo goes out only afterwards; with echo off nothing is sent back.
    void Received(LobbyServer& server, const std::string& message) override {
        add("message " + message);
        if (!holdOn.empty() && message == holdOn) {
            std::unique_lock lock(mutex_);
            releasedWake_.wait(lock, [&] { return released_; });
        }
        if (echo) server.Send("R" + message);
    }
    // Lets every held Received go on. released_ stays true, so any later holdOn message passes
    // without waiting.
    void Release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        releasedWake_.notify_all();
    }
    void SessionClosed(LobbyServer&) override { add("closed"); }

    // Returns a copy taken under the lock, as the server's thread may be adding to the list
    // meanwhile.
    std::vector<std::string> Events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    std::size_t Count() const {
        std::lock_guard lock(mutex_);
        return events_.size();
    }
    bool echo = true;
    std::string holdOn;

private:
    void add(const std::string& e) {
        std::lock_guard lock(mutex_);
        events_.push_back(e);
    }
    // Guards events_ and released_; it is mutable so that the const readers can lock it.
    mutable std::mutex mutex_;
    std::condition_variable releasedWake_;
    bool released_ = false;
    std::vector<std::string> events_;
};

// Four bytes of v, lowest first: 0x01020304 becomes 04 03 02 01.
std::string le32(std::uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
    return s;
}

// A client written byte by byte, for streams a well-behaved connection never sends: it
// greets, answers the challenge and then writes what the test hands it.
class RawClient {
public:
    // Ready stays false if the connect fails or the five-byte challenge does not arrive. Bytes 1
    // to 4 of the challenge are a little-endian number; the answer is 0xFC followed by that number
    // XOR handshakeConstant, again little-endian.
    RawClient(std::uint16_t port, std::uint32_t handshakeConstant) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
        Write(std::string(1, '\xfc'));  // acknowledged session
        const std::string challenge = ReadBytes(5);
        if (challenge.size() != 5) return;
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value |= std::uint32_t(static_cast<std::uint8_t>(challenge[1 + i])) << (8 * i);
        Write("\xfc" + le32(value ^ handshakeConstant));
        ready_ = true;
    }
    ~RawClient() { Close(); }

    bool Ready() const { return ready_; }
    // Errors are ignored; MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE.
    void Write(const std::string& bytes) { (void)!::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    // Reads until n bytes are in, the peer closes, or 90 seconds pass without data; a shorter
    // string tells the caller which.
    std::string ReadBytes(std::size_t n) {
        std::string out;
        while (out.size() < n) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 90000) <= 0) break;
            char b[64];
            const ssize_t got = ::recv(fd_, b, std::min(sizeof b, n - out.size()), 0);
            if (got <= 0) break;
            out.append(b, static_cast<std::size_t>(got));
        }
        return out;
    }
    int fd_ = -1;
    bool ready_ = false;
};

// A one-byte header of length + 127, so "Hello" gets 132; only bodies of 1 to 128 bytes fit in
// that char.
std::string shortFrame(const std::string& m) { return std::string(1, static_cast<char>(m.size() + 127)) + m; }

// Two header bytes, size / 256 + 1 and size % 256: the 401-byte long message gets 2 and 145.
std::string longFrame(const std::string& m) {
    return std::string(1, static_cast<char>(m.size() / 256 + 1)) + std::string(1, static_cast<char>(m.size() % 256)) + m;
}

// 'y', then the little-endian length of the zlib data plus 4, then the plain length, then the
// output of compress2 at level 0 (stored, not shrunk). The header takes 9 bytes, so a cut at 6
// falls inside the second length and a cut at 40 falls inside the data.
std::string blockFrame(const std::string& m) {
    uLongf room = compressBound(m.size());
    std::string packed(room, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &room, reinterpret_cast<const Bytef*>(m.data()), m.size(), 0);
    packed.resize(room);
    return "y" + le32(static_cast<std::uint32_t>(room + 4)) + le32(static_cast<std::uint32_t>(m.size())) + packed;
}

// Polls done every 2 ms of real time; returns false after 90 seconds.
bool eventually(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// For each case the first cut bytes go out alone. Only after the server reports exactly that many
// stream bytes read does the test check that the conversation holds nothing but "started". The
// rest then follows with a "Next" frame behind it, which must arrive as its own message after the
// completed one.
TEST(LobbyServer, AFrameCutAnywhereReachesTheConversationOnceWhenItsRestArrives) {
    const auto settings = test::LoadConnectionSettings();
    const std::string longMessage = "L" + std::string(400, 'x');
    const std::string blockMessage = "B" + std::string(31000, 'z');
    struct Case {
        const char* what;
        std::string frame;
        std::string message;
        std::size_t cut;
    };
    const Case cases[] = {
        {"one-byte header, cut after the header", shortFrame("Hello"), "Hello", 1},
        {"one-byte header, cut inside the body", shortFrame("Hello"), "Hello", 3},
        {"two-byte header, cut between its bytes", longFrame(longMessage), longMessage, 1},
        {"two-byte header, cut inside the body", longFrame(longMessage), longMessage, 200},
        {"compressed block, cut inside its sizes", blockFrame(blockMessage), blockMessage, 6},
        {"compressed block, cut inside the data", blockFrame(blockMessage), blockMessage, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingConversation conversation;
        // Echo off: the raw client never reads, so nothing is sent back to it.
        conversation.echo = false;
        LobbyServer server(settings, {}, &conversation);
        RawClient raw(server.Port(), settings.handshakeConstant);
        ASSERT_TRUE(raw.Ready());
        raw.Write(c.frame.substr(0, c.cut));
        // Take() is read afresh on each poll; the equality proves that the partial frame was taken
        // in, not merely sent.
        ASSERT_TRUE(eventually([&] { return server.Take().clientStreamReceived == c.cut; }));
        EXPECT_EQ(conversation.Events(), std::vector<std::string>{"started"}) << "nothing before the frame is whole";
        raw.Write(c.frame.substr(c.cut) + shortFrame("Next"));
        ASSERT_TRUE(eventually([&] { return conversation.Count() == 3; }));
        EXPECT_EQ(conversation.Events(), (std::vector<std::string>{"started", "message " + c.message, "message Next"}));
        EXPECT_EQ(server.Take().protocolError, "");
    }
}

TEST(LobbyServer, AFrameTheClientNeverFinishesIsNeverHandedOn) {
    const auto settings = test::LoadConnectionSettings();
    RecordingConversation conversation;
    LobbyServer server(settings, {}, &conversation);
    {
        RawClient raw(server.Port(), settings.handshakeConstant);
        ASSERT_TRUE(raw.Ready());
        // One whole frame, then the header and three bytes of the nine-byte "Cut short", so that
        // frame is six bytes short; leaving the block closes the socket with it unfinished.
        raw.Write(shortFrame("Whole") + shortFrame("Cut short").substr(0, 4));
        ASSERT_TRUE(eventually([&] { return conversation.Count() == 2; }));
    }
    ASSERT_TRUE(eventually([&] { return !server.Take().connected; }));
    // No "closed" appears: a connection lost without an orderly close has not ended the session in
    // the conversation, and the half frame never reached it.
    EXPECT_EQ(conversation.Events(), (std::vector<std::string>{"started", "message Whole"}));
}

TEST(LobbyServer, AFrameHeaderOfZeroEndsTheConnectionAsAProtocolError) {
    const auto settings = test::LoadConnectionSettings();
    RecordingConversation conversation;
    LobbyServer server(settings, {}, &conversation);
    RawClient raw(server.Port(), settings.handshakeConstant);
    ASSERT_TRUE(raw.Ready());
    // A zero header byte, followed by a valid frame that must never reach the conversation.
    raw.Write(std::string(1, '\0') + shortFrame("After"));
    ASSERT_TRUE(eventually([&] { return !server.Take().protocolError.empty(); }));
    EXPECT_EQ(server.Take().protocolError, "frame header 0");
    EXPECT_EQ(conversation.Events(), std::vector<std::string>{"started"});
}

// A real client connection against the server, timers on a virtual clock.
class LobbyServerClient : public testing::Test {
protected:
    void SetUp() override {
        // The client's timers run on clock, which moves only when pumpUntil or a test moves it.
        ResetMainTimer({&clock, false});
        MainTimer().Tick();
        settings = test::LoadConnectionSettings();
    }
    void TearDown() override {
        if (client) FreeObject(client);
        client = nullptr;
        test::PumpPending();
        conversation.Release();  // a server held in its conversation must be able to stop
        ResetMainTimer();
    }
    // Keep-alive answers are off and clock answers are on only when asked, so the server sends
    // only what the test provokes. The helper returns once the client is connected with a nonzero
    // session number; its ASSERT ends only this helper, not the test.
    void connect(LobbyServer::Options options, bool clock = false) {
        options.answerKeepAlive = false;
        options.answerClock = clock;
        server = std::make_unique<LobbyServer>(settings, options, &conversation);
        client = new TClient();
        test::AimAtLoopback(*client, settings, server->Port());
        client->OnMessage = [this](TMyclientsocket*, const std::string& m) { received.push_back(m); };
        client->OnReconnecting = [this](TMyclientsocket*) { ++reconnects; };
        client->Open(true, false);
        ASSERT_TRUE(test::PumpUntil([&] { return client->GetState() == TClient::Connected && client->SessionNumber() != 0; }));
    }
    void send(const std::string& m) {
        client->SendText(m);
        // FlushNow sends at once instead of leaving the text buffered.
        client->FlushNow();
    }
    // A resume waits out the client's spacing between attempts on the virtual clock. The
    // clock stands while the server works: on a busy machine its thread may wait its turn
    // for longer than the steps would take to run out the client's deadlines.
    bool pumpUntil(const std::function<bool()>& done) {
        // Each step moves the virtual clock 100 ms and ticks the timers, but is skipped while the
        // server reports itself busy; the whole wait is bounded by 90 real seconds.
        return test::PumpUntil(done, std::chrono::seconds(90), [&] {
            if (server && server->Busy()) return;
            clock.AdvanceMilliseconds(100);
            MainTimer().Tick();
        });
    }

    platform::VirtualClock clock;
    test::ConnectionSettings settings;
    RecordingConversation conversation;
    std::unique_ptr<LobbyServer> server;
    TClient* client = nullptr;
    std::vector<std::string> received;
    // Counted from OnReconnecting, once per attempt the client starts.
    int reconnects = 0;
};

TEST_F(LobbyServerClient, AfterADropMidFrameTheSessionResumesAndEveryMessageArrivesOnceEachWay) {
    connect({});
    // Enough both ways for acknowledgements to run on each side before the drop.
    std::vector<std::string> sent;
    // Each message is "M<i>" followed by 90 copies of one letter, running a to z in turn: "M0"
    // with 90 'a', "M27" with 90 'b'.
    for (int i = 0; i < 30; ++i) sent.push_back("M" + std::to_string(i) + std::string(90, 'a' + i % 26));
    for (int i = 0; i < 15; ++i) send(sent[static_cast<std::size_t>(i)]);
    ASSERT_TRUE(pumpUntil([&] { return received.size() == 15; }));
    // The next echo is cut off in its middle.
    server->DropAfterSent(server->Take().streamTotal + 40);
    for (int i = 15; i < 30; ++i) send(sent[static_cast<std::size_t>(i)]);
    ASSERT_TRUE(pumpUntil([&] { return received.size() == 30; }));
    EXPECT_GE(server->Take().resumes, 1);
    EXPECT_GE(reconnects, 1);
    // Also proves the order: echo i must match message i.
    for (std::size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(received[i], "R" + sent[i]) << i;
    std::vector<std::string> expected{"started"};
    for (const std::string& m : sent) expected.push_back("message " + m);
    EXPECT_EQ(conversation.Events(), expected) << "a resume is no new session, and nothing comes twice";
}

TEST_F(LobbyServerClient, ANewCopyOfTheProgramGetsASessionOfItsOwn) {
    connect({});
    send("First");
    ASSERT_TRUE(pumpUntil([&] { return received.size() == 1; }));
    // The program ends without a word and a new copy logs on.
    const std::uint32_t firstSession = client->SessionNumber();
    FreeObject(client);
    client = nullptr;
    TClient* second = new TClient();
    test::AimAtLoopback(*second, settings, server->Port());
    std::vector<std::string> secondReceived;
    second->OnMessage = [&](TMyclientsocket*, const std::string& m) { secondReceived.push_back(m); };
    second->Open(true, false);
    ASSERT_TRUE(pumpUntil([&] { return second->GetState() == TClient::Connected && second->SessionNumber() != 0; }));
    second->SendText("Second");
    second->FlushNow();
    ASSERT_TRUE(pumpUntil([&] { return secondReceived.size() == 1; }));
    EXPECT_EQ(secondReceived, std::vector<std::string>{"RSecond"}) << "the new session's stream begins afresh";
    EXPECT_NE(second->SessionNumber(), firstSession);
    // The first session gets no "closed"; the second begins with a "started" of its own.
    EXPECT_EQ(conversation.Events(), (std::vector<std::string>{"started", "message First", "started", "message Second"}));
    FreeObject(second);
}

TEST_F(LobbyServerClient, TheClientsOrderlyCloseEndsTheSession) {
    connect({});
    send("Only");
    ASSERT_TRUE(pumpUntil([&] { return conversation.Count() == 2; }));
    // The orderly close is what produces "closed" and sets clientClosed, unlike the lost lines in
    // the tests above.
    client->Close();
    ASSERT_TRUE(pumpUntil([&] { return conversation.Count() == 3; }));
    EXPECT_EQ(conversation.Events().back(), "closed");
    EXPECT_TRUE(server->Take().clientClosed);
}

// Anything on the machine may connect to the server's port: a probe, another program's test
// that tries the port it was set to. Only a connection that speaks is the client coming
// again; one that says nothing and goes must not cost the client its connection.
TEST_F(LobbyServerClient, AConnectionThatSaysNothingLeavesTheSessionAlone) {
    connect({});
    send("Before");
    ASSERT_TRUE(pumpUntil([&] { return received.size() == 1; }));
    struct Case {
        const char* what;
        bool closesAtOnce;  // else it waits, silent, while the session goes on
    };
    const Case cases[] = {{"connects and closes without a byte", true}, {"stays silent while messages pass", false}};
    std::size_t echoes = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A bare socket, not a client, connecting to the same port the client uses.
        const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(server->Port());
        ASSERT_EQ(::connect(probe, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        if (c.closesAtOnce) {
            // Its end of the stream, then the server's answer to it: the server has dealt with it.
            ::shutdown(probe, SHUT_WR);
            pollfd p{probe, POLLIN, 0};
            // poll returns once the server closes its end or sends; a recv of 0 or less then means
            // it closed without sending a byte.
            ASSERT_EQ(::poll(&p, 1, 90000), 1);
            char byte;
            EXPECT_LE(::recv(probe, &byte, 1, 0), 0) << "the server says nothing to it";
        } else {
            // Waits for the server to have taken in the probe, so the messages below pass while
            // the probe is still open.
            ASSERT_TRUE(eventually([&] { return !server->Busy(); })) << "the server has taken it";
            send("During");
            // echoes counts the echoes so far; each case adds one for "After", and the silent case
            // one more for "During".
            ASSERT_TRUE(pumpUntil([&] { return received.size() == echoes + 1; }));
            ++echoes;
        }
        ::close(probe);
        send("After");
        ASSERT_TRUE(pumpUntil([&] { return received.size() == echoes + 1; }));
        ++echoes;
    }
    EXPECT_EQ(reconnects, 0);
    EXPECT_EQ(server->Take().resumes, 0);
    // One echo per message sent, in order, with "During" only in the silent case.
    EXPECT_EQ(received, (std::vector<std::string>{"RBefore", "RAfter", "RDuring", "RAfter"}));
    EXPECT_EQ(conversation.Events(), (std::vector<std::string>{"started", "message Before", "message After",
                                                               "message During", "message After"}));
}

// A server held up in its work (here: its thread kept in the conversation while the client
// resumes) answers late by the client's virtual clock only if the test moves that clock
// while the server works; the fixture holds it, so the resume is answered in time.
TEST_F(LobbyServerClient, AServerHeldUpAnswersTheResumeWithinTheClientsDeadline) {
    // Received blocks on "Hold" until Release, keeping the server's thread inside the
    // conversation.
    conversation.holdOn = "Hold";
    connect({});
    send("Hold");
    // Waits in real time without moving the virtual clock; a count of 2 is "started" and "message
    // Hold".
    ASSERT_TRUE(eventually([&] { return conversation.Count() == 2; }));
    // The line drops as the network would drop it; the client resumes at once and waits.
    client->Socket()->Close();
    int turns = 0;
    ASSERT_TRUE(pumpUntil([&] {
        // Many more turns of the wait than the client's deadline has steps of the clock.
        if (++turns == 1000) conversation.Release();
        // turns > 1000 pushes the check past the release, so the echo and the connected state are
        // those that follow the resume.
        return turns > 1000 && received.size() == 1 && client->GetState() == TClient::Connected;
    }));
    // Exactly one attempt: a second would mean the first was given up.
    EXPECT_EQ(reconnects, 1) << "the resume was answered before the client gave it up";
    EXPECT_EQ(server->Take().resumes, 1);
    EXPECT_EQ(received, std::vector<std::string>{"RHold"});
}

TEST(LobbyServer, ListensOnTheGivenPort) {
    const auto settings = test::LoadConnectionSettings();
    std::uint16_t port = 0;
    {
        // With default options the server chooses a port; the probe frees it on leaving the block,
        // so the second server can ask for it by number.
        LobbyServer probe(settings, {});
        port = probe.Port();
    }
    LobbyServer::Options options;
    options.port = port;
    LobbyServer server(settings, options);
    EXPECT_EQ(server.Port(), port);
}

TEST_F(LobbyServerClient, AnswersClockRequestsWithTheSystemClock) {
    LobbyServer::Options options;
    options.systemClock = true;
    // Clock answers are on, and they come from the system clock rather than the virtual one.
    connect(options, true);
    client->RequestTime();
    ASSERT_TRUE(pumpUntil([&] { return client->ClockSamples() > 0; }));
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // ServerTime and now are both milliseconds since the epoch; the server's answer must lie
    // within a minute of the test's own reading.
    EXPECT_LT(std::llabs(client->ServerTime() - now), 60000) << client->ServerTime() << " against " << now;
}

TEST(LobbyServer, ReadsTheConnectionSectionOfAnOptionsFile) {
    const std::string dir = testing::TempDir();
    struct Case {
        const char* what;
        const char* text;
        bool ok;
        lobbyserver::ConnectionSettings expected;
    };
    // The cases show that section and key names match in any case and that CRLF and LF line ends
    // are both read. A HandshakeConstant outside [Connection] is ignored, the other two keys are 0
    // when absent, and a missing or non-numeric constant throws runtime_error.
    const Case cases[] = {
        {"all three keys", "[Generel]\r\nHandshakeConstant=5\r\n[Connection]\r\nHandshakeConstant=926541296\r\nClientSendKey=7\r\nClientReceiveKey=8\r\n", true, {926541296, 7, 8}},
        {"the constant alone, other keys 0", "[connection]\nhandshakeconstant=12\n", true, {12, 0, 0}},
        {"no constant in the section", "[Generel]\nHandshakeConstant=12\n[Connection]\nClientSendKey=1\n", false, {}},
        {"a constant that is no number", "[Connection]\nHandshakeConstant=12x\n", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir + "/lobbyserver-options.ini";
        // The file is rewritten for each case; binary mode keeps the \r\n as written.
        std::ofstream(path, std::ios::binary) << c.text;
        if (!c.ok) {
            EXPECT_THROW(lobbyserver::ReadConnectionSettings(path), std::runtime_error);
            continue;
        }
        const auto s = lobbyserver::ReadConnectionSettings(path);
        EXPECT_EQ(s.handshakeConstant, c.expected.handshakeConstant);
        EXPECT_EQ(s.clientSendKey, c.expected.clientSendKey);
        EXPECT_EQ(s.clientReceiveKey, c.expected.clientReceiveKey);
    }
    // A file that does not exist also throws.
    EXPECT_THROW(lobbyserver::ReadConnectionSettings(dir + "/no-such-file.ini"), std::runtime_error);
}

}  // namespace

}  // namespace lobby_server_test
