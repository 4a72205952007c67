/*
 * Tests the message-field helpers and the log writer: taking bytes and fields off the front of a
 * message, splitting lists, naming message codes, the time zone bias, and the functions that
 * append stamped CR LF lines to files under the Logs folder. The zone tests swap TZ through a
 * scope object that calls tzset, so the C library rereads the zone before each check and after it.
 * The log tests use a fixture that points the program folder at a fresh temporary folder for each
 * test, so each one starts with no Logs folder and leaves nothing behind.
 */
#include "lobby/net/MessageFields.h"

#include "lobby/net/LobbyMessages.h"
#include "tests/lobby/net/LogFolderFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace message_fields_test {

namespace fs = std::filesystem;

// TakeByte returns the first byte's value (0x47 is 71) and removes it. TakeField reads up to the
// \x01 that ends a field and removes that byte too, so "\x05\x01" yields "\x05" and leaves
// nothing. On an empty message TakeByte gives 0, and TakeField overwrites the old field with "".
TEST(MessageFields, TakeByteAndTakeFieldEatTheFrontOfAMessage) {
    std::string message("\x47\x05\x01", 3);
    EXPECT_EQ(TakeByte(message), 71);
    EXPECT_EQ(message, std::string("\x05\x01", 2));
    std::string field = "old";
    TakeField(message, field);
    EXPECT_EQ(field, "\x05");
    EXPECT_TRUE(message.empty());
    EXPECT_EQ(TakeByte(message), 0);
    TakeField(message, field);
    EXPECT_EQ(field, "");
}

