// The browser games on the demo data and the fake web engine: the start address and its safe
// forms, the window's view sent to it, the control codes, the close question, the log, and
// leaving once whatever asks for it.
#include "core/MyError.h"
#include "core/MyIni.h"
#include "core/MyStrings.h"
#include "games/cards/BrowserGame.h"
#include "gfx/Components.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/web/Browser.h"
#include "platform/FakeWebEngine.h"
#include "tests/games/GameWindowFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace browser_game_test {
namespace {

namespace fs = std::filesystem;

const std::string kFixed = "&loader=950x735&tour=0&width=950&height=735&TopBanner=false&TowerBanner=false&mode=5";

TEST(BrowserGameAddress, NamesTheUserInUtf8AndEncodesWhatCouldAddAParameter) {
    // "Zoë" in Windows-1252; its letter reaches the address as the two bytes of UTF-8.
    EXPECT_EQ(BrowserGameAddress("www2", "example.test", "Poker", 18, "Zo\xEB", "k3y/+="),
              "http://www2.example.test/startgame.php?game=Poker" + kFixed +
                  "&gameId=18&username=Zo\xC3\xAB&password=k3y%2F%2B%3D");
    const std::string bob = BrowserGameAddress("www2", "example.test", "BlockRovant", 17, "bob&gameId=1", "k");
    EXPECT_NE(bob.find("&gameId=17&username=bob%26gameId%3D1&password=k"), std::string::npos) << bob;
    // Test mode makes no lookup: the domain alone.
    EXPECT_EQ(BrowserGameAddress("", "example.test", "Poker", 18, "ann", "k"),
              "http://example.test/startgame.php?game=Poker" + kFixed + "&gameId=18&username=ann&password=k");
    // The view's form of the address: the UTF-8 bytes as escapes, the rest as it was.
    EXPECT_EQ(WebViewAddress("a=Zo\xC3\xAB&b=%26"), "a=Zo%C3%AB&b=%26");
}

TEST(BrowserGameAddress, OnlyDottedHostLabelsMayComeBeforeTheDomain) {
    struct Case {
        const char* prefix;
        bool valid;
    };
    const Case cases[] = {
        {"", true},           {"www2", true},  {"games-1.eu", true}, {"A.b.C9", true},     {"evil.test/x?", false},
        {"evil.test#", false}, {"a@b", false}, {"a:80", false},      {"a..b", false},      {".a", false},
        {"a.", false},         {"a_b", false}, {"a b", false},       {"a\\b", false},      {"\xE9t\xE9", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        EXPECT_EQ(ValidWebHostPrefix(c.prefix), c.valid);
        EXPECT_EQ(BrowserGameAddress(c.prefix, "example.test", "Poker", 18, "ann", "k").empty(), !c.valid);
    }
}

// The options of the program while the object lives, in a file of a scratch folder.
struct Options {
    explicit Options(const std::string& path) : ini(std::make_unique<TInifile>(path)) { OptionsIni = ini.get(); }
    ~Options() { OptionsIni = nullptr; }
    std::unique_ptr<TInifile> ini;
};

TEST(BrowserGameDomain, IsTheSettingElseTheLookupHostsDomain) {
    test::ScratchFolder scratch;
    Options options(scratch / "Options.ini");
    struct Case {
        const char* webDomain;
        const char* lookupHost;
        const char* domain;
    };
    const Case cases[] = {
        {" games.example.test ", "www.example.com", "games.example.test"},
        {"127.0.0.1:8080", "", "127.0.0.1:8080"},
        {"", "www.Maker.example:8080/lookup", "maker.example"},
        {"", "https://user@www.maker.example/", "maker.example"},
        {"", "maker.example", "maker.example"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.domain);
        options.ini->WriteString("Generel", "WebDomain", c.webDomain);
        options.ini->WriteString("Generel", "LookupHost", c.lookupHost);
        EXPECT_EQ(BrowserGameDomain(), c.domain);
    }
}

// A browser game's window on the demo data with the fake web engine; the user "Zoë" with the
// key "k3y/+=", the lookup's prefix "www2" and the domain "example.test" from the options.
template <class Game>
class BrowserWindow : public test::DiceWindow<Game> {
protected:
    BrowserWindow() : options(this->scratch / "Options.ini") {
        SetWebEngine(&engine);
        SetWebErrorReporter([this](TMyError& record) { errors.push_back(record.Description); });
        options.ini->WriteString("Generel", "WebDomain", "example.test");
        SessionName = "Zo\xEB";
        WebKey = "k3y/+=";
        WebHostPrefix = "www2";
    }
    ~BrowserWindow() override {
        // The game's views go before the engine that made them.
        this->hall.reset();
        SetWebErrorReporter({});
        SetWebEngine(nullptr);
        SessionName.clear();
        WebKey.clear();
        WebHostPrefix.clear();
    }
    Game* Start(std::int32_t players = 2) {
        std::vector<std::string> names{"Zo\xEB"};
        for (std::int32_t seat = 2; seat <= players; ++seat) names.push_back("Olek");
        return this->Open(players, 1, 300, names);
    }
    // The page's address as the view asks for it, before the cache defeat.
    std::string Expected(const std::string& game, std::int32_t id) const {
        return WebViewAddress(BrowserGameAddress("www2", "example.test", game, id, "Zo\xEB", "k3y/+="));
    }
    // The loads the game's view asked the engine for.
    std::vector<std::string> Loads() const {
        std::vector<std::string> out;
        for (platform::FakeWebView* view : engine.views())
            for (const platform::FakeWebView::Load& load : view->loads()) out.push_back(load.url);
        return out;
    }

    platform::FakeWebEngine engine;
    Options options;
    std::vector<std::string> errors;
};

class Poker : public BrowserWindow<TPoker> {};
class BlockRovant : public BrowserWindow<TBlockRovant> {};

TEST_F(Poker, TheViewOpensTheStartAddressAndTheTablesCloseLeavesWithOneLeave) {
    ASSERT_NE(Start(), nullptr);
    ASSERT_NE(game->View, nullptr);
    EXPECT_FALSE(game->View->HasScrollbar);
    EXPECT_EQ(game->View->Width(), 950);
    EXPECT_EQ(game->View->Height(), 735);
    // The window holds the view and its buttons.
    EXPECT_GE(game->Form->Width(), game->View->AbsRect().Right);
    EXPECT_GE(game->Form->Height(), game->View->AbsRect().Bottom);
    EXPECT_LE(game->CloseButton->AbsRect().Right, game->Form->Width());
    EXPECT_TRUE(game->MinimizeButton->IsShowing());
    const std::vector<std::string> loads = Loads();
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].rfind(Expected("Poker", 18) + "&Rand=", 0), 0u) << loads[0];
    EXPECT_NE(loads[0].find("&username=Zo%C3%AB&password=k3y%2F%2B%3D&Rand="), std::string::npos);
    // The page shows once it has loaded.
    ASSERT_TRUE(engine.last()->finish(735));
    EXPECT_TRUE(game->View->Loaded());

