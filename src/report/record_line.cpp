// Lays each record line out, piece by piece at its fixed position, straight
// into the block of lines waiting to be written. The layout avoids branches
// on what varies from entry to entry (marks, digits, letters), which a long
// listing pays for in mispredictions.
#include "report/record_line.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/records.h"

// Name, two blanks, ten marks, the widest size cell and six letters.
constexpr int marks_position = name_length + 2;
constexpr int size_cell_position = marks_position + 2 * characteristic_count;
constexpr int size_cell_width = 10;
constexpr int size_field_width = 7;
constexpr int widest_size_cell = 14;  // "-2147483648" and three blanks
// Room for the widest line, and for 32-byte stores of the marks from the line.
constexpr int record_line_room = size_cell_position + widest_size_cell + 12 + 1;
static_assert(record_line_room >= marks_position + 32, "a 32-byte store of the marks fits");
constexpr const char* column_labels = "123456789A";

static char waiting_lines[1 << 16];
static std::size_t waiting_length;
static bool lines_held;
static bool name_controls_masked;
// The line being laid out, at the end of the waiting lines.
static char* record_text = waiting_lines;

void hold_record_lines(bool hold)
{
    lines_held = hold;
}

bool record_lines_held()
{
    return lines_held;
}

void mask_name_controls(bool mask)
{
    name_controls_masked = mask;
}

// The well-formed UTF-8 sequences by their first byte: how many bytes follow
// it, and the range of the second (any further byte is 80h to BFh). Overlong
// forms, surrogates and code points past U+10FFFF are no sequence.
struct Utf8Lead {
    unsigned char first_low;
    unsigned char first_high;
    int following;
    unsigned char second_low;
    unsigned char second_high;
};
constexpr Utf8Lead utf8_leads[] = {
    {0xC2, 0xDF, 1, 0x80, 0xBF},
    {0xE0, 0xE0, 2, 0xA0, 0xBF},
    {0xE1, 0xEC, 2, 0x80, 0xBF},
    {0xED, 0xED, 2, 0x80, 0x9F},
    {0xEE, 0xEF, 2, 0x80, 0xBF},
    {0xF0, 0xF0, 3, 0x90, 0xBF},
    {0xF1, 0xF3, 3, 0x80, 0xBF},
    {0xF4, 0xF4, 3, 0x80, 0x8F},
};

// The length of the well-formed UTF-8 sequence that begins the `available`
// bytes, or 0 when none does.
static int utf8_sequence_length(const unsigned char* bytes, int available)
{
    for (const Utf8Lead& lead : utf8_leads) {
        if (bytes[0] < lead.first_low || bytes[0] > lead.first_high)
            continue;
        if (available <= lead.following || bytes[1] < lead.second_low ||
            bytes[1] > lead.second_high)
            return 0;
        for (int at = 2; at <= lead.following; ++at) {
            if (bytes[at] < 0x80 || bytes[at] > 0xBF)
                return 0;
        }
        return lead.following + 1;
    }
    return 0;
}

static bool is_c0_control(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}

// C1 controls come as single bytes 80h to 9Fh to terminals that take them
// so, and as C2 80h to C2 9Fh (U+0080 to U+009F) to those that take them in
// UTF-8; the same bytes inside any other UTF-8 character stand, and so do
// letters of the lists' own code pages from A0h on.
static void mask_controls(char* name)
{
    auto* bytes = reinterpret_cast<unsigned char*>(name);
    for (int index = 0; index < name_length;) {
        int sequence = utf8_sequence_length(bytes + index, name_length - index);
        bool c1_sequence = sequence == 2 && bytes[index] == 0xC2 && bytes[index + 1] <= 0x9F;
        if (sequence == 0)
            sequence = 1;
        bool masked = c1_sequence ||
            (sequence == 1 &&
                (is_c0_control(bytes[index]) || (bytes[index] >= 0x80 && bytes[index] <= 0x9F)));
        if (masked)
            std::memset(bytes + index, '?', static_cast<std::size_t>(sequence));
        index += sequence;
    }
}

void write_record_lines()
{
    std::fwrite(waiting_lines, 1, waiting_length, stdout);
    waiting_length = 0;
    record_text = waiting_lines;
}

