/*
 * Tests two things: how language texts and layout fields are looked up in ini files, and how the
 * sound cache plays wave entries from an opened pack. The TextsAndLayout fixture parses ini text
 * held in memory and points the globals LanguageFile and LayoutFile at it for one test. The Sounds
 * fixture writes a pack into a scratch folder, opens it, and sends playback to a recording output,
 * so each test can see which sounds started, were refused or were loaded. Both fixtures restore
 * the global state in TearDown. The fixtureless tests that follow depend on that, since they
 * assert that there is no language file and no sound cache.
 */
#include "gfx/Components.h"

#include "core/MyIni.h"
#include "core/MyMem.h"
#include "core/MyPack.h"
#include "core/MyStrings.h"
#include "platform/SoundRecording.h"
#include "tests/gfx/GfxTestSetup.h"
#include "tests/support/PackBuilder.h"
#include "tests/support/WaveImages.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace components_texts_test {

using test::Bytes;
using test::ToBytes;

namespace {

// Parses the ini text through the stream constructor. The caller owns the result, and the fixture
// keeps it alive for as long as a global points at it.
std::unique_ptr<TInifile> IniOf(std::string_view text) {
    const Bytes bytes = ToBytes(text);
    return TInifile::CreateFromStream(bytes);
}

// A language file and a layout file in place for one test, gone with it.
class TextsAndLayout : public testing::Test {
protected:
    void SetUp() override {
        // Keys are spelled in mixed case so that lookups can be checked as case-insensitive. The
        // line "=empty key" puts an entry with an empty key into [Chat], and Points carries the
        // numbered placeholders {1} and {2}.
        language_ = IniOf(
            "[Message]\r\nchangeres=Change the screen to 1024x768?\r\nPoints={1} has {2} points\r\n"
            "[Chat]\r\nSend=Send,Sends the line\r\n=empty key\r\n"
            "[Games]\r\n13_Close=Leave the table\r\nClose=Close\r\n");
        // Each field of Odd except -7 and +5 fails as an integer in its own way: a letter, an
        // empty field, a trailing blank, and a value past 32 bits. The Games entry uses the
        // game-numbered key form that GameKey makes.
        layout_ = IniOf(
            "[Lobby]\r\nSend=10, 20,TRUE,Arial Bold,12\r\nOdd=x,-7,,20 ,99999999999,+5\r\n"
            "[Games]\r\n13_Close=300,4\r\n");
        // The globals only borrow these files; the unique_ptr members own them.
        LanguageFile = language_.get();
        LayoutFile = layout_.get();
    }
    void TearDown() override {
        // Members are destroyed after TearDown, so the globals must be cleared here, before the
        // files are freed. LanguageTexts below asserts that LanguageFile is null.
        LanguageFile = nullptr;
        LayoutFile = nullptr;
    }

