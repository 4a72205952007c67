#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test {

// A small HTTP/1.1 server on 127.0.0.1 with an ephemeral port, on its own thread: it
// records every request and answers each from a script by path (the target without its
// query), one request a connection. All calls are thread-safe.
class LoopbackHttpServer {
public:
    struct Reply {
        int status = 200;
        std::string body;
        std::string contentType = "text/html";
        enum class Kind {
            Whole,       // status line, headers with the length, the body
            NoLength,    // no length header: the body ends with the connection
            Stall,       // the request is read and never answered
            CloseAtOnce  // the connection closes without a reply
        } kind = Kind::Whole;
    };

    struct Request {
        std::string method;
        std::string target;  // as it came: path and query, still encoded
        std::string path;    // the target before "?"
        std::string query;   // after "?", still encoded
        std::map<std::string, std::string> headers;  // names in lower case
        std::string body;  // as many bytes as Content-Length says
    };

    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    std::uint16_t Port() const { return port_; }
    // "127.0.0.1:" and the port: the host part of this server's addresses.
    std::string HostAndPort() const;
    // "http://127.0.0.1:port" followed by the path.
    std::string Url(const std::string& path) const;

    // The reply for a path; paths without one get 404 and an empty body.
    void SetReply(const std::string& path, Reply reply);
    void SetBody(const std::string& path, std::string body) { SetReply(path, Reply{200, std::move(body)}); }

    std::vector<Request> Requests() const;
    std::size_t RequestCount() const;

private:
    struct Connection {
        int fd = -1;
        std::string in;
        std::string out;
        bool answered = false;
        bool stalled = false;
    };

    void Run();
    void Serve(Connection& c);

    int listenFd_ = -1;
    int wakeFd_ = -1;
    std::uint16_t port_ = 0;
    mutable std::mutex mutex_;
    bool stopping_ = false;
    std::map<std::string, Reply> replies_;
    std::vector<Request> requests_;
    std::thread thread_;
};

}  // namespace test
