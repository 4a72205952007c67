// demodata OUTDIR: builds the demo data pack OUTDIR/data.pac from the sources in data/,
// bitmap fonts rendered from the DejaVu faces, and pictures and sounds made here, and one
// pack a game type, OUTDIR/Data1.pac .. Data18.pac. The same sources always give the same
// packs, byte for byte.
#include "core/MyMem.h"
#include "core/MyPack.h"
#include "platform/Text.h"
#include "tools/demodata/DemoGames.h"
#include "tools/demodata/DemoPictures.h"
#include "tools/demodata/DemoSounds.h"
#include "tools/demodata/FontRasterizer.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kFaces = TAV_FONT_DIR;
const std::string kSources = TAV_DATA_SOURCE_DIR;

std::vector<FontSpec> fontSpecs() {
    // The symbol font: what the characters 33, 34, ... show, in order.
    const std::vector<char32_t> symbols{
        U'π', U'☺', U'☹', U'☻', U'♥', U'♦', U'♣', U'♠', U'★', U'☆', U'☀', U'☁', U'☂', U'☃', U'☕', U'♪',
        U'♫', U'✓', U'✗', U'✉', U'✈', U'☎', U'⚀', U'⚁', U'⚂', U'⚃', U'⚄', U'⚅', U'←', U'→', U'↑', U'↓',
        U'∞', U'€', U'♔', U'♕', U'♖', U'♗', U'♘', U'♙', U'☼', U'☽', U'♀', U'♂', U'⌚', U'✂', U'✎', U'✿',
        // The logon's language and server buttons: a flag, and a house for the lobby that
        // runs on this machine.
        U'⚑', U'⌂'};
    return {
        {"font1", kFaces + "/DejaVuSans.ttf", 12, 0x00FFFFFF, false, {}},
        {"font2", kFaces + "/DejaVuSans-Bold.ttf", 12, 0x00FFFFFF, false, {}},
        // Every font a lobby may name for a chat line reads on the chat view's dark blue.
        {"font3", kFaces + "/DejaVuSans.ttf", 11, 0x00A8C8F0, false, {}},
        {"font4", kFaces + "/DejaVuSans-Bold.ttf", 16, 0x00F0C850, false, {}},
        {"font5", kFaces + "/DejaVuSans.ttf", 14, 0x00E0E0E0, true, {}},
        // Narrow captions, light on the hall's dark pages: the game bar's names and counts,
        // the hall buttons' captions.
        {"fonthall", kFaces + "/DejaVuSansCondensed.ttf", 8, 0x00FFFFFF, true, {}},
        {"font99", kFaces + "/DejaVuSans.ttf", 16, 0x00FFD700, true, symbols},
        // The day numbers on the advent calendar's doors.
        {"fontxmas", kFaces + "/DejaVuSans-Bold.ttf", 16, 0x00FFE8B0, true, {}},
        // The game hint's game name.
        {"fontgame", kFaces + "/DejaVuSans-Bold.ttf", 15, 0x00FFF0C0, true, {}},
        // Quadrel's level buttons.
        {"font38", kFaces + "/DejaVuSans-Bold.ttf", 20, 0x00FFF0C0, true, {}},
        // RovantBingo's numbers on the cards' light cells.
        {"fontbingo", kFaces + "/DejaVuSans-Bold.ttf", 15, 0x00302028, true, {}},
        // Zarvo's cards: the lucky number's column and its big number (also the spinners'
        // numbers and the countdowns), the share and the points.
        {"font6", kFaces + "/DejaVuSans-Bold.ttf", 13, 0x00303050, true, {}},
        {"font24", kFaces + "/DejaVuSans-Bold.ttf", 24, 0x00202858, true, {}},
        {"font37", kFaces + "/DejaVuSans-Bold.ttf", 22, 0x00902828, true, {}},
        {"fontcc4", kFaces + "/DejaVuSans-Bold.ttf", 12, 0x00404060, true, {}},
        // The racing test game's panel of car values.
        {"fontyz4", kFaces + "/DejaVuSansMono.ttf", 10, 0x00FFFFFF, true, {}},
    };
}

// Ini sources are written as UTF-8 with any line ends; the program reads Windows-1252
// text whose lines end in CR LF.
std::string iniText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = platform::Utf8ToCp1252(ss.str());
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') continue;
        if (text[i] == '\n') {
            out += "\r\n";
            continue;
        }
        out += text[i];
    }
    return out;
}

// An ini entry of the pack is its base file data/NAME.ini followed by every fragment in
// data/NAME/*.ini in name order, so each window or game keeps its sections in a file of
// its own. A section lives in one file only.
std::string iniSources(const std::string& name) {
    std::string text = iniText(fs::path(kSources) / (name + ".ini"));
    const fs::path folder = fs::path(kSources) / name;
    if (!fs::is_directory(folder)) return text;
    std::vector<fs::path> parts;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".ini") parts.push_back(entry.path());
    std::sort(parts.begin(), parts.end());
    for (const fs::path& part : parts) {
        if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) text += "\r\n";
        text += iniText(part);
    }
    return text;
}

void add(TMypack& pack, const std::string& name, const std::vector<std::uint8_t>& body, int w, int h) {
    TMymem mem;
    mem.WriteBuffer(body.data(), static_cast<std::int32_t>(body.size()));
    pack.AddFile(name, mem, w, h);
    std::printf("  %-16s %8zu bytes%s\n", name.c_str(), body.size(),
                w ? (" " + std::to_string(w) + "x" + std::to_string(h)).c_str() : "");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demodata OUTDIR\n");
        return 2;
    }
    try {
        const fs::path outDir = fs::absolute(argv[1]);
        fs::create_directories(outDir);
        const fs::path packFile = outDir / "data.pac";
        // Built from nothing each time, so the result depends on the sources only.
        fs::remove(packFile);
        TMypack pack("", packFile.string());
        std::printf("demodata: %s\n", packFile.c_str());
        for (const char* ini : {"settings", "text-en"}) {
            const std::string text = iniSources(ini);
            add(pack, std::string(ini) + ".ini", std::vector<std::uint8_t>(text.begin(), text.end()), 0, 0);
        }
        for (const FontSpec& spec : fontSpecs()) {
            const RenderedFont font = RenderFont(spec);
            add(pack, spec.entryName + ".f32", font.Body(), font.width, font.height);
        }
        for (const DemoPicture& picture : DrawDemoPictures())
            add(pack, picture.entryName, picture.Body(), picture.width, picture.height);
        for (const DemoSound& sound : MakeDemoSounds()) add(pack, sound.entryName, sound.wave, 0, 0);
        pack.Save();
        for (const DemoGamePack& game : MakeDemoGamePacks()) {
            const fs::path gameFile = outDir / game.FileName();
            fs::remove(gameFile);
            TMypack gamePack("", gameFile.string());
            std::printf("demodata: %s\n", gameFile.c_str());
            for (const DemoPicture& picture : game.pictures)
                add(gamePack, picture.entryName, picture.Body(), picture.width, picture.height);
            for (const DemoSound& sound : game.sounds) add(gamePack, sound.entryName, sound.wave, 0, 0);
            for (const DemoFile& file : game.files) add(gamePack, file.entryName, file.bytes, 0, 0);
            gamePack.Save();
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "demodata: %s\n", e.what());
        return 1;
    }
}
