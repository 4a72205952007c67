/*
 * Records each play and stop request in order; a play counts as Busy while an earlier play has not
 * been ended by Finish or StopAll. An image ReadWave refuses throws before anything is recorded.
 * Started filters the record down to the plays that began.
 */
#include "platform/SoundRecording.h"

#include "platform/WaveReader.h"

namespace platform {

PlayResult SoundRecording::PlayWave(std::span<const std::uint8_t> image, const std::string& item) {
    // Checked as the real backend checks it, so a test sees the same refusals.
    (void)ReadWave(image, item);
    Request r;
    r.kind = Request::Kind::Play;
    r.item = item;
    r.image.assign(image.begin(), image.end());
    // A Busy play still leaves playing_ set and is recorded, so two plays in a row give Started,
    // then Busy.
    r.result = playing_ ? PlayResult::Busy : PlayResult::Started;
    playing_ = true;
    requests_.push_back(std::move(r));
    return requests_.back().result;
}

void SoundRecording::StopAll() {
    playing_ = false;
    Request r;
    r.kind = Request::Kind::Stop;
    requests_.push_back(std::move(r));
}

std::vector<std::string> SoundRecording::Started() const {
    std::vector<std::string> items;
    for (const Request& r : requests_)
        if (r.kind == Request::Kind::Play && r.result == PlayResult::Started) items.push_back(r.item);
    return items;
}

}  // namespace platform
