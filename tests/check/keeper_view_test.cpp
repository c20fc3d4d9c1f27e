// The keeper's view of a line: which lines are UTF-8, the widths of the
// built-in table at the edges of its ranges, the screen column of a byte
// with tabs 4 and 8 wide, and the tab readings that decide a tab's mend.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "check/keeper_view.h"

namespace {

// Widths at the edges of the table's ranges and of the rules around it.
struct WidthCase {
    std::uint32_t code_point;
    int width;
};
constexpr WidthCase width_cases[] = {
    {'A', 1},
    {0x00E9, 1},  // a Latin letter, accented or not
    {0x00AD, 0},
    {0x200B, 0},
    {0xFEFF, 0},  // the soft hyphen and the invisible ones
    {0x0300, 0},
    {0x036F, 0},
    {0x0370, 1},  // the combining diacritics end at 36F
    {0x20DD, 0},  // an enclosing mark (Me)
    {0x1100, 2},
    {0x115F, 2},
    {0x1160, 1},  // Hangul leading jamo are wide, the vowels that follow not
    {0x4E00, 2},
    {0x9FFF, 2},
    {0xFF21, 2},  // ideographs, a full-width A
    {0xFF61, 1},  // a half-width form
    {0x3FFFD, 2},
    {0x10FFFF, 1},
};

TEST(KeeperView, ShownWidthsFromTheTable)
{
    for (const WidthCase& test : width_cases)
        EXPECT_EQ(test.width, shown_width(test.code_point)) << std::hex << test.code_point;
}

struct CodingCase {
    const char* bytes;
    bool utf8;
};
constexpr CodingCase coding_cases[] = {
    {"plain ASCII", false}, {"K\xC3\xB6ln", true},
    {"Pe\xF1"
     "a",
        false},  // cp1252
    {"K\xC3\xB6ln Pe\xF1"
     "a",
        false},                   // mixed: any byte out of UTF-8 makes it one-byte
    {"\xC0\xAF", false},          // an overlong slash
    {"\xED\xA0\x80", false},      // a surrogate
    {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
    {"\xF0\x9F\x98\x80", true}, {"\xE2\x80", false},  // cut short
};

TEST(KeeperView, LinesAreUtf8OnlyWhenEveryHighByteIs)
{
    for (const CodingCase& test : coding_cases)
        EXPECT_EQ(test.utf8, is_utf8_line(test.bytes, static_cast<int>(std::strlen(test.bytes))))
            << test.bytes;
}

struct ColumnCase {
    const char* bytes;
    int at;
    int at_4;
    int at_8;
};
constexpr ColumnCase column_cases[] = {
    {"abc\tx", 4, 4, 8}, {"abcd\tx", 5, 8, 8}, {"\t\tx", 2, 8, 16},
    {"K\xC3\xB6ln x", 6, 5, 5},               // two bytes, one column
    {"\xEF\xBC\xA1\xEF\xBC\xA2 x", 7, 5, 5},  // two full-width letters, two columns each
    {"e\xCC\x81 x", 4, 2, 2},                 // a combining acute takes none
    {"Pe\xF1"
     "a x",
        5, 5, 5},  // one byte a letter
};

TEST(KeeperView, ShownColumnsWithBothTabWidths)
{
    for (const ColumnCase& test : column_cases) {
        EXPECT_EQ(test.at_4, shown_column(test.bytes, test.at, 4)) << test.bytes;
        EXPECT_EQ(test.at_8, shown_column(test.bytes, test.at, 8)) << test.bytes;
    }
}

// Rows whose tab the mend may expand: only where one width fits, or both
// give the same blanks.
struct ReadingCase {
    std::string line;
    unsigned readings;
    int width;
};

TEST(KeeperView, TabReadingsAndTheWidthTheyGive)
{
    forget_keeper_lines();
    const ReadingCase cases[] = {
        {"Ivelbrook\t" + std::string(33, ' ') + "x       x       770 PO", tab_width_4 | tab_width_8,
            0},
        {"Amb\ter" + std::string(33, ' ') + "x . . . . . . . . . 512 B", tab_width_4, 4},
        {"Tabby\t" + std::string(31, ' ') + "x . x . . . . . . . 100 P", tab_width_8, 8},
        {"Tab\t" + std::string(34, ' ') + "x . x . . . . . . . 100 P", 0, 0},
        {"No tab" + std::string(33, ' ') + "x . x . . . . . . . 100 P", 0, 0},
    };
    for (const ReadingCase& test : cases) {
        int length = static_cast<int>(test.line.size());
        EXPECT_EQ(test.readings, tab_readings(test.line.c_str(), length)) << test.line;
        EXPECT_EQ(test.width, tab_width_of(test.line.c_str(), length)) << test.line;
    }
}

// A row above with one reading decides for a row with two.
TEST(KeeperView, ARowWithOneReadingDecidesTheRowsBelow)
{
    forget_keeper_lines();
    std::string two = "Ivelbrook\t" + std::string(33, ' ') + "x       x       770 PO";
    std::string one = "Amb\ter" + std::string(33, ' ') + "x . . . . . . . . . 512 B\n";
    note_keeper_line(one.c_str(), static_cast<int>(one.size()));
    EXPECT_EQ(4, tab_width_of(two.c_str(), static_cast<int>(two.size())));
    forget_keeper_lines();
    EXPECT_EQ(0, tab_width_of(two.c_str(), static_cast<int>(two.size())));
}

}  // namespace
