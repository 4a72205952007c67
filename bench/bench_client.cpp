// Frames per second through the lobby connection over loopback, beside a plain send/recv loop
// of the same bytes. Each TClient benchmark reports vs_plain: its rate divided by the rate of
// the plain loop for the same message size (run first; with repetitions the median of its
// runs, so that one run disturbed by the rest of the machine does not set every ratio), so
// 0.5 means half the plain speed.
// The plain receive loop only counts bytes; the framed one beside it also cuts every frame
// and hands it to a handler, the least any receiver of this stream must do, and the client's
// receive reports vs_framed against it as well.

#include "lobby/net/Client.h"
#include "lobby/net/MySocket.h"
#include "platform/EventLoop.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Each iteration moves this many frames, and every rate below is iterations × 256 ÷ seconds, so
// all the rates count frames per second.
constexpr int kBatch = 256;

// The handshake constant of these runs only; both ends draw it here.
const std::uint32_t kConstant = std::random_device{}();

// Holds the rates of the plain runs, keyed by direction and message size (for example "send30"),
// with one entry per run. ratio() divides by their median, so a plain benchmark must have run
// before the client benchmark with the same key.
std::map<std::string, std::vector<double>>& plainRates() {
    static std::map<std::string, std::vector<double>> rates;
    return rates;
}

// Takes its argument by copy, so sorting leaves the stored runs alone. An even count averages the
// middle pair: {3, 1, 4, 2} sorts to 1 2 3 4 and gives 2.5. An empty vector has no middle, so
// ratio() checks for that before calling.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Gives the exact bytes WriteFrame puts on the wire for a message. The plain loops therefore move
// the same bytes as the client, and this string's size is the per-frame byte count used in
// report().
std::string framed(const std::string& message) {
    TMymem buffer;
    WriteFrame(buffer, message.data(), static_cast<std::int32_t>(message.size()));
    return std::string(reinterpret_cast<const char*>(buffer.GetMemory()), static_cast<std::size_t>(buffer.GetSize()));
}

// Turns off Nagle's delay so small frames leave at once instead of waiting to be merged. Both the
// benchmark's sockets and the peer's accepted socket get it.
void noDelay(int fd) {
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// recv may return fewer bytes than asked for, so this loops. It returns false once the other end
// closes (0) or an error occurs.
bool readExactly(int fd, void* to, std::size_t n) {
    auto* p = static_cast<char*>(to);
    while (n > 0) {
        const ssize_t got = ::recv(fd, p, n, 0);
        if (got <= 0) return false;
        p += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

// MSG_NOSIGNAL makes a closed peer show up as a failed send instead of raising SIGPIPE, which
// would end the benchmark process.
bool writeAll(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t sent = ::send(fd, p, n, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        p += sent;
        n -= static_cast<std::size_t>(sent);
    }
    return true;
}

// One peer on its own thread: answers the handshake when asked to, then either drains and
// counts what arrives, or sends a prepared batch each time it is told to.
class Peer {
public:
    // The zeroed address leaves the port at 0, so the system picks a free loopback port, which
    // getsockname then reads back. The thread starts last, after listen_ and port_ are set.
    Peer(bool handshake, bool flood, std::string batch) : handshake_(handshake), flood_(flood), batch_(std::move(batch)) {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 1) != 0)
            throw std::runtime_error("bench peer cannot listen");
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    // Setting stop_ under the lock and notifying releases the flood wait. Shutting down the
    // listening socket releases an accept4 that never got a connection, and shutting down fd_
    // releases a blocked recv. The join comes before close so the thread never touches a closed
    // descriptor.
    ~Peer() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        ::shutdown(listen_, SHUT_RDWR);
        if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
        thread_.join();
        if (fd_ >= 0) ::close(fd_);
        ::close(listen_);
    }
    std::uint16_t port() const { return port_; }
    // Atomic because the drain loop adds to it on the peer thread while the benchmark thread polls
    // it.
    std::uint64_t received() const { return received_.load(); }
    // Requests are counted, so several calls made before the thread wakes each still send one
    // batch.
    void sendBatch() {
        {
            std::lock_guard lock(mutex_);
            ++batches_;
        }
        wake_.notify_all();
    }

private:
    // Accepts exactly one connection, so the listen backlog of 1 is enough.
    void Run() {
        fd_ = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd_ < 0) return;
        noDelay(fd_);
        // Reads one greeting byte and replies with a lead byte followed by the challenge, low byte
        // first. It then expects a 5-byte answer whose last four bytes, little-endian, equal the
        // challenge XOR kConstant. On any mismatch the thread returns and serves nothing more.
        if (handshake_) {
            std::uint8_t greeting;
            if (!readExactly(fd_, &greeting, 1)) return;
            const std::uint32_t challenge = 0x01020304;
            const char reply[5] = {char(253), 4, 3, 2, 1};
            if (!writeAll(fd_, reply, 5)) return;
            std::uint8_t answer[5];
            if (!readExactly(fd_, answer, 5)) return;
            // The top byte is widened to 32 bits before the 24-bit shift, so the result is built
            // as an unsigned value.
            const std::uint32_t got = answer[1] | (answer[2] << 8) | (answer[3] << 16) | (std::uint32_t(answer[4]) << 24);
            if (got != (challenge ^ kConstant)) return;
        }
        // Drain mode counts every byte after the handshake until the other end closes or an error
        // occurs. Handshake bytes are never counted.
        if (!flood_) {
            char buffer[65536];
            ssize_t n;
            while ((n = ::recv(fd_, buffer, sizeof buffer, 0)) > 0) received_ += static_cast<std::uint64_t>(n);
            return;
        }
        // Flood mode waits for a requested batch or for stop. The lock is released before the
        // write, so sendBatch is never held up while a large batch goes out.
        for (;;) {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || batches_ > 0; });
            if (stop_) return;
            --batches_;
            lock.unlock();
            if (!writeAll(fd_, batch_.data(), batch_.size())) return;
        }
    }

    bool handshake_;
    bool flood_;
    std::string batch_;
    int listen_ = -1;
    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<std::uint64_t> received_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    int batches_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

