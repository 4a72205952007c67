/*
 * Tests TInifile, an ini store whose sections are held lower-case and whose keys are looked up
 * ignoring case. Text comes in from a stream or from a file path. The parser accepts CR, LF and CR
 * LF line ends, and Save writes CR LF lines with sorted keys. After the first change,
 * VirtualTimers drive a save one second later, and a freed ini that still holds changes is saved
 * as it goes. Writing to an ini built from a stream shows an error and ends the program, but only
 * after the before-exit step from InstallSaveOnExit has saved the other changed inis.
 * SaveChangedFiles flushes changed inis and pending packs together and collects one message for
 * each failure.
 */
#include "core/MyIni.h"

#include "core/MyMem.h"
#include "core/MyPack.h"
#include "core/SaveOnExit.h"
#include "platform/SystemMessage.h"
#include "tests/support/PackBuilder.h"
#include "tests/support/VirtualTimers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace my_ini_test {

using test::Bytes;
using test::ToBytes;

namespace {

// Builds an ini from bytes in memory instead of from a path; as the read-only test below shows, an
// ini made this way refuses writes.
std::unique_ptr<TInifile> fromText(std::string_view text) { return TInifile::CreateFromStream(ToBytes(text)); }

// Returns the saved file as raw bytes, so expectations can check exact CR LF line ends and byte
// 255.
std::string fileText(const std::string& path) {
    const Bytes b = test::ReadFile(path);
    return std::string(b.begin(), b.end());
}

// Advance from VirtualTimers moves the timers that drive delayed saves, so save timing is tested
// without real waiting; ScratchFolder gives each test a folder of its own.
class Inifiles : public testing::Test, protected test::VirtualTimers {
protected:
    test::ScratchFolder dir;
};

TEST_F(Inifiles, ParsesSectionsKeysAndValues) {
    // The key line has spaces around both key and value and ends in CR LF.
    auto ini = fromText("[Generel]\r\n Language = de \r\n");
    ASSERT_EQ(ini->GetSectionCount(), 1);
    // The section name comes back lower-cased, while the key keeps the case it had in the text.
    EXPECT_EQ(ini->GetSectionAt(0).GetName(), "generel");
    EXPECT_EQ(ini->GetSectionAt(0).GetKey(0), "Language");
    // Both section and key are matched ignoring case, and the value has lost its surrounding
    // spaces.
    EXPECT_EQ(ini->ReadString("GENEREL", "language", "en"), "de");
    EXPECT_EQ(ini->ReadString("generel", "missing", "en"), "en");
    // Parsing alone is not a change, so nothing is waiting to be saved.
    EXPECT_FALSE(ini->IsDirty());
}

TEST_F(Inifiles, LineRulesOfTheParser) {
    struct Case {
        const char* what;
        const char* text;
        const char* section;
        const char* key;
        const char* expected;  // "-" for absent
    };
    // Each case parses its own text and reads one key. Key lines before the first header are
    // dropped. A header without ] changes nothing, so k stays in s and no section t exists.
    const Case cases[] = {
        {"key line before the first section", "a=1\r[s]\rb=2\r", "s", "a", "-"},
        {"section line without ] leaves the section", "[s]\r[t\rk=v\r", "s", "k", "v"},
        {"no section [t is made", "[s]\r[t\rk=v\r", "t", "k", "-"},
        {"text after ] is ignored", "[s] tail\rk=v\r", "s", "k", "v"},
        {"section name is trimmed", "[ S ]\rk=v\r", "s", "k", "v"},
        {"value keeps further =", "[s]\rk = a=b \r", "s", "k", "a=b"},
        {"later duplicate wins, any case", "[s]\rKey=1\rKEY=2\r", "s", "key", "2"},
        {"CR LF and lone CR end lines", "[s]\r\nk=v\rj=w\r\n", "s", "j", "w"},
        {"LF alone ends a line", "[s]\nk=v\nj=w\n", "s", "k", "v"},
        {"mixed line ends in one file", "[s]\nk=v\r\nj=w\rl=x\n\r\n\nm=y", "s", "m", "y"},
        {"LF then CR is two line ends", "[s]\n\rk=v", "s", "k", "v"},
        {"a line without = is ignored", "[s]\rjunk\rk=v\r", "s", "junk", "-"},
        {"control bytes are trimmed", "[s]\r\tk\t=\x01v\x02\r", "s", "k", "v"},
        {"empty key", "[s]\r=v\r", "s", "", "v"},
        {"byte 255 in a key reads as =", "[s]\ra\xFF" "b=v\r", "s", "a=b", "v"},
        {"the same section again", "[s]\ra=1\r[t]\rb=2\r[S]\rc=3\r", "s", "c", "3"},
    };
    // SCOPED_TRACE names the failing case, because all cases share one EXPECT.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto ini = fromText(c.text);
        EXPECT_EQ(ini->ReadString(c.section, c.key, "-"), c.expected);
    }
    // The third header [S] reuses section s instead of adding a new one, so three headers give two
    // sections.
    EXPECT_EQ(fromText("[s]\ra=1\r[t]\rb=2\r[S]\rc=3\r")->GetSectionCount(), 2);
}

