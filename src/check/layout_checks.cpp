// The layout of an entry line up to its size token: a line of blanks read
// as an entry, tabs and bytes of 80h or above that move the marks, the
// marks kordane reads as absent, and marks standing off their columns.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "check/judged_line.h"
#include "check/keeper_view.h"
#include "check/mends.h"
#include "list/matcher.h"
#include "list/virus_list.h"

// The highest position whose character moves a column behind it: the size
// token is found behind any blanks and tabs from its place, and the byte
// between column A and that place is never read.
constexpr int last_shifting_position = column_position(characteristic_count) - 1;
constexpr int last_gap_position = size_token_position - 1;
constexpr int first_gap_position = 26;

static bool is_blank_line()
{
    for (int at = 0; at < line_length; ++at) {
        if (!is_blank_at(at))
            return false;
    }
    return true;
}

static const char* describe_mark(CharacteristicMark mark)
{
    return mark == mark_present ? "present" : mark == mark_unknown ? "unknown" : "absent";
}

// What the keeper wrote for `column`, standing `shift` positions off it,
// read by kordane's own rule from a copy of the line's columns.
static CharacteristicMark mark_written(int column, int shift)
{
    static char written[column_position(characteristic_count) + 1];
    int at = column_position(column) + shift;
    written[column_position(column)] = at >= 0 && at < line_length ? line_buffer[at] : ' ';
    return mark_of(written, column);
}

// The columns kordane reads otherwise than written, the marks standing
// `shift` positions off them: "columns 1 and 3 as absent and column 2 as
// present", or "every column as written" when none; false then.
static bool describe_columns_read(char* text, std::size_t room, int shift)
{
    constexpr CharacteristicMark readings[] = {mark_absent, mark_present, mark_unknown};
    unsigned read_as[3] = {0, 0, 0};
    for (int column = 1; column <= characteristic_count; ++column) {
        CharacteristicMark read = mark_of(line_buffer, column);
        if (read == mark_written(column, shift))
            continue;
        for (int reading = 0; reading < 3; ++reading)
            read_as[reading] |= read == readings[reading] ? 1u << (column - 1) : 0;
    }
    int groups = (read_as[0] != 0) + (read_as[1] != 0) + (read_as[2] != 0);
    std::size_t used = 0;
    if (groups == 0)
        used += static_cast<std::size_t>(std::snprintf(text, room, "every column as written"));
    for (int reading = 0; reading < 3; ++reading) {
        unsigned mask = read_as[reading];
        if (mask == 0)
            continue;
        --groups;
        const char* joint = groups == 0 ? "" : groups == 1 ? " and " : ", ";
        used += static_cast<std::size_t>(std::snprintf(text + used, room - used,
            "column%s %s as %s%s", (mask & (mask - 1)) == 0 ? "" : "s", name_columns(mask).text,
            describe_mark(readings[reading]), joint));
    }
    return used > 0 && read_as[0] + read_as[1] + read_as[2] != 0;
}

// The columns that hold neither a blank nor a mark the keeper wrote, the
// marks standing `shift` positions off them: what stands beside the marks.
static unsigned columns_beside_marks(int shift)
{
    unsigned beside = 0;
    for (int column = 1; column <= characteristic_count; ++column) {
        int written = column_position(column) - shift - first_column_position;
        bool on_a_mark = written >= 0 && written % column_spacing == 0 &&
            written / column_spacing < characteristic_count;
        if (!on_a_mark && !is_blank_at(column_position(column)))
            beside |= 1u << (column - 1);
    }
    return beside;
}

// The token that begins behind the blanks and tabs from `from`, as far as
// the line goes: where it begins and its length.
struct Token {
    int start;
    int length;
};

static Token token_from(int from)
{
    int content = line_length - (line_buffer[line_length - 1] == '\n' ? 1 : 0);
    while (from < content && (line_buffer[from] == ' ' || line_buffer[from] == '\t'))
        ++from;
    int end = from;
    while (end < content && line_buffer[end] != ' ' && line_buffer[end] != '\t')
        ++end;
    return end > from ? Token{from, end - from} : Token{content, 0};
}

