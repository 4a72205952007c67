/*
 * Serves the lobby's web pages over HTTP on the loopback address from one background thread. The
 * constructor binds a nonblocking listening socket and makes an eventfd, then starts Run, which
 * polls the wake descriptor, the listener and every open connection in one loop. Each connection
 * gathers bytes until a blank line ends the request head, turns that head into a whole response
 * through Answer and the WebPages callback, sends it and is closed. The destructor writes to the
 * eventfd so the loop breaks, then joins the thread, so the callback runs on the host's thread,
 * never on the caller's.
 */
#include "tools/demolobby/DemoWebHost.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

namespace demolobby {

namespace {

// Once a connection's buffered input grows past this without a blank line, it is answered 431
// instead of by a page.
constexpr std::size_t kLongestHead = 16 * 1024;
// A connection accepted beyond this count is closed at once, unanswered, rather than queued.
constexpr std::size_t kMostConnections = 32;
// Measured from lastHeard, which both a received and a sent chunk refresh, so a slow transfer that
// keeps moving is not cut off.
constexpr auto kIdle = std::chrono::seconds(10);

using Clock = std::chrono::steady_clock;

// The state Run keeps per connection: in gathers the request head, out holds the bytes still to
// send, answered turns the connection from reading to writing, and an fd of -1 marks it for
// removal at the end of the pass.
struct Connection {
    int fd = -1;
    std::string in;
    std::string out;
    bool answered = false;
    Clock::time_point lastHeard;
};

// A status the page callback returns that is not listed still gets a well-formed status line.
const char* ReasonOf(int status) {
    switch (status) {
        case 200: return "OK";
        case 400: return "Bad Request";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 431: return "Request Header Fields Too Large";
        default: return "Status";
    }
}

// Content-Length gives the body's size even when withBody is false, so a HEAD answer announces
// what GET would send; Connection: close matches Run closing each connection after one answer.
std::string Response(int status, const std::string& body, bool withBody) {
    std::string out = "HTTP/1.1 " + std::to_string(status) + " " + ReasonOf(status) + "\r\n";
    out += "Content-Type: text/html; charset=windows-1252\r\nCache-Control: no-store\r\nConnection: close\r\n";
    out += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    if (withBody) out += body;
    return out;
}

// The answer to a whole request head: its request line names the method and the target.
std::string Answer(const std::string& head, const WebPages& pages) {
    // Only the request line counts; every other header field is ignored. For "GET
    // /help/index.php?Game=4 HTTP/1.1", a is 3 and b is 26, so target is "/help/index.php?Game=4".
    const std::string line = head.substr(0, head.find("\r\n"));
    const std::size_t a = line.find(' ');
    const std::size_t b = a == std::string::npos ? a : line.find(' ', a + 1);
    // A request line without two spaces is answered 400 without asking the pages.
    if (a == std::string::npos || b == std::string::npos) return Response(400, {}, false);
    const std::string method = line.substr(0, a);
    const std::string target = line.substr(a + 1, b - a - 1);
    const bool headOnly = method == "HEAD";
    if (method != "GET" && !headOnly) return Response(405, {}, false);
    const std::size_t q = target.find('?');
    // With q at 15 in the example above, the path is "/help/index.php" and the query "Game=4",
    // passed on still encoded; an empty callback makes every target a 404.
    const WebReply reply =
        pages ? pages(target.substr(0, q), q == std::string::npos ? std::string() : target.substr(q + 1)) : WebReply{404, {}};
    return Response(reply.status, reply.body, !headOnly);
}

}  // namespace

// Binds to the loopback address only; with port 0 the system picks one, and getsockname reads it
// back into a, so port_ holds the port actually bound.
DemoWebHost::DemoWebHost(std::uint16_t port, WebPages pages) : pages_(std::move(pages)) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int on = 1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    // A web host started again at once finds its port still held by the last run's closes.
    if (listenFd_ < 0 || ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listenFd_, 16) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &size) != 0) {
        // errno is read before close, which could overwrite it.
        const std::string why = std::strerror(errno);
        if (listenFd_ >= 0) ::close(listenFd_);
        throw std::runtime_error("web host cannot listen on 127.0.0.1 port " + std::to_string(port) + ": " + why);
    }
    port_ = ntohs(a.sin_port);
    // A throwing constructor runs no destructor, so each failure closes what was opened before it.
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) {
        ::close(listenFd_);
        throw std::runtime_error("web host cannot make its wake-up descriptor");
    }
    // The thread starts last, once both descriptors and pages_ are set up for Run.
    thread_ = std::thread([this] { Run(); });
}

