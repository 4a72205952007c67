/*
 * Tests the client socket layer against a loopback listener. A dotted address connects directly,
 * while a host name first goes through a pending lookup. Failures reach OnError as text, a
 * repeated Close fires OnClose once, and the socket handler drops events for sockets that are
 * being released or have been freed. Recorder connects every callback to a string log and frees
 * its socket with FreeObject when the test ends. ProbeSocket sets a flag in its destructor, so a
 * test can tell whether a socket was destroyed inside its own handler or only after the handler
 * returned.
 */
#include "lobby/net/MySocket.h"

#include "platform/EventLoop.h"
#include "tests/support/LoopbackListen.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace my_socket_test {

namespace {

// Listens on 127.0.0.1; the kernel completes connects without an accept.
class Listener {
public:
    Listener() { fd_ = test::ListenOnLoopback(port_, "the socket test's listener"); }
    ~Listener() { ::close(fd_); }
    std::uint16_t port() const { return port_; }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

// A client socket that says when it is gone.
class ProbeSocket : public TMyclientsocket {
public:
    explicit ProbeSocket(bool* gone) : gone_(gone) {}

protected:
    // The destructor is the only place that sets the flag, so the flag shows exactly when deletion
    // happened.
    ~ProbeSocket() override { *gone_ = true; }

private:
    bool* gone_;
};

// Records every event of one socket; frees it at the end of the test.
struct Recorder {
    // The callbacks capture this, so the Recorder must stay in place for as long as the socket can
    // fire events.
    explicit Recorder(TMyclientsocket* s) : socket(s) {
        s->OnConnect = [this](TMysocket*) { log.push_back("connect"); };
        s->OnClose = [this](TMysocket*) { log.push_back("close"); };
        s->OnRead = [this](TMysocket*) { log.push_back("read"); };
        s->OnWrite = [this](TMysocket*) { log.push_back("write"); };
        s->OnError = [this](TMysocket*, const std::string& text) { log.push_back("error " + text); };
    }
    ~Recorder() { FreeObject(socket); }
    bool has(const std::string& entry) const { return std::find(log.begin(), log.end(), entry) != log.end(); }

