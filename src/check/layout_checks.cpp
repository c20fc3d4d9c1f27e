// The layout of an entry line up to its size token: a line of blanks read
// as an entry, tabs and bytes of 80h or above that move the marks, the
// marks kordane reads as absent, and marks standing off their columns.
#include <cstdio>
#include <cstring>

#include "check/judged_line.h"
#include "list/matcher.h"
#include "list/virus_list.h"

// The highest position whose character moves a column behind it: the size
// token is found behind any blanks and tabs from its place, and the byte
// between column A and that place is never read.
constexpr int last_shifting_position = column_position(characteristic_count) - 1;
constexpr int last_gap_position = size_token_position - 1;
constexpr int first_gap_position = 26;

// What a keeper writes in a column: present, unknown, or one of three ways
// to write absent.
struct WrittenMarks {
    bool is[256];
    constexpr WrittenMarks() : is()
    {
        for (const char* mark = "x? .-"; *mark != '\0'; ++mark)
            is[static_cast<unsigned char>(*mark)] = true;
    }
};
constexpr WrittenMarks written_marks;

static bool is_written_mark(char c)
{
    return written_marks.is[static_cast<unsigned char>(c)];
}

static bool holds_mark(int at)
{
    return at < line_length && (line_buffer[at] == 'x' || line_buffer[at] == '?');
}

static bool is_blank_line()
{
    for (int at = 0; at < line_length; ++at) {
        if (!is_blank_at(at))
            return false;
    }
    return true;
}

// Where the keeper saw column 1: the screen shows a tab up to the next
// multiple of 8 and a UTF-8 letter as one character, so the marks written
// under the heading stand this many positions off their columns.
static int screen_shift()
{
    int screen = 0;
    for (int at = 0; at < line_length && at <= last_shifting_position; ++at) {
        if (screen >= first_column_position)
            return at - first_column_position;
        auto c = static_cast<unsigned char>(line_buffer[at]);
        if (c == '\t')
            screen = (screen / 8 + 1) * 8;
        else if (c < 0x80 || c >= 0xC0)
            ++screen;
    }
    return 0;
}

// The columns that read as absent but hold a mark `shift` positions away.
// Only an odd shift is sure: it puts every mark between two columns, where
// an even one puts them into other columns.
static unsigned columns_missed(int shift)
{
    unsigned missed = 0;
    if (shift % 2 == 0)
        return 0;
    for (int column = 1; column <= characteristic_count; ++column) {
        if (holds_mark(column_position(column)))
            return 0;
    }
    for (int column = 1; column <= characteristic_count; ++column) {
        int at = column_position(column);
        if (holds_mark(at + shift))
            missed |= 1u << (column - 1);
    }
    return missed;
}

// "the marks stand 3 positions left of their columns: kordane reads
// columns 1 and 3 as absent", or nothing when the shift misses no column.
static void describe_shift(char* text, std::size_t room, int shift)
{
    unsigned missed = columns_missed(shift);
    if (missed == 0)
        return;
    int amount = shift < 0 ? -shift : shift;
    std::snprintf(text, room,
        "the marks stand %d position%s %s of their columns: kordane reads column%s %s as absent",
        amount, amount == 1 ? "" : "s", shift < 0 ? "left" : "right",
        (missed & (missed - 1)) == 0 ? "" : "s", name_columns(missed).text);
}

// A reduction the compiler does many bytes at a time, then one memchr:
// nearly every line holds neither a tab nor a byte of 80h or above.
static bool holds_shift(std::size_t end)
{
    unsigned bits = 0;
    for (std::size_t at = 0; at < end; ++at)
        bits |= static_cast<unsigned char>(line_buffer[at]);
    return (bits & 0x80u) != 0 || std::memchr(line_buffer, '\t', end) != nullptr;
}

// A tab or a byte of 80h or above before the marks counts as one position,
// which is rarely what its writer saw on the screen. Said once for the
// line, at the first such byte; true when there was one.
static bool check_shifts()
{
    int end = line_length < last_shifting_position + 1 ? line_length : last_shifting_position + 1;
    if (!holds_shift(static_cast<std::size_t>(end)))
        return false;
    int first = -1;
    for (int at = 0; at < end && first < 0; ++at) {
        auto c = static_cast<unsigned char>(line_buffer[at]);
        if (c == '\t' || c >= 0x80)
            first = at;
    }
    if (first < 0)
        return false;
    char shift[160] = "";
    describe_shift(shift, sizeof shift, screen_shift());
    const char* joint = shift[0] == '\0' ? "" : "; ";
    auto c = static_cast<unsigned char>(line_buffer[first]);
    if (c == '\t')
        report_at(finding_tab_before_marks, first,
            "a tab counts as one column and is not expanded: the columns behind it are read "
            "from other positions%s%s",
            joint, shift);
    else
        report_at(finding_utf8_before_marks, first,
            "byte %02Xh counts as one column, as each byte of a UTF-8 letter does: the columns "
            "behind it are read from other positions%s%s",
            c, joint, shift);
    return true;
}

