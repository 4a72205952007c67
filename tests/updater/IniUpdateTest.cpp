/*
 * Tests the updater's ini editing: SetIniValue changes or adds one key, ReadIniValue reads a key
 * back as the client would, and ApplyIniUpdate applies a list of section, key and value fields
 * separated by the byte 1. The edit cases check that every line not being changed stays byte for
 * byte, including comments, blank lines, lone CRs and LF-only lines. Every edit is read back with
 * ReadIniValue, and updates whose text would not read back as written must throw PackError.
 */
#include "updater/IniUpdate.h"

#include "updater/UpdatePack.h"

#include <gtest/gtest.h>

namespace ini_update_test {

using updater::ApplyIniUpdate;
using updater::LineEnds;
using updater::ReadIniValue;
using updater::SetIniValue;

namespace {

// Puts the byte 1 after each field, the way an update lists its fields; items({"a","b"}) gives
// "a\x01b\x01".
std::string items(std::initializer_list<std::string> fields) {
    std::string text;
    for (const std::string& f : fields) text += f + '\x01';
    return text;
}

TEST(IniUpdate, EditsInPlaceKeepingEveryOtherLine) {
    struct Case {
        const char* name;
        std::string before, section, key, value, after;
    };
    const Case cases[] = {
        {"replaces a value, matching case-insensitively",
         "; kept\r\n[Version]\r\nGotfrom=1\r\nClient = 1.0\r\n\r\n[Other]\r\nClient=x\r\n", "VERSION", "client", "2.0",
         "; kept\r\n[Version]\r\nGotfrom=1\r\nClient =2.0\r\n\r\n[Other]\r\nClient=x\r\n"},
        {"adds a missing key after the section's last line, before the blank line",
         "[Version]\r\nGotfrom=1\r\n\r\n[Other]\r\na=b\r\n", "version", "Lobby", "7",
         "[Version]\r\nGotfrom=1\r\nLobby=7\r\n\r\n[Other]\r\na=b\r\n"},
        {"adds a missing section at the end", "[Version]\r\nGotfrom=1\r\n", "Games", "Dice", "3",
         "[Version]\r\nGotfrom=1\r\n\r\n[Games]\r\nDice=3\r\n"},
        {"creates the text of a missing file", "", "Version", "Client", "2", "[Version]\r\nClient=2\r\n"},
        {"gives a last line without a line end one", "[Version]\r\nGotfrom=1", "Version", "Client", "2",
         "[Version]\r\nGotfrom=1\r\nClient=2\r\n"},
        {"changes every copy of a key, the reader takes the later",
         "[s]\r\nk=1\r\n[t]\r\nk=9\r\n[S]\r\nK=2\r\n", "s", "k", "3", "[s]\r\nk=3\r\n[t]\r\nk=9\r\n[S]\r\nK=3\r\n"},
        {"keeps lone CRs and trailing garbage lines", "[s]\rk=1\r[x\r\n", "s", "k", "2", "[s]\rk=2\r[x\r\n"},
        {"a key line before any section is not the key", "k=1\r\n[s]\r\n", "s", "k", "2", "k=1\r\n[s]\r\nk=2\r\n"},
        {"edits a file of LF lines in place", "[s]\nk=1\nj=2\n[t]\nk=5\n", "s", "k", "3", "[s]\nk=3\nj=2\n[t]\nk=5\n"},
        {"adds to a file of LF lines", "[s]\nj=2\n\n[t]\n", "s", "k", "3", "[s]\nj=2\nk=3\r\n\n[t]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.before;
        SetIniValue(text, c.section, c.key, c.value);
        EXPECT_EQ(text, c.after);
        // Each edited text must read back the value just written, so no edit can put a value where
        // the reader would not find it.
        EXPECT_EQ(ReadIniValue(text, c.section, c.key).value_or("<none>"), c.value);
    }
}

TEST(IniUpdate, ReadsLikeTheClient) {
    // Spaces around the section name, the key and the value are trimmed; "k=0" lies before any
    // section and so belongs to none.
    const std::string text = "k=0\r\n[ Main ]\r\n  Key  =  one two \r\nkey=later\r\n[bad\r\nx=y\r\n";
    // Both "Key" and "key" match; the later line wins, so "later" is read, not "one two".
    EXPECT_EQ(ReadIniValue(text, "main", "KEY").value_or("<none>"), "later");
    EXPECT_EQ(ReadIniValue(text, "main", "x").value_or("<none>"), "y");  // "[bad" opens no section
    EXPECT_FALSE(ReadIniValue(text, "main", "missing").has_value());
    EXPECT_FALSE(ReadIniValue(text, "other", "k").has_value());
    // A file edited on this system has LF line ends, which the client reads like the others;
    // only the older rule took it for one long line.
    EXPECT_EQ(ReadIniValue("[a]\nk=v\n", "a", "k").value_or("<none>"), "v");
    // With the CR-only rule there is no line break in the text, so no line is read as the key.
    EXPECT_FALSE(ReadIniValue("[a]\nk=v\n", "a", "k", LineEnds::Cr).has_value());
}

TEST(IniUpdate, AppliesTriplesInOrderWithMissingFieldsEmpty) {
    std::string text = "[Version]\r\nClient=1\r\n";
    // The fields are read three at a time; the last group has only a section and a key, so Dice is
    // written with an empty value, in a new section added at the end.
    ApplyIniUpdate(text, items({"Version", "Client", "2", "Version", "Lobby", "5"}) + "Games" + '\x01' + "Dice");
    EXPECT_EQ(text, "[Version]\r\nClient=2\r\nLobby=5\r\n\r\n[Games]\r\nDice=\r\n");
}

TEST(IniUpdate, ItemsThatWouldNotReadBackAreRefused) {
    struct Case {
        const char* name;
        std::string update;
    };
    // Each update would put a line break, a bracket or an equals sign where the reader would split
    // or skip the line, so what it read back would differ from what was written.
    const Case cases[] = {
        {"line break in a value", items({"s", "k", "a\rb=c"})},
        {"line break in a key", items({"s", "k\r\nj", "v"})},
        {"line break in a section", items({"s]\r\n[t", "k", "v"})},
        {"bracket in a section", items({"a]b", "k", "v"})},
        {"equals sign in a key", items({"s", "a=b", "v"})},
        {"key that reads as a section", items({"s", "[t]", "v"})},
        {"key that opens an ignored line", items({"s", "[t", "v"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "[s]\r\nk=1\r\n";
        // The text starts with a valid [s] section, so the refusal comes from the update itself.
        EXPECT_THROW(ApplyIniUpdate(text, c.update), updater::PackError);
    }
}

}  // namespace

}  // namespace ini_update_test
