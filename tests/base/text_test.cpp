// What counts as well-formed UTF-8: the lengths of the sequences at each
// edge of their ranges, and the forms that are no UTF-8 though they look
// like it (overlong, surrogates, above 10FFFFh, cut short).
#include <gtest/gtest.h>

#include <cstring>

#include "base/text.h"

namespace {

struct SequenceCase {
    const char* bytes;
    int length;  // of the sequence at the first byte, 0 for none
};

const SequenceCase sequence_cases[] = {
    // One byte to four, at the low and high ends of each length.
    {"a", 1},
    {"\x7F", 1},
    {"\xC2\x80", 2},
    {"\xDF\xBF", 2},
    {"\xE0\xA0\x80", 3},
    {"\xEF\xBF\xBF", 3},
    {"\xF0\x90\x80\x80", 4},
    {"\xF4\x8F\xBF\xBF", 4},
    // A continuation byte alone, and a lead byte with too few behind it.
    {"\x80", 0},
    {"\xC3", 0},
    {"\xE2\x82", 0},
    {"\xC3"
     "a",
        0},
    // Overlong forms, surrogates, and what lies above 10FFFFh.
    {"\xC0\xAF", 0},
    {"\xC1\xBF", 0},
    {"\xE0\x9F\xBF", 0},
    {"\xF0\x8F\xBF\xBF", 0},
    {"\xED\xA0\x80", 0},
    {"\xED\x9F\xBF", 3},
    {"\xF4\x90\x80\x80", 0},
    {"\xF5\x80\x80\x80", 0},
    {"\xFF", 0},
};

TEST(Utf8, SequenceLengths)
{
    for (const SequenceCase& test : sequence_cases)
        EXPECT_EQ(test.length, utf8_sequence_length(test.bytes, std::strlen(test.bytes)))
            << testing::PrintToString(test.bytes);
}

TEST(Utf8, WholeTexts)
{
    EXPECT_TRUE(is_utf8("", 0));
    EXPECT_TRUE(is_utf8("Holline\xC3\xA9 x", 11));
    EXPECT_FALSE(is_utf8("Holline\xE9 x", 10));
    // A sequence the text's end cuts short.
    EXPECT_FALSE(is_utf8("Zo\xC3\xAB", 3));
}

}  // namespace
