#include "core/MyError.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

TEST(EscapeLogValue, ReplacesZeroLessThanCrAndLfOnly) {
    EXPECT_EQ(EscapeLogValue("a<b\r\n\0"s), "a&lt;b&cr;&nl;&zero;");
    EXPECT_EQ(EscapeLogValue("x>y&z"), "x>y&z");
    EXPECT_EQ(EscapeLogValue("&lt;"), "&lt;");  // no second round of escaping
    EXPECT_EQ(EscapeLogValue(""), "");
}
