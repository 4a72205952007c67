#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test {

// A small HTTP/1.0 server on 127.0.0.1 with an ephemeral port, on its own thread, for the
// web-view tests: it serves the pages it was given by path (the query is ignored), 404 for
// any other path, and records every request line. All calls are thread-safe.
class LoopbackWebServer {
public:
    LoopbackWebServer();
    ~LoopbackWebServer();
    LoopbackWebServer(const LoopbackWebServer&) = delete;
    LoopbackWebServer& operator=(const LoopbackWebServer&) = delete;

    std::uint16_t Port() const { return port_; }
    // "http://127.0.0.1:PORT" + path.
    std::string Url(const std::string& path) const;
    // Serves body (text/html unless said otherwise) at path, which starts with "/".
    void Page(const std::string& path, const std::string& body, const std::string& type = "text/html");
    // The request targets in the order they came ("/page.html?Rand=1").
    std::vector<std::string> Requests() const;

private:
    void Run();
    void Serve(int fd);

    int listen_ = -1;
    int wake_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    mutable std::mutex mutex_;
    std::map<std::string, std::pair<std::string, std::string>> pages_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

}  // namespace test
