// Lays a record line out in a buffer of its own and writes it with one call,
// so that a long listing costs one buffered write a line.
#include "report/record_line.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "control/records.h"

// Name, two blanks, ten marks, the widest size cell and six letters.
constexpr int record_line_room = name_length + 2 + 2 * characteristic_count + 14 + 12 + 1;
constexpr const char* column_labels = "123456789A";
constexpr int size_field_width = 7;

static char record_text[record_line_room];
static int record_length;

static void append(const char* text, int length)
{
    std::memcpy(record_text + record_length, text, static_cast<std::size_t>(length));
    record_length += length;
}

void print_mark(int column, char label)
{
    CharacteristicMark mark = virus.marks[column - 1];
    char shown = '.';
    if (mark == mark_unknown)
        shown = '?';
    else if (mark == mark_present)
        shown = label;
    char pair[2] = {shown, ' '};
    append(pair, 2);
}

// The number right-aligned in seven characters, never cut, then three blanks.
static void append_size(std::int32_t size)
{
    char digits[12];
    int count = 0;
    std::uint32_t magnitude =
        size < 0 ? 0u - static_cast<std::uint32_t>(size) : static_cast<std::uint32_t>(size);
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10u);
        magnitude /= 10u;
    } while (magnitude != 0);
    if (size < 0)
        digits[count++] = '-';
    for (int pad = count; pad < size_field_width; ++pad)
        append(" ", 1);
    while (count > 0)
        append(&digits[--count], 1);
    append("   ", 3);
}

static const char* size_word(SizeKind kind)
{
    switch (kind) {
    case size_overwrites:
        return "Overwrites";
    case size_varies:
        return "  varies  ";
    case size_spawning:
        return " Spawning ";
    case size_companion:
        return "Companion ";
    case size_unknown:
        return " Unknown  ";
    default:
        return "    N/A   ";
    }
}

// The record line shows the letters in the order B D F L O, P last.
struct DamageColumn {
    DamageMask bit;
    const char* text;
};
constexpr DamageColumn damage_columns[] = {
    {damage_b, " B"},
    {damage_d, " D"},
    {damage_f, " F"},
    {damage_l, " L"},
    {damage_o, " O"},
    {damage_p, " P"},
};

void print_record_line()
{
    record_length = 0;
    append(virus.name, name_length);
    append("  ", 2);
    for (int column = 1; column <= characteristic_count; ++column)
        print_mark(column, column_labels[column - 1]);
    if (virus.size_kind == size_numeric)
        append_size(virus.size);
    else
        append(size_word(virus.size_kind), 10);
    for (const DamageColumn& letter : damage_columns) {
        if ((virus.damage & letter.bit) != 0)
            append(letter.text, 2);
    }
    append("\n", 1);
    std::fwrite(record_text, 1, static_cast<std::size_t>(record_length), stdout);
}
