#include "platform/Text.h"

#include <gtest/gtest.h>

namespace text_test {

using platform::Cp1252ToUtf8;
using platform::Utf8ToCp1252;

TEST(Cp1252, EveryByteSurvivesARoundTrip) {
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(Cp1252, ConvertsTheHighRangeToItsCharacters) {
    EXPECT_EQ(Cp1252ToUtf8("\x80"), "\xE2\x82\xAC");  // euro sign
    EXPECT_EQ(Cp1252ToUtf8("\xE9"), "\xC3\xA9");      // e acute
    EXPECT_EQ(Utf8ToCp1252("\xE2\x84\xA2"), "\x99");  // trade mark
}

TEST(Cp1252, UnmappableAndMalformedBecomeQuestionMarks) {
    EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\xAD"), "?");     // a CJK character
    EXPECT_EQ(Utf8ToCp1252("a\xC3"), "a?");           // truncated sequence
    EXPECT_EQ(Utf8ToCp1252("\xFF" "b"), "?b");
}

TEST(Cp1252, CaseFoldingCoversTheAccentedLettersOfTheCodePage) {
    using platform::CompareTextCp1252;
    using platform::LowerCp1252;
    EXPECT_EQ(LowerCp1252("ABC\xC0\xDE\x8A\x8C\x8E\x9F"), "abc\xE0\xFE\x9A\x9C\x9E\xFF");
    EXPECT_EQ(LowerCp1252("\xD7\xDF[@"), "\xD7\xDF[@");  // multiplication sign, sharp s, punctuation
    EXPECT_EQ(CompareTextCp1252("Button.R32", "button.r32"), 0);
    EXPECT_LT(CompareTextCp1252("a_b", "aab"), 0);  // "_" sorts before the letters
    EXPECT_LT(CompareTextCp1252("ab", "ABC"), 0);
    EXPECT_GT(CompareTextCp1252("\xC9", "z"), 0);
}

TEST(Cp1252, UpperCaseIsTheExactInverseOfLowerCaseForEveryLetter) {
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const char c = static_cast<char>(b);
        const char lower = platform::LowerCp1252(c);
        if (lower != c) {
            EXPECT_EQ(platform::UpperCp1252(lower), c);  // a capital and its small form
        }
        const char upper = platform::UpperCp1252(c);
        if (upper != c) {
            EXPECT_EQ(platform::LowerCp1252(upper), c);
        }
    }
    // Neither sharp s nor the division sign has a capital.
    EXPECT_EQ(platform::UpperCp1252('\xDF'), '\xDF');
    EXPECT_EQ(platform::UpperCp1252('\xF7'), '\xF7');
}

}  // namespace text_test
