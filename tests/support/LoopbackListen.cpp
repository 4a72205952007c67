/*
 * Opens loopback TCP sockets for the test servers. ListenOnLoopback binds port 0 so the system
 * picks a free port, reads the port back with getsockname and hands over the listening socket.
 * ClosedLoopbackPort binds the same way, then closes the socket and returns the port number, which
 * has no listener.
 */
#include "tests/support/LoopbackListen.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace test {

int ListenOnLoopback(std::uint16_t& port, const char* who) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 8) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        // errno is saved before close runs, since close may overwrite it, so the message names the
        // step that failed.
        const int error = errno;
        if (fd >= 0) ::close(fd);
        throw std::runtime_error(std::string(who) + " cannot listen: " + std::strerror(error));
    }
    port = ntohs(a.sin_port);
    return fd;
}

std::uint16_t ClosedLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

}  // namespace test
