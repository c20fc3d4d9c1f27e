// The record line and the legend, compared as whole texts captured from
// standard output.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/records.h"
#include "report/legend.h"
#include "report/record_line.h"
#include "support/captured_stdout.h"

namespace {

struct RecordCase {
    const char* name;   // 26 characters
    const char* marks;  // x present, ? unknown, . absent
    SizeKind size_kind;
    std::int32_t size;
    DamageMask damage;
    const char* line;
};

const char* const grey = "Grey Lantern.1024         ";

const RecordCase record_cases[] = {
    // The name, two blanks, ten marks each with a blank, the size cell of
    // ten, the letters: 58 characters with no letter.
    {grey, "..........", size_numeric, 0, 0,
        "Grey Lantern.1024         "
        "  "
        ". . . . . . . . . . "
        "      0   "
        "\n"},
    {grey, "xxxxxxxxxx", size_numeric, 1, 0,
        "Grey Lantern.1024         "
        "  "
        "1 2 3 4 5 6 7 8 9 A "
        "      1   "
        "\n"},
    {"Tab\there, blanks behind   ", "?x.?x.?x.?", size_numeric, 512, 0,
        "Tab\there, blanks behind   "
        "  "
        "? 2 . ? 5 . ? 8 . ? "
        "    512   "
        "\n"},

    // The number right-aligned in seven, never cut: a longer one moves the
    // rest of the line right.
    {grey, "..........", size_numeric, 1234567, damage_b,
        "Grey Lantern.1024           . . . . . . . . . . 1234567    B\n"},
    {grey, "..........", size_numeric, 12345678, damage_b,
        "Grey Lantern.1024           . . . . . . . . . . 12345678    B\n"},
    {grey, "..........", size_numeric, -5, 0,
        "Grey Lantern.1024           . . . . . . . . . .      -5   \n"},
    {grey, "..........", size_numeric, -123456, 0,
        "Grey Lantern.1024           . . . . . . . . . . -123456   \n"},
    {grey, "..........", size_numeric, -1234567, damage_p,
        "Grey Lantern.1024           . . . . . . . . . . -1234567    P\n"},
    {grey, "..........", size_numeric, INT32_MIN, 0,
        "Grey Lantern.1024           . . . . . . . . . . -2147483648   \n"},

    // The letters in the order B D F L O, P last: 70 characters with all six.
    {grey, "x.........", size_numeric, 1200, 63,
        "Grey Lantern.1024           1 . . . . . . . . .    1200    B D F L O P\n"},
    {grey, "..........", size_numeric, 1200, damage_p | damage_b,
        "Grey Lantern.1024           . . . . . . . . . .    1200    B P\n"},
    {grey, "..........", size_numeric, 1200, damage_o | damage_d,
        "Grey Lantern.1024           . . . . . . . . . .    1200    D O\n"},

    // Each word kind fills the size cell with its own ten characters.
    {grey, "..........", size_overwrites, 9, damage_f,
        "Grey Lantern.1024           . . . . . . . . . . Overwrites F\n"},
    {grey, "..........", size_varies, 9, 0,
        "Grey Lantern.1024           . . . . . . . . . .   varies  \n"},
    {grey, "..........", size_not_applicable, 9, 0,
        "Grey Lantern.1024           . . . . . . . . . .     N/A   \n"},
    {grey, "..........", size_spawning, 9, 0,
        "Grey Lantern.1024           . . . . . . . . . .  Spawning \n"},
    {grey, "..........", size_companion, 9, damage_l,
        "Grey Lantern.1024           . . . . . . . . . . Companion  L\n"},
    {grey, "..........", size_unknown, 9, 0,
        "Grey Lantern.1024           . . . . . . . . . .  Unknown  \n"},
};

void set_record(const RecordCase& c)
{
    std::memcpy(virus.name, c.name, sizeof virus.name);
    for (int column = 0; column < characteristic_count; ++column) {
        char m = c.marks[column];
        virus.marks[column] = m == 'x' ? mark_present : m == '?' ? mark_unknown : mark_absent;
    }
    virus.size_kind = c.size_kind;
    virus.size = c.size;
    virus.damage = c.damage;
}

TEST(PrintRecordLine, LaysOutColumns)
{
    for (const RecordCase& c : record_cases) {
        set_record(c);
        EXPECT_EQ(c.line, captured_stdout(print_record_line))
            << "marks " << c.marks << ", kind " << c.size_kind << ", size " << c.size << ", damage "
            << c.damage;
    }
}

// Every byte value in the first place of a name, a letter behind it: on a
// terminal the C0 controls, DEL and the C1 controls 80h to 9Fh become "?",
// one for one; elsewhere every byte stands as stored.
TEST(PrintRecordLine, MasksNameControlsOnlyWhenAsked)
{
    const std::string rest = "Lantern                  "
                             "  . . . . . . . . . .    1200   \n";
    set_record(record_cases[0]);
    virus.size = 1200;
    for (int byte = 0; byte < 256; ++byte) {
        std::memcpy(virus.name, "?Lantern                  ", name_length);
        virus.name[0] = static_cast<char>(byte);
        const bool control = byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte <= 0x9F);
        mask_name_controls(true);
        std::string masked = captured_stdout(print_record_line);
        mask_name_controls(false);
        std::string stored = captured_stdout(print_record_line);
        EXPECT_EQ((control ? '?' : static_cast<char>(byte)) + rest, masked) << "byte " << byte;
        EXPECT_EQ(static_cast<char>(byte) + rest, stored) << "byte " << byte;
    }
}

