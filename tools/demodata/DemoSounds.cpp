#include "tools/demodata/DemoSounds.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int kRate = 22050;

void put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
// Byte by byte: a range insert of the four letters makes an optimising build warn of an
// overflow it cannot rule out.
void tag(std::vector<std::uint8_t>& b, const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(t[i]));
}

std::vector<std::uint8_t> waveOf(const std::vector<std::int16_t>& samples, int rate = kRate) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<std::uint8_t> b;
    tag(b, "RIFF");
    put32(b, 36 + dataBytes);
    tag(b, "WAVE");
    tag(b, "fmt ");
    put32(b, 16);
    put16(b, 1);  // PCM
    put16(b, 1);  // mono
    put32(b, static_cast<std::uint32_t>(rate));
    put32(b, static_cast<std::uint32_t>(rate * 2));
    put16(b, 2);
    put16(b, 16);
    tag(b, "data");
    put32(b, dataBytes);
    for (const std::int16_t s : samples) put16(b, static_cast<std::uint16_t>(s));
    return b;
}

// A tone gliding from one frequency to another under an exponential decay, with a 2 ms
// fade-in so it starts without a click of its own.
std::vector<std::int16_t> tone(double ms, double fromHz, double toHz, double decayPerSecond, double level) {
    const int n = static_cast<int>(kRate * ms / 1000);
    std::vector<std::int16_t> out(static_cast<std::size_t>(n));
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        const double hz = fromHz + (toHz - fromHz) * i / n;
        phase += 2 * std::numbers::pi * hz / kRate;
        const double fadeIn = std::min(1.0, t / 0.002);
        const double envelope = fadeIn * std::exp(-decayPerSecond * t);
        out[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(std::lround(32767 * level * envelope * std::sin(phase)));
    }
    return out;
}

std::vector<std::int16_t> joined(std::vector<std::int16_t> a, const std::vector<std::int16_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<std::int16_t> silence(double ms) { return std::vector<std::int16_t>(static_cast<std::size_t>(kRate * ms / 1000)); }

// Dice rattling in a cup and landing: short knocks at uneven pitches and gaps.
std::vector<std::int16_t> rattle() {
    std::vector<std::int16_t> out;
    const double pitches[] = {1900, 1500, 2300, 1700, 2100, 1400, 2500, 1600, 1200, 1000};
    const double gaps[] = {18, 30, 14, 26, 22, 35, 16, 40, 60, 0};
    for (int i = 0; i < 10; ++i) {
        out = joined(std::move(out), tone(14, pitches[i], pitches[i] * 0.8, 260, i < 8 ? 0.35 : 0.5));
        out = joined(std::move(out), silence(gaps[i]));
    }
    return out;
}

// ---- The race's samples: 11025 Hz, as the engine's pitch expects ----

constexpr int kRaceRate = 11025;

// The same numbers on every build: a small generator of its own for the noises.
struct Noise {
    std::uint32_t state;
    double Next() {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1 << 24) * 2 - 1;
    }
};

std::int16_t clip(double v) { return static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767)); }

// A crash: a thump under a burst of noise that decays, rougher with roughness (0..1, a
// low-pass that lets more of the noise through) and longer with ms.
std::vector<std::int16_t> crash(double ms, double thumpHz, double roughness, double decay, std::uint32_t seed) {
    const int n = static_cast<int>(kRaceRate * ms / 1000);
    std::vector<std::int16_t> out(static_cast<std::size_t>(n));
    Noise noise{seed};
    double low = 0;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kRaceRate;
        low += roughness * (noise.Next() - low);
        const double thump = std::sin(2 * std::numbers::pi * thumpHz * t) * std::exp(-18 * t);
        out[static_cast<std::size_t>(i)] = clip(0.7 * std::exp(-decay * t) * (0.8 * low + 0.6 * thump));
    }
    return out;
}

