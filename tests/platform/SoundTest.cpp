/*
 * Tests the one-sound-at-a-time sound interface in three backends. A recording keeps every
 * request, a silent backend plays nothing but still validates images, and OpenAL runs on its null
 * output. A play asked for while a sound is playing is refused as Busy rather than queued or
 * mixed. Finishing the sound, or StopAll, makes room again. A malformed wave image throws
 * WaveError before anything is recorded or stopped.
 */
#include "platform/Sound.h"
#include "platform/SoundRecording.h"

#include "tests/support/WaveImages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace sound_test {

using platform::PlayResult;
using platform::SoundRecording;
using platform::WaveError;

namespace {

std::span<const std::uint8_t> Span(const test::Bytes& b) { return {b.data(), b.size()}; }

// OpenAL Soft's output without a sound card: it keeps time as a device would, so the
// real backend can be tested anywhere and never makes a noise. It must be chosen before
// the library's first call in the process.
void UseNullAudioOutput() { setenv("ALSOFT_DRIVERS", "null", 1); }

// Polls every 2 ms for up to 30 seconds, then checks once more at the deadline, so a condition
// that turns true at the last moment still counts.
template <class Pred>
bool WaitFor(Pred pred) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return pred();
}

TEST(SoundRecording, ASoundStartedWhileAnotherPlaysIsNotPlayed) {
    SoundRecording sound;
    const auto beep = test::PcmWave(1, 8000, 8, 4);
    EXPECT_EQ(sound.PlayWave(Span(beep), "first"), PlayResult::Started);
    EXPECT_TRUE(sound.IsPlaying());
    EXPECT_EQ(sound.PlayWave(Span(beep), "second"), PlayResult::Busy);
    sound.Finish();
    EXPECT_EQ(sound.PlayWave(Span(beep), "third"), PlayResult::Started);
    sound.StopAll();
    EXPECT_FALSE(sound.IsPlaying());
    EXPECT_EQ(sound.PlayWave(Span(beep), "fourth"), PlayResult::Started);

    // Started lists only the plays that were accepted. Requests holds five entries with the stop
    // at index 3, and entry 0 keeps the image bytes it was given.
    EXPECT_EQ(sound.Started(), (std::vector<std::string>{"first", "third", "fourth"}));
    ASSERT_EQ(sound.Requests().size(), 5u);
    EXPECT_EQ(sound.Requests()[3].kind, SoundRecording::Request::Kind::Stop);
    EXPECT_EQ(sound.Requests()[0].image, beep);
}

TEST(SoundRecording, ABadImageRaisesAndIsNotRecorded) {
    SoundRecording sound;
    const test::Bytes junk = {'R', 'I', 'F', 'F'};
    EXPECT_THROW(sound.PlayWave(Span(junk), "junk"), WaveError);
    // A rejected image leaves no request behind and starts nothing.
    EXPECT_TRUE(sound.Requests().empty());
    EXPECT_FALSE(sound.IsPlaying());
}

TEST(SilentSound, PlaysNothingButStillChecksTheImage) {
    auto sound = platform::MakeSilentSound();
    const auto beep = test::PcmWave(2, 8000, 16, 4);
    // The silent backend answers every valid play with NoDevice, yet the empty image below still
    // throws.
    EXPECT_EQ(sound->PlayWave(Span(beep), "beep"), PlayResult::NoDevice);
    EXPECT_FALSE(sound->IsPlaying());
    sound->StopAll();
    EXPECT_THROW(sound->PlayWave(Span(test::Bytes{}), "empty"), WaveError);
}

TEST(OpenALSound, AMissingDeviceGivesTheSilentBackend) {
    UseNullAudioOutput();
    // An output device that does not exist still yields a backend, which then answers each play
    // with NoDevice.
    auto sound = platform::MakeOpenALSound("no such output device");
    ASSERT_NE(sound, nullptr);
    const auto beep = test::PcmWave(1, 8000, 8, 80);
    EXPECT_EQ(sound->PlayWave(Span(beep), "beep"), PlayResult::NoDevice);
    EXPECT_FALSE(sound->IsPlaying());
}

TEST(OpenALSound, PlaysInTheBackgroundAndNeverInterrupts) {
    UseNullAudioOutput();
    auto sound = platform::MakeOpenALSound();
    const auto beep = test::PcmWave(2, 22050, 16, 2205);  // 100 ms
    const PlayResult first = sound->PlayWave(Span(beep), "beep");
    if (first == PlayResult::NoDevice) GTEST_SKIP() << "OpenAL Soft has no null output here";
    ASSERT_EQ(first, PlayResult::Started);
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_EQ(sound->PlayWave(Span(beep), "beep again"), PlayResult::Busy);

    // Waits for the 100 ms beep to end by itself, after which a new sound must start.
    ASSERT_TRUE(WaitFor([&] { return !sound->IsPlaying(); }));
    const auto click = test::PcmWave(1, 8000, 8, 8000);  // one second
    EXPECT_EQ(sound->PlayWave(Span(click), "click"), PlayResult::Started);
    // StopAll ends the one-second click at once, so the next play starts instead of being Busy.
    sound->StopAll();
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_EQ(sound->PlayWave(Span(beep), "beep"), PlayResult::Started);
}

TEST(OpenALSound, ABadImageRaisesAndLeavesThePlayingSound) {
    UseNullAudioOutput();
    auto sound = platform::MakeOpenALSound();
    const auto tone = test::PcmWave(1, 8000, 8, 8000);
    const PlayResult first = sound->PlayWave(Span(tone), "tone");
    if (first == PlayResult::NoDevice) GTEST_SKIP() << "OpenAL Soft has no null output here";
    test::Bytes cut = tone;
    // The image is now one byte short of the one just accepted, so that difference alone makes it
    // invalid. The throw must leave the tone playing.
    cut.resize(cut.size() - 1);
    EXPECT_THROW(sound->PlayWave(Span(cut), "cut"), WaveError);
    EXPECT_TRUE(sound->IsPlaying());
}

}  // namespace

}  // namespace sound_test
