#include "lobby/net/Client.h"

#include "platform/EventLoop.h"
#include "tests/lobby/net/ClientFixture.h"
#include "tests/support/LoopbackListen.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

namespace client_flood_test {

namespace {

// A server that answers the handshake, sends its bytes as fast as TCP lets it and then reads
// whatever comes, never answering: for floods in either direction. Blocking I/O on its own
// thread, so what it sends waits exactly as long as the client does not read.
class FloodPeer {
public:
    explicit FloodPeer(std::string toSend) : toSend_(std::move(toSend)) {
        listen_ = test::ListenOnLoopback(port_, "flood peer");
        ::fcntl(listen_, F_SETFL, ::fcntl(listen_, F_GETFL) & ~O_NONBLOCK);
        thread_ = std::thread([this] { Run(); });
    }
    ~FloodPeer() {
        ::shutdown(listen_, SHUT_RDWR);
        if (const int fd = fd_.load(); fd >= 0) ::shutdown(fd, SHUT_RDWR);
        thread_.join();
        if (fd_ >= 0) ::close(fd_);
        ::close(listen_);
    }
    std::uint16_t port() const { return port_; }

private:
    void Run() {
        const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        fd_ = fd;
        char greeting;
        if (::recv(fd, &greeting, 1, MSG_WAITALL) != 1) return;
        const char challenge[5] = {char(253), 1, 2, 3, 4};
        if (::send(fd, challenge, 5, MSG_NOSIGNAL) != 5) return;
        char answer[5];
        if (::recv(fd, answer, 5, MSG_WAITALL) != 5) return;
        for (std::size_t at = 0; at < toSend_.size();) {
            const ssize_t n = ::send(fd, toSend_.data() + at, toSend_.size() - at, MSG_NOSIGNAL);
            if (n <= 0) return;
            at += static_cast<std::size_t>(n);
        }
        char sink[65536];
        while (::recv(fd, sink, sizeof sink, 0) > 0) {
        }
    }

