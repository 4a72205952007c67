/*
 * Tests the positional sound backends. The OpenAL loopback renders the mix into memory, so pitch,
 * looping, panning, distance and gain can be measured from the samples. The silent backend and the
 * recording backend are checked for which images they accept and what they remember. Sounds are
 * wave images built in memory by Tone or the support PcmWave. Render advances the mix in 10 ms
 * pieces and calls Update before each piece, so sources are fed as a frame loop would feed them.
 */
#include "platform/PositionalSound.h"
#include "platform/PositionalSoundRecording.h"

#include "tests/support/WaveImages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace positional_sound_test {

using platform::PositionalLoopback;
using platform::SoundPoint;

namespace {

// This is the loopback mix rate. A 10 ms piece is kMixRate / 100 = 441 frames, and every sample
// index in these tests is counted at this rate.
constexpr int kMixRate = 44100;

std::span<const std::uint8_t> Span(const test::Bytes& b) { return {b.data(), b.size()}; }

// A 16-bit mono sine of the given pitch and length.
test::Bytes Tone(std::uint32_t rate, double hz, double ms) {
    // For a rate of 11025 and 1000 ms this gives 11025 frames.
    const auto frames = static_cast<std::uint32_t>(rate * ms / 1000);
    test::Bytes samples;
    for (std::uint32_t i = 0; i < frames; ++i) {
        // An amplitude of 16000 stays under the 16-bit limit of 32767. Each sample is then stored
        // low byte first, as wave PCM data is laid out.
        const auto v = static_cast<std::int16_t>(std::lround(16000 * std::sin(2 * std::numbers::pi * hz * i / rate)));
        samples.push_back(static_cast<std::uint8_t>(v & 0xFF));
        samples.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    }
    // Wraps the raw samples in a wave image with a format chunk and a data chunk.
    return test::RiffWave({test::FmtChunk(1, rate, 16), test::Chunk("data", samples)});
}

struct Mix {
    std::vector<std::int16_t> left, right;
};

// Renders ms of the mix in 10 ms pieces, feeding the sources between them as frames would.
Mix Render(PositionalLoopback& loopback, int ms) {
    Mix mix;
    for (int done = 0; done < ms; done += 10) {
        loopback.Sound().Update();
        const std::vector<std::int16_t> piece = loopback.Render(kMixRate / 100);
        // The piece is interleaved stereo, left then right. The condition i + 1 < size drops a
        // trailing odd value instead of reading past the end.
        for (std::size_t i = 0; i + 1 < piece.size(); i += 2) {
            mix.left.push_back(piece[i]);
            mix.right.push_back(piece[i + 1]);
        }
    }
    return mix;
}

double Rms(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to && i < s.size(); ++i) sum += double(s[i]) * s[i];
    // Only samples inside s are summed, but the divisor is the whole requested span. It is clamped
    // to at least 1, so an empty span gives 0 instead of dividing by zero.
    return std::sqrt(sum / double(std::max<std::size_t>(to - from, 1)));
}

// The milliseconds until the last sample that is not (nearly) silent.
double SoundingMs(const std::vector<std::int16_t>& s) {
    std::size_t last = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (std::abs(s[i]) > 200) last = i;
    // Any sample above 200 in magnitude counts as sounding. A signal that is quiet throughout
    // gives 0 ms.
    return 1000.0 * double(last) / kMixRate;
}

class PositionalLoopbackTest : public testing::Test {
protected:
    void SetUp() override {
        loopback = platform::MakeOpenALLoopback(kMixRate);
        // Every test in this fixture is skipped, not failed, when no loopback device can be made.
        if (!loopback) GTEST_SKIP() << "OpenAL Soft has no loopback device here";
        sound = &loopback->Sound();
        // The listener sits at the origin facing -z with +y up, so +x is on its right.
        sound->SetListener({0, 0, 0}, {0, 0, -1}, {0, 1, 0});
    }
    std::unique_ptr<PositionalLoopback> loopback;
    platform::PositionalSound* sound = nullptr;
};

TEST_F(PositionalLoopbackTest, APitchBelowOnePlaysTheToneLower) {
    const auto buffer = sound->LoadBuffer(Span(Tone(11025, 1000, 1000)), "tone");
    EXPECT_EQ(buffer->SampleRate(), 11025u);
    EXPECT_EQ(buffer->DurationMs(), 1000);
    const auto source = sound->CreateSource();
    source->SetPosition({0, 0, -1});
    // A pitch of 10300 / 11025, about 0.934, should turn the 1000 Hz tone into about 934 Hz.
    source->SetPitch(10300.f / 11025.f);
    source->Play(buffer, 1);
    EXPECT_TRUE(source->Playing());
    const Mix mix = Render(*loopback, 600);
    // Rising zero crossings over half a second from 50 ms on.
    const std::size_t from = kMixRate / 20, to = from + kMixRate / 2;
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i) crossings += mix.left[i - 1] < 0 && mix.left[i] >= 0;
    // The crossings over 0.5 s, doubled, give cycles per second: for example, 467 crossings mean
    // 934 Hz.
    EXPECT_NEAR(crossings * 2, 934, 6) << "Hz";
}

