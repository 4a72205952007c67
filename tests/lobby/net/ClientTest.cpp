/*
 * Tests the lobby connection's framing at two levels: WriteFrame and ReadFrame directly on a
 * TMymem buffer, then a connected TClient against the scripted loopback server. The first half
 * builds wires by hand and checks each frame form, along with the status, text and cursor that
 * ReadFrame leaves for whole, partial, empty, control and malformed input. The second half uses
 * the fixture's connect, virtual clock and event log to check batching under the send delay and
 * what follows when a handler throws, frees the client or replaces itself. In each TEST_F, connect
 * must come before any use of client or server.
 */
#include "lobby/net/Client.h"

#include "core/MyZip.h"
#include "tests/lobby/net/ClientFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace client_test {

namespace {

// Each int is truncated to one char, so header bytes above 127 can be listed as plain numbers.
std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

// Least significant byte first, as the compressed block's two length fields lie on the wire; for
// example 30001 = 117*256 + 49 gives {49, 117, 0, 0}.
std::string le32(std::uint32_t v) { return bytes({int(v & 255), int((v >> 8) & 255), int((v >> 16) & 255), int(v >> 24)}); }

// One ReadFrame result together with the buffer cursor after the call, so a test can check both
// what was cut and how far the reader moved.
struct Cut {
    FrameStatus status;
    std::string text;
    std::string error;
    std::int32_t position;
};

// Reads from the buffer's current position and leaves the position where ReadFrame put it, so
// repeated calls walk through successive frames.
Cut cut(TMymem& buffer) {
    Cut c;
    c.status = ReadFrame(buffer, c.text, c.error);
    c.position = buffer.GetPosition();
    return c;
}

// The rewind is needed because writing leaves the cursor at the end, where ReadFrame would find
// nothing to read.
Cut cut(const std::string& wire) {
    TMymem buffer;
    buffer.WriteString(wire);
    buffer.SetPosition(0);
    return cut(buffer);
}

// The table gives the rule: lengths 1 to 128 take one byte, 127 + length; longer ones take two,
// (length >> 8) + 1 and then length & 255. For example, 30000 = 117*256 + 48 gives {118, 48}.
TEST(WriteFrame, HeaderFormsByLength) {
    struct Case {
        std::size_t length;
        std::string header;
    };
    const Case cases[] = {
        {1, bytes({128})},       {5, bytes({0x84})},      {128, bytes({0xff})},
        {129, bytes({1, 129})},  {256, bytes({2, 0})},    {30000, bytes({118, 48})},
    };
    // The whole wire must be the header followed by the message bytes unchanged, so these forms
    // are never compressed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string message = pattern(c.length, 7);
        EXPECT_EQ(framed(message), c.header + message);
    }
}

// 30001 is one past the largest length in the table above, and it goes as one 'y' block: two le32
// fields, then a zlib stream.
TEST(WriteFrame, LongMessageBecomesOneCompressedBlockThatExpandsBack) {
    const std::string message = pattern(30001, 3);
    const std::string wire = framed(message);
    ASSERT_GT(wire.size(), 9u);
    EXPECT_EQ(wire[0], 'y');
    const std::string stream = wire.substr(9);
    // The first field counts the stream plus 4 for the second field, so it spans everything that
    // follows it.
    EXPECT_EQ(wire.substr(1, 4), le32(static_cast<std::uint32_t>(stream.size() + 4)));
    EXPECT_EQ(wire.substr(5, 4), le32(30001));
    std::string expanded(30001, '\0');
    // Inflating must reach the stream's end and fill exactly the declared 30001 bytes.
    EXPECT_EQ(InflateBuffer(stream.data(), static_cast<std::int32_t>(stream.size()), expanded.data(), 30001), kZipStreamEnd);
    EXPECT_EQ(expanded, message);
}

TEST(ReadFrame, CutsEveryFormBackToItsMessage) {
    // The sizes sit on each side of every boundary: 128/129 for one or two header bytes, 255/256
    // for the low byte wrapping, 30000/30001 for plain or compressed.
    for (std::size_t n : {1u, 5u, 128u, 129u, 255u, 256u, 30000u, 30001u, 100000u}) {
        SCOPED_TRACE(n);
        const std::string message = pattern(n, static_cast<std::uint32_t>(n));
        // The "Next" frame behind each message shows that the reader stops exactly at the frame's
        // end, and Remaining() of 0 shows that nothing is left over.
        const std::string wire = framed(message) + framed("Next");
        TMymem buffer;
        buffer.WriteString(wire);
        buffer.SetPosition(0);
        Cut first = cut(buffer);
        ASSERT_EQ(first.status, FrameStatus::Frame) << first.error;
        EXPECT_EQ(first.text, message);
        Cut second = cut(buffer);
        ASSERT_EQ(second.status, FrameStatus::Frame);
        EXPECT_EQ(second.text, "Next");
        EXPECT_EQ(buffer.Remaining(), 0);
    }
}

