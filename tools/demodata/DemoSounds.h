#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A sound made by code for the demo data: a whole wave image, 16-bit mono PCM.
struct DemoSound {
    std::string entryName;  // "Rollover.wav"
    std::vector<std::uint8_t> wave;
};

// The sounds the drawn controls play (hover, press, switch and the glide menu), the
// calendar's door, a joiner at my table, a tournament's start and rounds, the dice games'
// roll, turn and Yatzy sounds, Quadrel's, Ludo's die, steps, send-backs and arrivals, the
// hall games' scores, RovantBingo's reels and achievements, Spades' collected trick, and the
// racing game's twenty samples at 11025 Hz (crashes, skids, nitro, start lights, the start,
// the engine loop and the horns).
std::vector<DemoSound> MakeDemoSounds();
