/*
 * Tests the chooser that lists the languages found in the open packs and restarts the client when
 * a different one is picked. The fixture opens an extra pack with German and Danish text files,
 * one with a name in capitals, beside the demo pack's English. It sets the current language to
 * "en" and routes ClientStarter to a RecordingStarter, which stores each request and returns a
 * fixed pid without starting anything. Choose selects the row of a code and clicks OK.
 * StoredLanguage reads Generel/Language from Options.ini, where "none" means nothing was written.
 */
#include "lobby/windows/Languageform.h"

#include "core/MyIni.h"
#include "core/MyPack.h"
#include "gfx/Components.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/windows/ClientRestart.h"
#include "platform/ProcessStarter.h"
#include "tests/lobby/windows/ChatformFixture.h"
#include "tests/support/PackBuilder.h"

#include <gtest/gtest.h>

#include <vector>

namespace languageform_test {

namespace {

class RecordingStarter : public platform::ProcessStarter {
public:
    pid_t Start(const platform::ProcessStart& request) override {
        requests.push_back(request);
        // No process is started; the default 4242 counts as a successful start, and -1 makes the
        // start fail.
        return answer;
    }
    std::vector<platform::ProcessStart> requests;
    pid_t answer = 4242;
};

class LanguageformTest : public test::ChatformFixture {
protected:
    LanguageformTest() {
        // Two more languages beside the demo pack's English, one named in capitals.
        test::WriteFile(scratch / "more.pac",
                        test::PackBuilder().Stored("TEXT-de.ini", "[Message]\r\n").Stored("text-da.ini", "[Message]\r\n").File());
        // The pack must be open before the chooser is created, so that its text files count among
        // the languages.
        Mypacks().Open(scratch / "more.pac");
        ClientStarter = &starter;
        LanguageCode = "en";
    }
    ~LanguageformTest() override {
        if (Languageform) FreeObject(Languageform);
        Mypacks().Close(scratch / "more.pac");
        ClientStarter = nullptr;
        LanguageCode = "en";
    }
    TLanguageform* ShowChooser() {
        CreateLanguageform();
        Languageform->Show();
        windows.activate(Languageform->Window());
        windows.paintAll();
        return Languageform;
    }
    void Choose(const std::string& code) {
        for (std::size_t i = 0; i < Languageform->Languages.size(); ++i)
            if (Languageform->Languages[i] == code) Languageform->List->SetSelected(static_cast<std::int32_t>(i));
        ClickOn(Languageform, Languageform->OkButton);
    }
    std::string StoredLanguage() const { return TInifile(scratch / "Options.ini").ReadString("Generel", "Language", "none"); }
    RecordingStarter starter;
};

TEST_F(LanguageformTest, LanguagesOfEveryPackAreSortedWithTheirSymbolsAndNames) {
    ShowChooser();
    // "TEXT-de.ini" yields "de" in lower case, and the codes are sorted, so English comes last.
    EXPECT_EQ(Languageform->Languages, (std::vector<std::string>{"da", "de", "en"}));
    ASSERT_EQ(Languageform->List->RowCount(), 3);
    EXPECT_EQ(Languageform->List->GetCell(0, 0), LanguageRowText("da"));
    // The symbol of the layout's [Symbols] for the code, then the name from [Language].
    const std::string row = LanguageRowText("de");
    // Only the symbol byte and the name come from outside: the symbol from the layout's Symbols
    // entry for the code, the name from the Language section.
    EXPECT_EQ(row, std::string("\x01\xFF\x01\xFC\x63") + static_cast<char>(LayoutFile->ReadInteger("Symbols", "de", 0)) +
                       "\x01\xFC\xFF" + "  " + GetLangText("Language", "de"));
    EXPECT_EQ(Languageform->List->GetCellText(0, 2), "  English");
    EXPECT_EQ(Languageform->List->Selected(), 2);  // the language in use
}

TEST_F(LanguageformTest, ACodeWithoutItsOwnSymbolTakesTheDefaultSymbol) {
    const std::int32_t pi = LayoutFile->ReadInteger("Symbols", "pi", 33);
    // The five bytes before index 5 come before the symbol; "xx" has no Symbols entry of its own
    // and takes the one for "pi", or 33 if that is missing too.
    EXPECT_EQ(static_cast<unsigned char>(LanguageRowText("xx")[5]), pi);
}

TEST_F(LanguageformTest, TheLanguageInUseOnlyClosesTheChooser) {
    ShowChooser();
    Choose("en");
    EXPECT_FALSE(Languageform->Visible());
    EXPECT_TRUE(starter.requests.empty());
    EXPECT_TRUE(exits.empty());
    // Choosing the language already in use writes no setting and starts no copy.
    EXPECT_EQ(StoredLanguage(), "none");
}

TEST_F(LanguageformTest, AnotherLanguageIsStoredAtOnceAndTheClientStartsAgainWithoutArguments) {
    ShowChooser();
    Choose("da");
    EXPECT_EQ(StoredLanguage(), "da");  // on the disk before the restart
    ASSERT_EQ(starter.requests.size(), 1u);
    const platform::ProcessStart& r = starter.requests[0];
    EXPECT_EQ(r.program, scratch / "Tavaline");
    EXPECT_TRUE(r.arguments.empty());
    EXPECT_EQ(r.workingFolder, scratch.Path());
    EXPECT_FALSE(r.privateText.has_value());
    // After a successful start the client records a flush and then exits with code 0; the restart
    // takes no arguments and hands over no private text.
    EXPECT_EQ(exits, (std::vector<std::string>{"flush", "exit 0"}));
}

TEST_F(LanguageformTest, ANewCopyThatCannotStartIsReportedAndThisOneGoesOn) {
    starter.answer = -1;
    ShowChooser();
    bool asked = false;
    // The message box opens inside the OK click, so the check runs from Later while that click is
    // still going on.
    Later([&] {
        const std::vector<TMsgform*> boxes = Boxes(Languageform->Painter);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0]->Text()->Text(), GetLangText("Message", "Norestart"));
        asked = true;
        // The box opened inside the OK button's click: it is answered directly.
        boxes[0]->ButtonClick(boxes[0]->Button(mbOk));
    });
    Choose("de");
    EXPECT_TRUE(asked);
    // When the start fails, nothing exits, but the new language is already stored and the chooser
    // is closed.
    EXPECT_TRUE(exits.empty());
    EXPECT_EQ(StoredLanguage(), "de");
    EXPECT_FALSE(Languageform->Visible());
}

TEST_F(LanguageformTest, EscapeAndCancelClose) {
    ShowChooser();
    // 27 is the Escape key.
    windows.keyPress(27);
    EXPECT_FALSE(Languageform->Visible());
    Languageform->Show();
    windows.activate(Languageform->Window());
    windows.paintAll();
    ClickOn(Languageform, Languageform->CancelButton);
    EXPECT_FALSE(Languageform->Visible());
    EXPECT_TRUE(starter.requests.empty());
}

}  // namespace

}  // namespace languageform_test