    std::string toSend_;
    std::uint16_t port_ = 0;
    int listen_ = -1;
    std::atomic<int> fd_{-1};
    std::thread thread_;
};

using TClientFlood = ClientFixture;

TEST_F(TClientFlood, ReadingStopsWhileAHandlerWaitsAndGoesOnAfterIt) {
    // The first message's handler waits in a nested loop (a box opened from a lobby
    // message) while the server sends on. The connection used to read it all into its
    // buffer during the wait; now it leaves what lies beyond its hold in the socket, where
    // TCP makes the server wait, and reads on once the handler has returned. Small limits
    // keep the flood small: four times what the buffer may hold.
    constexpr std::int32_t kHold = 64 * 1024;
    constexpr std::int32_t kRead = 16 * 1024;
    const std::string body = pattern(3000, 11);
    constexpr int kCount = 4 * (kHold + kRead) / 3000;
    std::string flood = framed("Afirst");
    for (int i = 0; i < kCount; ++i) flood += framed(body);
    FloodPeer peer(flood);
    makeClient(peer.port());
    client->SetAcknowledged(false);
    client->SetReadLimits(kHold, kRead);
    platform::EventLoop& loop = platform::MainLoop();
    std::int32_t heldInBuffer = -1;
    bool heldBack = false;
    onMessage = [&](const std::string& m) {
        if (m != "Afirst") return;
        // Blocking pumps: each ends when something happens, so nothing here depends on how
        // fast the machine is. Done when the client took it all in (the fault) or bytes
        // wait in the socket while nothing of the loop reads them (the hold).
        for (;;) {
            if (client->ReceivedTotal() >= flood.size()) break;
            if (client->Socket()->AvailableBytes() == 0) {
                loop.PumpOnce(true);  // more is on its way
                continue;
            }
            if (!loop.PumpOnce(false)) break;
        }
        heldInBuffer = client->UnreadBytes();
        heldBack = client->ReceivedTotal() < flood.size();
    };
    client->Open(true, false);
    while (messages.size() < kCount + 1 && count("error") == 0 && count("disconnected") == 0) loop.PumpOnce(true);
    ASSERT_EQ(messages.size(), kCount + 1u);
    EXPECT_TRUE(heldBack);
    EXPECT_GT(heldInBuffer, 0);
    EXPECT_LE(heldInBuffer, kHold + kRead);
    EXPECT_FALSE(client->ReadHeld());
    EXPECT_EQ(client->ReceivedTotal(), flood.size());
    EXPECT_TRUE(std::all_of(messages.begin() + 1, messages.end(), [&](const std::string& m) { return m == body; }));
    EXPECT_EQ(count("error"), 0);
}

TEST_F(TClientFlood, ServerThatNeverAcknowledgesEndsTheSessionWithADataError) {
    // In acknowledged mode every sent byte stays until the server acknowledges it; a server
    // that never did grew the send buffer for as long as the session lasted.
    FloodPeer peer("");
    makeClient(peer.port());
    client->Open(true, false);
    ASSERT_TRUE(waitFor([&] { return client->GetState() == TClient::Connected; }));
    const std::string message = pattern(30000, 12);
    const int sends = kUnacknowledgedLimit / 30000 + 2;
    for (int i = 0; i < sends && client->GetState() == TClient::Connected; ++i) {
        client->SendText(message);
        while (client->UnsentBytes() > 4 * 1024 * 1024 && client->GetState() == TClient::Connected)
            platform::MainLoop().PumpOnce(true);
    }
    ASSERT_TRUE(waitFor([&] { return client->GetState() == TClient::Closed; }));
    ASSERT_EQ(count("dataerror"), 1);
    const auto dataError = std::find_if(events.begin(), events.end(), [](const std::string& e) { return e.rfind("dataerror", 0) == 0; });
    EXPECT_EQ(dataError->rfind("dataerror Server does not acknowledge (", 0), 0u) << *dataError;
    EXPECT_EQ(count("error Server does not acknowledge ("), 1) << "reported as the session could not be resumed";
    EXPECT_FALSE(client->IsResumable());
    EXPECT_LE(client->SendBuffer().GetPosition(), kUnacknowledgedLimit + 1024 * 1024);
}

TEST_F(TClientFlood, SeveralReadsWorthWaitingWhileTheFirstHandlerWaitsClosesOrFrees) {
    // One read event goes on reading while its reads fill their room, so much more than one
    // read's worth is taken in inside a single event. None of it may reach a handler that
    // is still running, nor come after the connection was closed or freed from one.
    enum class Action { NestedWait, Close, Free };
    const std::string body = pattern(2000, 21);
    constexpr int kCount = 800;  // about six times the connection's room for one read
    std::string flood = framed("Afirst");
    for (int i = 0; i < kCount; ++i) flood += framed(body);
    for (const Action action : {Action::NestedWait, Action::Close, Action::Free}) {
        SCOPED_TRACE(static_cast<int>(action));
        events.clear();
        messages.clear();
        FloodPeer peer(flood);
        makeClient(peer.port());
        client->SetAcknowledged(false);
        platform::EventLoop& loop = platform::MainLoop();
        std::size_t seenInWait = 0;
        bool tookAllInWait = false;
        onMessage = [&](const std::string& m) {
            if (m != "Afirst") return;
            if (action == Action::Close) {
                client->Close();
                return;
            }
            if (action == Action::Free) {
                FreeObject(client);
                client = nullptr;
                return;
            }
            while (client->ReceivedTotal() < flood.size()) loop.PumpOnce(true);
            tookAllInWait = true;
            seenInWait = messages.size();
        };
        client->Open(true, false);
        if (action == Action::NestedWait) {
            ASSERT_TRUE(waitFor([&] { return messages.size() == kCount + 1u || count("error") > 0; }));
            EXPECT_TRUE(tookAllInWait);
            EXPECT_EQ(seenInWait, 1u) << "a message reached a handler while the one before it still ran";
            EXPECT_TRUE(std::all_of(messages.begin() + 1, messages.end(), [&](const std::string& m) { return m == body; }));
            EXPECT_EQ(client->UnreadBytes(), 0);
            EXPECT_EQ(count("error"), 0);
        } else {
            ASSERT_TRUE(waitFor([&] { return !messages.empty(); }));
            // The rest of the flood still arrives and is read (or dropped with the socket).
            for (int i = 0; i < 50; ++i) test::PumpPending();
            EXPECT_EQ(messages.size(), 1u) << "messages after the connection was closed or freed";
            if (client) {
                EXPECT_EQ(client->GetState(), TClient::Closed);
            }
        }
        if (client) FreeObject(client);
        client = nullptr;
        test::PumpPending();
    }
}

}  // namespace

}  // namespace client_flood_test
