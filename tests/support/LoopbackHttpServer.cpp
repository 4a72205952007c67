/*
 * Runs a small HTTP server on a loopback port on its own thread. It answers one request per
 * connection from replies set per path, and records every complete request. Run polls the wake
 * eventfd, the listener and each connection. Serve parses a request once its head and body have
 * arrived, picks the reply and fills the connection's output. SetReply and Requests share replies_
 * and requests_ with the thread under mutex_. The destructor sets stopping_, then wakes and joins
 * the thread.
 */
#include "tests/support/LoopbackHttpServer.h"

#include "tests/support/LoopbackListen.h"

#include <algorithm>
#include <cstdlib>
#include <cctype>
#include <cerrno>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace test {

namespace {

// A head growing past this without its blank line is answered with 431.
constexpr std::size_t kLongestHead = 64 * 1024;

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Strips spaces and tabs at both ends; a value that is all blanks becomes empty.
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// Status codes not listed get the generic reason "Status".
const char* reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer() {
    listenFd_ = ListenOnLoopback(port_, "loopback HTTP server");
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // The listening socket is closed here because the destructor does not run when the constructor
    // throws.
    if (wakeFd_ < 0) {
        ::close(listenFd_);
        throw std::runtime_error("loopback HTTP server cannot make its wake-up descriptor");
    }
    thread_ = std::thread([this] { Run(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // stopping_ is set before the wake write, so Run sees it at its check right after poll
        // returns.
        stopping_ = true;
    }
    const std::uint64_t one = 1;
    (void)!::write(wakeFd_, &one, sizeof one);
    thread_.join();
    ::close(wakeFd_);
    ::close(listenFd_);
}

std::string LoopbackHttpServer::HostAndPort() const { return "127.0.0.1:" + std::to_string(port_); }

std::string LoopbackHttpServer::Url(const std::string& path) const { return "http://" + HostAndPort() + path; }

void LoopbackHttpServer::SetReply(const std::string& path, Reply reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    // This replaces any earlier reply for the path and only affects requests parsed afterwards.
    replies_[path] = std::move(reply);
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::size_t LoopbackHttpServer::RequestCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_.size();
}

void LoopbackHttpServer::Run() {
    // The connections are only touched by this thread, so they are kept outside the lock.
    std::vector<Connection> connections;
    for (;;) {
        std::vector<pollfd> fds{{wakeFd_, POLLIN, 0}, {listenFd_, POLLIN, 0}};
        for (const Connection& c : connections) {
            short events = 0;
            // Once a connection is answered it stops asking for input. A hang-up still shows as
            // POLLHUP, so a stalled connection closes when its peer goes away.
            if (!c.answered) events |= POLLIN;
            if (!c.out.empty()) events |= POLLOUT;
            fds.push_back({c.fd, events, 0});
        }
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) break;
        }
        if (fds[1].revents & POLLIN) {
            const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd >= 0) {
                Connection c;
                c.fd = fd;
                // The new connection is added at the end, so fds[i] still matches connections[i -
                // 2] in the loop below. It is first polled in the next round.
                connections.push_back(std::move(c));
            }
        }
        for (std::size_t i = 2; i < fds.size(); ++i) {
            Connection& c = connections[i - 2];
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
                char buffer[4096];
                // The socket is non-blocking (from accept4), so recv returns at once.
                const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
                if (n > 0) {
                    // Bytes arriving after the answer are read and dropped.
                    if (!c.answered) {
                        c.in.append(buffer, static_cast<std::size_t>(n));
                        Serve(c);
                    }
                } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                    ::close(c.fd);
                    c.fd = -1;
                    // A closed connection skips the write and close steps; it is removed by the
                    // erase after the loop.
                    continue;
                }
            }
            if ((fds[i].revents & POLLOUT) && !c.out.empty()) {
                const ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
                if (n > 0) c.out.erase(0, static_cast<std::size_t>(n));
                else if (errno != EAGAIN && errno != EINTR) c.out.clear();
            }
            // One request a connection: closing it ends a body without a length.
            if (c.answered && !c.stalled && c.out.empty()) {
                ::close(c.fd);
                c.fd = -1;
            }
        }
        // Closed connections are removed only after the loop, so the indices stay aligned while it
        // runs.
        connections.erase(std::remove_if(connections.begin(), connections.end(),
                                         [](const Connection& c) { return c.fd < 0; }),
                          connections.end());
    }
    for (Connection& c : connections) ::close(c.fd);
}

void LoopbackHttpServer::Serve(Connection& c) {
    // Serve runs again on every read with the whole c.in, so a partial head just waits for more
    // bytes.
    const auto end = c.in.find("\r\n\r\n");
    if (end == std::string::npos) {
        if (c.in.size() > kLongestHead) {
            c.answered = true;
            c.out = "HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        }
        return;
    }
    Request request;
    std::size_t at = 0;
    bool first = true;
    while (at < end) {
        std::size_t eol = c.in.find("\r\n", at);
        // The end of the line is clamped to the head's end, so the last line stops at the blank
        // line.
        if (eol == std::string::npos || eol > end) eol = end;
        const std::string line = c.in.substr(at, eol - at);
        at = eol + 2;
        if (first) {
            first = false;
            const auto a = line.find(' ');
            // The request line splits on its first two spaces. "GET /a?b=1 HTTP/1.1" gives method
            // GET, target "/a?b=1", path "/a" and query "b=1". A line with no space is all method,
            // with an empty target.
            const auto b = line.find(' ', a == std::string::npos ? a : a + 1);
            request.method = line.substr(0, a);
            if (a != std::string::npos) request.target = line.substr(a + 1, b == std::string::npos ? b : b - a - 1);
            const auto q = request.target.find('?');
            request.path = request.target.substr(0, q);
            if (q != std::string::npos) request.query = request.target.substr(q + 1);
            continue;
        }
        const auto colon = line.find(':');
        // Header names are lowercased and values trimmed; a repeated header keeps its last value.
        if (colon != std::string::npos) request.headers[lower(line.substr(0, colon))] = trim(line.substr(colon + 1));
    }
    if (const auto length = request.headers.find("content-length"); length != request.headers.end()) {
        // A Content-Length that is not a number parses as 0, which means an empty body.
        const std::size_t size = std::strtoul(length->second.c_str(), nullptr, 10);
        // For example, with the blank line at offset 30 and a length of 5, the request is complete
        // at 39 bytes.
        if (c.in.size() < end + 4 + size) return;  // the rest of the body is still coming
        request.body = c.in.substr(end + 4, size);
    }
    // A path with no reply set gets status 404.
    Reply reply{404, {}};
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Every complete request is recorded, including those answered with a stall or an
        // immediate close.
        requests_.push_back(request);
        if (const auto it = replies_.find(request.path); it != replies_.end()) reply = it->second;
    }
    c.answered = true;
    switch (reply.kind) {
        case Reply::Kind::Stall:
            c.stalled = true;
            return;
        case Reply::Kind::CloseAtOnce:
            // With answered set and nothing in c.out, Run closes the connection in this same
            // round.
            return;  // nothing to send: the connection closes
        case Reply::Kind::Whole:
        case Reply::Kind::NoLength:
            break;
    }
    c.out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) + "\r\n";
    c.out += "Content-Type: " + reply.contentType + "\r\nConnection: close\r\n";
    // NoLength leaves out Content-Length. The client reads the body until Run closes the
    // connection once c.out has drained.
    if (reply.kind == Reply::Kind::Whole) c.out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    c.out += "\r\n" + reply.body;
}

}  // namespace test