// Empty text gives an empty list, not one empty piece. A trailing separator adds nothing, but a
// leading or doubled one adds "". Trimming removes tabs and CR LF as well as blanks, and inner
// blanks stay, as in "one two".
TEST(MessageFields, SplitToListTrimsEveryPiece) {
    struct Row {
        const char* text;
        std::vector<std::string> items;
    };
    const Row rows[] = {
        {" a , b ,c,", {"a", "b", "c"}},
        {"", {}},
        {",x", {"", "x"}},
        {"\t one two \r\n", {"one two"}},
        {"a,,b", {"a", "", "b"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        std::vector<std::string> list{"stale"};
        // Passing true clears the "stale" entry before filling the list.
        SplitToList(r.text, list, ',', true);
        EXPECT_EQ(list, r.items);
    }
    std::vector<std::string> kept{"first"};
    // Passing false appends after the existing items, and the pieces are still trimmed, so " y"
    // becomes "y".
    SplitToList("x; y", kept, ';', false);
    EXPECT_EQ(kept, (std::vector<std::string>{"first", "x", "y"}));
}

// Codes that have a log name come back as that name; any other code comes back as its decimal
// number, so 27 gives "27".
TEST(MessageFields, MessageCodeNameUsesTheLogNamesAndNumbersOtherwise) {
    EXPECT_EQ(MessageCodeName(7), "ClientError");
    EXPECT_EQ(MessageCodeName(1), "Done");
    EXPECT_EQ(MessageCodeName(27), "27");
    EXPECT_EQ(MessageCodeName(255), "255");
}

namespace {

// Sets TZ for one test and puts the old value back.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone) {
        // The old value is kept only when TZ was set, so the destructor can unset TZ again instead
        // of setting it to an empty string.
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", zone, 1);
        // tzset makes the library reread TZ; without it, local time conversions could keep using
        // the previous zone.
        tzset();
    }
    ~ZoneScope() {
        if (old_)
            setenv("TZ", old_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> old_;
};

// Builds noon UTC on the given date with timegm, so the month alone decides whether a daylight
// saving rule applies.
std::time_t utc(int year, int month, int day) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    return timegm(&tm);
}

// The bias is in minutes and equals UTC minus local time. For example, New Zealand in January is
// UTC+13, which gives -780, and New York in July is UTC-4, which gives 240.
TEST(MessageFields, TimeZoneBiasIsTheZonesRealOffsetWithItsSign) {
    struct Row {
        const char* zone;
        std::time_t at;
        std::int32_t bias;
    };
    const Row rows[] = {
        {"UTC0", utc(2021, 1, 15), 0},
        // Half-hour zone without daylight saving, east of Greenwich: negative.
        {"IST-5:30", utc(2021, 7, 15), -330},
        {"EST5", utc(2021, 7, 15), 300},
        {"EST5EDT,M3.2.0,M11.1.0", utc(2021, 1, 15), 300},
        {"EST5EDT,M3.2.0,M11.1.0", utc(2021, 7, 15), 240},
        // Southern hemisphere: daylight saving in January.
        {"NZST-12NZDT,M9.5.0,M4.1.0/3", utc(2021, 1, 15), -780},
        {"NZST-12NZDT,M9.5.0,M4.1.0/3", utc(2021, 7, 15), -720},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.zone);
        ZoneScope zone(r.zone);
        EXPECT_EQ(TimeZoneBias(r.at), r.bias);
    }
    // With no argument the current time is used; this zone has no daylight saving, so the answer
    // does not depend on the day the test runs.
    ZoneScope zone("IST-5:30");
    EXPECT_EQ(TimeZoneBias(), -330);
    // The answer to the logon reply carries the sign.
    EXPECT_EQ(LobbyMessages::Build(LobbyMessages::Out::SetUTC{.LocalBias = TimeZoneBias()}), "\x02-330\x01");
}

using LogWriter = test::LogFolderFixture;

TEST_F(LogWriter, WriteLogCreatesTheFolderAndAppendsStampedLines) {
    ASSERT_FALSE(fs::exists(logsDir()));
    WriteLog("Messages.txt", "hello", 0);
    // An embedded NUL is written through unchanged rather than ending the text.
    WriteLog("Messages.txt", std::string("a\0b", 3), 0);
    const auto lines = logLines("Messages.txt");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(isStamped(lines[0], "hello")) << lines[0];
    EXPECT_TRUE(isStamped(lines[1], std::string("a\0b", 3)));
    EXPECT_EQ(logText("Messages.txt").substr(logText("Messages.txt").size() - 2), "\r\n");
    // LogTimeStamp produces the same stamp shape that WriteLog puts in front of each line.
    EXPECT_TRUE(isStamped(LogTimeStamp() + "  x", "x"));
}

TEST_F(LogWriter, ALogLargerThanItsLimitIsRenamedAndANewOneBegins) {
    // The limit is 10 bytes, and the "first" line alone is longer, so the "second" call finds the
    // file over the limit and renames it first.
    WriteLog("Messages.txt", "first", 10);  // no file yet: nothing to rotate
    WriteLog("Messages.txt", "second", 10);
    WriteLog("Messages.txt", "third", 10);  // within the same second as the last rotation
    WriteLog("Messages.txt", "fourth", 0);  // no limit: no rotation
    std::vector<std::string> rotated;
    for (const auto& e : fs::directory_iterator(logsDir()))
        if (e.path().filename() != "Messages.txt") rotated.push_back(e.path().filename().string());
    // Two renamed files are expected: one holding "first" and one holding "second".
    ASSERT_EQ(rotated.size(), 2u);
    std::sort(rotated.begin(), rotated.end());
    for (const std::string& name : rotated) {
        SCOPED_TRACE(name);
        // Messages_yyyymmdd_hhnnss.txt, and a second one of the same second gets "_2".
        ASSERT_GE(name.size(), std::string("Messages_20150121_134501.txt").size());
        EXPECT_EQ(name.rfind("Messages_", 0), 0u);
        EXPECT_EQ(name.substr(name.size() - 4), ".txt");
        // "Messages_" is 9 characters and the date takes indexes 9 to 16, so index 17 must be the
        // underscore before the time.
        EXPECT_EQ(name[17], '_');
    }
    std::string all;
    for (const auto& name : rotated) all += logText(name);
    EXPECT_NE(all.find("first"), std::string::npos);
    EXPECT_NE(all.find("second"), std::string::npos);
    const auto current = logLines("Messages.txt");
    ASSERT_EQ(current.size(), 2u);
    EXPECT_TRUE(isStamped(current[0], "third"));
    EXPECT_TRUE(isStamped(current[1], "fourth"));
}

// Each name here contains a separator or is "." or "..". For each one LogFilePath returns "" and
// WriteLog writes nothing.
TEST_F(LogWriter, NamesFromOutsideCannotLeaveTheLogFolder) {
    for (const char* name : {"../escape.txt", "/tmp/escape.txt", "a/b.txt", "..", ".", "x\\y.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(LogFilePath(name), "");
        WriteLog(name, "nope", 0);
    }
    WriteLog(std::string("a\0b", 3), "nope", 0);
    EXPECT_FALSE(fs::exists(dir_ + "/escape.txt"));
    // The Logs folder must exist here, but none of the rejected names, including the one with a
    // NUL, may have added a file to it.
    EXPECT_TRUE(fs::is_empty(logsDir()));
    // A name that only looks odd is still a plain name inside the folder.
    WriteLog("..Zarvo_jo.txt", "ok", 0);
    EXPECT_TRUE(fs::exists(logsDir() + "/..Zarvo_jo.txt"));
}

TEST_F(LogWriter, AnExistingLogIsFoundWhateverItsLetterCase) {
    fs::create_directories(logsDir());
    std::ofstream(logsDir() + "/messages.TXT") << "";
    // The case-insensitive lookup sends the line to the existing messages.TXT instead of creating
    // a second file.
    WriteLog("Messages.txt", "hello", 0);
    EXPECT_FALSE(fs::exists(logsDir() + "/Messages.txt"));
    ASSERT_EQ(logLines("messages.TXT").size(), 1u);
    // A player's name in the code page becomes a UTF-8 file name on disk.
    WriteLog("Zarvo_J\xF6rg.txt", "hej", 0);
    EXPECT_EQ(logLines("Zarvo_J\xC3\xB6rg.txt").size(), 1u);
}

TEST_F(LogWriter, ALogThatCannotBeWrittenLosesTheLineAndNothingElse) {
    // A folder where the file should be cannot be opened for appending, even by root.
    fs::create_directories(logsDir() + "/Messages.txt");
    EXPECT_NO_THROW(WriteLog("Messages.txt", "lost", 0));
    // A nonzero limit goes through the size check and rotation path, and that path must not throw
    // either.
    EXPECT_NO_THROW(WriteLog("Messages.txt", "lost", 5));
    EXPECT_NO_THROW(AppendLine(logsDir() + "/Messages.txt", "lost"));
    EXPECT_TRUE(fs::is_directory(logsDir() + "/Messages.txt"));
    // The other logs still work.
    WriteLog("Zarvo_jo.txt", "kept", 0);
    EXPECT_EQ(logLines("Zarvo_jo.txt").size(), 1u);
}

// When Logs is a regular file the folder cannot be created, so the line is dropped and the file is
// left as it was.
TEST_F(LogWriter, ALogFolderThatIsAFileLosesTheLine) {
    std::ofstream(logsDir()) << "not a folder";
    EXPECT_NO_THROW(WriteLog("Messages.txt", "lost", 0));
    EXPECT_TRUE(fs::is_regular_file(logsDir()));
}

// AppendLine takes a full path rather than a log name, and both functions do nothing when the path
// is empty.
TEST_F(LogWriter, AppendLineCreatesTheFileAndAnEmptyPathDoesNothing) {
    const std::string path = dir_ + "/plain.txt";
    AppendLine(path, "one");
    AppendStampedLine(path, "two");
    AppendLine("", "nowhere");
    AppendStampedLine("", "nowhere");
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(text.substr(0, 5), "one\r\n");
    // The substring skips "one\r\n" (5 bytes) at the front and the final "\r\n" (2 bytes), so 7
    // bytes are removed in all.
    EXPECT_TRUE(isStamped(text.substr(5, text.size() - 7), "two"));
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    EXPECT_EQ(GetFileSize64(path), static_cast<std::int64_t>(text.size()));
    // A missing file reports -1, not 0.
    EXPECT_EQ(GetFileSize64(dir_ + "/missing.txt"), -1);
}

}  // namespace

}  // namespace message_fields_test