    TMyclientsocket* socket;
    std::vector<std::string> log;
};

// Only the shape is checked: values are not range-checked (999 passes) and extra parts are
// accepted. An empty part, a minus sign, letters, or a non-digit after the fourth number all
// reject the host.
TEST(IsDottedAddress, FourWholeNumbersAtTheFront) {
    struct Case {
        const char* host;
        bool dotted;
    };
    const Case cases[] = {
        {"192.168.0.10", true}, {"127.0.0.1", true},   {"1.2.3", false},     {"a.b.c.d", false},
        {"1.2.3.4.5", true},    {"1.2.3.999", true},   {"1.2.-1.4", false},  {"", false},
        {"1..2.3", false},      {"lobby.example", false}, {"1.2.3.4x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(IsDottedAddress(c.host), c.dotted);
    }
}

TEST(TMyclientsocket, DottedAddressConnectsWithoutALookupAndNameStartsOne) {
    Listener listener;
    Recorder dotted(new TMyclientsocket());
    dotted.socket->Connect("127.0.0.1", listener.port());
    // The dotted address leaves no lookup pending, even before the loop is pumped.
    EXPECT_EQ(dotted.socket->PendingLookup(), 0u);
    ASSERT_TRUE(test::PumpUntil([&] { return dotted.has("connect"); }));

    Recorder named(new TMyclientsocket());
    named.socket->Connect("localhost", listener.port());
    // A host name keeps a lookup pending until it resolves; after the connect, none is left.
    EXPECT_NE(named.socket->PendingLookup(), 0u);
    ASSERT_TRUE(test::PumpUntil([&] { return named.has("connect"); }));
    EXPECT_EQ(named.socket->PendingLookup(), 0u);
    EXPECT_EQ(named.socket->Port(), listener.port());
    EXPECT_EQ(named.socket->LocalAddress(), "127.0.0.1");
}

TEST(TMyclientsocket, RefusedConnectionReachesOnErrorAsCodeColonConnecting) {
    Recorder r(new TMyclientsocket());
    r.socket->Connect("127.0.0.1", test::ClosedLoopbackPort());
    ASSERT_TRUE(test::PumpUntil([&] { return !r.log.empty(); }));
    // The refusal is reported as its numeric code followed by ": Connecting".
    EXPECT_EQ(r.log.front(), "error 111: Connecting");
    EXPECT_NE(r.socket->Handle(), 0u) << "the layer reports, its owner decides to close";
}

TEST(TMyclientsocket, FailedLookupIsReportedAsAnError) {
    Recorder r(new TMyclientsocket());
    r.socket->Connect("no-such-host.invalid", 9999);
    ASSERT_TRUE(test::PumpUntil([&] { return !r.log.empty(); }));
    // Only the prefix is checked, because the text that follows comes from the resolver.
    EXPECT_EQ(r.log.front().rfind("error Socket lookup failed: ", 0), 0u) << r.log.front();
}

TEST(TMyclientsocket, ClosingTwiceFiresOneClose) {
    Listener listener;
    Recorder r(new TMyclientsocket());
    r.socket->Connect("127.0.0.1", listener.port());
    ASSERT_TRUE(test::PumpUntil([&] { return r.has("connect"); }));
    r.socket->Close();
    r.socket->Close();
    test::PumpPending();
    // The second Close on an already closed socket fires nothing, and the handle is reset to 0.
    EXPECT_EQ(std::count(r.log.begin(), r.log.end(), "close"), 1);
    EXPECT_EQ(r.socket->Handle(), 0u);
}

TEST(TSocketHandler, NotificationForAFreedOrReleasingSocketIsIgnored) {
    bool gone = false;
    auto* socket = new ProbeSocket(&gone);
    int calls = 0;
    socket->OnRead = [&](TMysocket*) { ++calls; };
    const platform::SocketId id = socket->Handle();

    socket->Lock();
    // Release on a locked socket only marks it; Unlock then returns true and performs the deferred
    // free.
    socket->Release();  // pending: the socket is still there, but must hear nothing more
    SocketHandler().WMSocketEvent(id, platform::SocketRead, 0);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(gone);
    EXPECT_TRUE(socket->Unlock());
    EXPECT_TRUE(gone);

    // After the free, the same id must find no socket, so the event is dropped.
    SocketHandler().WMSocketEvent(id, platform::SocketRead, 0);  // ASan: must not touch the freed socket
    EXPECT_EQ(calls, 0);
}

// FreeObject called inside the socket's own handler defers the deletion until the handler has
// returned; the test pumps until the destructor finally runs.
TEST(TSocketHandler, SocketFreedInItsOwnHandlerGoesAfterTheHandlerReturns) {
    Listener listener;
    bool gone = false;
    bool goneInsideHandler = true;
    auto* socket = new ProbeSocket(&gone);
    socket->OnConnect = [&](TMysocket* s) {
        FreeObject(s);
        goneInsideHandler = gone;
        s->OnConnect = nullptr;  // still a live object here
    };
    socket->Connect("127.0.0.1", listener.port());
    ASSERT_TRUE(test::PumpUntil([&] { return gone; }));
    EXPECT_FALSE(goneInsideHandler);
}

TEST(TMyclientsocket, SocketFreedInTheCloseHandlerOfItsOwnersCloseGoesAfterTheHandler) {
    // The owner's Close fired OnClose on an unlocked socket, so a handler that freed it (the
    // connection replacing its socket for the next attempt) went on inside freed memory.
    bool gone = false;
    bool goneInsideHandler = true;
    auto* socket = new ProbeSocket(&gone);
    socket->OnClose = [&](TMysocket* s) {
        FreeObject(s);
        goneInsideHandler = gone;
        s->OnClose = nullptr;  // still a live object here
    };
    // Close delivers OnClose synchronously with no pumping, and the deferred free has already
    // happened by the time Close returns.
    socket->Close();
    EXPECT_FALSE(goneInsideHandler);
    EXPECT_TRUE(gone);
}

TEST(TSocketHandler, ExceptionFromAHandlerIsReportedAndLaterEventsStillArrive) {
    Listener listener;
    std::vector<std::string> reported;
    // The hook receives where the error happened and the exception's message.
    platform::SetCallbackErrorHook([&](const std::string& where, const std::string& message) {
        reported.push_back(where + ": " + message);
    });
    Recorder r(new TMyclientsocket());
    r.socket->OnConnect = [](TMysocket*) { throw std::runtime_error("handler failed"); };
    r.socket->Connect("127.0.0.1", listener.port());
    // The thrown exception must not stop the events that come after OnConnect, so the test waits
    // for the later write event.
    ASSERT_TRUE(test::PumpUntil([&] { return r.has("write"); }));
    // The hook is cleared before the assertions, so an early return from a failed ASSERT cannot
    // leave a hook pointing at the local vector.
    platform::SetCallbackErrorHook({});
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], "socket event: handler failed");
}

}  // namespace

}  // namespace my_socket_test
