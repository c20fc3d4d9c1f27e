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

// Every byte value in the first place of a name: on a terminal the controls
// and DEL become "?", one for one; elsewhere every byte stands as stored.
TEST(PrintRecordLine, MasksNameControlsOnlyWhenAsked)
{
    const std::string rest = "Lantern                  "
                             "  . . . . . . . . . .    1200   \n";
    set_record(record_cases[0]);
    virus.size = 1200;
    for (int byte = 0; byte < 256; ++byte) {
        std::memcpy(virus.name, "?Lantern                  ", name_length);
        virus.name[0] = static_cast<char>(byte);
        const bool control = byte < 0x20 || byte == 0x7F;
        mask_name_controls(true);
        std::string masked = captured_stdout(print_record_line);
        mask_name_controls(false);
        std::string stored = captured_stdout(print_record_line);
        EXPECT_EQ((control ? '?' : static_cast<char>(byte)) + rest, masked) << "byte " << byte;
        EXPECT_EQ(static_cast<char>(byte) + rest, stored) << "byte " << byte;
    }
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