// Writing any nonzero count makes the eventfd readable, which ends Run's loop; the write's result
// is not needed.
DemoWebHost::~DemoWebHost() {
    const std::uint64_t one = 1;
    (void)!::write(wakeFd_, &one, sizeof one);
    thread_.join();
    ::close(wakeFd_);
    ::close(listenFd_);
}

std::string DemoWebHost::Address() const { return "http://127.0.0.1:" + std::to_string(port_); }

void DemoWebHost::Run() {
    std::vector<Connection> connections;
    for (;;) {
        // Rebuilt each pass because connections change; entries 0 and 1 are fixed, and connection
        // k sits at fds[k + 2].
        std::vector<pollfd> fds{{wakeFd_, POLLIN, 0}, {listenFd_, POLLIN, 0}};
        for (const Connection& c : connections)
            fds.push_back({c.fd, static_cast<short>(c.answered ? POLLOUT : POLLIN), 0});
        // The one-second timeout lets the idle check run even when no descriptor is ready.
        if (::poll(fds.data(), fds.size(), 1000) < 0 && errno != EINTR) return;
        // The wake is checked first, so a stop wins over pending work.
        if (fds[0].revents & POLLIN) break;
        const Clock::time_point now = Clock::now();
        if (fds[1].revents & POLLIN) {
            const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            // A connection pushed here has no entry in this pass's fds, and the loop below walks
            // fds only, so it is served from the next pass.
            if (fd >= 0 && connections.size() >= kMostConnections)
                ::close(fd);
            else if (fd >= 0)
                connections.push_back({fd, {}, {}, false, now});
        }
        for (std::size_t i = 2; i < fds.size(); ++i) {
            Connection& c = connections[i - 2];
            // POLLHUP and POLLERR also lead to recv, so a closed or failed peer shows as 0 or an
            // error and is closed.
            if (!c.answered && (fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                char buffer[4096];
                const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
                if (n > 0) {
                    c.lastHeard = now;
                    c.in.append(buffer, static_cast<std::size_t>(n));
                    // Bytes after the blank line are ignored: only the head is answered.
                    if (const std::size_t end = c.in.find("\r\n\r\n"); end != std::string::npos) {
                        c.out = Answer(c.in.substr(0, end), pages_);
                        c.answered = true;
                    } else if (c.in.size() > kLongestHead) {
                        // The 431 answer carries no body; the connection then switches to writing
                        // like any answered one.
                        c.out = Response(431, {}, false);
                        c.answered = true;
                    }
                } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                    ::close(c.fd);
                    c.fd = -1;
                    // Skips the send and idle checks for a connection already closed; the erase
                    // below removes it.
                    continue;
                }
            }
            if (c.answered && (fds[i].revents & (POLLOUT | POLLHUP | POLLERR))) {
                // MSG_NOSIGNAL keeps a vanished peer from raising SIGPIPE in this thread.
                const ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
                if (n > 0) {
                    c.lastHeard = now;
                    c.out.erase(0, static_cast<std::size_t>(n));
                } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                    // On a hard send error the rest is dropped, so the check below finds out empty
                    // and closes the connection.
                    c.out.clear();
                }
            }
            // One request a connection: the page is whole once it is sent.
            if ((c.answered && c.out.empty()) || now - c.lastHeard > kIdle) {
                ::close(c.fd);
                c.fd = -1;
            }
        }
        // Removal waits until the pass ends so that connections[i - 2] stays in step with fds
        // throughout it.
        connections.erase(std::remove_if(connections.begin(), connections.end(), [](const Connection& c) { return c.fd < 0; }),
                          connections.end());
    }
    // After a wake, connections still open are closed whether or not their answer was sent.
    for (const Connection& c : connections) ::close(c.fd);
}

}  // namespace demolobby