    std::unique_ptr<TInifile> language_;
    std::unique_ptr<TInifile> layout_;
};

TEST_F(TextsAndLayout, AnEmptySectionMeansMessageAndAnEmptyKeyIsEmptyText) {
    EXPECT_EQ(GetLangText("", "changeres"), "Change the screen to 1024x768?");
    // Both section and key match in any letter case, and an empty section reads [Message].
    EXPECT_EQ(GetLangText("MESSAGE", "ChangeRes"), "Change the screen to 1024x768?");
    // The section holds an empty key, but an empty key is never looked up.
    EXPECT_EQ(GetLangText("Chat", ""), "");
    EXPECT_EQ(GetLangTextDef("Chat", "", "fallback"), "");
}

TEST_F(TextsAndLayout, AnAbsentKeyGivesTheDefaultSoALiteralWordShowsItself) {
    // When the word itself is the default, an absent key shows that word, while GetLangText gives
    // empty text.
    EXPECT_EQ(GetLangTextDef("Chat", "Whisper", "Whisper"), "Whisper");
    EXPECT_EQ(GetLangText("Chat", "Whisper"), "");
    EXPECT_EQ(GetLangTextDef("NoSuchSection", "Send", "Send!"), "Send!");
}

TEST_F(TextsAndLayout, GameTextsCarryTheGameNumberInFrontOfTheKey) {
    // The game number 13 goes in front of the key, giving "13_Close". Game 4 has no such key.
    EXPECT_EQ(GetGameLangText("Games", "Close", 13), "Leave the table");
    EXPECT_EQ(GetGameLangText("Games", "Close", 4), "");  // no fall-back to the plain key
    EXPECT_EQ(GameKey(13, "Close"), "13_Close");
    TLayoutEntry entry("Games", GameKey(13, "Close"));
    EXPECT_EQ(entry.NextInt(0), 300);
    EXPECT_EQ(entry.NextInt(0), 4);
}

TEST_F(TextsAndLayout, PlaceholdersAreFilledIntoTheLookedUpText) {
    // The comma fields of "Anna,3" fill {1} and {2} of the text looked up in [Message].
    EXPECT_EQ(FillPlaceholders("Anna,3", GetLangText("", "Points")), "Anna has 3 points");
}

TEST_F(TextsAndLayout, ACaptionIsTheFirstCommaFieldOfItsText) {
    // Only the text before the first comma of "Send,Sends the line" is the caption. An absent key
    // gives empty text.
    EXPECT_EQ(GetCaption("Chat", "Send"), "Send");
    EXPECT_EQ(GetCaption("Chat", "Missing"), "");
}

TEST_F(TextsAndLayout, LayoutFieldsAreCutFromTheLeftWithTheirDefaults) {
    // TLayoutEntry keeps a cursor over the comma fields of the entry. Each Next call consumes one
    // field and returns its default when the field does not parse, so a bad field never shifts the
    // fields after it. Section and key match in any case.
    TLayoutEntry send("LOBBY", "send");
    EXPECT_EQ(send.NextInt(-1), 10);
    EXPECT_EQ(send.NextInt(-1), 20);  // a leading blank is taken
    EXPECT_TRUE(send.NextBool());     // "TRUE" in any case
    // Rest returns the unread text without consuming it, so NextText afterwards still reads the
    // font name.
    EXPECT_EQ(send.Rest(), "Arial Bold,12");
    EXPECT_EQ(send.NextText(), "Arial Bold");

    TLayoutEntry odd("Lobby", "Odd");
    EXPECT_EQ(odd.NextInt(1), 1);   // not a number
    EXPECT_EQ(odd.NextInt(1), -7);
    EXPECT_EQ(odd.NextInt(2), 2);   // empty field
    EXPECT_EQ(odd.NextInt(3), 3);   // a trailing blank makes it no number
    EXPECT_EQ(odd.NextInt(4), 4);   // beyond 32 bits
    EXPECT_EQ(odd.NextInt(5), 5);
    // All six fields have been read, so the cursor is at the end and further reads give their
    // defaults.
    EXPECT_TRUE(odd.AtEnd());
    EXPECT_EQ(odd.NextInt(6), 6);   // past the last field
    EXPECT_FALSE(odd.NextBool());

    // A missing key gives a control with every default.
    TLayoutEntry missing("Lobby", "NoSuchControl");
    EXPECT_TRUE(missing.AtEnd());
    EXPECT_EQ(missing.NextInt(42), 42);
}

// Each field is parsed with -99 as the default, so -99 marks a rejected field. The minimum is
// written as -2147483647 - 1 because 2147483648 on its own is not an int literal.
TEST(LayoutInt, TakesOnlyDecimalIntegersOf32Bits) {
    struct Case {
        const char* field;
        std::int32_t expected;
    };
    const Case cases[] = {{"0", 0},           {"-0", 0},          {"+12", 12},        {"  7", 7},
                          {"2147483647", 2147483647},             {"-2147483648", -2147483647 - 1},
                          {"2147483648", -99}, {"-2147483649", -99}, {"", -99},       {" ", -99},
                          {"-", -99},         {"1e3", -99},       {"$1F", -99},       {"0x10", -99},
                          {"12 ", -99},       {"1,2", -99}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(LayoutInt(c.field, -99), c.expected);
    }
    // Only the word true counts as true, in any case but with nothing around it.
    EXPECT_TRUE(LayoutBool("tRuE"));
    EXPECT_FALSE(LayoutBool("1"));
    EXPECT_FALSE(LayoutBool(" true"));
}

// Runs after the fixture tests and depends on their TearDown having cleared both files. So each
// text falls back to its default and each layout entry is empty.
TEST(LanguageTexts, WithoutALanguageFileEveryTextIsItsDefault) {
    ASSERT_EQ(LanguageFile, nullptr);
    EXPECT_EQ(GetLangTextDef("", "changeres", "changeres"), "changeres");
    EXPECT_EQ(GetLayoutEntry("Lobby", "Send"), "");
}

// ---- Sounds ----------------------------------------------------------------------------

class Sounds : public testing::Test {
protected:
    void SetUp() override {
        test::PackBuilder builder;
        // One entry is deflated and the rest are stored, so playback is checked on expanded bytes.
        // Empty.wav has no bytes, Broken.wav ends right after the fmt tag of its header, and the
        // 13_ and 14_ entries serve the per-game freeing test.
        builder.Deflated("Click.wav", test::PcmWave(1, 8000, 8, 40))
            .Stored("Join.wav", test::PcmWave(2, 22050, 16, 10))
            .Stored("Empty.wav", Bytes{})
            .Stored("Broken.wav", Bytes{'R', 'I', 'F', 'F', 8, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '})
            .Stored("13_Roll.wav", test::PcmWave(1, 8000, 8, 4))
            .Stored("13_Win.wav", test::PcmWave(1, 8000, 8, 4))
            .Stored("14_Roll.wav", test::PcmWave(1, 8000, 8, 4));
        path_ = folder_ / "sounds.pac";
        test::WriteFile(path_, builder.File());
        // Opening the pack makes its entries findable by name for PlaySoundByName. Messages left
        // by earlier tests are drained so that each test sees only its own.
        Mypacks().Open(path_);
        SoundEnabled = true;
        SetSoundOutput(&output_);
        (void)test::TakeGfxMessages();
    }
    void TearDown() override {
        // ResetSounds drops the cache, which SoundsBeforeTheFirst later asserts is null.
        // SoundEnabled is restored because one test turns it off.
        ResetSounds();
        SoundEnabled = true;
        Mypacks().Close(path_);
    }

    // Counts the loads of a pack entry through the pack's own counter. This is how the tests tell
    // a cached sound from one that was read again.
    std::int32_t Loads(const std::string& name) { return Mypacks().Getloadcount(Mypacks().IndexOf(name)); }

    test::ScratchFolder folder_;
    std::string path_;
    platform::SoundRecording output_;
};

TEST_F(Sounds, WithSoundOffNothingIsLoadedOrCached) {
    SoundEnabled = false;
    // With sound off, the call returns before any cache is made or any entry is read.
    PlaySoundByName("Click.wav");
    EXPECT_EQ(SoundCache(), nullptr);
    EXPECT_EQ(Loads("Click.wav"), 0);
    EXPECT_TRUE(output_.Requests().empty());
    SoundEnabled = true;
    PlaySoundByName("");  // an empty name is nothing to play
    EXPECT_EQ(SoundCache(), nullptr);
}

TEST_F(Sounds, ANameIsLoadedOnceInAnyLetterCase) {
    PlaySoundByName("Click.wav");
    // Finish ends the recorded playback so that the next request is not refused as busy.
    output_.Finish();
    PlaySoundByName("CLICK.WAV");
    output_.Finish();
    PlaySoundByName("click.wav");
    // Three plays in three letter cases load the entry once and start playback three times.
    EXPECT_EQ(Loads("Click.wav"), 1);
    ASSERT_NE(SoundCache(), nullptr);
    EXPECT_EQ(SoundCache()->Count(), 1);
    EXPECT_EQ(SoundCache()->Name(0), "Click.wav");  // the spelling it was first asked by
    EXPECT_EQ(output_.Started().size(), 3u);
    // The bytes played are the whole entry, expanded from the pack.
    EXPECT_EQ(output_.Requests()[0].image, test::PcmWave(1, 8000, 8, 40));
}

TEST_F(Sounds, ASoundAskedForWhileAnotherPlaysIsNotPlayed) {
    PlaySoundByName("Click.wav");
    PlaySoundByName("Join.wav");  // the click still plays: dropped, though loaded
    EXPECT_EQ(output_.Started(), (std::vector<std::string>{"Click.wav"}));
    // The refused request is still recorded, as the second request, with the result Busy.
    ASSERT_EQ(output_.Requests().size(), 2u);
    EXPECT_EQ(output_.Requests()[1].result, platform::PlayResult::Busy);

    StopAllSounds();  // what a caller that must be heard does first
    PlaySoundByName("Join.wav");
    EXPECT_EQ(output_.Started(), (std::vector<std::string>{"Click.wav", "Join.wav"}));
    // After the stop, Join.wav plays from the cache, so its load count stays at 1.
    EXPECT_EQ(Loads("Join.wav"), 1);
}

// A sound is never worth its caller: a missing one is told once, in any letter case, and
// leaves the playing sound and the sounds after it alone.
TEST_F(Sounds, AMissingEntryIsToldOnceAndNeverPlayed) {
    std::vector<std::string> told;
    // The reporter records each text it is handed, so the list shows how often a missing name is
    // told.
    SetMissingEntryReport([&](const std::string& text) { told.push_back(text); });
    PlaySoundByName("Click.wav");
    output_.Finish();
    EXPECT_NO_THROW(PlaySoundByName("Nowhere.wav"));
    EXPECT_NO_THROW(PlaySoundByName("NOWHERE.WAV"));
    EXPECT_EQ(told, (std::vector<std::string>{"Sound not found: Nowhere.wav"}));
    EXPECT_EQ(output_.Started(), (std::vector<std::string>{"Click.wav"}));
    PlaySoundByName("Join.wav");
    EXPECT_EQ(output_.Started().back(), "Join.wav");
    // A reporter that fails leaves the sound as quiet.
    SetMissingEntryReport([](const std::string&) { throw std::runtime_error("the log is full"); });
    EXPECT_NO_THROW(PlaySoundByName("Elsewhere.wav"));
    SetMissingEntryReport({});
    // A missing sound is told only through the reporter, never as a system message.
    EXPECT_TRUE(test::TakeGfxMessages().empty()) << "no box for a missing sound";
}

TEST_F(Sounds, AnEmptyEntryIsReportedEachTimeAndNeverCached) {
    PlaySoundByName("Empty.wav");
    PlaySoundByName("Empty.wav");
    // Unlike a missing entry, an empty entry raises a system message on every call, because it is
    // loaded afresh each time and never cached: two calls give two messages and two loads.
    EXPECT_EQ(test::TakeGfxMessages(),
              (std::vector<std::string>{"Error: Failed to load sound Empty.wav", "Error: Failed to load sound Empty.wav"}));
    EXPECT_EQ(SoundCache()->IndexOf("Empty.wav"), -1);
    EXPECT_EQ(Loads("Empty.wav"), 2);
    // No bytes reach the output.
    EXPECT_TRUE(output_.Requests().empty());
}

TEST_F(Sounds, AnEntryThatIsNoWaveFailsQuietlyAndLeavesThePlayingSound) {
    PlaySoundByName("Click.wav");
    output_.Finish();
    EXPECT_NO_THROW(PlaySoundByName("Broken.wav"));
    EXPECT_NO_THROW(PlaySoundByName("broken.WAV"));
    // The second call, in another letter case, does not read the entry again, and neither call
    // starts playback.
    EXPECT_EQ(Loads("Broken.wav"), 1);
    EXPECT_EQ(output_.Started(), (std::vector<std::string>{"Click.wav"}));
    // The refused wave leaves the output idle, since the click had already been finished.
    EXPECT_FALSE(output_.IsPlaying());
    PlaySoundByName("Join.wav");
    EXPECT_EQ(output_.Started().back(), "Join.wav");
}

TEST_F(Sounds, WithoutAnOutputSoundsAreStillLoadedOnce) {
    // With no output the cache still fills, and StopAllSounds has nothing to stop.
    SetSoundOutput(nullptr);
    PlaySoundByName("Click.wav");
    PlaySoundByName("Click.wav");
    EXPECT_EQ(Loads("Click.wav"), 1);
    EXPECT_NO_THROW(StopAllSounds());
}

TEST_F(Sounds, AGameFreesItsOwnSoundsFromTheLastCachedToTheFirst) {
    for (const char* name : {"13_Win.wav", "Click.wav", "13_roll.wav", "14_Roll.wav"}) {
        PlaySoundByName(name);
        output_.Finish();
    }
    // The cache sorts names case-insensitively, holding 13_roll, 13_Win, 14_Roll and Click at 0 to
    // 3. The freeing loop walks from the end so that a removal never moves an entry it has yet to
    // visit: i=3 and i=2 are kept, i=1 frees 13_Win, and i=0 frees 13_roll, leaving two. A forward
    // walk would free index 0, shift 13_Win into index 0, and step past it.
    TSoundCache& cache = *SoundCache();
    ASSERT_EQ(cache.Count(), 4);
    // The cache keeps case-insensitive order.
    EXPECT_EQ(cache.Name(0), "13_roll.wav");
    EXPECT_EQ(cache.Name(1), "13_Win.wav");
    EXPECT_EQ(cache.Name(3), "Click.wav");
    // What the game base class does when game 13 ends.
    for (std::int32_t i = cache.Count() - 1; i >= 0; --i)
        if (cache.Name(i).rfind("13_", 0) == 0) FreeSoundByName(cache.Name(i));
    ASSERT_EQ(cache.Count(), 2);
    EXPECT_EQ(cache.Name(0), "14_Roll.wav");
    EXPECT_EQ(cache.Name(1), "Click.wav");
    // A name that is not in the cache is ignored.
    FreeSoundByName("NotCached.wav");
    EXPECT_EQ(cache.Count(), 2);
    // A freed sound is loaded again when next asked for.
    PlaySoundByName("13_Win.wav");
    // The freed 13_Win.wav is read from the pack a second time.
    EXPECT_EQ(Loads("13_Win.wav"), 2);
}

TEST(SoundsBeforeTheFirst, FreeingWithoutACacheDoesNothing) {
    // Runs after the Sounds tests and relies on their ResetSounds having left no cache.
    ASSERT_EQ(SoundCache(), nullptr);
    EXPECT_NO_THROW(FreeSoundByName("Click.wav"));
    EXPECT_NO_THROW(StopAllSounds());
}

TEST(DemoData, TheControlsSoundsAreThereAndPlay) {
    // TAV_BINARY_DIR comes from the build, which places the demo pack under its data folder. Each
    // of the four sounds is finished before the next, so none is refused as busy.
    const std::string path = TAV_BINARY_DIR "/data/data.pac";
    Mypacks().Open(path);
    platform::SoundRecording output;
    SetSoundOutput(&output);
    for (const char* name : {"Rollover.wav", "Rolldown.wav", "Switch.wav", "Glide.wav"}) {
        SCOPED_TRACE(name);
        PlaySoundByName(name);
        output.Finish();
    }
    EXPECT_EQ(output.Started(), (std::vector<std::string>{"Rollover.wav", "Rolldown.wav", "Switch.wav", "Glide.wav"}));
    // Leaves no cache for the tests after this one, then closes the pack.
    ResetSounds();
    Mypacks().Close(path);
}

}  // namespace

}  // namespace components_texts_test
