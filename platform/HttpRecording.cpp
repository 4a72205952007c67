#include "platform/HttpRecording.h"

namespace platform {

HttpReply HttpRecording::Get(const std::string& url) {
    requests_.push_back(url);
    if (const auto it = byUrl_.find(url); it != byUrl_.end()) return it->second;
    if (!queue_.empty()) {
        HttpReply reply = std::move(queue_.front());
        queue_.pop_front();
        return reply;
    }
    return Failure("no reply scripted for " + url);
}

}  // namespace platform