TEST_F(Inifiles, SaveWritesLowerCaseSectionsWithSortedKeys) {
    const std::string path = dir / "Options.ini";
    {
        TInifile ini(path);
        ini.WriteString("Generel", "zeta", "1");
        ini.WriteString("GENEREL", "Alpha", "2");
        ini.WriteString("generel", "beta", "3");
        // A key holding '=' is written with byte 255 in its place, so when the line is read back
        // it still splits at the real '='.
        ini.WriteString("generel", "a=b", "4");
        (void)ini.ReadString("Empty", "x", "");  // made by the read, left out of the file
        ini.WriteInteger("Splash", "Count", -12);
        ini.WriteBool("Splash", "On", true);
        ini.WriteBool("Splash", "Off", false);
        // A successful Save clears the dirty flag.
        ASSERT_TRUE(ini.Save());
        EXPECT_FALSE(ini.IsDirty());
    }
    // Headers are lower-case and keys follow the order shown, with case not deciding it (Alpha
    // before beta). A blank CR LF line separates sections, booleans are written as True and False,
    // and the section made by the read is absent because it holds no keys.
    EXPECT_EQ(fileText(path),
              "[generel]\r\na\xFF" "b=4\r\nAlpha=2\r\nbeta=3\r\nzeta=1\r\n"
              "\r\n[splash]\r\nCount=-12\r\nOff=False\r\nOn=True\r\n");
    TInifile again(path);
    // Looking up "A=B" finds the escaped key, so on load the escape and the case-insensitive match
    // both apply.
    EXPECT_EQ(again.ReadString("generel", "A=B", ""), "4");
    EXPECT_EQ(again.ReadInteger("splash", "count", 0), -12);
    EXPECT_TRUE(again.ReadBool("splash", "on", false));
    EXPECT_FALSE(again.ReadBool("splash", "off", true));
}

// A file edited with LF line ends keeps every setting when this run saves one of its own,
// and goes back to disk with CR LF.
TEST_F(Inifiles, AnLfFileKeepsItsSettingsThroughASave) {
    const std::string path = dir / "Options.ini";
    // The file uses LF line ends only and has a blank line between sections.
    test::WriteFile(path, test::ToBytes("[Generel]\nName=Quzle\nServer=mitte\n\n[Splash]\nCount=7\n"));
    {
        TInifile ini(path);
        EXPECT_EQ(ini.ReadString("generel", "server", ""), "mitte");
        ini.WriteString("Generel", "Language", "de");
        ASSERT_TRUE(ini.Save());
    }
    // Language takes its sorted place ahead of Name, and the blank line between sections comes
    // back as CR LF.
    EXPECT_EQ(fileText(path),
              "[generel]\r\nLanguage=de\r\nName=Quzle\r\nServer=mitte\r\n\r\n[splash]\r\nCount=7\r\n");
}

