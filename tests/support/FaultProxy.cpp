/*
 * Relays one TCP connection between a client and a loopback target on a single poll-driven thread.
 * Each direction is cut into random pieces, which can be delayed or held, and both sides are reset
 * at chosen byte positions. Public calls take mutex_ and change shared state, then write to the
 * eventfd so that Run rebuilds its poll set. Run reads each side into the opposite pipe's pending
 * buffer and writes at most one piece per pipe per round. On reaching a reset point it waits until
 * the peer has the bytes, then closes both sockets with a reset. A newly accepted client replaces
 * the current pair.
 */
#include "tests/support/FaultProxy.h"

#include "tests/support/LoopbackListen.h"

#include <arpa/inet.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <linux/sockios.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace test {

namespace {

// Cap on a pipe's backlog. Past it, the side feeding that pipe is not polled for reading, so
// further bytes wait in the kernel instead.
constexpr std::size_t kLargestPending = 256 * 1024;

void abortiveClose(int fd) {
    if (fd < 0) return;
    // Linger on with a zero timeout makes close send a TCP reset instead of a normal close,
    // dropping unsent data.
    linger l{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(fd);
}

int connectTo(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

}  // namespace

FaultProxy::FaultProxy(std::uint16_t targetPort, Options options)
    : targetPort_(targetPort), options_(options), random_(options.seed) {
    listenFd_ = ListenOnLoopback(port_, "fault proxy");
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // The thread starts last, because Run uses listenFd_ and wakeFd_ and they must already exist.
    thread_ = std::thread([this] { Run(); });
}

FaultProxy::~FaultProxy() {
    {
        std::lock_guard lock(mutex_);
        // stopping_ is set under the lock before the wake write. Run either sees it at its check
        // before poll, or is woken from poll and sees it after.
        stopping_ = true;
    }
    const std::uint64_t one = 1;
    (void)!::write(wakeFd_, &one, sizeof one);
    thread_.join();
    // After the join only this thread touches fds_, so no lock is needed.
    for (int fd : fds_)
        if (fd >= 0) ::close(fd);
    ::close(listenFd_);
    ::close(wakeFd_);
}

void FaultProxy::ResetAt(Direction direction, std::uint64_t position) {
    std::lock_guard lock(mutex_);
    resets_[direction].push_back(position);
    // Kept sorted so Run only ever needs to look at the front position.
    std::sort(resets_[direction].begin(), resets_[direction].end());
}

void FaultProxy::Hold(Direction direction, bool on) {
    {
        std::lock_guard lock(mutex_);
        held_[direction] = on;
    }
    // Waking Run makes it rebuild the poll events; releasing a hold needs POLLOUT added again.
    const std::uint64_t one = 1;
    (void)!::write(wakeFd_, &one, sizeof one);
}

std::size_t FaultProxy::Waiting(Direction direction) const {
    std::lock_guard lock(mutex_);
    return pipes_[direction].pending.size();
}

int FaultProxy::Connections() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

int FaultProxy::Resets() const {
    std::lock_guard lock(mutex_);
    return resetCount_;
}

std::uint64_t FaultProxy::Passed(Direction direction) const {
    std::lock_guard lock(mutex_);
    return passed_[direction];
}

std::size_t FaultProxy::NextPiece() {
    // Half the pieces are 1..16 bytes and the rest 1..largestPiece. The max with 1 avoids a modulo
    // by zero when largestPiece is 0. With the default 2048, pieces range from 1 to 2048.
    if (random_() % 2 == 0) return 1 + random_() % 16;
    return 1 + random_() % std::max<std::size_t>(options_.largestPiece, 1);
}

bool FaultProxy::Delivered(int fd) {
    int queued = 0;
    // SIOCOUTQ gives the bytes still in the socket's send queue, not yet acknowledged by the peer.
    // A failed ioctl counts as delivered, so a pending reset cannot hang on it.
    return ::ioctl(fd, SIOCOUTQ, &queued) != 0 || queued == 0;
}

void FaultProxy::ResetBoth() {
    resetDirection_ = -1;
    for (int& fd : fds_) {
        abortiveClose(fd);
        fd = -1;
    }
    for (Pipe& p : pipes_) p.pending.clear();
    ++resetCount_;
}

void FaultProxy::Accept() {
    const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (client < 0) return;
    // A new client replaces the current pair. The old sockets get an ordinary close rather than a
    // reset, and this is not counted in resetCount_.
    for (int& fd : fds_) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    for (Pipe& p : pipes_) p.pending.clear();
    resetDirection_ = -1;
    const int server = connectTo(targetPort_);
    // If the target cannot be reached, the client is reset and connections_ is not incremented.
    if (server < 0) {
        abortiveClose(client);
        return;
    }
    const int one = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    fds_[ToServer] = server;
    fds_[ToClient] = client;
    ++connections_;
}

void FaultProxy::Run() {
    for (;;) {
        // fds: wake, listen, the server side, the client side. Pipe d writes to fds_[d] and
        // is fed by reading the other side.
        pollfd fds[4] = {{wakeFd_, POLLIN, 0}, {listenFd_, POLLIN, 0}, {-1, 0, 0}, {-1, 0, 0}};
        int timeout = -1;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            const auto now = std::chrono::steady_clock::now();
            // While a reset waits, poll uses a 1 ms timeout so Delivered is checked again soon.
            if (resetDirection_ >= 0) timeout = 1;
            for (int s = 0; s < 2; ++s) {
                fds[2 + s].fd = fds_[s];
                if (fds_[s] < 0) continue;
                // Reading fds_[s] feeds the opposite pipe, 1 - s.
                if (pipes_[1 - s].pending.size() < kLargestPending) fds[2 + s].events |= POLLIN;
                if (pipes_[s].pending.empty() || resetDirection_ >= 0 || held_[s]) continue;
                if (pipes_[s].notBefore > now) {
                    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(pipes_[s].notBefore - now);
                    // The +1 keeps truncation from waking early: 0.4 ms left casts to 0 and
                    // becomes 1 ms.
                    const int ms = static_cast<int>(wait.count()) + 1;
                    timeout = timeout < 0 ? ms : std::min(timeout, ms);
                } else {
                    fds[2 + s].events |= POLLOUT;
                }
            }
        }
        if (::poll(fds, 4, timeout) < 0 && errno != EINTR) return;
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        if (fds[0].revents & POLLIN) {
            std::uint64_t n;
            (void)!::read(wakeFd_, &n, sizeof n);
        }
        if (fds[1].revents & POLLIN) {
            Accept();
            // Accept has closed the descriptors that fds[2] and fds[3] were polled with, so their
            // revents are skipped for this round.
            continue;
        }
        for (int s = 0; s < 2; ++s) {
            // The descriptor comparison skips a side whose socket changed since poll was called.
            if (fds_[s] < 0 || fds[2 + s].fd != fds_[s] || !(fds[2 + s].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[65536];
            const ssize_t n = ::recv(fds_[s], buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) {
                pipes_[1 - s].pending.append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                // One side went: pass on what it sent, then end both, as its peer would see.
                Pipe& rest = pipes_[1 - s];
                if (fds_[1 - s] >= 0 && !rest.pending.empty())
                    (void)!::send(fds_[1 - s], rest.pending.data(), rest.pending.size(), MSG_NOSIGNAL);
                // When a peer goes away, both sockets get an ordinary close, not a reset, and
                // resetCount_ is not incremented.
                for (int& f : fds_) {
                    if (f >= 0) ::close(f);
                    f = -1;
                }
                for (Pipe& p : pipes_) p.pending.clear();
                resetDirection_ = -1;
                break;
            }
        }
        // Writes: one piece per pipe per round, so the far side reads them apart.
        const auto now = std::chrono::steady_clock::now();
        if (resetDirection_ >= 0) {
            // The reset goes ahead once the target side is closed, its send queue has drained, or
            // the 2-second deadline has passed.
            if (fds_[resetDirection_] < 0 || Delivered(fds_[resetDirection_]) || now > resetDeadline_) ResetBoth();
            continue;
        }
        for (int d = 0; d < 2; ++d) {
            Pipe& pipe = pipes_[d];
            if (fds_[d] < 0 || pipe.pending.empty() || pipe.notBefore > now || held_[d]) continue;
            std::size_t piece = std::min(NextPiece(), pipe.pending.size());
            std::vector<std::uint64_t>& at = resets_[d];
            while (!at.empty() && at.front() < passed_[d]) at.erase(at.begin());
            // The piece is shortened to stop exactly at the reset position: with 100 bytes passed,
            // a reset at 103 and a piece of 10, the piece becomes 3.
            if (!at.empty() && at.front() - passed_[d] < piece) piece = static_cast<std::size_t>(at.front() - passed_[d]);
            // The piece is 0 when the position equals passed_. Nothing is sent, and the check
            // below starts the reset.
            if (piece > 0) {
                const ssize_t n = ::send(fds_[d], pipe.pending.data(), piece, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n < 0) {
                    // On a full send buffer the data simply stays pending for a later round.
                    if (errno == EAGAIN || errno == EINTR) continue;
                    ResetBoth();
                    break;
                }
                pipe.pending.erase(0, static_cast<std::size_t>(n));
                passed_[d] += static_cast<std::uint64_t>(n);
            }
            if (!at.empty() && at.front() == passed_[d]) {
                at.erase(at.begin());
                // Once a reset point is reached, writing stops in both directions until ResetBoth
                // runs.
                resetDirection_ = d;
                resetDeadline_ = now + std::chrono::seconds(2);
                break;
            }
            // With delayOneIn at 64, about one piece in 64 holds this pipe's next write back by 1
            // ms.
            if (options_.delayOneIn > 0 && random_() % static_cast<unsigned>(options_.delayOneIn) == 0)
                pipe.notBefore = now + std::chrono::milliseconds(1);
        }
    }
}

}  // namespace test
