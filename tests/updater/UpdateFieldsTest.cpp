/*
 * Tests the small text helpers for update fields: NextField takes the text before the first byte 1
 * and removes it and the separator, NextCommaItem does the same at commas, and FillPlaceholders
 * puts comma-separated items into numbered {n} places.
 */
#include "updater/UpdateFields.h"

#include <gtest/gtest.h>

namespace update_fields_test {

using updater::FillPlaceholders;
using updater::NextCommaItem;
using updater::NextField;

TEST(UpdateFields, NextFieldCutsAtTheByteOne) {
    struct Case {
        std::string in, field, rest;
    };
    const Case cases[] = {
        {std::string("ab\x01" "cd"), "ab", "cd"},
        {"ab", "ab", ""},
        {std::string("\x01" "x"), "", "x"},
        {"", "", ""},
        {std::string("a\x01\x01"), "a", std::string("\x01")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        std::string s = c.in;
        EXPECT_EQ(NextField(s), c.field);
        EXPECT_EQ(s, c.rest);
    }
}

TEST(UpdateFields, NextCommaItemKeepsEmptyItemsAndEmptiesTheLastOne) {
    std::string list = "a,,b";
    std::string item;
    NextCommaItem(list, item);
    EXPECT_EQ(item, "a");
    NextCommaItem(list, item);
    EXPECT_EQ(item, "");
    NextCommaItem(list, item);
    EXPECT_EQ(item, "b");
    EXPECT_TRUE(list.empty());
}

TEST(UpdateFields, FillPlaceholdersReplacesEveryNumberWhole) {
    EXPECT_EQ(FillPlaceholders("Anna,3", "{1} has {2} points, {1}!"), "Anna has 3 points, Anna!");
    // {10} and {11} are whole numbers, not {1} followed by a digit, so they take the tenth and
    // eleventh items "j" and "k".
    EXPECT_EQ(FillPlaceholders("a,b,c,d,e,f,g,h,i,j,k", "{1}{10}{11}"), "ajk");
    // An item that brings in its own placeholder is not filled again.
    EXPECT_EQ(FillPlaceholders("{1}", "a{1}b"), "a{1}b");
    // A placeholder with no matching item stays as it is.
    EXPECT_EQ(FillPlaceholders("x", "{1} {2}"), "x {2}");
    // An empty item still counts, so ",y" makes {1} empty and {2} "y".
    EXPECT_EQ(FillPlaceholders(",y", "<{1}|{2}>"), "<|y>");
    EXPECT_EQ(FillPlaceholders("/opt/hall/Tavaline/a.dat", "File {1} not found"), "File /opt/hall/Tavaline/a.dat not found");
}

}  // namespace update_fields_test
