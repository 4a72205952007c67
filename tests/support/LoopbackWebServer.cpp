/*
 * Serves scripted pages over HTTP/1.0 on loopback from one background thread. The constructor
 * opens the listening socket and a wake-up pipe, then starts the thread. Run polls both and serves
 * each accepted connection to the end before accepting the next. It returns when the destructor
 * writes to the pipe. Page and Requests share the page map and request list with the thread under
 * the mutex.
 */
#include "tests/support/LoopbackWebServer.h"

#include "tests/support/LoopbackListen.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace test {

LoopbackWebServer::LoopbackWebServer() {
    listen_ = ListenOnLoopback(port_, "loopback web server");
    // A constructor that throws runs no destructor, so the listening socket is closed here.
    if (::pipe2(wake_, O_CLOEXEC) != 0) {
        ::close(listen_);
        throw std::runtime_error("loopback web server cannot make its wake-up pipe");
    }
    thread_ = std::thread([this] { Run(); });
}

LoopbackWebServer::~LoopbackWebServer() {
    const char byte = 0;
    (void)!::write(wake_[1], &byte, 1);
    thread_.join();
    ::close(listen_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

std::string LoopbackWebServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackWebServer::Page(const std::string& path, const std::string& body, const std::string& type) {
    std::lock_guard lock(mutex_);
    pages_[path] = {body, type};
}

std::vector<std::string> LoopbackWebServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void LoopbackWebServer::Run() {
    for (;;) {
        pollfd fds[2] = {{listen_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) continue;
        // The listener is non-blocking, so a client that left before accept only sends the loop
        // back to poll.
        const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        Serve(fd);
        ::close(fd);
    }
}

void LoopbackWebServer::Serve(int fd) {
    // The request head, read until its blank line; a client that says nothing for 5 s is
    // dropped, so a stuck connection never holds the server.
    std::string head;
    // The 64 KiB cap stops an endless head; a head cut there is still parsed.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) return;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        head.append(buffer, static_cast<std::size_t>(n));
    }
    const std::size_t methodEnd = head.find(' ');
    // For "GET /a?b=1 HTTP/1.1" the target is "/a?b=1" and the path "/a". A head with fewer than
    // two spaces gets no reply and is not recorded.
    const std::size_t targetEnd = methodEnd == std::string::npos ? std::string::npos : head.find(' ', methodEnd + 1);
    if (targetEnd == std::string::npos) return;
    const std::string target = head.substr(methodEnd + 1, targetEnd - methodEnd - 1);
    const std::string path = target.substr(0, target.find('?'));

    std::string status = "404 Not Found", body = "<html><body>not here</body></html>", type = "text/html";
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(target);
        if (const auto it = pages_.find(path); it != pages_.end()) {
            status = "200 OK";
            body = it->second.first;
            type = it->second.second;
        }
    }
    const std::string reply = "HTTP/1.0 " + status + "\r\nContent-Type: " + type +
                              "\r\nCache-Control: no-store\r\nContent-Length: " + std::to_string(body.size()) +
                              "\r\nConnection: close\r\n\r\n" + body;
    std::size_t sent = 0;
    while (sent < reply.size()) {
        // MSG_NOSIGNAL keeps a vanished peer from raising SIGPIPE; a failed send drops the rest of
        // the reply.
        const ssize_t n = ::send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

}  // namespace test
