#include "platform/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>

namespace platform {
namespace {

// Loopback hosts never go through a proxy: a proxy named in the environment for the
// outside world must not swallow requests to a server on this machine.
std::string noProxyList() {
    std::string list = "localhost,127.0.0.1,::1";
    for (const char* name : {"no_proxy", "NO_PROXY"})
        if (const char* value = std::getenv(name); value && *value) {
            list += ",";
            list += value;
            break;
        }
    return list;
}

struct Sink {
    std::string body;
    std::size_t maxBody = 0;
    bool tooLong = false;
};

std::size_t writeBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const std::size_t n = size * count;
    if (n > sink->maxBody - sink->body.size()) {
        sink->tooLong = true;
        return 0;  // ends the transfer with a write error
    }
    sink->body.append(data, n);
    return n;
}

class CurlHttpClient final : public HttpClient {
public:
    explicit CurlHttpClient(HttpLimits limits) : limits_(limits), noProxy_(noProxyList()) {
        static std::once_flag once;
        static CURLcode initResult = CURLE_OK;
        std::call_once(once, [] { initResult = curl_global_init(CURL_GLOBAL_DEFAULT); });
        if (initResult != CURLE_OK)
            throw std::runtime_error(std::string("cannot start libcurl: ") + curl_easy_strerror(initResult));
    }

    HttpReply Get(const std::string& url) override {
        HttpReply reply;
        CURL* curl = curl_easy_init();
        if (!curl) {
            reply.error = "cannot make a libcurl handle for " + url;
            return reply;
        }
        Sink sink;
        sink.maxBody = limits_.maxBody;
        char errors[CURL_ERROR_SIZE] = {};
        // The stall limit: less than one byte a second for that many seconds.
        const long stallSeconds = std::max<long>(1, (limits_.stallTimeoutMs + 999) / 1000);
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits_.connectTimeoutMs));
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, stallSeconds);
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.maxBody));
        curl_easy_setopt(curl, CURLOPT_NOPROXY, noProxy_.c_str());
        curl_easy_setopt(curl, CURLOPT_USERAGENT, "Tavaline");
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errors);
        const CURLcode result = curl_easy_perform(curl);
        if (result == CURLE_OK) {
            reply.ok = true;
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
            reply.body = std::move(sink.body);
        } else if (sink.tooLong || result == CURLE_FILESIZE_EXCEEDED) {
            reply.error = "reply larger than " + std::to_string(limits_.maxBody) + " bytes from " + url;
        } else {
            reply.error = std::string(errors[0] ? errors : curl_easy_strerror(result)) + " (" + url + ")";
        }
        curl_easy_cleanup(curl);
        return reply;
    }

private:
    HttpLimits limits_;
    std::string noProxy_;
};

}  // namespace

std::unique_ptr<HttpClient> MakeCurlHttpClient(HttpLimits limits) { return std::make_unique<CurlHttpClient>(limits); }

}  // namespace platform