// A skid: band of noise with a squeal wavering about squealHz, fading in and out.
std::vector<std::int16_t> skid(double ms, double squealHz, double waver, std::uint32_t seed) {
    const int n = static_cast<int>(kRaceRate * ms / 1000);
    std::vector<std::int16_t> out(static_cast<std::size_t>(n));
    Noise noise{seed};
    double low = 0, phase = 0;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kRaceRate;
        low += 0.35 * (noise.Next() - low);
        phase += 2 * std::numbers::pi * squealHz * (1 + waver * std::sin(2 * std::numbers::pi * 7 * t)) / kRaceRate;
        const double envelope = std::min({1.0, t / 0.03, (ms / 1000 - t) / 0.05});
        out[static_cast<std::size_t>(i)] = clip(0.45 * envelope * (0.6 * low + 0.5 * std::sin(phase)));
    }
    return out;
}

// A beep of a few harmonics with a short fade at both ends.
std::vector<std::int16_t> beep(double ms, double hz, double level) {
    const int n = static_cast<int>(kRaceRate * ms / 1000);
    std::vector<std::int16_t> out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kRaceRate, w = 2 * std::numbers::pi * hz * t;
        const double envelope = std::min({1.0, t / 0.005, (ms / 1000 - t) / 0.01});
        out[static_cast<std::size_t>(i)] = clip(level * envelope * (std::sin(w) + 0.3 * std::sin(3 * w)) / 1.3);
    }
    return out;
}

// A horn: two detuned notes together, a third above, held for ms.
std::vector<std::int16_t> horn(double ms, double hz) {
    const int n = static_cast<int>(kRaceRate * ms / 1000);
    std::vector<std::int16_t> out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kRaceRate;
        const double envelope = std::min({1.0, t / 0.02, (ms / 1000 - t) / 0.04});
        double v = 0;
        for (const double f : {hz, hz * 1.26, hz * 1.005}) {
            const double w = 2 * std::numbers::pi * f * t;
            v += std::sin(w) + 0.4 * std::sin(2 * w) + 0.2 * std::sin(3 * w);
        }
        out[static_cast<std::size_t>(i)] = clip(0.5 * envelope * v / 4.8);
    }
    return out;
}

// The engine: a pulse of 22 periods of 100 frames, so it loops without a seam, its
// cylinders a sum of harmonics that beat against each other.
std::vector<std::int16_t> enginePulse() {
    constexpr int period = 100, periods = 22;
    std::vector<std::int16_t> out(static_cast<std::size_t>(period * periods));
    for (int i = 0; i < period * periods; ++i) {
        const double w = 2 * std::numbers::pi * i / period;
        const double chug = 0.75 + 0.25 * std::sin(2 * std::numbers::pi * i / (period * periods / 2.0));
        const double v = std::sin(w) + 0.6 * std::sin(2 * w + 0.4) + 0.35 * std::sin(3 * w + 1.1) + 0.2 * std::sin(5 * w);
        out[static_cast<std::size_t>(i)] = clip(0.4 * chug * v / 2.15);
    }
    return out;
}

// The starter turning the engine over, then the engine catching.
std::vector<std::int16_t> startEngine() {
    std::vector<std::int16_t> out;
    for (int turn = 0; turn < 6; ++turn) {
        const std::vector<std::int16_t> knock = crash(70, 60 + 6 * turn, 0.2, 30, 77u + turn);
        out.insert(out.end(), knock.begin(), knock.end());
    }
    const std::vector<std::int16_t> pulse = enginePulse();
    for (int r = 0; r < 3; ++r) out.insert(out.end(), pulse.begin(), pulse.end());
    return out;
}

