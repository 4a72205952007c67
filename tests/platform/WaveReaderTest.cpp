/*
 * Tests ReadWave on wave images built in memory by the RiffWave, Chunk, FmtChunk and PcmWave
 * helpers. The result's Samples is a view into the image's own data bytes, so the image must
 * outlive it. The cases cover the accepted shapes: one or two channels, 8 or 16 bits, and plain or
 * extensible PCM. They also cover chunk walking past other chunks and pad bytes, in either order
 * of fmt and data. Malformed images must be refused with a WaveError whose message begins with the
 * fault and names the file.
 */
#include "platform/WaveReader.h"

#include "tests/support/WaveImages.h"

#include <gtest/gtest.h>

namespace wave_reader_test {

using platform::ReadWave;
using platform::WaveError;
using test::Bytes;
using test::Chunk;
using test::FmtChunk;
using test::RiffWave;

namespace {

// Wraps the vector as the read-only byte span ReadWave takes, without copying the bytes.
std::span<const std::uint8_t> Span(const Bytes& b) { return {b.data(), b.size()}; }

TEST(WaveReader, ReadsPcmOfEveryTakenShape) {
    struct Case {
        std::uint16_t channels, bits;
        std::uint32_t rate, frames;
    };
    const Case cases[] = {{1, 8, 8000, 5}, {2, 8, 11025, 3}, {1, 16, 22050, 7}, {2, 16, 44100, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " x " << c.bits << " bits");
        const Bytes image = test::PcmWave(c.channels, c.rate, c.bits, c.frames);
        const auto w = ReadWave(Span(image));
        EXPECT_EQ(w.Channels, c.channels);
        EXPECT_EQ(w.BitsPerSample, c.bits);
        EXPECT_EQ(w.SampleRate, c.rate);
        EXPECT_EQ(w.FrameCount(), c.frames);
        // Frames times channels times bytes per sample; for example, 4 frames of 16-bit stereo
        // give 4 × 2 × 2 = 16 bytes.
        ASSERT_EQ(w.Samples.size(), c.frames * c.channels * c.bits / 8u);
        // A view of the image's own data bytes: 44 bytes of headers, then the samples.
        EXPECT_EQ(w.Samples.data(), image.data() + 44);
        EXPECT_EQ(w.Samples[0], 1);
    }
}

// The three-byte LIST chunk is followed by one pad byte before data. Data also comes before fmt,
// so the reader must keep the data chunk until fmt is found. An empty junk chunk lies between
// them.
TEST(WaveReader, SkipsOtherChunksPadBytesAndTakesDataBeforeFmt) {
    const Bytes samples = {10, 20, 30, 40};
    const Bytes image = RiffWave({Chunk("LIST", {'a', 'b', 'c'}),  // odd: one pad byte follows
                                  Chunk("data", samples), Chunk("junk", {}), FmtChunk(1, 8000, 16)});
    const auto w = ReadWave(Span(image));
    EXPECT_EQ(w.BitsPerSample, 16);
    EXPECT_EQ(Bytes(w.Samples.begin(), w.Samples.end()), samples);
}

// A 16-bit stereo frame is 4 bytes, so 5 data bytes give 1 frame and the fifth byte is dropped.
// The 7 bytes added after the image are too few for an 8-byte chunk header, so the read passes
// only if the walk stops once fmt and data are both found.
TEST(WaveReader, DropsALastFrameCutShortAndStopsOnceBothChunksAreFound) {
    // Five bytes of 16-bit stereo: one whole frame; then garbage that is never read.
    Bytes image = RiffWave({FmtChunk(2, 8000, 16), Chunk("data", {1, 2, 3, 4, 5})});
    image.insert(image.end(), {'x', 'y', 'z', 0xFF, 0xFF, 0xFF, 0xFF});
    const auto w = ReadWave(Span(image));
    EXPECT_EQ(w.FrameCount(), 1u);
    EXPECT_EQ(w.Samples.size(), 4u);
}

// An fmt body in the extensible layout, longer than the plain 16 bytes; its 4 data bytes of 16-bit
// mono give 2 frames.
TEST(WaveReader, TakesExtensiblePcm) {
    const Bytes fmt = {0xFE, 0xFF, 1, 0, 0x40, 0x1F, 0, 0, 0x80, 0x3E, 0, 0, 2, 0, 16, 0,  // mono 8000 Hz 16 bits
                       22, 0, 16, 0, 4, 0, 0, 0,  // extra size, valid bits, speaker mask
                       1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    const Bytes image = RiffWave({Chunk("fmt ", fmt), Chunk("data", {0, 0, 1, 1})});
    const auto w = ReadWave(Span(image));
    EXPECT_EQ(w.FrameCount(), 2u);
    EXPECT_EQ(w.BitsPerSample, 16);
}

// At 8000 Hz, 8001 frames last 1000.125 ms, which is rounded up to 1001 rather than down to 1000.
TEST(WaveReader, DurationIsRoundedUp) {
    const Bytes image = test::PcmWave(1, 8000, 8, 8001);
    EXPECT_EQ(ReadWave(Span(image)).DurationMs(), 1001);
}

TEST(WaveReader, RefusesMalformedImagesWithAClearMessage) {
    struct Bad {
        const char* name;
        Bytes bytes;
        const char* fault;
    };
    // Byte 8 follows "RIFF" and the 4-byte size and starts the form type, so changing it leaves a
    // RIFF image that is not a WAVE form.
    Bytes notWave = test::PcmWave(1, 8000, 8, 2);
    notWave[8] = 'A';
    // The size 0xFFFFFFFF in the LIST case would overflow the offset if added to it, yet must
    // still be caught as running past the end. A 14-byte fmt chunk is shorter than the 16 bytes
    // the PCM fields take.
    const Bad cases[] = {
        {"empty image", {}, "Truncated wave image"},
        {"RIFF without its size", {'R', 'I', 'F', 'F', 1, 0}, "Truncated wave image"},
        {"not a WAVE form", notWave, "Not a wave image"},
        {"no chunks at all", RiffWave({}), "Incomplete wave image"},
        {"no data chunk", RiffWave({FmtChunk(1, 8000, 8)}), "Incomplete wave image"},
        {"no fmt chunk", RiffWave({Chunk("data", {1, 2})}), "Incomplete wave image"},
        {"chunk header cut short", RiffWave({FmtChunk(1, 8000, 8), Bytes{'d', 'a', 't'}}), "Truncated wave image"},
        {"data longer than the image", RiffWave({FmtChunk(1, 8000, 8), Bytes{'d', 'a', 't', 'a', 9, 0, 0, 0, 1, 2}}),
         "Truncated wave image"},
        {"chunk size that would wrap", RiffWave({FmtChunk(1, 8000, 8), Bytes{'L', 'I', 'S', 'T', 0xFF, 0xFF, 0xFF, 0xFF}}),
         "Truncated wave image"},
        {"fmt chunk of 14 bytes", RiffWave({Chunk("fmt ", Bytes(14, 1)), Chunk("data", {1, 2})}),
         "Truncated wave image"},
        {"float samples", RiffWave({FmtChunk(1, 8000, 32, 3), Chunk("data", Bytes(8))}), "Unsupported wave format"},
        {"compressed samples", RiffWave({FmtChunk(1, 8000, 4, 2), Chunk("data", Bytes(8))}),
         "Unsupported wave format"},
        {"24-bit samples", RiffWave({FmtChunk(1, 8000, 24), Chunk("data", Bytes(6))}), "Unsupported wave format"},
        {"three channels", RiffWave({FmtChunk(3, 8000, 8), Chunk("data", Bytes(6))}), "Unsupported wave format"},
        {"no channels", RiffWave({FmtChunk(0, 8000, 8, 1, 1), Chunk("data", Bytes(6))}), "Unsupported wave format"},
        {"sample rate 0", RiffWave({FmtChunk(1, 0, 8), Chunk("data", Bytes(6))}), "Unsupported wave format"},
        {"block align that does not fit", RiffWave({FmtChunk(2, 8000, 16, 1, 2), Chunk("data", Bytes(8))}),
         "Unsupported wave format"},
    };
    // ADD_FAILURE is reached only when ReadWave returns. A thrown message must start with the
    // case's fault and contain the function name and the file name passed as the second argument.
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            (void)ReadWave(Span(c.bytes), "beep.wav");
            ADD_FAILURE() << "accepted";
        } catch (const WaveError& e) {
            const std::string what = e.what();
            EXPECT_EQ(what.rfind(c.fault, 0), 0u) << what;
            EXPECT_NE(what.find("in ReadWave (beep.wav: "), std::string::npos) << what;
        }
    }
}

TEST(WaveReader, EveryProperPrefixOfAnImageIsRefused) {
    // The data chunk comes last and is even, so any cut leaves it incomplete or absent.
    const Bytes image = RiffWave({Chunk("LIST", {'x'}), FmtChunk(2, 8000, 16), Chunk("data", Bytes(16, 7))});
    // The whole image must read first, so each refusal below comes from the cut alone.
    ASSERT_NO_THROW((void)ReadWave(Span(image)));
    // n runs from 0 to size − 1, so every cut is a proper prefix, down to the empty image.
    for (std::size_t n = 0; n < image.size(); ++n) {
        SCOPED_TRACE(n);
        // A copy of exactly n bytes, so the sanitizer sees any read beyond them.
        const Bytes prefix(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_THROW((void)ReadWave(Span(prefix)), WaveError);
    }
}

}  // namespace

}  // namespace wave_reader_test
