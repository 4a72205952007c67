/*
 * Assembles RIFF WAVE images in memory. Chunk frames a body with its id and little-endian size.
 * FmtChunk fills a format chunk, RiffWave wraps chunks under the RIFF header, and PcmWave joins a
 * format chunk with counting sample bytes.
 */
#include "tests/support/WaveImages.h"

namespace test {
namespace {

void Put16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

}  // namespace

Bytes Chunk(const std::string& id, const Bytes& body, bool pad) {
    Bytes b(id.begin(), id.end());
    Put32(b, static_cast<std::uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    // The size field keeps the odd length; only the pad byte moves the next chunk to an even
    // offset.
    if (pad && body.size() % 2 == 1) b.push_back(0);
    return b;
}

Bytes FmtChunk(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, std::uint16_t formatTag,
               std::uint16_t blockAlign) {
    // Stereo 16-bit gives 2*16/8 = 4 bytes per frame.
    if (blockAlign == 0) blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    Bytes body;
    Put16(body, formatTag);
    Put16(body, channels);
    Put32(body, rate);
    // Byte rate: 44100 Hz at block align 4 gives 176400.
    Put32(body, rate * blockAlign);
    Put16(body, blockAlign);
    Put16(body, bits);
    return Chunk("fmt ", body);
}

Bytes RiffWave(std::initializer_list<Bytes> chunks) {
    Bytes rest = {'W', 'A', 'V', 'E'};
    for (const Bytes& c : chunks) rest.insert(rest.end(), c.begin(), c.end());
    Bytes b = {'R', 'I', 'F', 'F'};
    // The RIFF size counts "WAVE" and the chunks, not the 8-byte RIFF header.
    Put32(b, static_cast<std::uint32_t>(rest.size()));
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
}

Bytes PcmWave(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, std::uint32_t frames) {
    Bytes samples(static_cast<std::size_t>(frames) * channels * (bits / 8));
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint8_t>(i + 1);
    return RiffWave({FmtChunk(channels, rate, bits), Chunk("data", samples)});
}

}  // namespace test