std::vector<DemoSound> raceSounds() {
    const auto race = [](const char* name, const std::vector<std::int16_t>& samples) {
        return DemoSound{std::string(name) + ".wav", waveOf(samples, kRaceRate)};
    };
    return {
        // Crashes: a car's box hits something, a car lands.
        race("Carcr222", crash(420, 70, 0.5, 9, 1)),
        race("Crash", crash(600, 55, 0.7, 7, 2)),
        race("Krtcrsh3", crash(350, 90, 0.35, 11, 3)),
        race("Metlcrs1", joined(crash(120, 180, 0.9, 25, 4), crash(260, 140, 0.8, 12, 5))),
        race("Metlcrs5", crash(500, 150, 0.85, 8, 6)),
        race("Truckcrash", crash(800, 45, 0.45, 5, 7)),
        // Skids, looped while a car drifts.
        race("Skids", skid(600, 900, 0.04, 11)),
        race("Screech", skid(500, 1400, 0.06, 12)),
        race("Carskid", skid(700, 700, 0.03, 13)),
        race("Car_skids_1", skid(650, 1100, 0.05, 14)),
        // A nitro picked up, touched while full, fired.
        race("Signal202", joined(beep(90, 880, 0.45), beep(150, 1320, 0.45))),
        race("Check", beep(120, 660, 0.4)),
        race("Nitro", crash(700, 40, 0.95, 3, 15)),
        // The start lights: 3, 2, 1 and "go".
        race("Futurebeep3", beep(250, 440, 0.5)),
        race("Computerbeep3", beep(500, 880, 0.5)),
        // The start, the engine loop and the horns.
        race("Startengine", startEngine()),
        race("Bolinder2", enginePulse()),
        race("Horn_1", horn(450, 330)),
        race("Horn_3", horn(500, 392)),
        race("Horn_8", horn(400, 466)),
    };
}

}  // namespace