    Feed("\x15");
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{"\x19"}));
    EXPECT_EQ(hall->ActiveGame, nullptr);
    EXPECT_TRUE(engine.views().empty()) << "the view went with the game";
    EXPECT_TRUE(errors.empty());
}

TEST_F(BlockRovant, TheViewOpensTheStartAddressAndTheWindowsCloseLeavesWithOneLeave) {
    ASSERT_NE(Start(1), nullptr);
    EXPECT_FALSE(game->View->HasScrollbar);
    const std::vector<std::string> loads = Loads();
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].rfind(Expected("BlockRovant", 17) + "&Rand=", 0), 0u) << loads[0];
    game->Form->Close();
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{"\x19"}));
    EXPECT_EQ(hall->ActiveGame, nullptr);
    EXPECT_TRUE(engine.views().empty());
}

TEST_F(Poker, APrefixThatIsNoHostNameOpensNoPageAndSaysWhyOnce) {
    WebHostPrefix = "evil.test/x?";
    ASSERT_NE(Start(), nullptr);
    EXPECT_TRUE(Loads().empty());
    EXPECT_EQ(engine.made(), 0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("host prefix"), std::string::npos) << errors[0];
    // The window still leaves as any other.
    Feed("\xFE");
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{"\x19"}));
    EXPECT_EQ(hall->ActiveGame, nullptr);
}

TEST_F(Poker, WithoutAPrefixThePageLiesOnTheDomainItself) {
    WebHostPrefix.clear();
    ASSERT_NE(Start(), nullptr);
    const std::vector<std::string> loads = Loads();
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].rfind("http://example.test/startgame.php?game=Poker&", 0), 0u) << loads[0];
}

