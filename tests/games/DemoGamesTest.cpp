#include "core/MyIni.h"
#include "core/MyMem.h"
#include "core/MyPack.h"
#include "core/MyStrings.h"
#include "games/GameRegistry.h"
#include "gfx/Components.h"
#include "lobby/Games.h"
#include "tests/gfx/HeadlessGfx.h"
#include "tests/lobby/GameFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace demo_games_test {

namespace {

std::unique_ptr<TInifile> IniOfPack(const std::string& name) {
    const std::unique_ptr<TMymem> data = Mypacks().LoadToStream(name);
    return TInifile::CreateFromStream({data->GetMemory(), static_cast<std::size_t>(data->GetSize())});
}

// The demo packs the build makes, with the program folder where they lie.
class DemoGames : private test::GfxClockTimers, public test::HeadlessGfx {
protected:
    DemoGames() {
        SetExeFolder(folder);
        Mypacks().Open(folder + "data.pac");
        layout = IniOfPack("settings.ini");
        language = IniOfPack("text-en.ini");
        LayoutFile = layout.get();
        LanguageFile = language.get();
        SoundEnabled = false;
        lobby = NewForm(0, 0, 200, 100);
        RegisterGames(*hall);
        hall->ReadSettings();
    }
    ~DemoGames() override {
        hall.reset();
        LayoutFile = nullptr;
        LanguageFile = nullptr;
        Mypacks().Close(folder + "data.pac");
        SetExeFolder("");
    }

    const std::string folder = TAV_BINARY_DIR "/data/";
    std::unique_ptr<TInifile> layout, language;
    TForm* lobby = nullptr;
    std::unique_ptr<TGames> hall = std::make_unique<TGames>();
};

TEST_F(DemoGames, EveryTypeHasANameAndAPackOnTheDemoData) {
    EXPECT_EQ(4, hall->TestEntryGame() ? hall->TestEntryGame()->Number : 0);
    for (std::int32_t n = 1; n <= 18; ++n) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(hall->FindGame(n)->Name.empty());
        EXPECT_TRUE(std::filesystem::exists(folder + "Data" + std::to_string(n) + ".pac")) << "made by the build";
    }
}

}  // namespace

}  // namespace demo_games_test