TEST_F(Inifiles, SavedFileReadsBackAsItWasAndSavesToTheSameBytes) {
    const std::string path = dir / "round.ini";
    TInifile ini(path);
    ini.WriteString("Layout", "Button_Ok", "10,20,ok.r32");
    // A value with bytes above 127 must come back byte for byte.
    ini.WriteString("Layout", "button_cancel", "30,20,\xE9t\xE9");
    ini.WriteString("Text", "with=equals", "a = b");
    // An empty value survives as a key with nothing after '='.
    ini.WriteString("Other", "k", "");
    ASSERT_TRUE(ini.Save());
    const std::string first = fileText(path);

    TInifile back(path);
    // Sections and keys are compared by index, so the order read back must equal the order held in
    // memory before the save.
    ASSERT_EQ(back.GetSectionCount(), ini.GetSectionCount());
    for (std::int32_t s = 0; s < ini.GetSectionCount(); ++s) {
        const TSection& want = ini.GetSectionAt(s);
        const TSection& got = back.GetSectionAt(s);
        SCOPED_TRACE(want.GetName());
        EXPECT_EQ(got.GetName(), want.GetName());
        ASSERT_EQ(got.GetCount(), want.GetCount());
        for (std::int32_t k = 0; k < want.GetCount(); ++k) {
            EXPECT_EQ(got.GetKey(k), want.GetKey(k));
            EXPECT_EQ(got.GetValue(k), want.GetValue(k));
        }
    }
    back.WriteString("layout", "Button_Ok", "10,20,ok.r32");  // the same value: dirty all the same
    ASSERT_TRUE(back.Save());
    // The second Save writes because the ini is dirty; equal bytes show that the output depends
    // only on the contents.
    EXPECT_EQ(fileText(path), first);
}

TEST_F(Inifiles, TypedReadsFallBackToTheDefault) {
    // Every line ends in a lone CR, which the parser accepts.
    auto ini = fromText(
        "[n]\r"
        "int=42\rneg=-7\rplus=+3\rword=x\rbig=2147483648\rmin=-2147483648\rhex=$10\rempty=\r"
        "f1=1,5\rf2=1.5\rf3=-2,25E2\rf4=,5\rf5=1e\rf6=7\rf7=3,\r"
        "b1=TRUE\rb2=yes\rb3=0\rb4=1\rb5=False\rb6=2\r");
    struct IntCase {
        const char* key;
        std::int32_t expected;
    };
    // Integers are signed decimal and may carry a '+'. 2147483648 is one past the int32 range and
    // gives the default, while -2147483648 is read. "$10", a word, an empty value and a missing
    // key all give the default 99.
    for (const IntCase c : {IntCase{"int", 42}, {"neg", -7}, {"plus", 3}, {"word", 99}, {"big", 99},
                            {"min", -2147483647 - 1}, {"hex", 99}, {"empty", 99}, {"absent", 99}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ini->ReadInteger("n", c.key, 99), c.expected);
    }
    struct FloatCase {
        const char* key;
        double expected;
    };
    // The decimal separator is ',': "1,5" gives 1.5 while "1.5" gives the default -1. "E2" scales
    // -2,25 to -225, ",5" reads 0.5 and "3," reads 3, but "1e" without exponent digits falls back
    // to the default.
    for (const FloatCase c : {FloatCase{"f1", 1.5}, {"f2", -1}, {"f3", -225}, {"f4", 0.5}, {"f5", -1},
                              {"f6", 7}, {"f7", 3}, {"word", -1}, {"absent", -1}}) {
        SCOPED_TRACE(c.key);
        EXPECT_DOUBLE_EQ(ini->ReadFloat("n", c.key, -1), c.expected);
    }
    struct BoolCase {
        const char* key;
        bool def;
        bool expected;
    };
    // "TRUE" and "1" read true, and "0" and "False" read false. "yes" gives whatever default is
    // passed, shown by its two cases, and "2" reads false with a default of false.
    for (const BoolCase c : {BoolCase{"b1", false, true}, {"b2", true, true}, {"b2", false, false},
                             {"b3", true, false}, {"b4", false, true}, {"b5", true, false}, {"b6", false, false},
                             {"absent", true, true}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ini->ReadBool("n", c.key, c.def), c.expected);
    }
}

