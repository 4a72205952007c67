#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// Wave images built in memory for the sound tests.
namespace test {

using Bytes = std::vector<std::uint8_t>;

// One RIFF chunk: id, 32-bit size, body, and the pad byte an odd body needs (unless
// pad is false).
Bytes Chunk(const std::string& id, const Bytes& body, bool pad = true);
// A "fmt " chunk; blockAlign 0 means the right one for channels and bits.
Bytes FmtChunk(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, std::uint16_t formatTag = 1,
               std::uint16_t blockAlign = 0);
// "RIFF", the size of what follows, "WAVE", then the chunks back to back.
Bytes RiffWave(std::initializer_list<Bytes> chunks);
// A plain PCM wave of frames frames, the sample bytes counting up from 1.
Bytes PcmWave(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, std::uint32_t frames);

}  // namespace test