// ", and the size token as '0' in place of '100'" when the move puts
// another token, or none, where kordane reads the size.
static void describe_size_read(char* text, std::size_t room, int shift)
{
    Token read = token_from(size_token_position);
    // The written size begins behind the moved mark of column A, glued to
    // it or not.
    Token written = token_from(size_token_position - 1 + shift);
    // One that begins at 58 has a finding of its own.
    if (read.start == written.start || written.length == 0 ||
        written.start == size_token_position - 1)
        return;
    char quoted[4 * widest_quoted + 3] = "no size token";
    if (read.length > 0)
        std::snprintf(
            quoted, sizeof quoted, "'%s'", quote_bytes(line_buffer + read.start, read.length).text);
    std::snprintf(text, room, ", and %s%s in place of '%s'",
        read.length > 0 ? "the size token as " : "", quoted,
        quote_bytes(line_buffer + written.start, written.length).text);
}

// "moves them 2 positions left, so that each column holds the mark written
// for the next one: kordane reads ..." for a shift a tab or a UTF-8 letter
// gives.
static void describe_visible_shift(char* text, std::size_t room, int shift)
{
    int amount = shift < 0 ? -shift : shift;
    std::size_t used = static_cast<std::size_t>(std::snprintf(text, room, "%d position%s %s",
        amount, amount == 1 ? "" : "s", shift < 0 ? "left" : "right"));
    int columns = amount / column_spacing;
    if (amount % column_spacing != 0)
        used += static_cast<std::size_t>(
            std::snprintf(text + used, room - used, ", between the columns"));
    else if (columns == 1)
        used += static_cast<std::size_t>(std::snprintf(text + used, room - used,
            ", so that each column holds the mark written for the %s one",
            shift < 0 ? "next" : "previous"));
    else
        used += static_cast<std::size_t>(std::snprintf(text + used, room - used,
            ", so that each column holds the mark written for the one %d %s it", columns,
            shift < 0 ? "after" : "before"));
    unsigned beside = columns_beside_marks(shift);
    if (beside != 0)
        used += static_cast<std::size_t>(std::snprintf(text + used, room - used,
            ", and column%s %s hold%s what stands %s the marks",
            (beside & (beside - 1)) == 0 ? "" : "s", name_columns(beside).text,
            (beside & (beside - 1)) == 0 ? "s" : "", shift < 0 ? "behind" : "in front of"));
    char read[160];
    describe_columns_read(read, sizeof read, shift);
    used += static_cast<std::size_t>(
        std::snprintf(text + used, room - used, ": kordane reads %s", read));
    describe_size_read(text + used, room - used, shift);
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

// The tabs, or the bytes that begin a UTF-8 letter, in front of `end`.
static int count_causes(int end, bool tab)
{
    int count = 0;
    for (int at = 0; at < end; ++at) {
        auto c = static_cast<unsigned char>(line_buffer[at]);
        count += tab ? c == '\t' : c >= 0xC0;
    }
    return count;
}

// The first byte before `end` that begins a UTF-8 letter of several bytes.
static int first_utf8_lead(int end)
{
    for (int at = 0; at < end; ++at) {
        if (static_cast<unsigned char>(line_buffer[at]) >= 0xC2)
            return at;
    }
    return 0;
}

// The columns holding x or ? once the tabs before the marks are `width`
// wide.
static unsigned columns_at_tab_width(int width)
{
    unsigned columns = 0;
    int shown = 0;
    for (int at = 0; at < line_length && line_buffer[at] != '\n'; ++at) {
        shown = line_buffer[at] == '\t' && shown < column_position(characteristic_count)
            ? (shown / width + 1) * width
            : shown + 1;
        char c = line_buffer[at];
        int column = (shown - 1 - first_column_position) / column_spacing + 1;
        bool on_column = shown - 1 >= first_column_position &&
            (shown - 1 - first_column_position) % column_spacing == 0 &&
            column <= characteristic_count;
        if (on_column && (c == 'x' || c == '?'))
            columns |= 1u << (column - 1);
    }
    return columns;
}

static const char* columns_or_none(const ColumnNames& names, unsigned mask, char* room, int size)
{
    std::snprintf(room, static_cast<std::size_t>(size), "%s %s",
        mask == 0                      ? "no"
            : (mask & (mask - 1)) == 0 ? "column"
                                       : "columns",
        mask == 0 ? "column" : names.text);
    return room;
}

// Tabs that put the marks into the columns at width 4 and at width 8
// alike, with nothing to decide between them: named with both readings and
// left for the keeper.
static bool report_two_tab_readings(int first)
{
    int content = line_length - (line_buffer[line_length - 1] == '\n' ? 1 : 0);
    if (!tab_reading_in_doubt(line_buffer, content))
        return false;
    unsigned at_4 = columns_at_tab_width(4);
    unsigned at_8 = columns_at_tab_width(8);
    unsigned read = 0;
    for (int column = 1; column <= characteristic_count; ++column)
        read |= mark_of(line_buffer, column) != mark_absent ? 1u << (column - 1) : 0;
    char four[80];
    char eight[80];
    char kordane[80];
    report_at(finding_tab_before_marks, first,
        "a tab before the marks reads two ways: with tabs 4 wide the marks stand in %s, with "
        "tabs 8 wide in %s, and kordane reads them in %s",
        columns_or_none(name_columns(at_4), at_4, four, sizeof four),
        columns_or_none(name_columns(at_8), at_8, eight, sizeof eight),
        columns_or_none(name_columns(read), read, kordane, sizeof kordane));
    return true;
}

// Marks in kordane's columns, counted in bytes, that the editor shows a
// whole number of columns further left, under other columns of the
// heading: UTF-8 letters before them take more bytes than columns. Only
// where the columns the move empties are blank, since marks moved back by
// --fix stand there.
static void report_marks_off_heading(int first, int content)
{
    int offset = heading_offset(line_buffer, content);
    if (offset <= 0 || offset % column_spacing != 0)
        return;
    int columns = offset / column_spacing;
    unsigned shown = 0;
    unsigned read = 0;
    for (int column = 1; column <= characteristic_count; ++column) {
        bool marked = mark_of(line_buffer, column) != mark_absent;
        if (marked && column <= columns)
            return;
        read |= marked ? 1u << (column - 1) : 0;
        shown |= marked ? 1u << (column - 1 - columns) : 0;
    }
    if (read == 0)
        return;
    char under[80];
    char kordane[80];
    report_at(finding_utf8_before_marks, first,
        "UTF-8 letters before the marks take %d byte%s more than the columns they show: under "
        "the column heading the marks stand in %s, and kordane reads them in %s",
        offset, offset == 1 ? "" : "s",
        columns_or_none(name_columns(shown), shown, under, sizeof under),
        columns_or_none(name_columns(read), read, kordane, sizeof kordane));
}

// A tab or a byte of 80h or above before the marks counts as one position,
// which is rarely what its writer saw on the screen. Said once for the
// line, at the first such byte, with the shift it gives where its mend puts
// the marks into their columns; gives that shift, or 0, and tells a line
// with two readings, whose marks are not judged as kordane's.
static int check_shifts(bool* two_readings)
{
    int end = line_length < last_shifting_position + 1 ? line_length : last_shifting_position + 1;
    if (!holds_shift(static_cast<std::size_t>(end)))
        return 0;
    // In a one-byte code page a byte of 80h or above is one letter and one
    // column, to the keeper as to kordane.
    int content = line_length - (line_buffer[line_length - 1] == '\n' ? 1 : 0);
    bool utf8 = is_utf8_line(line_buffer, content);
    int first = -1;
    for (int at = 0; at < end && first < 0; ++at) {
        auto c = static_cast<unsigned char>(line_buffer[at]);
        if (c == '\t' || (utf8 && c >= 0x80))
            first = at;
    }
    if (first < 0)
        return 0;
    auto c = static_cast<unsigned char>(line_buffer[first]);
    bool tab = c == '\t';
    if (tab && report_two_tab_readings(first)) {
        *two_readings = true;
        return 0;
    }
    bool by_tabs = false;
    int shift = visible_shift(line_buffer, content, &by_tabs);
    // Bytes of a UTF-8 letter that the marks' columns already allow for,
    // as --fix leaves them, move nothing kordane reads.
    if (shift == 0 && !tab && marks_stand_in_columns(line_buffer, content)) {
        report_marks_off_heading(first, content);
        return 0;
    }
    // The finding stands at the cause --fix mends: the tab where the shift
    // is the tabs' or where no UTF-8 letter gives one.
    const void* first_tab = std::memchr(line_buffer, '\t', static_cast<std::size_t>(end));
    if (!tab && first_tab != nullptr && (shift == 0 || by_tabs)) {
        tab = true;
        first = static_cast<int>(static_cast<const char*>(first_tab) - line_buffer);
    } else if (tab && shift != 0 && !by_tabs) {
        tab = false;
        first = first_utf8_lead(end);
    }
    if (shift != 0) {
        char moved[320];
        describe_visible_shift(moved, sizeof moved, shift);
        bool several = count_causes(first_column_position + shift, tab) > 1;
        report_at(tab ? finding_tab_before_marks : finding_utf8_before_marks, first,
            "%s before the marks move%s them %s",
            tab           ? several ? "tabs" : "a tab"
                : several ? "UTF-8 letters"
                          : "a UTF-8 letter",
            several ? "" : "s", moved);
    } else if (tab && tabs_read_as_shown(line_buffer, content)) {
        report_at(finding_tab_read_as_meant, first,
            "a tab counts as one column, and only with tabs %d wide does it show the marks in "
            "their columns, where kordane reads them",
            tab_width_of(line_buffer, content));
    } else if (tab) {
        report_at(finding_tab_before_marks, first,
            "a tab counts as one column and is not expanded: the columns behind it are read "
            "from other positions");
    } else {
        report_at(finding_utf8_before_marks, first,
            "byte %02Xh counts as one column, as each byte of a UTF-8 letter does: the columns "
            "behind it are read from other positions",
            c);
    }
    return shift;
}

// The marks as written, `shift` positions off their columns when a tab or
// a UTF-8 letter moves them: what stands in the columns instead is said
// with that move.
static void check_columns(int shift)
{
    int first = 0;
    int others = 0;
    for (int column = 1; column <= characteristic_count; ++column) {
        int at = column_position(column) + shift;
        // A line that ends right after column 9 holds its line feed in A.
        bool line_end = at >= line_length - 1 && (at >= line_length || line_buffer[at] == '\n');
        if (line_end || is_written_mark(line_buffer[at]))
            continue;
        if (first == 0)
            first = column;
        else
            ++others;
    }
    if (first == 0)
        return;
    int at = column_position(first) + shift;
    char more[48] = "";
    if (others > 0)
        std::snprintf(more, sizeof more, " (and %d more column%s)", others, others == 1 ? "" : "s");
    report_at(finding_odd_mark, at,
        "characteristic %c holds %s: kordane reads it as %s, only a lower-case x is present%s",
        "123456789A"[first - 1], describe_byte(line_buffer[at]).text,
        describe_mark(mark_written(first, shift)), more);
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

// An x or ? in a gap glued to a mark beside it, as in "x  x. . .": the
// columns beside it read as what they hold, and the x is never read.
static void check_glued_marks()
{
    for (int column = 1; column <= characteristic_count; ++column) {
        int at = column_position(column) + 1;
        char c = line_buffer[at];
        if ((c != 'x' && c != '?') || at >= line_length)
            continue;
        bool glued_left = !is_blank_at(at - 1) && is_written_mark(line_buffer[at - 1]);
        bool glued_right = !is_blank_at(at + 1) && is_written_mark(line_buffer[at + 1]);
        if (!glued_left && !glued_right)
            continue;
        char place[48];
        describe_place(place, sizeof place, at);
        report_at(finding_mark_in_gap, at,
            "%s stands %s, glued to the mark beside it, where kordane never looks: the columns "
            "beside it read as what they hold",
            describe_byte(c).text, place);
        return;
    }
}

// Marks typed off their columns: all on one side of them, as a blank too
// many or too few puts them, or one alone between two blank columns.
static void check_marks_off_columns()
{
    int first = -1;
    int count = 0;
    bool all_right = true;
    bool all_left = true;
    bool glued = false;
    for (int at : places_off_columns.at) {
        // Nearly every line holds blanks there.
        char c = line_buffer[at];
        if (c == ' ')
            continue;
        glued = glued || ((c == 'x' || c == '?') && at > first_column_position);
        if (!is_lone_mark(at))
            continue;
        if (first < 0)
            first = at;
        ++count;
        all_right = all_right && at > first_column_position;
        all_left = all_left && at < column_position(characteristic_count);
    }
    if (first < 0) {
        if (glued)
            check_glued_marks();
        return;
    }
    bool columns_blank = true;
    for (int column = 1; column <= characteristic_count; ++column)
        columns_blank = columns_blank && is_blank_at(column_position(column));
    if (count > 1 && columns_blank && (all_right || all_left)) {
        int shift = all_right ? 1 : -1;
        char read[160];
        if (describe_columns_read(read, sizeof read, shift))
            report_at(finding_marks_shifted, first,
                "the marks stand 1 position %s of their columns: kordane reads %s",
                all_right ? "right" : "left", read);
        else
            report_at(finding_marks_shifted, first,
                "the marks stand off their columns, where kordane never looks");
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
    check_glued_marks();
}

// All ten marks written, each the same number of positions off its column:
// they are judged where they stand, and the move is named once.
static bool check_written_marks_moved()
{
    int content = line_length - (line_buffer[line_length - 1] == '\n' ? 1 : 0);
    int shift = written_marks_moved(line_buffer, content);
    if (shift == 0)
        return false;
    check_columns(shift);
    char read[160];
    describe_columns_read(read, sizeof read, shift);
    int amount = shift < 0 ? -shift : shift;
    report_at(finding_marks_shifted, first_column_position + shift,
        "all ten marks stand %d position%s %s of their columns: kordane reads %s", amount,
        amount == 1 ? "" : "s", shift < 0 ? "left" : "right", read);
    return true;
}

// Eight bytes at a time: whether any of them is a tab or of 80h or above.
static bool holds_tab_or_high_byte(const char* bytes)
{
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t highs = 0x8080808080808080u;
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    std::uint64_t tabs = word ^ (ones * '\t');
    return ((word & highs) | ((tabs - ones) & ~tabs & highs)) != 0;
}

// Nearly every entry line is typed plainly: no tab and no byte of 80h or
// above in front of position 58, blanks from 26 to column 1 and in every
// gap up to 58, and written marks in the columns, one at least not blank.
bool marks_stand_plainly()
{
    if (line_length <= size_token_position)
        return false;
    // The last eight bytes in front of 58 overlap the ones before.
    for (int at = 0; at < last_gap_position; at += 8) {
        int from = at + 8 <= last_gap_position ? at : last_gap_position - 8;
        if (holds_tab_or_high_byte(line_buffer + from))
            return false;
    }
    constexpr char blanks[] = "             ";
    static_assert(sizeof blanks - 1 == first_column_position - first_gap_position,
        "blanks from 26 to column 1");
    if (std::memcmp(line_buffer + first_gap_position, blanks, sizeof blanks - 1) != 0)
        return false;
    // Without a branch a column, since the marks vary from line to line.
    unsigned off = 0;
    unsigned any_mark = 0;
    for (int column = 1; column <= characteristic_count; ++column) {
        char mark = line_buffer[column_position(column)];
        off |= static_cast<unsigned>(!is_written_mark(mark)) |
            static_cast<unsigned>(line_buffer[column_position(column) + 1] != ' ');
        any_mark |= static_cast<unsigned>(mark != ' ');
    }
    return off == 0 && any_mark != 0;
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
    bool two_readings = false;
    int shift = check_shifts(&two_readings);
    if (shift == 0 && !two_readings && check_written_marks_moved())
        return;
    check_columns(shift);
    // A shift with no visible cause is judged from the marks alone.
    if (shift == 0 && !two_readings)
        check_marks_off_columns();
}