TEST_F(Inifiles, LineBreaksInWrittenKeysAndValuesAreTakenOut) {
    const std::string path = dir / "o.ini";
    TInifile ini(path);
    // CR and LF are removed without replacement, so the value stays on one line and its bracketed
    // text cannot start a section, as the single section at the end shows.
    ini.WriteString("Generel", "Motd", "line one\r\n[evil]\r\nkey=injected");
    // An LF inside a key is dropped too, which leaves the key "TwoLines".
    ini.WriteString("Generel", "Two\nLines", "v");
    ASSERT_TRUE(ini.Save());
    TInifile back(path);
    EXPECT_EQ(back.ReadString("generel", "motd", ""), "line one[evil]key=injected");
    EXPECT_EQ(back.ReadString("generel", "TwoLines", ""), "v");
    EXPECT_EQ(back.GetSectionCount(), 1);
}

TEST_F(Inifiles, MissingOrUnreadableFileGivesAnEmptyWritableIni) {
    // A missing file gives an empty ini that is not read-only, so a later save creates the file.
    TInifile missing(dir / "none.ini");
    EXPECT_EQ(missing.GetSectionCount(), 0);
    EXPECT_FALSE(missing.IsReadOnly());
    // A path that names a folder reads as an empty ini.
    TInifile folder(dir.Path());  // a folder, not a file
    EXPECT_EQ(folder.GetSectionCount(), 0);
}

