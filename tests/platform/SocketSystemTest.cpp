#include "platform/SocketSystem.h"

#include "platform/EventLoop.h"
#include "tests/support/LoopbackListen.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace socket_system_test {

using namespace platform;

namespace {

constexpr std::uint32_t kLoopback = 0x7f000001;

struct Recorded {
    SocketId id;
    SocketEvent event;
    int error;
};

// Keeps events in arrival order, so tests can check both how many arrived and which came first.
class RecordingSink : public SocketEventSink {
public:
    void SocketEventArrived(SocketId id, SocketEvent event, int error) override { events.push_back({id, event, error}); }
    void LookupDone(LookupId id, const LookupResult& result) override { lookups.emplace_back(id, result); }

    int count(SocketEvent e) const {
        return static_cast<int>(std::count_if(events.begin(), events.end(), [e](const Recorded& r) { return r.event == e; }));
    }
    std::vector<Recorded> events;
    std::vector<std::pair<LookupId, LookupResult>> lookups;
};

// A plain blocking listener on 127.0.0.1 that the test drives by hand.
class Listener {
public:
    // Binding to port 0 lets the kernel choose a free port, which getsockname then reads back.
    Listener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        EXPECT_EQ(::listen(fd_, 4), 0);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~Listener() {
        if (peer_ >= 0) ::close(peer_);
        ::close(fd_);
    }
    std::uint16_t port() const { return port_; }
    // Blocks until the connection opened by the socket system is queued. Only the latest peer
    // descriptor is kept.
    int accept() {
        peer_ = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        return peer_;
    }
    // MSG_NOSIGNAL keeps a send to a closed peer from raising SIGPIPE. A short send fails the
    // test.
    void write(const std::string& s) { ASSERT_EQ(::send(peer_, s.data(), s.size(), MSG_NOSIGNAL), static_cast<ssize_t>(s.size())); }
    void closePeer() {
        ::close(peer_);
        peer_ = -1;
    }
    int peer() const { return peer_; }

private:
    int fd_ = -1;
    int peer_ = -1;
    std::uint16_t port_ = 0;
};

// All four event kinds are selected, so the sink sees every event the system raises.
constexpr unsigned kAll = SocketRead | SocketWrite | SocketConnect | SocketClose;

class SocketSystemTest : public testing::Test {
protected:
    // Opens a socket, selects every event kind, connects, and waits for exactly one connect event.
    // Only then does it accept on the listener side. The returned id is connected and ready.
    SocketId connected(Listener& listener) {
        int error = 0;
        const SocketId id = sockets.Open(error);
        EXPECT_NE(id, 0u);
        EXPECT_EQ(sockets.Select(id, kAll), 0);
        EXPECT_EQ(sockets.Connect(id, kLoopback, listener.port()), 0);
        EXPECT_TRUE(test::PumpUntil([&] { return sink.count(SocketConnect) == 1; }));
        EXPECT_GE(listener.accept(), 0);
        return id;
    }
    // Reads in 256-byte pieces until Receive returns 0 or less.
    std::string receiveAll(SocketId id) {
        std::string got;
        char buffer[256];
        int error = 0;
        long n;
        while ((n = sockets.Receive(id, buffer, sizeof buffer, error)) > 0) got.append(buffer, static_cast<std::size_t>(n));
        return got;
    }

