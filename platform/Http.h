#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// What one GET came to: the reply body whatever the HTTP status, or why there is none.
struct HttpReply {
    bool ok = false;
    long status = 0;      // the HTTP status of a reply
    std::string body;     // the bytes as they came
    std::string error;    // for a failed request: what went wrong, fit for a log line
};

// The bounds of one request. A transfer that receives nothing for the stall time fails,
// however long the whole takes; a body longer than MaxBody fails rather than being cut.
struct HttpLimits {
    std::int32_t connectTimeoutMs = 15000;
    std::int32_t stallTimeoutMs = 15000;
    std::size_t maxBody = std::size_t(1) << 20;
};

// Blocking GET requests of "http://" and "https://" addresses, on the calling thread.
// Redirects are not followed: a redirect is a reply like any other.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    [[nodiscard]] virtual HttpReply Get(const std::string& url) = 0;
};

// libcurl. Loopback addresses never go through a proxy that the environment names.
std::unique_ptr<HttpClient> MakeCurlHttpClient(HttpLimits limits = {});

}  // namespace platform