// Every cut short of the full wire, down to an empty buffer, must give Incomplete, leave the
// cursor at 0 and return no text. A caller can then append bytes and try again from the same
// place.
TEST(ReadFrame, EveryProperPrefixAsksForMoreAndKeepsTheCursor) {
    const std::string wires[] = {framed(pattern(5, 1)), framed(pattern(300, 2)), framed(pattern(40000, 3)),
                                 "~1234\x01", "}99\x01"};
    for (const std::string& wire : wires) {
        SCOPED_TRACE(testing::Message() << "frame of " << wire.size() << " bytes");
        TMymem buffer;
        buffer.WriteString(wire);
        // Shrinking the size shows each prefix without copying it.
        for (auto n = static_cast<std::int32_t>(wire.size()) - 1; n >= 0; --n) {
            buffer.SetSize(n);
            buffer.SetPosition(0);
            const Cut c = cut(buffer);
            ASSERT_EQ(c.status, FrameStatus::Incomplete) << "prefix " << n << ": " << c.error;
            ASSERT_EQ(c.position, 0) << "prefix " << n;
            ASSERT_TRUE(c.text.empty()) << "prefix " << n;
        }
    }
}

// A control text comes back whole, with its leading code and any end byte, and the cursor moves
// exactly past it. The frame after "{" and the "rest" after "~4711" are left unread.
TEST(ReadFrame, ControlTextsStandAlone) {
    struct Case {
        std::string wire;
        std::string text;
    };
    const Case cases[] = {
        {"{" + framed("Hi"), "{"},
        {"|", "|"},
        {bytes({127}), bytes({127})},
        {"~4711\x01rest", "~4711\x01"},
        {"}2600\x01", "}2600\x01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Cut got = cut(c.wire);
        EXPECT_EQ(got.status, FrameStatus::Frame);
        EXPECT_EQ(got.text, c.text);
        EXPECT_EQ(got.position, static_cast<std::int32_t>(c.text.size()));
    }
}

// The two empty forms are the two-byte header {1, 0}, length 0 under the rule above, and a 'y'
// block that expands to nothing. Skipped consumes each one, so the next call reaches "After".
TEST(ReadFrame, EmptyMessagesAreSkipped) {
    for (const std::string& wire : {bytes({1, 0}), std::string("y") + le32(0) + le32(0)}) {
        TMymem buffer;
        // The 'y' wire is built here, not written as listed, because a block needs a real zlib
        // stream.
        if (wire[0] == 'y') {
            // An empty message as a compressed block: a valid zlib stream of nothing.
            buffer.WriteString("y");
            buffer.WriteInt(0);
            buffer.WriteInt(0);
            // Notes where the stream starts, deflates, goes back to offset 1 to set the first
            // field to the stream size plus 4, then returns to the end so that "After" is appended
            // behind the block.
            const std::int32_t at = buffer.GetPosition();
            ASSERT_GT(DeflateToMem("", 0, buffer, 9), 0);
            const std::int32_t end = buffer.GetPosition();
            buffer.SetPosition(1);
            buffer.WriteInt(static_cast<std::uint32_t>(end - at + 4));
            buffer.SetPosition(end);
        } else {
            buffer.WriteString(wire);
        }
        buffer.WriteString(framed("After"));
        buffer.SetPosition(0);
        const Cut empty = cut(buffer);
        EXPECT_EQ(empty.status, FrameStatus::Skipped);
        EXPECT_TRUE(empty.text.empty());
        const Cut next = cut(buffer);
        EXPECT_EQ(next.status, FrameStatus::Frame);
        EXPECT_EQ(next.text, "After");
    }
}

// Every case must give Malformed with an error text, cursor 0 and no text, so the reader never
// moves into a stream whose boundaries are lost.
TEST(ReadFrame, MalformedStreamsAreRefusedWithoutReadingOn) {
    const std::string good = framed(pattern(40000, 9));
    std::string corrupt = good;
    // Offset 12 lies past the 9-byte block header ('y' plus two le32), so inside the zlib data.
    corrupt[12] = static_cast<char>(corrupt[12] ^ 0x55);  // inside the zlib data
    corrupt[corrupt.size() - 1] = static_cast<char>(corrupt.back() ^ 0x55);
    std::string shortExpansion = good;
    // Offset 5 is the second field, the declared expanded size.
    shortExpansion.replace(5, 4, le32(40001));  // claims one byte more than the stream holds
    struct Bad {
        const char* name;
        std::string wire;
    };
    // Several of these are refused even though bytes are missing, such as a block of 100000 for 10
    // expanded bytes or an over-long control text. Waiting for more would be pointless, so they
    // are not reported as Incomplete.
    const Bad cases[] = {
        {"header byte 0", bytes({0, 5, 'a'})},
        {"block length field below its own 4", "y" + le32(3) + le32(10) + "x"},
        {"block far longer than its content could need", "y" + le32(100000) + le32(10)},
        {"block expanding beyond the limit", "y" + le32(100) + le32(kLargestBlockMessage + 1)},
        {"damaged zlib data", corrupt},
        {"stream shorter than its declared size", shortExpansion},
        {"session number without end byte", "~" + std::string(kLongestControlText, '1')},
        {"resume reply without end byte", "}" + std::string(kLongestControlText + 5, '7')},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        const Cut got = cut(c.wire);
        EXPECT_EQ(got.status, FrameStatus::Malformed);
        EXPECT_FALSE(got.error.empty());
        EXPECT_EQ(got.position, 0);
        EXPECT_TRUE(got.text.empty());
    }
}

// ---- Delivery and batching against the scripted server ---------------------------------------

using TClientFraming = ClientFixture;

// The four lengths cover a short one-byte header, the longest one-byte header, the shortest
// two-byte header and the compressed form.
TEST_F(TClientFraming, MessagesLeaveFramedByLength) {
    connect();
    const std::vector<std::string> sent = {pattern(5, 1), pattern(128, 2), pattern(129, 3), pattern(30001, 4)};
    for (const std::string& m : sent) client->SendText(m);
    ASSERT_TRUE(waitFor([&] { return server->Messages().size() >= sent.size(); }));
    const auto s = server->Take();
    EXPECT_EQ(s.messages, sent);
    // On the wire, after the handshake: the first keep-alive, then the frames in order.
    std::string expected = "{";
    for (const std::string& m : sent) expected += framed(m);
    EXPECT_EQ(s.stream, expected);
    // Skips the one keep-alive byte: the header 0x84 for 5 bytes, then the message itself.
    EXPECT_EQ(s.stream.substr(1, 6), bytes({0x84}) + sent[0]);
}

// Each of the three frames has a one-byte header: "Aone" 4+1, "Btwo" 4+1, "Cthree" 6+1, which is
// the 5 + 5 + 7 checked below.
TEST_F(TClientFraming, SmallMessagesWithinTheSendDelayLeaveTogether) {
    connect();
    client->SetSendDelay(100);
    EXPECT_EQ(client->GetSendDelay(), 100);
    const std::uint64_t before = socketBytesSent();
    client->SendText("Aone");
    // The delay counts from the first queued message, so at 50 + 50 = 100 ms nothing has left, and
    // at 101 ms everything goes.
    advance(50);
    client->SendText("Btwo");
    client->SendText("Cthree");
    test::PumpPending();
    EXPECT_EQ(socketBytesSent(), before) << "nothing leaves before the delay has run";
    advance(50);
    EXPECT_EQ(socketBytesSent(), before) << "exactly 100 ms is not yet past the delay";
    advance(1);
    EXPECT_EQ(socketBytesSent(), before + 5 + 5 + 7) << "all three in one write";
    ASSERT_TRUE(waitFor([&] { return server->Messages().size() == 3; }));
}

TEST_F(TClientFraming, MoreThan1200PendingBytesDoNotWaitForTheDelay) {
    connect();
    client->SetSendDelay(100);
    const std::uint64_t before = socketBytesSent();
    client->SendText(pattern(2000, 5));
    // 2000 bytes take the two-byte header: 2002.
    EXPECT_EQ(socketBytesSent(), before + 2002) << "with nothing pending it goes inside the call";

    client->SendText("Asmall");
    client->SendText(pattern(1300, 6));
    // "Asmall" is 6+1 and the pattern is 1300+2. Together they pass 1200 bytes, but they still
    // wait until the next tick.
    EXPECT_EQ(client->UnsentBytes(), 7 + 1302);
    advance(2);  // a pending delayed flush is brought forward to the next tick
    EXPECT_EQ(client->UnsentBytes(), 0);
    ASSERT_TRUE(waitFor([&] { return server->Messages().size() == 3; }));
}

TEST_F(TClientFraming, FlushNowAndClockRequestsGoAtOnce) {
    connect();
    client->SetSendDelay(100);
    client->SendText("Alogon");
    client->FlushNow();
    EXPECT_EQ(client->UnsentBytes(), 0);
    client->SendText("Bqueued");
    // The queued "Bqueued" leaves before the "x" that this request sends, as the server's order
    // below shows.
    client->RequestTime();  // takes what is queued along
    EXPECT_EQ(client->UnsentBytes(), 0);
    ASSERT_TRUE(waitFor([&] { return server->Messages().size() == 3; }));
    EXPECT_EQ(server->Messages(), (std::vector<std::string>{"Alogon", "Bqueued", "x"}));
}

TEST_F(TClientFraming, MessageSentWhileClosedIsDropped) {
    startServer();
    makeClient(server->Port());
    // A closed client queues nothing.
    client->SendText("Anobody");
    EXPECT_EQ(client->UnsentBytes(), 0);
}

TEST_F(TClientFraming, ThrowingHandlerGivesADataErrorAndTheNextFrameIsStillDelivered) {
    connect();
    onMessage = [](const std::string& m) {
        if (m == "Bbad") throw std::runtime_error("cannot handle");
    };
    server->SendStream(framed("Agood") + framed("Bbad") + framed("Cafter"));
    ASSERT_TRUE(waitFor([&] { return messages.size() == 3 && client->GetState() == TClient::Connected; }));
    const std::vector<std::string> expected = {"message Agood", "message Bbad", "dataerror cannot handle | Bbad",
                                               "reconnecting", "message Cafter"};
    ASSERT_GE(events.size(), expected.size());
    // Comparison starts at events[1] to skip "connected". The data error is followed by a
    // reconnect, and the resumed session still delivers "Cafter".
    EXPECT_EQ(std::vector<std::string>(events.begin() + 1, events.begin() + 1 + expected.size()), expected)
        << "the data error of a resumable session reconnects without an error event";
    EXPECT_EQ(count("error"), 0);
    EXPECT_EQ(server->Take().resumes, 1);
}

// Without a session number or acknowledgement there is nothing to resume. The data error becomes
// an error event and the client closes.
TEST_F(TClientFraming, ThrowingHandlerOnAPlainConnectionReportsAndCloses) {
    auto options = quiet();
    options.sendSessionNumber = false;
    startServer(options);
    makeClient(server->Port());
    client->SetAcknowledged(false);
    client->Open(true, false);
    ASSERT_TRUE(waitFor([&] { return client->GetState() == TClient::Connected; }));
    onMessage = [](const std::string&) { throw std::runtime_error("cannot handle"); };
    server->Send("Dmsg");
    ASSERT_TRUE(waitFor([&] { return client->GetState() == TClient::Closed; }));
    EXPECT_EQ(count("dataerror cannot handle | Dmsg"), 1);
    // {68} is the code of the message's first byte 'D'.
    EXPECT_EQ(count("error cannot handle - Error in processing data: {68} Dmsg"), 1);
}

// A client that says when it is gone.
class ProbeClient : public TClient {
public:
    explicit ProbeClient(bool* gone) : gone_(gone) {}

protected:
    // Sets the caller's flag when destroyed, so the test sees exactly when the client goes.
    ~ProbeClient() override { *gone_ = true; }

private:
    bool* gone_;
};

// FreeObject inside the handler does not destroy the client at once: gone is still false right
// after the call. The client goes once the read ends, and "Bsecond" is never delivered.
TEST_F(TClientFraming, HandlerThatFreesTheClientEndsTheReadAndTheClientGoesAfterIt) {
    startServer();
    bool gone = false;
    auto* probe = new ProbeClient(&gone);
    probe->SetHost("127.0.0.1");
    probe->SetPort(server->Port());
    probe->SetHandshakeConstant(settings.handshakeConstant);
    probe->SetAcknowledged(true);
    std::vector<std::string> got;
    bool goneInside = true;
    probe->OnMessage = [&](TMyclientsocket*, const std::string& m) {
        got.push_back(m);
        FreeObject(probe);
        goneInside = gone;
    };
    server->SendStream(framed("Afirst") + framed("Bsecond"));
    probe->Open(true, false);
    ASSERT_TRUE(waitFor([&] { return gone; }));
    test::PumpPending();
    EXPECT_EQ(got, std::vector<std::string>{"Afirst"});
    EXPECT_FALSE(goneInside);
}

TEST_F(TClientFraming, HandlerThatReplacesItselfRunsToItsEndAndItsSuccessorTakesTheNextMessage) {
    struct Seen {
        std::vector<std::string> first;
        std::vector<std::string> next;
        bool aliveAfterReplacing = false;
        std::weak_ptr<int> watch;
    };
    // A closure small enough to live inside its std::function (two pointers) and one that
    // lives on the heap: the slot must keep either where it is until its call returns.
    for (const bool large : {false, true}) {
        SCOPED_TRACE(large ? "large closure" : "small closure");
        connect();
        Seen seen;
        if (large) {
            auto token = std::make_shared<int>(1);
            seen.watch = token;
            client->OnMessage = [this, &seen, token](TMyclientsocket*, const std::string& m) {
                client->OnMessage = [&seen](TMyclientsocket*, const std::string& n) { seen.next.push_back(n); };
                // Checks that the captured token is still alive after OnMessage was overwritten
                // during this call.
                seen.aliveAfterReplacing = !seen.watch.expired() && *token == 1;
                seen.first.push_back(m);  // through the closure's own captures, after it was replaced
            };
        } else {
            client->OnMessage = [this, &seen](TMyclientsocket*, const std::string& m) {
                client->OnMessage = [&seen](TMyclientsocket*, const std::string& n) { seen.next.push_back(n); };
                seen.first.push_back(m);
            };
        }
        server->SendStream(framed("Afirst") + framed("Bsecond") + framed("Cthird"));
        ASSERT_TRUE(waitFor([&] { return seen.next.size() == 2; }));
        EXPECT_EQ(seen.first, std::vector<std::string>{"Afirst"});
        EXPECT_EQ(seen.next, (std::vector<std::string>{"Bsecond", "Cthird"}));
        if (large) {
            EXPECT_TRUE(seen.aliveAfterReplacing) << "the replaced closure lives until its call returns";
            // Once the call returns, the replaced closure is destroyed, and so is its copy of the
            // token.
            EXPECT_TRUE(seen.watch.expired()) << "and goes once it has returned";
        }
        // Freed each round because the next connect makes a new client.
        FreeObject(client);
        client = nullptr;
        test::PumpPending();
    }
}

TEST_F(TClientFraming, EmptyFrameIsSkippedAndTheFramesBehindItArrive) {
    connect();
    // {1, 0} is an empty frame under the header rule.
    server->SendStream(bytes({1, 0}) + framed("Aafter") + framed("Bnext"));
    ASSERT_TRUE(waitFor([&] { return messages.size() == 2; }));
    EXPECT_EQ(messages, (std::vector<std::string>{"Aafter", "Bnext"}));
    EXPECT_EQ(count("dataerror"), 0);
}

TEST_F(TClientFraming, MalformedFrameFromTheServerIsADataErrorThatEndsTheSession) {
    struct Bad {
        const char* name;
        std::string wire;
        std::string error;
    };
    const Bad cases[] = {
        {"header byte 0", bytes({0, 3}) + "abc", "Frame header 0"},
        {"absurd compressed size", "y" + le32(104) + le32(0x7fffffff) + std::string(100, 'z'),
         "Compressed block too large (2147483647 bytes)"},
        {"control text without end", "~" + std::string(40, '9'), "Control text without end byte"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        messages.clear();
        connect();
        // The good frame before the bad one shows that frames preceding a fault are still
        // delivered.
        server->SendStream(framed("Abefore") + c.wire);
        ASSERT_TRUE(waitFor([&] { return client->GetState() == TClient::Closed; }));
        EXPECT_EQ(messages, std::vector<std::string>{"Abefore"});
        ASSERT_EQ(count("dataerror " + c.error + " | "), 1);
        EXPECT_EQ(count("error " + c.error + " - Error in processing data: {"), 1)
            << "a stream that lost its frame boundaries cannot be resumed, so the error is reported";
        EXPECT_EQ(count("reconnecting"), 0);
        FreeObject(client);
        client = nullptr;
    }
}

}  // namespace

}  // namespace client_test
