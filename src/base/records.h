// The vocabulary every part of kordane speaks: damage letters, characteristic
// marks and filters, size modes and kinds, the legend and operator tables, and
// the two records of a run. `selection` is written only while the command line
// is parsed; `virus` is overwritten by every entry the matcher reads.
#pragma once

#include <cstdint>

// A set of damage letters, one bit each in the order B P D F L O.
using DamageMask = std::uint16_t;
constexpr DamageMask damage_b = 1;
constexpr DamageMask damage_p = 2;
constexpr DamageMask damage_d = 4;
constexpr DamageMask damage_f = 8;
constexpr DamageMask damage_l = 16;
constexpr DamageMask damage_o = 32;

// What a selection demands of one characteristic column.
using CharacteristicFilter = std::uint8_t;
constexpr CharacteristicFilter filter_absent = 0;
constexpr CharacteristicFilter filter_present = 1;
constexpr CharacteristicFilter filter_any = 2;

// What one characteristic column of a parsed entry says.
using CharacteristicMark = std::uint8_t;
constexpr CharacteristicMark mark_absent = 0;
constexpr CharacteristicMark mark_present = 1;
constexpr CharacteristicMark mark_unknown = '?';

// The selection on the size token. A negative mode selects the size kind of
// the same value; at most and at least live only while one option is parsed.
using SizeMode = std::int16_t;
constexpr SizeMode size_mode_companion = -5;
constexpr SizeMode size_mode_spawning = -4;
constexpr SizeMode size_mode_varies = -2;
constexpr SizeMode size_mode_overwrites = -1;
constexpr SizeMode size_mode_none = 0;
constexpr SizeMode size_mode_less = 1;
constexpr SizeMode size_mode_at_most = 2;
constexpr SizeMode size_mode_equal = 3;
constexpr SizeMode size_mode_at_least = 4;
constexpr SizeMode size_mode_greater = 5;

// What the size token of a parsed entry holds.
using SizeKind = std::int16_t;
constexpr SizeKind size_numeric = 0;
constexpr SizeKind size_overwrites = -1;
constexpr SizeKind size_varies = -2;
constexpr SizeKind size_not_applicable = -3;
constexpr SizeKind size_spawning = -4;
constexpr SizeKind size_companion = -5;
constexpr SizeKind size_unknown = -6;

constexpr int characteristic_count = 10;
constexpr int name_length = 26;

struct SelectionCriteria {
    DamageMask required_damage;
    DamageMask excluded_damage;
    CharacteristicFilter characteristic_filter[characteristic_count];
    SizeMode size_mode;
    std::int32_t size_limit;
    std::uint8_t show_legend;
};

struct VirusRecord {
    char name[name_length + 1];
    CharacteristicMark marks[characteristic_count];
    SizeKind size_kind;
    std::int32_t size;
    DamageMask damage;
};

constexpr SelectionCriteria default_selection = {
    0,
    0,
    {2, 2, 2, 2, 2, 2, 2, 2, 2, 2},
    size_mode_none,
    0,
    1,
};

extern SelectionCriteria selection;
extern VirusRecord virus;

// Row 0 is the separator line; rows 1 to 16 explain B P D F L O, then the
// characteristics 1 to 9 and A. Column n of the characteristics is row n + 6.
constexpr int legend_row_count = 17;
constexpr int first_characteristic_row = 7;
constexpr const char* legend_table[] = {
    "-------------------------------------------------------------------------",
    "B - Corrupts or overwrites the boot sector",
    "P - Corrupts program or overlay files",
    "D - Corrupts data files",
    "F - Formats or overwrites all/part of disk",
    "L - Directly or indirectly corrupts file linkage",
    "O - Affects system run-time operation",
    "1 - Virus Uses STEALTH Techniques",
    "2 - Virus Uses Self-Encryption",
    "3 - Virus Installs Self in Memory",
    "4 - Infects COMMAND.COM",
    "5 - Infects COM files",
    "6 - Infects EXE Files",
    "7 - Infects Overlay Files",
    "8 - Infects Floppy Diskette Boot",
    "9 - Infects Fixed Disk Boot Sector",
    "A - Infects Fixed Disk Partition Table (MBR)",
};
static_assert(sizeof legend_table / sizeof *legend_table == legend_row_count,
    "one legend row for the separator, six damage letters and ten characteristics");
static_assert(first_characteristic_row + characteristic_count == legend_row_count,
    "the characteristics close the legend");

// The comparison symbols, indexed by size modes 1 to 5.
constexpr const char* operator_table[] = {"", "<", "<=", "=", ">=", ">"};
static_assert(sizeof operator_table / sizeof *operator_table == size_mode_greater + 1,
    "one symbol for each comparison mode");
