#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A sound made by code for the demo data: a whole wave image, 16-bit mono PCM.
struct DemoSound {
    std::string entryName;  // "Rollover.wav"
    std::vector<std::uint8_t> wave;
};

// The sounds the drawn controls play: hover, press, switch, the glide menu and the
// calendar's door.
std::vector<DemoSound> MakeDemoSounds();
