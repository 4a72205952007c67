#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A sound made by code for the demo data: a whole wave image, 16-bit mono PCM.
struct DemoSound {
    std::string entryName;  // "Rollover.wav"
    std::vector<std::uint8_t> wave;
};

// A wave image of 16-bit mono samples at the demo's rate; a tone gliding from one
// frequency to another under an exponential decay; two sounds one after the other.
std::vector<std::uint8_t> DemoWave(const std::vector<std::int16_t>& samples);
std::vector<std::int16_t> DemoTone(double ms, double fromHz, double toHz, double decayPerSecond, double level);
std::vector<std::int16_t> DemoJoined(std::vector<std::int16_t> a, const std::vector<std::int16_t>& b);

// The sounds the drawn controls play (hover, press, switch and the glide menu), the
// calendar's door, and the dice games' roll, turn and Yatzy sounds.
std::vector<DemoSound> MakeDemoSounds();