void print_mark(int column, char label)
{
    CharacteristicMark mark = virus.marks[column - 1];
    char* pair = record_text + marks_position + 2 * (column - 1);
    // Chosen without branches: marks vary from line to line.
    char absent_or_unknown = mark == mark_unknown ? '?' : '.';
    pair[0] = mark == mark_present ? label : absent_or_unknown;
    pair[1] = ' ';
}

// The number right-aligned in seven characters, never cut, then three
// blanks; gives the width written. Sizes of up to seven digits, nearly all,
// take seven rounds of the same steps.
static int put_size(char* cell, std::int32_t size)
{
    if (size < 0 || size > 9999999)
        return std::snprintf(cell, widest_size_cell + 1, "%7ld   ", static_cast<long>(size));
    auto rest = static_cast<std::uint32_t>(size);
    for (int place = size_field_width - 1; place >= 0; --place) {
        bool blank = rest == 0 && place < size_field_width - 1;
        const char choices[] = {static_cast<char>('0' + rest % 10u), ' '};
        cell[place] = choices[blank];
        rest /= 10u;
    }
    std::memcpy(cell + size_field_width, "   ", 3);
    return size_cell_width;
}

// The cell of each kind of size that is no number, by the kind's number
// negated: a table, since a switch on kinds that vary from line to line
// becomes a jump that is mispredicted.
constexpr char size_words[][size_cell_width + 1] = {
    "",
    "Overwrites",
    "  varies  ",
    "    N/A   ",
    " Spawning ",
    "Companion ",
    " Unknown  ",
};
static_assert(-size_overwrites == 1 && -size_varies == 2 && -size_not_applicable == 3 &&
        -size_spawning == 4 && -size_companion == 5 && -size_unknown == 6,
    "the words stand at their kinds' numbers");

static const char* size_word(SizeKind kind)
{
    return size_words[-kind];
}

// The record line shows the letters in the order B D F L O, P last.
struct DamageColumn {
    DamageMask bit;
    char letter;
};
constexpr DamageColumn damage_columns[] = {
    {damage_b, 'B'},
    {damage_d, 'D'},
    {damage_f, 'F'},
    {damage_l, 'L'},
    {damage_o, 'O'},
    {damage_p, 'P'},
};

char* next_record_text()
{
    return record_text;
}

int lay_out_size_cell(char* cell, SizeKind kind, std::int32_t size)
{
    if (kind == size_numeric)
        return put_size(cell, size);
    std::memcpy(cell, size_word(kind), size_cell_width);
    return size_cell_width;
}

// The letters of every set of damage bits, laid out once.
struct DamageTexts {
    char text[64][12];
    int length[64];
    constexpr DamageTexts() : text(), length()
    {
        for (unsigned bits = 0; bits < 64; ++bits) {
            for (const DamageColumn& column : damage_columns) {
                if ((bits & column.bit) != 0) {
                    text[bits][length[bits]++] = ' ';
                    text[bits][length[bits]++] = column.letter;
                }
            }
        }
    }
};
constexpr DamageTexts damage_texts;

int lay_out_damage(char* letters, DamageMask damage)
{
    unsigned bits = damage & 63u;
    std::memcpy(letters, damage_texts.text[bits], sizeof damage_texts.text[bits]);
    return damage_texts.length[bits];
}

void end_record_line(int length)
{
    record_text[length++] = '\n';
    waiting_length += static_cast<std::size_t>(length);
    if (!lines_held || sizeof waiting_lines - waiting_length < record_line_room)
        write_record_lines();
    else
        record_text = waiting_lines + waiting_length;
}

void print_record_line()
{
    std::memcpy(record_text, virus.name, name_length);
    if (name_controls_masked)
        mask_controls(record_text);
    std::memcpy(record_text + name_length, "  ", 2);
    for (int column = 1; column <= characteristic_count; ++column)
        print_mark(column, column_labels[column - 1]);
    int length = size_cell_position;
    length += lay_out_size_cell(record_text + length, virus.size_kind, virus.size);
    length += lay_out_damage(record_text + length, virus.damage);
    end_record_line(length);
}