TEST_F(PositionalLoopbackTest, LoopsPlayTheSoundThatManyTimesInARow) {
    const auto buffer = sound->LoadBuffer(Span(Tone(11025, 500, 100)), "beep");
    struct Case {
        std::int64_t loops;
        double ms;
    };
    // A 100 ms beep played once should sound for about 100 ms, and three times for about 300 ms,
    // each within 8 ms. By the end of the 600 ms render the source must have stopped.
    for (const Case c : {Case{1, 100}, Case{3, 300}}) {
        const auto source = sound->CreateSource();
        source->Play(buffer, c.loops);
        const Mix mix = Render(*loopback, 600);
        EXPECT_NEAR(SoundingMs(mix.left), c.ms, 8) << c.loops << " loops";
        EXPECT_FALSE(source->Playing());
    }
    // Many loops are fed as they play, and a stop ends them at once.
    const auto source = sound->CreateSource();
    // 100000 loops run far past the 1000 ms rendered.
    source->Play(buffer, 100000);
    Mix mix = Render(*loopback, 1000);
    // The last kMixRate / 10 samples are the final 100 ms of the render.
    EXPECT_GT(Rms(mix.left, mix.left.size() - kMixRate / 10, mix.left.size()), 1000) << "still going after ten loops";
    EXPECT_TRUE(source->Playing());
    source->Stop();
    EXPECT_FALSE(source->Playing());
    mix = Render(*loopback, 100);
    // Measuring starts at sample 882, so the first 20 ms after the stop are not judged.
    EXPECT_LT(Rms(mix.left, kMixRate / 50, mix.left.size()), 50);
}

TEST_F(PositionalLoopbackTest, ASourceOnTheRightIsLouderOnTheRightAndFadesWithDistance) {
    const auto buffer = sound->LoadBuffer(Span(Tone(11025, 440, 500)), "tone");
    struct Case {
        SoundPoint at;
        bool rightLouder;
    };
    double nearLevel = 0;
    for (const Case c : {Case{{5, 0, 0}, true}, Case{{-5, 0, 0}, false}}) {
        const auto source = sound->CreateSource();
        source->SetPosition(c.at);
        source->Play(buffer, 1);
        const Mix mix = Render(*loopback, 300);
        // Levels are taken from 50 ms to 250 ms, frames 2205 to 11025.
        const double left = Rms(mix.left, kMixRate / 20, kMixRate / 4), right = Rms(mix.right, kMixRate / 20, kMixRate / 4);
        if (c.rightLouder) EXPECT_GT(right, 2 * left) << left << " " << right;
        else EXPECT_GT(left, 2 * right) << left << " " << right;
        // After both cases this holds the louder channel of the left-hand source at distance 5.
        nearLevel = std::max(left, right);
        source->Stop();
    }
    // Eight times the reference distance away: about an eighth as loud.
    const auto far = sound->CreateSource();
    far->SetPosition({64, 0, 0});
    far->Play(buffer, 1);
    const Mix mix = Render(*loopback, 300);
    const double farLevel = Rms(mix.right, kMixRate / 20, kMixRate / 4);
    // The expected ratio is 8 / 64 = 0.125 within 0.02. The near sources at distance 5 are inside
    // the reference distance, so they play at full level.
    EXPECT_NEAR(farLevel / nearLevel, 8.0 / 64, 0.02) << "full up to the reference distance of 8";
    // A source at half gain: half as loud.
    far->SetGain(0.5f);
    const Mix half = Render(*loopback, 100);
    // The 500 ms tone is still sounding between 300 and 400 ms, so this piece measures only the
    // gain change, from 20 ms into it.
    EXPECT_NEAR(Rms(half.right, kMixRate / 50, half.right.size()) / farLevel, 0.5, 0.1);
}

TEST(PositionalSilent, PlaysNothingButStillChecksTheImages) {
    const auto sound = platform::MakeSilentPositional();
    const auto buffer = sound->LoadBuffer(Span(test::PcmWave(1, 11025, 16, 11025)), "one second");
    EXPECT_EQ(buffer->DurationMs(), 1000);
    const auto source = sound->CreateSource();
    source->Play(buffer, 3);
    EXPECT_FALSE(source->Playing());
    // The silent backend must still reject a bare four-byte RIFF tag with WaveError.
    EXPECT_THROW(sound->LoadBuffer(Span(test::Bytes{'R', 'I', 'F', 'F'}), "junk"), platform::WaveError);
}

TEST(PositionalRecordingTest, KeepsEveryCallAndEachSourcesState) {
    platform::PositionalRecording sound;
    const auto buffer = sound.LoadBuffer(Span(test::PcmWave(1, 11025, 16, 10)), "Crash");
    auto source = sound.CreateSource();
    source->SetGain(0.8f);
    source->Play(buffer, 2);
    EXPECT_TRUE(source->Playing());
    sound.FinishAll();
    EXPECT_FALSE(source->Playing());
    source.reset();
    // The recording numbers sources from 1 and writes the gain with a comma as the decimal mark.
    // FinishAll leaves no entry, and releasing the handle with reset records the free.
    EXPECT_EQ(sound.Calls(), (std::vector<std::string>{"load Crash", "create 1", "gain 1 0,8", "play 1 Crash x2", "free 1"}));
    EXPECT_TRUE(sound.Live().empty());
    // Sources() keeps each source's state after its handle is freed, while Live() lists none.
    EXPECT_EQ(sound.Sources()[0].Loops, 2);
    EXPECT_THROW(sound.LoadBuffer(Span(test::Bytes{}), "empty"), platform::WaveError);
}

}  // namespace

}  // namespace positional_sound_test
