#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace games_layout_test {

namespace {

namespace fs = std::filesystem;

// Every "#include "games/<kind>/..." of the sources below Root that names a kind of game
// other than the file's own or common, as "board/Ludo.h includes games/dice/DiceModel.h"; for
// common's own files, anything but common. Files directly in Root (what wires the kinds
// together) are left out.
std::vector<std::string> ForeignIncludes(const fs::path& root) {
    static const std::string kPrefix = "#include \"games/";
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const fs::path& file = entry.path();
        if (!entry.is_regular_file() || (file.extension() != ".h" && file.extension() != ".cpp")) continue;
        const fs::path relative = file.lexically_relative(root);
        if (relative.parent_path().empty()) continue;
        const std::string kind = relative.begin()->string();
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind(kPrefix, 0) != 0) continue;
            const std::string named = line.substr(kPrefix.size());
            const std::size_t slash = named.find('/');
            if (slash == std::string::npos) continue;
            const std::string other = named.substr(0, slash);
            if (other != kind && other != "common")
                found.push_back(relative.generic_string() + " includes games/" + named.substr(0, named.find('"')));
        }
    }
    return found;
}

}  // namespace

// The chat box, the offline test game's runner, the table interface and the generator used to
// sit in the dice games' folder, so the board, card and hall games included the dice games'
// files and their libraries linked the dice library.
TEST(GamesLayout, NoKindOfGameIncludesAnotherKindsFiles) {
    for (const char* root : {"/games", "/tests/games"}) {
        SCOPED_TRACE(root);
        EXPECT_EQ(ForeignIncludes(fs::path(TAV_SOURCE_DIR) / fs::path(root).relative_path()), std::vector<std::string>{});
    }
}

}  // namespace games_layout_test