// Throws if the connection fails; the caller owns the returned descriptor.
int connectTo(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("bench cannot connect");
    noDelay(fd);
    return fd;
}

// The handshake must be complete once Open returns, or this throws. The peer must have been
// created with handshake on.
TClient* openClient(std::uint16_t port) {
    auto* client = new TClient();
    client->SetHost("127.0.0.1");
    client->SetPort(port);
    client->SetHandshakeConstant(kConstant);
    client->SetVariant(2);
    client->Open(false, false);
    if (client->GetState() != TClient::Connected) throw std::runtime_error("bench handshake failed");
    return client;
}

// Builds the key from direction and message size, for example "receive2000", to match plain runs
// with client runs.
std::string key(const char* direction, benchmark::State& state) {
    return std::string(direction) + std::to_string(state.range(0));
}

// Items are frames and bytes are frames × frame size. Ten iterations of 30-byte messages give 2560
// items.
void report(benchmark::State& state, std::size_t frameBytes) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kBatch);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kBatch * static_cast<std::int64_t>(frameBytes));
}

// Sets no counter when no plain rate exists for the key (for example, when a filter skipped the
// plain run) or when no time passed. With a plain median of 100000 frames/s and 50000 here, the
// counter is 0.5.
void ratio(benchmark::State& state, const char* direction, double seconds, const char* counter = "vs_plain") {
    auto it = plainRates().find(key(direction, state));
    if (it == plainRates().end() || it->second.empty() || seconds <= 0) return;
    const double rate = static_cast<double>(state.iterations()) * kBatch / seconds;
    state.counters[counter] = rate / median(it->second);
}

// Each iteration waits until the peer has counted every byte, so the time covers delivery, not
// just copying into the socket buffer. target keeps growing because received() is cumulative.
void BM_PlainSend(benchmark::State& state) {
    const std::string frame = framed(std::string(static_cast<std::size_t>(state.range(0)), 'M'));
    Peer peer(false, false, {});
    const int fd = connectTo(peer.port());
    std::uint64_t target = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) writeAll(fd, frame.data(), frame.size());
        target += kBatch * frame.size();
        while (peer.received() < target) std::this_thread::yield();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    plainRates()[key("send", state)].push_back(static_cast<double>(state.iterations()) * kBatch / seconds);
    report(state, frame.size());
    ::close(fd);
}

// target starts from what the peer has already counted, so only the loop's own frames are
// credited.
void BM_TClientSend(benchmark::State& state) {
    const std::string message(static_cast<std::size_t>(state.range(0)), 'M');
    const std::size_t frameBytes = framed(message).size();
    Peer peer(true, false, {});
    TClient* client = openClient(peer.port());
    platform::EventLoop& loop = platform::MainLoop();
    const std::uint64_t start = peer.received();
    std::uint64_t target = start;
    const auto began = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) client->SendText(message);
        target += kBatch * frameBytes;
        while (peer.received() < target) {
            // SendText may keep bytes the socket would not take. Those bytes leave only when the
            // event loop handles the write event.
            if (client->UnsentBytes() > 0) {
                loop.PumpOnce(true);  // a full socket waits for its write event
            } else {
                std::this_thread::yield();  // as the plain loop waits for its peer
            }
        }
    }
    ratio(state, "send", std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
    report(state, frameBytes);
    FreeObject(client);
}