TEST_F(Inifiles, ChangesAreSavedOneSecondAfterTheFirstChange) {
    const std::string path = dir / "Options.ini";
    TInifile ini(path);
    // The first change starts a 1000 ms timer; later changes do not move it.
    ini.WriteString("Generel", "a", "1");
    Advance(500);
    ini.WriteString("Generel", "b", "2");  // goes out with the first
    Advance(500);
    // At exactly 1000 ms nothing is written yet; the save runs only once more than 1000 ms have
    // passed since the first change.
    EXPECT_FALSE(std::filesystem::exists(path));
    Advance(1);
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(ini.IsDirty());
    // Both writes went out in the one save.
    EXPECT_EQ(fileText(path), "[generel]\r\na=1\r\nb=2\r\n");

    // The file is deleted so that any further save without a change would show up.
    std::filesystem::remove(path);
    Advance(3000);
    EXPECT_FALSE(std::filesystem::exists(path));  // nothing changed, nothing written
    // A new change starts a fresh 1000 ms delay counted from itself.
    ini.WriteString("Generel", "c", "3");
    Advance(1001);
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(Inifiles, FailedSaveKeepsTheChangesAndTriesAgainEachSecond) {
    const std::string folder = dir / "later";
    // The folder does not exist yet, so the first timed save fails.
    TInifile ini(folder + "/Options.ini");
    ini.WriteString("Generel", "a", "1");
    Advance(1001);
    // The failed save keeps the change in memory, still dirty.
    EXPECT_TRUE(ini.IsDirty());
    dir.Folder("later");
    // With the folder now made, the retry one second later succeeds.
    Advance(1000);
    EXPECT_FALSE(ini.IsDirty());
    EXPECT_EQ(fileText(folder + "/Options.ini"), "[generel]\r\na=1\r\n");
}

TEST_F(Inifiles, FreeingAChangedIniSavesIt) {
    const std::string path = dir / "gone.ini";
    {
        // The ini goes out of scope dirty, without Save and before any timer fires; its destructor
        // writes the file.
        TInifile ini(path);
        ini.WriteString("s", "k", "v");
    }
    EXPECT_EQ(fileText(path), "[s]\r\nk=v\r\n");
}

TEST_F(Inifiles, WriteToAReadOnlyIniEndsTheProgramAfterSavingTheOthers) {
    std::vector<std::pair<std::string, std::string>> shown;
    // The sink collects message boxes in place of showing them.
    platform::SetSystemMessageSink([&](const std::string& caption, const std::string& text) { shown.emplace_back(caption, text); });
    // Fatal exit throws FatalExitRequested, so the test survives the program's end.
    platform::SetFatalExitThrows(true);
    // Registers the before-exit step; it is cleared again at the end of the test.
    InstallSaveOnExit();

    const std::string options = dir / "Options.ini";
    TInifile writable(options);
    writable.WriteString("Generel", "Language", "de");
    // Built from a stream, so this ini is read-only.
    auto settings = fromText("[Layout]\rx=1\r");
    try {
        // The write shows one error box naming the section, the key and the new value, then ends
        // the program with a non-zero code.
        settings->WriteString("Layout", "x", "2");
        ADD_FAILURE() << "the write went through";
    } catch (const platform::FatalExitRequested& e) {
        EXPECT_NE(e.code, 0);
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, "Error");
    EXPECT_EQ(shown[0].second, "Inifile is read only - trying to write: [Layout] - x=2");
    // The refused write changed nothing: the value is the old one and the ini is not dirty.
    EXPECT_EQ(settings->ReadString("layout", "x", ""), "1");
    EXPECT_FALSE(settings->IsDirty());
    // The before-exit step wrote the user's changed options before the program ended.
    EXPECT_EQ(fileText(options), "[generel]\r\nLanguage=de\r\n");
    EXPECT_FALSE(writable.IsDirty());

    // Resets the global hooks so later tests get normal exit and message behaviour.
    platform::SetBeforeExit(nullptr);
    platform::SetFatalExitThrows(false);
    platform::SetSystemMessageSink(nullptr);
}

TEST_F(Inifiles, ExitFlushWritesChangedInisAndPendingPacks) {
    const std::string options = dir / "Options.ini";
    TInifile ini(options);
    ini.WriteString("Generel", "User", "anna");
    // GetPack gives the registry's pack for this path; the AddFile that follows leaves a save
    // pending.
    TMypack& cache = Mypacks().GetPack(dir / "cache.pac");
    TMymem data;
    data.WriteString("card");
    cache.AddFile("card.bin", data, 0, 0);
    // An ini in a folder that does not exist cannot be saved, which gives exactly one failure.
    TInifile broken(dir / "missing-folder/x.ini");
    broken.WriteString("s", "k", "v");

    // SaveChangedFiles saves every changed ini and every pending pack, and returns one message for
    // each that failed.
    const std::vector<std::string> failures = SaveChangedFiles();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], "Failed to save inifile " + dir / "missing-folder/x.ini");
    EXPECT_FALSE(ini.IsDirty());
    EXPECT_FALSE(cache.SavePending());
    // A fresh reader of the pack file finds the entry, so the flush wrote the pack.
    EXPECT_EQ(TMypack("", dir / "cache.pac").GetCount(), 1);
    // Closing the pack leaves the global registry empty for later tests.
    Mypacks().Close(dir / "cache.pac");
    std::filesystem::create_directories(dir / "missing-folder");  // lets the last ini go quietly
}

// Each '=' is replaced, so a key can hold '=' while the first '=' on a line still separates key
// from value; keys without '=' pass through unchanged.
TEST(EscapeIniKey, EqualsBecomesByte255) {
    EXPECT_EQ(EscapeIniKey("a=b=c"), "a\xFF" "b\xFF" "c");
    EXPECT_EQ(EscapeIniKey("plain"), "plain");
}

}  // namespace

}  // namespace my_ini_test