std::vector<DemoSound> MakeDemoSounds() {
    std::vector<DemoSound> sounds = {
        // Quadrel: a piece landing, landing over a hole, dropped hard, one or two rows and
        // more rows cleared, a level-up, a weight pressing its column down, a bomb.
        {"block.wav", waveOf(tone(50, 300, 200, 60, 0.45))},
        {"Doh.Wav", waveOf(joined(tone(70, 330, 300, 30, 0.4), tone(120, 250, 180, 20, 0.4)))},
        {"fast.wav", waveOf(joined(tone(60, 1200, 400, 30, 0.35), tone(50, 260, 180, 60, 0.45)))},
        {"Line.Wav", waveOf(joined(tone(80, 784, 784, 12, 0.35), tone(140, 1047, 1047, 10, 0.35)))},
        {"Lines.Wav", waveOf(joined(joined(tone(70, 659, 659, 12, 0.35), tone(70, 880, 880, 12, 0.35)),
                                    tone(200, 1319, 1319, 8, 0.35)))},
        {"level.wav", waveOf(joined(joined(tone(90, 523, 523, 8, 0.35), tone(90, 784, 784, 8, 0.35)),
                                    joined(tone(90, 1047, 1047, 8, 0.35), tone(260, 1568, 1568, 6, 0.3))))},
        {"Weight.wav", waveOf(tone(260, 160, 60, 8, 0.6))},
        {"Explode.wav", waveOf(joined(tone(40, 120, 80, 20, 0.7), tone(300, 90, 40, 9, 0.6)))},
        // Puzzle: a shot leaving, a bubble settling, a group popping, a bomb, a bubble falling
        // off and a garbage bubble coming in.
        {"in.wav", waveOf(tone(70, 500, 900, 40, 0.3))},
        {"stop.wav", waveOf(tone(40, 700, 500, 90, 0.35))},
        {"out.wav", waveOf(joined(tone(50, 1100, 1400, 40, 0.3), tone(80, 1600, 2000, 30, 0.3)))},
        {"explode2.wav", waveOf(joined(tone(30, 140, 90, 25, 0.7), tone(260, 80, 40, 10, 0.6)))},
        {"fall.wav", waveOf(tone(140, 900, 300, 20, 0.3))},
        {"trash.wav", waveOf(tone(60, 260, 320, 50, 0.35))},
        // The drawn controls: hover, press, switch and the glide menu.
        {"Rollover.wav", waveOf(tone(30, 2400, 2600, 150, 0.25))},
        {"Rolldown.wav", waveOf(tone(60, 900, 600, 70, 0.5))},
        {"Switch.wav", waveOf(joined(tone(25, 1500, 1500, 120, 0.4), tone(35, 1000, 1000, 100, 0.4)))},
        {"Glide.wav", waveOf(tone(160, 400, 1200, 18, 0.3))},
        // A calendar door opening: two bell-like notes.
        {"Jingle.wav", waveOf(joined(tone(120, 1320, 1320, 12, 0.35), tone(220, 1760, 1760, 9, 0.35)))},
        // The hall: a player comes to my open table.
        {"Join.wav", waveOf(joined(tone(70, 880, 880, 14, 0.3), tone(110, 1175, 1175, 10, 0.3)))},
        // A tournament I take part in starts, and so does each of its rounds: a short fanfare.
        {"Tournement.wav", waveOf(joined(joined(joined(tone(90, 392, 392, 6, 0.35), tone(90, 523, 523, 6, 0.35)),
                                                joined(tone(90, 659, 659, 6, 0.35), silence(40))),
                                         tone(380, 784, 784, 4, 0.4)))},
        // The dice games: a roll, the player's turn, a Yatzy.
        {"Roll.wav", waveOf(rattle())},
        {"Yourturn.wav", waveOf(joined(tone(130, 660, 660, 9, 0.35), tone(240, 880, 880, 7, 0.35)))},
        {"Yatzy.wav", waveOf(joined(joined(tone(110, 523, 523, 6, 0.35), tone(110, 659, 659, 6, 0.35)),
                                    joined(tone(110, 784, 784, 6, 0.35), tone(320, 1047, 1047, 5, 0.35))))},
        // Ludo: its die, a piece's step, a piece sent home, a piece home.
        {"Rollone.wav", waveOf(joined(tone(14, 1800, 1440, 250, 0.35), joined(tone(14, 2600, 2080, 250, 0.35),
                                                                           tone(40, 1200, 900, 60, 0.5))))},
        {"Walk.wav", waveOf(tone(25, 700, 650, 120, 0.25))},
        {"Haha.wav", waveOf(joined(joined(tone(120, 520, 480, 8, 0.35), silence(60)),
                                   joined(tone(120, 440, 400, 8, 0.35), tone(160, 360, 300, 6, 0.35))))},
        {"Safe.wav", waveOf(joined(tone(110, 784, 784, 8, 0.35), tone(260, 1175, 1175, 6, 0.35)))},
        // The solitaires: a card rolls onto the waste, a card comes off the stock, a deal.
        {"RollDown.wav", waveOf(tone(120, 900, 420, 14, 0.3))},
        {"NewCard.wav", waveOf(joined(tone(25, 2200, 1800, 140, 0.25), tone(50, 1300, 1100, 60, 0.25)))},
        {"NewRound.wav", waveOf(joined(joined(tone(60, 392, 392, 12, 0.3), tone(60, 523, 523, 12, 0.3)),
                                       tone(180, 659, 784, 7, 0.3)))},
        // The hall games: a round's scores are in.
        {"ShowScore.wav", waveOf(joined(joined(tone(90, 659, 659, 7, 0.35), tone(90, 880, 880, 7, 0.35)),
                                        tone(260, 1319, 1319, 5, 0.35)))},
        // RovantBingo: the reels start and stop, a line, a card's pattern, a full card, a
        // figure across the four cards.
        {"SpinStart.wav", waveOf(tone(220, 300, 900, 6, 0.3))},
        {"SpinStop.wav", waveOf(joined(tone(30, 700, 600, 90, 0.4), tone(40, 500, 420, 70, 0.4)))},
        {"Line2.wav", waveOf(joined(tone(80, 784, 784, 10, 0.35), tone(160, 1047, 1047, 8, 0.35)))},
        {"Pattern.wav", waveOf(joined(joined(tone(90, 523, 523, 8, 0.35), tone(90, 784, 784, 8, 0.35)),
                                      tone(220, 1047, 1047, 6, 0.35)))},
        {"Table.wav", waveOf(joined(joined(tone(90, 659, 659, 8, 0.35), tone(90, 988, 988, 8, 0.35)),
                                    joined(tone(90, 1319, 1319, 8, 0.35), tone(260, 1568, 1568, 5, 0.35))))},
        {"LargeX.wav", waveOf(joined(joined(tone(120, 523, 1047, 5, 0.35), tone(120, 659, 1319, 5, 0.35)),
                                     tone(360, 784, 1568, 4, 0.35)))},
        // Spades: the four cards of a trick swept together.
        {"Fold.wav", waveOf(joined(tone(45, 420, 300, 70, 0.3), tone(70, 260, 180, 50, 0.3)))},
    };
    // The racing game's samples, which its engine reads under their own names.
    for (DemoSound& sound : raceSounds()) sounds.push_back(std::move(sound));
    return sounds;
}
