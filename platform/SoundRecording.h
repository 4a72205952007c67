#pragma once
#include "platform/Sound.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The sound backend of the tests: records every request and keeps a sound "playing"
// until the test calls Finish, so the one-at-a-time rule can be checked exactly.
class SoundRecording final : public Sound {
public:
    struct Request {
        enum class Kind { Play, Stop } kind = Kind::Play;
        std::string item;                 // the name the caller gave, for a play
        std::vector<std::uint8_t> image;  // the bytes asked to play
        PlayResult result = PlayResult::Started;
    };

    PlayResult PlayWave(std::span<const std::uint8_t> image, const std::string& item) override;
    void StopAll() override;
    bool IsPlaying() override { return playing_; }

    // The playing sound comes to its end.
    void Finish() { playing_ = false; }
    const std::vector<Request>& Requests() const { return requests_; }
    // The items of the requests that started a sound, in order.
    std::vector<std::string> Started() const;
    void ClearRequests() { requests_.clear(); }

private:
    bool playing_ = false;
    std::vector<Request> requests_;
};

}  // namespace platform
