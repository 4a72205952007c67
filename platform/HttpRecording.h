#pragma once
#include "platform/Http.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace platform {

// The HTTP client of the tests: records every address asked for and answers from a
// script, by address, or else from a queue of replies, or else with a failure.
class HttpRecording final : public HttpClient {
public:
    HttpReply Get(const std::string& url) override;

    void AnswerFor(const std::string& url, HttpReply reply) { byUrl_[url] = std::move(reply); }
    void Queue(HttpReply reply) { queue_.push_back(std::move(reply)); }
    static HttpReply Body(std::string body, long status = 200) { return {true, status, std::move(body), {}}; }
    static HttpReply Failure(std::string error) { return {false, 0, {}, std::move(error)}; }

    const std::vector<std::string>& Requests() const { return requests_; }
    void ClearRequests() { requests_.clear(); }

private:
    std::map<std::string, HttpReply> byUrl_;
    std::deque<HttpReply> queue_;
    std::vector<std::string> requests_;
};

}  // namespace platform
