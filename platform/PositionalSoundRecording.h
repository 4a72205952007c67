#pragma once
#include "platform/PositionalSound.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The positional backend of the tests: plays nothing and records everything. Each call is kept
// as a line of text ("load Crash", "create 2", "play 2 Crash x1", "gain 2 0,8", "free 2", ...)
// and each source's state can be read. A sound "plays" until the test ends it with Finish;
// stopping a source, playing another sound on it or freeing it ends it too.
class PositionalRecording final : public PositionalSound {
public:
    struct Source {
        int Id = 0;
        SoundPoint Position;
        float Gain = 1;
        float Pitch = 1;
        std::string Buffer;      // the item of the buffer last played
        std::int64_t Loops = 0;  // the loops it was last played with
        int Plays = 0;           // how often Play was called
        bool Playing = false;
        bool Freed = false;
    };
    struct Listener {
        SoundPoint Position, At, Up;
        int Updates = 0;
    };

    PositionalRecording();
    ~PositionalRecording() override;

    std::shared_ptr<const SoundBuffer> LoadBuffer(std::span<const std::uint8_t> image,
                                                  const std::string& item) override;
    std::unique_ptr<SoundSource> CreateSource() override;
    void SetListener(const SoundPoint& position, const SoundPoint& at, const SoundPoint& up) override;
    void SetMasterGain(float gain) override;
    void Update() override;

    const std::vector<std::string>& Calls() const;
    // The items loaded, in order.
    std::vector<std::string> Loaded() const;
    // Every source made, freed ones too, in the order they were made.
    const std::vector<Source>& Sources() const;
    // The sources not freed yet.
    std::vector<Source> Live() const;
    const Listener& ListenerState() const;
    float MasterGain() const;
    int Updates() const;
    // Every sound comes to its end.
    void FinishAll();

    // What the backend and its sources share (sources may outlive the backend).
    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace platform