// Requests one batch per iteration and reads until the batch's byte count arrives. A close or
// error ends the read early.
void BM_PlainReceive(benchmark::State& state) {
    std::string batch;
    for (int i = 0; i < kBatch; ++i) batch += framed(std::string(static_cast<std::size_t>(state.range(0)), 'M'));
    Peer peer(false, true, batch);
    const int fd = connectTo(peer.port());
    std::string buffer(65536, '\0');
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        peer.sendBatch();
        std::size_t got = 0;
        while (got < batch.size()) {
            const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    plainRates()[key("receive", state)].push_back(static_cast<double>(state.iterations()) * kBatch / seconds);
    report(state, batch.size() / kBatch);
    ::close(fd);
}

// Appends each recv at the buffer's end, cuts every complete frame, and then drops the handled
// prefix.
void BM_PlainFramedReceive(benchmark::State& state) {
    std::string batch;
    for (int i = 0; i < kBatch; ++i) batch += framed(std::string(static_cast<std::size_t>(state.range(0)), 'M'));
    Peer peer(false, true, batch);
    const int fd = connectTo(peer.port());
    std::int64_t delivered = 0;
    const std::function<void(const std::string&)> handler = [&](const std::string&) { ++delivered; };
    TMymem buffer;
    std::string text;
    std::string error;
    std::int64_t target = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        peer.sendBatch();
        target += kBatch;
        while (delivered < target) {
            const std::int32_t size = buffer.GetSize();
            // Reserving first makes 65536 bytes writable past the current size, so recv can fill
            // the buffer directly before SetSize counts them.
            buffer.Reserve(size + 65536);
            const ssize_t n = ::recv(fd, buffer.GetMemory() + size, 65536, 0);
            if (n <= 0) break;
            buffer.SetSize(size + static_cast<std::int32_t>(n));
            FrameStatus status;
            // Stops at Incomplete and throws on Malformed. Any other status is consumed without
            // calling the handler.
            while ((status = ReadFrame(buffer, text, error)) != FrameStatus::Incomplete) {
                if (status == FrameStatus::Malformed) throw std::runtime_error(error);
                if (status == FrameStatus::Frame) handler(text);
            }
            // The position marks the end of the last complete frame. Deleting that many bytes from
            // the start leaves any partial frame for the next recv.
            const std::int32_t handled = buffer.GetPosition();
            buffer.SetPosition(0);
            buffer.Delete(handled);
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    plainRates()[key("framed", state)].push_back(static_cast<double>(state.iterations()) * kBatch / seconds);
    report(state, batch.size() / kBatch);
    ::close(fd);
}

// OnMessage counts delivered messages, and the loop blocks in PumpOnce until the batch has been
// delivered. The same time is then compared against both the plain and the framed receive.
void BM_TClientReceive(benchmark::State& state) {
    std::string batch;
    for (int i = 0; i < kBatch; ++i) batch += framed(std::string(static_cast<std::size_t>(state.range(0)), 'M'));
    Peer peer(true, true, batch);
    TClient* client = openClient(peer.port());
    std::int64_t delivered = 0;
    client->OnMessage = [&](TMyclientsocket*, const std::string&) { ++delivered; };
    platform::EventLoop& loop = platform::MainLoop();
    std::int64_t target = 0;
    const auto began = std::chrono::steady_clock::now();
    for (auto _ : state) {
        peer.sendBatch();
        target += kBatch;
        while (delivered < target) loop.PumpOnce(true);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    ratio(state, "receive", seconds);
    ratio(state, "framed", seconds, "vs_framed");
    report(state, batch.size() / kBatch);
    FreeObject(client);
}

}  // namespace

// Registration order puts each plain benchmark before the client benchmark that reads its rates.
// Real time is used because much of the work happens on the peer thread and in the kernel.
BENCHMARK(BM_PlainSend)->Arg(30)->Arg(2000)->UseRealTime();
BENCHMARK(BM_TClientSend)->Arg(30)->Arg(2000)->UseRealTime();
BENCHMARK(BM_PlainReceive)->Arg(30)->Arg(2000)->UseRealTime();
BENCHMARK(BM_PlainFramedReceive)->Arg(30)->Arg(2000)->UseRealTime();
BENCHMARK(BM_TClientReceive)->Arg(30)->Arg(2000)->UseRealTime();

// Uses the default reporter; the comparisons appear as the vs_plain and vs_framed counters.
BENCHMARK_MAIN();