static const char* describe_mark(CharacteristicMark mark)
{
    return mark == mark_present ? "present" : mark == mark_unknown ? "unknown" : "absent";
}

static void check_columns()
{
    int first = 0;
    int others = 0;
    for (int column = 1; column <= characteristic_count; ++column) {
        int at = column_position(column);
        char c = line_buffer[at];
        // A line that ends right after column 9 holds its line feed in A.
        bool line_end = at == line_length - 1 && c == '\n';
        if (line_end || is_written_mark(c))
            continue;
        if (first == 0)
            first = column;
        else
            ++others;
    }
    if (first == 0)
        return;
    int at = column_position(first);
    char more[48] = "";
    if (others > 0)
        std::snprintf(more, sizeof more, " (and %d more column%s)", others, others == 1 ? "" : "s");
    report_at(finding_odd_mark, at,
        "characteristic %c holds %s: kordane reads it as %s, only a lower-case x is present%s",
        "123456789A"[first - 1], describe_byte(line_buffer[at]).text,
        describe_mark(mark_of(line_buffer, first)), more);
}

// Where a mark off the columns stands, in words.
static void describe_place(char* text, std::size_t room, int at)
{
    if (at < first_column_position)
        std::snprintf(text, room, "in front of column 1");
    else if (at > column_position(characteristic_count))
        std::snprintf(text, room, "behind column A");
    else {
        int left = (at - first_column_position) / column_spacing + 1;
        std::snprintf(
            text, room, "between columns %c and %c", "123456789A"[left - 1], "123456789A"[left]);
    }
}

// The positions around the columns where a mark is typed by mistake: the
// unread ones in front of column 1, the gaps between the columns, and the
// one behind column A.
struct PlacesOffColumns {
    int at[first_column_position - first_gap_position + characteristic_count];
    constexpr PlacesOffColumns() : at()
    {
        int count = 0;
        for (int place = first_gap_position; place < first_column_position; ++place)
            at[count++] = place;
        for (int column = 1; column <= characteristic_count; ++column)
            at[count++] = column_position(column) + 1;
    }
};
constexpr PlacesOffColumns places_off_columns;
static_assert(
    places_off_columns.at[sizeof places_off_columns.at / sizeof(int) - 1] == last_gap_position,
    "the last place off the columns is position 58");

// Marks typed off their columns: all on one side of them, as a blank too
// many or too few puts them, or one alone between two blank columns.
static void check_marks_off_columns()
{
    int first = -1;
    int count = 0;
    bool all_right = true;
    bool all_left = true;
    for (int at : places_off_columns.at) {
        // Nearly every line holds blanks there.
        if (line_buffer[at] == ' ' || !is_lone_mark(at))
            continue;
        if (first < 0)
            first = at;
        ++count;
        all_right = all_right && at > first_column_position;
        all_left = all_left && at < column_position(characteristic_count);
    }
    if (first < 0)
        return;
    bool columns_blank = true;
    for (int column = 1; column <= characteristic_count; ++column)
        columns_blank = columns_blank && is_blank_at(column_position(column));
    if (count > 1 && columns_blank && (all_right || all_left)) {
        char shift[160] = "the marks stand off their columns, where kordane never looks";
        describe_shift(shift, sizeof shift, all_right ? 1 : -1);
        report_at(finding_marks_shifted, first, "%s", shift);
        return;
    }
    for (int at : places_off_columns.at) {
        if (at < first || !is_lone_mark(at))
            continue;
        char place[48];
        describe_place(place, sizeof place, at);
        report_at(finding_mark_in_gap, at,
            "%s stands %s, where kordane never looks: the columns beside it read as absent",
            describe_byte(line_buffer[at]).text, place);
    }
}

void check_layout()
{
    if (is_blank_line()) {
        report_on_line(finding_blank_entry,
            "a line of %d blanks is long enough for an entry: kordane reads it as an entry "
            "without a name, which queries for absent characteristics list",
            line_length - (line_buffer[line_length - 1] == '\n' ? 1 : 0));
        return;
    }
    bool shifted = check_shifts();
    check_columns();
    if (!shifted)
        check_marks_off_columns();
}