    RecordingSink sink;
    // sockets is declared after sink, so the sink is built before the socket system and outlives
    // it during teardown.
    SocketSystem sockets{MainLoop(), sink};
};

TEST_F(SocketSystemTest, ConnectReportsCompletionThenWritability) {
    Listener listener;
    const SocketId id = connected(listener);
    ASSERT_TRUE(test::PumpUntil([&] { return sink.count(SocketWrite) == 1; }));
    EXPECT_EQ(sink.events[0].event, SocketConnect);
    EXPECT_EQ(sink.events[0].error, 0);
    EXPECT_EQ(sink.events[0].id, id);
    // The local end of a loopback connection reports its address as dotted text.
    EXPECT_EQ(sockets.LocalAddress(id), "127.0.0.1");
}

TEST_F(SocketSystemTest, RefusedConnectArrivesAsConnectEventWithTheErrno) {
    int error = 0;
    const SocketId id = sockets.Open(error);
    ASSERT_EQ(sockets.Select(id, kAll), 0);
    // Nothing listens on this port. The refusal arrives later as an event, so Connect itself
    // returns 0.
    ASSERT_EQ(sockets.Connect(id, kLoopback, test::ClosedLoopbackPort()), 0);
    ASSERT_TRUE(test::PumpUntil([&] { return !sink.events.empty(); }));
    EXPECT_EQ(sink.events[0].event, SocketConnect);
    EXPECT_EQ(sink.events[0].error, ECONNREFUSED);
    test::PumpPending();
    EXPECT_EQ(sink.events.size(), 1u) << "a failed connect reports nothing else";
}

TEST_F(SocketSystemTest, OneReadEventUntilTheNextReceive) {
    Listener listener;
    const SocketId id = connected(listener);
    listener.write("abc");
    ASSERT_TRUE(test::PumpUntil([&] { return sink.count(SocketRead) == 1; }));
    listener.write("def");
    // Waits until the kernel holds both writes, six bytes, before checking that no second read
    // event came.
    ASSERT_TRUE(test::PumpUntil([&] { return sockets.Available(id) == 6; }));
    test::PumpPending();
    EXPECT_EQ(sink.count(SocketRead), 1) << "more data without a receive brings no second event";
    // PumpOnce(false) returns false when the step dispatched nothing.
    EXPECT_FALSE(MainLoop().PumpOnce(false)) << "the loop spins on data nobody receives";

    char two[2];
    int error = 0;
    ASSERT_EQ(sockets.Receive(id, two, 2, error), 2);
    // Receiving 2 of the 6 bytes leaves 4, which must raise a fresh read event.
    ASSERT_TRUE(test::PumpUntil([&] { return sink.count(SocketRead) == 2; })) << "data left after a receive";
    EXPECT_EQ(receiveAll(id), "cdef");
    test::PumpPending();
    EXPECT_EQ(sink.count(SocketRead), 2);
}

TEST_F(SocketSystemTest, ReadEventGoesOutFromTheLoopStepThatSawTheData) {
    // A read used to be posted back to the loop from the watch, and to cost a second step
    // and a change of the watch at every read; small messages went at half the speed of a
    // plain socket loop.
    Listener listener;
    const SocketId id = connected(listener);
    test::PumpPending();
    for (const char* data : {"abc", "defg"}) {
        SCOPED_TRACE(data);
        // This is the count before the write. One loop step afterwards must raise it by exactly
        // one.
        const std::size_t before = static_cast<std::size_t>(sink.count(SocketRead));
        listener.write(data);
        // Waits for the kernel, not the loop: the loop's first step is what is measured.
        for (int i = 0; i < 30000 && sockets.Available(id) < std::strlen(data); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(sockets.Available(id), std::strlen(data));
        // A single non-waiting step must both notice the data and deliver the read event.
        EXPECT_TRUE(MainLoop().PumpOnce(false));
        EXPECT_EQ(static_cast<std::size_t>(sink.count(SocketRead)), before + 1);
        EXPECT_EQ(receiveAll(id), data);
    }
}

TEST_F(SocketSystemTest, CloseIsReportedOnlyAfterTheLastDataWasRead) {
    Listener listener;
    const SocketId id = connected(listener);
    listener.write("last words");
    listener.closePeer();
    ASSERT_TRUE(test::PumpUntil([&] { return sink.count(SocketRead) == 1; }));
    test::PumpPending();
    EXPECT_EQ(sink.count(SocketClose), 0) << "unread data hold the close back";
    // Reading everything releases the held close, which carries error 0 for an orderly shutdown.
    EXPECT_EQ(receiveAll(id), "last words");
    ASSERT_TRUE(test::PumpUntil([&] { return sink.count(SocketClose) == 1; }));
    EXPECT_EQ(sink.events.back().error, 0);
    test::PumpPending();
    EXPECT_EQ(sink.count(SocketClose), 1);
}

TEST_F(SocketSystemTest, ResetPeerIsReportedAsCloseWithTheErrno) {
    Listener listener;
    (void)connected(listener);
    // Linger on with a timeout of 0 makes close send a reset instead of an orderly shutdown.
    linger l{1, 0};
    ::setsockopt(listener.peer(), SOL_SOCKET, SO_LINGER, &l, sizeof l);
    listener.closePeer();
    ASSERT_TRUE(test::PumpUntil([&] { return sink.count(SocketClose) == 1; }));
    EXPECT_EQ(sink.events.back().error, ECONNRESET);
}

TEST_F(SocketSystemTest, WriteEventOnlyAfterASendFellShort) {
    Listener listener;
    const SocketId id = connected(listener);
    ASSERT_TRUE(test::PumpUntil([&] { return sink.count(SocketWrite) == 1; }));
    const std::string block(65536, 'w');
    int error = 0;
    // Four 2-byte sends, 8 bytes in all, fit in the buffer at once; queued starts from these 8.
    for (int i = 0; i < 4; ++i) ASSERT_EQ(sockets.Send(id, "ok", 2, error), 2);
    test::PumpPending();
    EXPECT_EQ(sink.count(SocketWrite), 1) << "sends that go through bring no write event";

    long n;
    std::size_t queued = 8;
    while ((n = sockets.Send(id, block.data(), block.size(), error)) == static_cast<long>(block.size())) queued += block.size();
    // Full 64 KiB blocks are sent until one falls short. The accepted part of that last send is
    // added too, so queued is every byte the peer must read.
    if (n > 0) queued += static_cast<std::size_t>(n);
    test::PumpPending();
    EXPECT_EQ(sink.count(SocketWrite), 1) << "nothing drained yet";
    // The peer drains everything; the socket can take more again.
    std::string sink_;
    char buffer[65536];
    // The peer reads every queued byte, which frees the send buffer.
    while (sink_.size() < queued) {
        const ssize_t got = ::recv(listener.peer(), buffer, sizeof buffer, 0);
        ASSERT_GT(got, 0);
        sink_.append(buffer, static_cast<std::size_t>(got));
    }
    // The write event armed by the short send arrives once the buffer drains.
    ASSERT_TRUE(test::PumpUntil([&] { return sink.count(SocketWrite) == 2; }));
    test::PumpPending();
    EXPECT_EQ(sink.count(SocketWrite), 2);
}

TEST_F(SocketSystemTest, CloseDropsQueuedEventsAndIdsAreNeverReused) {
    Listener listener;
    const SocketId first = connected(listener);
    test::PumpPending();
    sink.events.clear();
    listener.closePeer();
    // Run the loop one step at a time until the close event is queued but not yet delivered.
    ASSERT_TRUE(test::PumpUntil([&] {
        // Steps the loop one at a time, so it stops once the close is queued inside SocketSystem
        // but before any step delivers it.
        if (sockets.QueuedEvents() > 0) return true;
        MainLoop().PumpOnce(false);
        return sockets.QueuedEvents() > 0;
    }));
    ASSERT_TRUE(sink.events.empty());
    sockets.Close(first);
    int error = 0;
    const SocketId second = sockets.Open(error);  // the kernel hands out the same fd again
    ASSERT_EQ(sockets.Select(second, kAll), 0);
    // The new socket may get the same descriptor, but it must get a new id, and the old id's
    // queued close must not reach it.
    EXPECT_NE(second, first);
    test::PumpPending();
    EXPECT_TRUE(sink.events.empty()) << "the closed socket's event reached someone";
    EXPECT_EQ(sockets.QueuedEvents(), 0u);
    EXPECT_FALSE(sockets.IsOpen(first));
}

TEST_F(SocketSystemTest, HostLookupCompletesOnTheLoop) {
    const LookupId id = sockets.StartLookup("localhost");
    EXPECT_TRUE(sink.lookups.empty()) << "a lookup never completes inside the call";
    ASSERT_TRUE(test::PumpUntil([&] { return !sink.lookups.empty(); }));
    EXPECT_EQ(sink.lookups[0].first, id);
    ASSERT_TRUE(sink.lookups[0].second.ok) << sink.lookups[0].second.error;
    EXPECT_EQ(sink.lookups[0].second.address, kLoopback);
}

TEST_F(SocketSystemTest, FailedLookupCarriesTheResolversText) {
    sockets.StartLookup("no-such-host.invalid");
    ASSERT_TRUE(test::PumpUntil([&] { return !sink.lookups.empty(); }));
    EXPECT_FALSE(sink.lookups[0].second.ok);
    EXPECT_FALSE(sink.lookups[0].second.error.empty());
}

TEST_F(SocketSystemTest, CancelledLookupReportsNothing) {
    const LookupId cancelled = sockets.StartLookup("localhost");
    const LookupId kept = sockets.StartLookup("localhost");
    // Of two lookups for the same host, cancelling the first must remove only its result.
    sockets.CancelLookup(cancelled);
    ASSERT_TRUE(test::PumpUntil([&] { return !sink.lookups.empty(); }));
    test::PumpPending();
    ASSERT_EQ(sink.lookups.size(), 1u);
    EXPECT_EQ(sink.lookups[0].first, kept);
}

}  // namespace

}  // namespace socket_system_test