// A byte of 80h to 9Fh stands where it is part of a well-formed UTF-8
// character; the UTF-8 forms of the C1 controls U+0080 to U+009F are masked
// byte for byte, and a sequence is judged within the name's 26 bytes.
struct MaskCase {
    const char* name;
    const char* shown;
};
const MaskCase mask_cases[] = {
    {"N\xC2\x9B"
     "31mRED\x9B"
     "32m",
        "N??31mRED?32m"},
    {"\xC2\x80\xC2\x9F\xC2\xA0\xC3\xA9", "????\xC2\xA0\xC3\xA9"},
    {"\xC2\xC2\x9B\xC2\x7F", "\xC2??\xC2?"},
    {"\xE2\x80\x9B\xE2\x9Bx", "\xE2\x80\x9B\xE2?x"},
    {"\xE0\x9B\xBF\xED\xA0\x80\xED\x9F\xBF", "\xE0?\xBF\xED\xA0?\xED\x9F\xBF"},
    {"\xF0\x9F\x98\x80\xF4\x90\x80\x80\xF4\x8F\xBF\xBF", "\xF0\x9F\x98\x80\xF4???\xF4\x8F\xBF\xBF"},
    {"\xE9t\xE9 \xFF\x85\xA0", "\xE9t\xE9 \xFF?\xA0"},
    {"Cut at the end of a name\xE2\x80", "Cut at the end of a name\xE2?"},
    {"Cut at the end of a name \xC2", "Cut at the end of a name \xC2"},
};

TEST(PrintRecordLine, MasksC1ControlsButNotUtf8Letters)
{
    const std::string rest = "  . . . . . . . . . .    1200   \n";
    set_record(record_cases[0]);
    virus.size = 1200;
    for (const MaskCase& test : mask_cases) {
        std::string name = std::string(test.name) + std::string(name_length, ' ');
        std::memcpy(virus.name, name.data(), name_length);
        // Behind the name: the reader's buffer may hold anything there.
        virus.name[name_length] = '\x9B';
        mask_name_controls(true);
        std::string masked = captured_stdout(print_record_line);
        mask_name_controls(false);
        std::string shown = std::string(test.shown) + std::string(name_length, ' ');
        EXPECT_EQ(shown.substr(0, name_length) + rest, masked) << test.shown;
    }
    virus.name[name_length] = '\0';
}

TEST(PrintLegend, WritesTwentyLines)
{
    EXPECT_EQ("\n"
              "-------------------------------------------------------------------------\n"
              "Legend:\n"
              "\tB - Corrupts or overwrites the boot sector\n"
              "\tP - Corrupts program or overlay files\n"
              "\tD - Corrupts data files\n"
              "\tF - Formats or overwrites all/part of disk\n"
              "\tL - Directly or indirectly corrupts file linkage\n"
              "\tO - Affects system run-time operation\n"
              "\n"
              "\t1 - Virus Uses STEALTH Techniques\n"
              "\t2 - Virus Uses Self-Encryption\n"
              "\t3 - Virus Installs Self in Memory\n"
              "\t4 - Infects COMMAND.COM\n"
              "\t5 - Infects COM files\n"
              "\t6 - Infects EXE Files\n"
              "\t7 - Infects Overlay Files\n"
              "\t8 - Infects Floppy Diskette Boot\n"
              "\t9 - Infects Fixed Disk Boot Sector\n"
              "\tA - Infects Fixed Disk Partition Table (MBR)\n",
        captured_stdout(print_legend));
}

}  // namespace
