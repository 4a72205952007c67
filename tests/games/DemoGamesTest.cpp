#include "core/MyIni.h"
#include "core/MyMem.h"
#include "core/MyPack.h"
#include "core/MyStrings.h"
#include "games/GameRegistry.h"
#include "gfx/Components.h"
#include "gfx/MessageUnit.h"
#include "gfx/MyGfxFont.h"
#include "lobby/hall/BaseGame.h"
#include "lobby/hall/Games.h"
#include "tests/gfx/HeadlessGfx.h"
#include "tests/lobby/hall/GameFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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

// Where an element of a game's window shows a seat's name: one that is showing and not
// wrapped (a label, a list's header cell), what it shows, how wide the name's text is and
// what holds it: the room it has, and its text's right edge in the window.
struct TNameShown {
    std::string Text;
    std::int32_t TextWidth = 0, Room = 0, Right = 0;
};

void CollectNamesShown(const TMygfx* element, std::vector<TNameShown>& out) {
    for (const TMygfx* child : element->Children()) {
        if (!child->IsShowing()) continue;
        if (const auto* text = dynamic_cast<const TText*>(child); text && !text->MultiLine())
            out.push_back({text->Text(), text->TextWidth(), text->Width(), text->AbsRect().Left + text->TextWidth()});
        if (const auto* list = dynamic_cast<const TMultilist*>(child); list && list->Grid().FixedRows() == 1)
            for (std::int32_t col = 0; col < list->ColCount(); ++col) {
                const std::string& cell = list->Grid().Cell(col, 0);
                const std::int32_t width = list->HeadFont() ? list->HeadFont()->TextWidth(cell) : 0;
                out.push_back({cell, width, list->ColumnWidth(col), list->AbsRect().Left + list->ColumnLeft(col) + width});
            }
        CollectNamesShown(child, out);
    }
}

// An offline game against the computer, as the hall's Alone starts it: every label and list
// header of its window that shows a seat's name shows all of it, inside its room and the
// window, the computer players' names as much as the tester's.
TEST_F(DemoGames, AnOfflineGameShowsEverySeatsNameWhole) {
    for (const std::int32_t n : {1, 2, 3, 4, 5, 6, 9, 10, 11, 12}) {
        SCOPED_TRACE(n);
        TBaseGame* game = hall->StartTestGame(*hall->FindGame(n));
        ASSERT_NE(nullptr, game);
        std::vector<TNameShown> shown;
        CollectNamesShown(game->Screen, shown);
        for (std::int32_t seat = 1; seat <= game->Players; ++seat) {
            const std::string& name = game->GetPlayer(seat)->Name;
            SCOPED_TRACE(name);
            ASSERT_FALSE(name.empty());
            std::int32_t places = 0;
            for (const TNameShown& s : shown) {
                if (s.Text.find(name) == std::string::npos) continue;
                ++places;
                SCOPED_TRACE(s.Text);
                EXPECT_LE(s.TextWidth, s.Room);
                EXPECT_LE(s.Right, game->Screen->Width());
            }
            EXPECT_GE(places, 1) << "the window names the seat";
        }
        game->LeaveGame();
        EXPECT_EQ(nullptr, hall->ActiveGame);
    }
}

}  // namespace

}  // namespace demo_games_test
