#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace demolobby {

// What the web host answers to one request: an HTML page in Windows-1252, the client's own
// text, or a status without one.
struct WebReply {
    int status = 200;
    std::string body;
};

// The page of a request: its path and its query as they came (still percent-encoded).
using WebPages = std::function<WebReply(const std::string& path, const std::string& query)>;

// The demo lobby's web host on 127.0.0.1, on its own thread: it answers GET (and HEAD)
// requests from Pages, one request a connection, so the pages the lobby opens in its web
// views have something to show. A request head is read up to 16 KiB; a connection that says
// nothing for 10 seconds is closed, and at most 32 are served at once.
class DemoWebHost {
public:
    // Listens on 127.0.0.1:port (0: a port the system picks); throws when it cannot.
    DemoWebHost(std::uint16_t port, WebPages pages);
    ~DemoWebHost();
    DemoWebHost(const DemoWebHost&) = delete;
    DemoWebHost& operator=(const DemoWebHost&) = delete;

    std::uint16_t Port() const { return port_; }
    // "http://127.0.0.1:" and the port: the web host the logon reply names.
    std::string Address() const;

private:
    void Run();

    const WebPages pages_;
    int listenFd_ = -1;
    int wakeFd_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
};

}  // namespace demolobby