TEST_F(Poker, ControlCodesLeaveArePassedOverOrShowTheWrongControlBox) {
    ASSERT_NE(Start(), nullptr);
    // The lobby's codes for these games do nothing.
    for (const int code : {9, 85, 187, 233, 234, 235, 236, 237, 238, 239, 241, 242, 243, 244, 245, 246, 251, 252})
        Feed(std::string(1, static_cast<char>(code)) + "\x05rest");
    EXPECT_TRUE(boxes.empty());
    Feed("\xF0");
    Feed(std::string("\xF0\x05") + "rest");
    EXPECT_EQ(boxes, (std::vector<std::string>{"Wrong control: 240", "Wrong control: 240\rSubControl: 5\rNetString: \x05rest"}));
    EXPECT_TRUE(TakeSent().empty());
    ASSERT_EQ(hall->ActiveGame, game);
    // 254 leaves as 21 does, once; what comes after it is not heard.
    Feed("\xFE");
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{"\x19"}));
    EXPECT_EQ(hall->ActiveGame, nullptr);
}

TEST_F(Poker, EveryCodeWithOddRestsLeavesTheWindowWhole) {
    ASSERT_NE(Start(), nullptr);
    const std::string rests[] = {"", std::string("\x00\x01\xFF", 3), std::string(300, '\x01')};
    std::size_t shown = 0;
    for (int code = 0; code < 256; ++code) {
        if (code == 21 || code == 254) continue;
        Feed(std::string(1, static_cast<char>(code)) + rests[static_cast<std::size_t>(code) % std::size(rests)]);
        ASSERT_EQ(hall->ActiveGame, game) << code;
        const bool quiet = code == 9 || code == 85 || code == 187 || (code >= 233 && code <= 246 && code != 240) ||
                           code == 251 || code == 252;
        if (!quiet) ++shown;
    }
    EXPECT_EQ(boxes.size(), shown);
    EXPECT_TRUE(TakeSent().empty());
    Feed("\x15");
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{"\x19"}));
    EXPECT_EQ(hall->ActiveGame, nullptr);
}

TEST_F(Poker, TheCloseQuestionLeavesOnYesOnlyAndOnceWhenTheTableClosesMeanwhile) {
    ASSERT_NE(Start(), nullptr);
    answers = {mbNo};
    Click(game->CloseButton);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Do you really want to leave the table?"}));
    EXPECT_TRUE(TakeSent().empty());
    ASSERT_EQ(hall->ActiveGame, game);

    // The table closes while the question is open; the Yes that follows sends nothing more.
    OnBox = [this] {
        OnBox = nullptr;
        Feed("\x15");
    };
    answers = {mbYes};
    Click(game->CloseButton);
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{"\x19"}));
    EXPECT_EQ(hall->ActiveGame, nullptr);
    EXPECT_TRUE(engine.views().empty());
}

TEST_F(Poker, YesToTheCloseQuestionLeavesAndTheMinimiseButtonMinimises) {
    ASSERT_NE(Start(), nullptr);
    Click(game->MinimizeButton);
    EXPECT_TRUE(WindowOf(game->Form).minimized());
    ASSERT_EQ(hall->ActiveGame, game);
    WindowOf(game->Form).restore();
    answers = {mbYes};
    Click(game->CloseButton);
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{"\x19"}));
    EXPECT_EQ(hall->ActiveGame, nullptr);
}

TEST_F(Poker, TheLogHoldsStartEveryPayloadAndStopWhenItIsOn) {
    // The program's folder is a scratch one, with the game's pack, so the log goes there.
    const std::string folder = scratch.Folder("program");
    fs::create_symlink(TAV_BINARY_DIR "/data/Data18.pac", folder + "Data18.pac");
    SetExeFolder(folder);
    // The name on the disk is UTF-8.
    const std::string path = folder + "Logs/Poker_Zo\xC3\xAB.txt";
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        options.ini->WriteBool("Poker", "WriteLog", on);
        ASSERT_NE(Start(), nullptr);
        Feed(std::string("\xE9\x02x"));
        Feed("\xFE");
        ASSERT_EQ(fs::exists(path), on);
        if (!on) continue;
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        std::vector<std::string> lines;
        for (std::string line; std::getline(text, line);) lines.push_back(line.substr(line.find("  ") + 2));
        EXPECT_EQ(lines, (std::vector<std::string>{"START\r", "\xE9\x02x\r", "\xFE\r", "STOP\r"})) << text.str();
        fs::remove_all(folder + "Logs");
    }
    EXPECT_FALSE(fs::exists(folder + "Logs"));
    SetExeFolder(TAV_BINARY_DIR "/data/");
}

}  // namespace
}  // namespace browser_game_test
