// Two passes over the file through kordane's reader. The first counts the
// entry lines, so that the second knows, on reaching two empty lines,
// whether any entry stands behind them: only then are they a
// fault rather than the list's intended end. The second pass reads the
// stored bytes beside the reader, one stored line for the reader's line or
// pieces of it, and reports in the order of the file.
#include "check/list_check.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/records.h"
#include "base/text.h"
#include "check/findings.h"
#include "check/raw_lines.h"
#include "list/matcher.h"
#include "list/virus_list.h"
#include "platform/platform.h"

// The highest position whose character moves a column behind it: the size
// token is found behind any blanks and tabs from its place, and the byte
// between column A and that place is never read.
constexpr int last_shifting_position = column_position(characteristic_count) - 1;
constexpr int widest_quoted_token = 24;
constexpr const char* column_labels = "123456789A";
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

// What the first pass learns.
struct Survey {
    std::int64_t entries;
};

// Where the second pass stands.
struct Walk {
    RawLine raw;
    std::int64_t raw_left;  // characters of the stored line not yet delivered
    std::int64_t piece;     // of the stored line, from 0
    // The pieces after the first that read as entries: how many, the first
    // and the last of them, counted from 1.
    std::int64_t later_entries;
    std::int64_t first_later_entry;
    std::int64_t last_later_entry;
    bool in_preamble;
    std::int64_t preamble_crs;  // CRs not before a line feed, no line ends
    std::int64_t entries;
    std::int64_t entries_read;
    std::int64_t empty_lines;
    std::int64_t empty_since_entry;
    bool every_query_ended;
    bool behind_end;
    std::int64_t end_line;
};

static Survey survey;
static Walk walk;

// No criterion is in force, so the matcher says only whether the line is
// long enough to be an entry.
static bool is_entry()
{
    return match_record(line_buffer, line_length) >= 0;
}

static bool is_small_damage_letter(char c)
{
    return c >= 'a' && c <= 'z' && damage_letter_bit(static_cast<char>(c - 'a' + 'A')) != 0;
}

static void survey_list(ListStream* list)
{
    survey = Survey{0};
    bool in_preamble = true;
    while (read_list_line(list)) {
        if (in_preamble) {
            in_preamble = !is_list_separator(line_buffer);
            continue;
        }
        survey.entries += is_entry() ? 1 : 0;
    }
}

// The reader stops a line's content at its first NUL.
static void report_cut_line(std::int64_t piece_length, bool entry)
{
    std::int64_t column = walk.piece * line_piece_length + line_length + 1;
    std::int64_t ignored = piece_length - line_length - 1;
    if (line_buffer[piece_length - 1] == '\n')
        --ignored;
    if (entry)
        report_finding(finding_nul_in_line, walk.raw.number, column,
            "a NUL ends the line's content here: kordane ignores the %lld characters behind it",
            static_cast<long long>(ignored));
    else
        report_finding(finding_nul_in_line, walk.raw.number, column,
            "a NUL ends the line's content here: the %d characters before it are too few for "
            "an entry, so kordane passes over the line",
            line_length);
}

static void report_short_line()
{
    bool line_feed = line_buffer[line_length - 1] == '\n';
    if (line_feed)
        report_finding(finding_short_line, walk.raw.number, 0,
            "%d characters before the line end, an entry needs 57: kordane passes over this line",
            line_length - 1);
    else
        report_finding(finding_short_line, walk.raw.number, 0,
            "%d characters and no line feed, a last entry needs 58: kordane passes over this line",
            line_length);
}

// A tab or a byte of 80h or above before the size token counts as one
// column, which is rarely what its writer saw on the screen.
// A reduction the compiler does many bytes at a time, then one memchr:
// nearly every line holds neither.
static bool holds_shift(std::size_t end)
{
    unsigned bits = 0;
    for (std::size_t at = 0; at < end; ++at)
        bits |= static_cast<unsigned char>(line_buffer[at]);
    return (bits & 0x80u) != 0 || std::memchr(line_buffer, '\t', end) != nullptr;
}

static void check_shifts()
{
    // An entry line holds at least 58 characters.
    int end = std::min(line_length, last_shifting_position + 1);
    if (!holds_shift(static_cast<std::size_t>(end)))
        return;
    for (int at = 0; at < end; ++at) {
        auto c = static_cast<unsigned char>(line_buffer[at]);
        if (c == '\t') {
            report_finding(finding_tab_before_marks, walk.raw.number, at + 1,
                "a tab counts as one column and is not expanded: the columns behind it are read "
                "from other positions");
            return;
        }
        if (c >= 0x80) {
            report_finding(finding_utf8_before_marks, walk.raw.number, at + 1,
                "byte %02Xh counts as one column, as each byte of a UTF-8 letter does: the "
                "columns behind it are read from other positions",
                c);
            return;
        }
    }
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
    auto c = static_cast<unsigned char>(line_buffer[at]);
    char held[16];
    if (c > ' ' && c < 0x7F)
        std::snprintf(held, sizeof held, "'%c'", c);
    else
        std::snprintf(held, sizeof held, "byte %02Xh", c);
    char more[48] = "";
    if (others > 0)
        std::snprintf(more, sizeof more, " (and %d more column%s)", others, others == 1 ? "" : "s");
    report_finding(finding_odd_mark, walk.raw.number, at + 1,
        "characteristic %c holds %s: kordane reads it as %s, only a lower-case x is present%s",
        column_labels[first - 1], held, describe_mark(mark_of(line_buffer, first)), more);
}

// A size as a finding quotes it: at most widest_quoted_token bytes, each
// that is not a printable character written as \xHH, so that no control
// byte reaches the screen.
struct Quote {
    char text[4 * widest_quoted_token + 1];
};

static Quote quote_bytes(const char* from, int length)
{
    Quote quote{};
    std::size_t used = 0;
    for (int at = 0; at < std::min(length, widest_quoted_token); ++at) {
        auto c = static_cast<unsigned char>(from[at]);
        if (c > ' ' && c < 0x7F)
            quote.text[used++] = static_cast<char>(c);
        else
            used += static_cast<std::size_t>(std::snprintf(quote.text + used, 5, "\\x%02X", c));
    }
    return quote;
}

static void check_number(const char* token, int length)
{
    int digits = 0;
    while (digits < length && is_digit(token[digits]))
        ++digits;
    Quote shown = quote_bytes(token, length);
    long value = size_value(token);
    if (digits > max_size_digits)
        report_finding(finding_size_too_long, walk.raw.number, token - line_buffer + 1,
            "size %s has more than ten digits: kordane reads it as %ld", shown.text, value);
    else if (digits == max_size_digits && std::memcmp(token, "2147483647", max_size_digits) > 0)
        report_finding(finding_size_out_of_range, walk.raw.number, token - line_buffer + 1,
            "size %s is above 2147483647: kordane reads it as %ld", shown.text, value);
    else if (digits < length)
        report_finding(finding_size_not_digits, walk.raw.number, token - line_buffer + 1,
            "size %s holds more than digits: kordane reads it as %ld", shown.text, value);
}

static bool spells(const char* token, int length, const char* word, int word_length)
{
    if (length < word_length)
        return false;
    for (int at = 0; at < word_length; ++at) {
        if (fold_case(token[at]) != fold_case(word[at]))
            return false;
    }
    return true;
}

static void check_word(const char* token, int length)
{
    SizeKind kind = size_kind_of(token);
    Quote shown = quote_bytes(token, length);
    std::int64_t column = token - line_buffer + 1;
    if (kind == size_not_applicable) {
        if (length != 3 || !spells(token, length, "N/A", 3))
            report_finding(finding_size_word_unknown, walk.raw.number, column,
                "size %s is no size word: kordane reads it as N/A", shown.text);
        return;
    }
    for (const SizeKeyword& keyword : size_keywords) {
        if (keyword.kind == kind && !spells(token, length, keyword.word, keyword.length))
            report_finding(finding_size_word_forgiven, walk.raw.number, column,
                "size %s is read as the word '%s', with one letter forgiven", shown.text,
                keyword.word);
    }
}

// A control byte or a byte of 80h or above ends the token where it begins,
// yet the size word is still looked for from that byte on, and no size
// word's first letter matches it. The finding quotes up to the next blank.
static void check_ended_token(const char* token, const char* line_end)
{
    const char* end = token;
    while (end < line_end && *end != ' ' && *end != '\t' && *end != '\n')
        ++end;
    Quote shown = quote_bytes(token, static_cast<int>(end - token));
    SizeKind kind = size_kind_of(token);
    std::int64_t column = token - line_buffer + 1;
    auto first = static_cast<unsigned char>(*token);
    if (kind == size_not_applicable)
        return report_finding(finding_size_begins_control, walk.raw.number, column,
            "size %s begins with byte %02Xh: kordane reads it as N/A", shown.text, first);
    for (const SizeKeyword& keyword : size_keywords) {
        if (keyword.kind == kind)
            report_finding(finding_size_begins_control, walk.raw.number, column,
                "size %s begins with byte %02Xh: kordane reads it as the word '%s', with that "
                "byte forgiven",
                shown.text, first, keyword.word);
    }
}

// Judges the size token and gives where it ends.
static const char* check_size(const char* line_end)
{
    // A line of 58 characters ends before the token's place.
    if (line_length <= entry_min_length)
        return line_end;
    const char* token = find_size_token(line_buffer + size_token_position);
    const char* end = token;
    while (end < line_end && !ends_size_token(*end))
        ++end;
    auto length = static_cast<int>(end - token);
    // An empty token at the line end is a size left out, which is no fault.
    if (length == 0 && token < line_end && *token != '\n')
        check_ended_token(token, line_end);
    if (length == 0)
        return end;
    if (is_digit(*token))
        check_number(token, length);
    else
        check_word(token, length);
    return end;
}

// A lone lower-case letter among the damage letters is most likely one of
// them written small; letters inside words are left alone.
static void check_damage(const char* area, const char* line_end)
{
    const char* first = nullptr;
    int others = 0;
    for (const char* at = area; at < line_end; ++at) {
        if (!is_small_damage_letter(*at) || !ends_size_token(at[-1]) ||
            (at + 1 < line_end && !ends_size_token(at[1])))
            continue;
        if (first == nullptr)
            first = at;
        else
            ++others;
    }
    if (first == nullptr)
        return;
    char more[48] = "";
    if (others > 0)
        std::snprintf(more, sizeof more, " (and %d more)", others);
    report_finding(finding_damage_lower_case, walk.raw.number, first - line_buffer + 1,
        "'%c' is not a damage letter, only capitals count%s", *first, more);
}

static void check_entry_layout()
{
    check_shifts();
    check_columns();
    const char* line_end = line_buffer + line_length;
    const char* area = check_size(line_end);
    check_damage(area, line_end);
}

static void report_stray_crs()
{
    if (walk.raw.stray_crs == 0)
        return;
    char more[48] = "";
    if (walk.raw.stray_crs > 1)
        std::snprintf(more, sizeof more, " (and %lld more on this line)",
            static_cast<long long>(walk.raw.stray_crs - 1));
    report_finding(finding_stray_cr, walk.raw.number, walk.raw.first_stray_cr + 1,
        "a CR not followed by a line feed is dropped: the characters behind it move one column "
        "to the left%s",
        more);
}

static const char* plural(std::int64_t count)
{
    return count == 1 ? "" : "s";
}

// Only a printed record resets kordane's count of empty lines, so where the
// list ends depends on the query; two empty lines with no entry between
// them end it for every query.
static void note_empty_line()
{
    ++walk.empty_lines;
    ++walk.empty_since_entry;
    std::int64_t below = survey.entries - walk.entries;
    if (walk.empty_since_entry == list_end_empty_lines) {
        if (below == 0) {
            walk.behind_end = true;
            walk.end_line = walk.raw.number;
            return;
        }
        walk.every_query_ended = true;
        report_finding(finding_list_end_early, walk.raw.number, 0,
            "two empty lines with no entry line between them end the list for every query: "
            "kordane never reads the %lld entry line%s below",
            static_cast<long long>(below), plural(below));
    } else if (walk.empty_lines == list_end_empty_lines && below > 0) {
        report_finding(finding_empty_line_stop, walk.raw.number, 0,
            "the second empty line below the separator: a query that lists no entry above it "
            "stops here, short of the %lld entry line%s below",
            static_cast<long long>(below), plural(below));
    }
}

// Behind the list's end, a closing remark is expected; a line with a name
// and marks in the columns' places was more likely meant as an entry. A
// name does not begin with a blank, a dot or a hyphen, as a row of them
// drawn under the list does.
static bool looks_like_entry()
{
    char first = line_buffer[0];
    if (line_length <= first_column_position || first == ' ' || first == '.' || first == '-')
        return false;
    for (int column = 1; column <= characteristic_count; ++column) {
        int at = column_position(column);
        if (at >= line_length - 1)
            break;
        if (!is_written_mark(line_buffer[at]))
            return false;
    }
    return true;
}

static void note_later_entry()
{
    if (walk.later_entries++ == 0)
        walk.first_later_entry = walk.piece + 1;
    walk.last_later_entry = walk.piece + 1;
}

// Which pieces after the first read as entries: a run of them, or how many.
static void describe_later_entries(char* text, std::size_t room)
{
    long long count = walk.later_entries;
    long long first = walk.first_later_entry;
    long long last = walk.last_later_entry;
    if (count == 0)
        std::snprintf(text, room, "no later piece reads as an entry");
    else if (count == 1)
        std::snprintf(text, room, "piece %lld reads as an entry", first);
    else if (count == 2 && last == first + 1)
        std::snprintf(text, room, "pieces %lld and %lld read as entries", first, last);
    else if (count == last - first + 1)
        std::snprintf(text, room, "pieces %lld to %lld read as entries", first, last);
    else
        std::snprintf(
            text, room, "%lld of the pieces %lld to %lld read as entries", count, first, last);
}

static void judge_piece(std::int64_t piece_length)
{
    if (walk.behind_end) {
        if (walk.piece == 0 && !is_empty_list_line(line_buffer) && looks_like_entry())
            report_finding(finding_behind_list_end, walk.raw.number, 0,
                "behind the list's end at line %lld: kordane never reads this line",
                static_cast<long long>(walk.end_line));
        return;
    }
    if (is_empty_list_line(line_buffer))
        return note_empty_line();
    bool entry = is_entry();
    if (entry) {
        ++walk.entries;
        walk.entries_read += walk.every_query_ended ? 0 : 1;
        walk.empty_since_entry = 0;
        if (walk.piece > 0)
            note_later_entry();
    }
    bool cut = line_length < piece_length;
    if (walk.piece == 0)
        report_stray_crs();
    if (cut)
        report_cut_line(piece_length, entry);
    if (walk.piece > 0)
        return;
    if (entry)
        check_entry_layout();
    else if (!cut)
        report_short_line();
}

static void report_long_line()
{
    std::int64_t content = walk.raw.length - (walk.raw.ends_with_line_feed ? 1 : 0);
    if (content < line_piece_length)
        return;
    bool lone_feed = walk.raw.ends_with_line_feed && content % line_piece_length == 0;
    const char* feed_note = lone_feed
        ? "the line feed arrives alone, as an empty line that counts toward the end of "
          "the list"
        : "";
    // A last line of 1023 characters without a line feed is read whole.
    if (content == line_piece_length) {
        if (lone_feed)
            report_finding(finding_line_feed_alone, walk.raw.number, 0,
                "1023 characters before the line end: %s", feed_note);
        return;
    }
    std::int64_t pieces = (content + line_piece_length - 1) / line_piece_length;
    char entries[96];
    describe_later_entries(entries, sizeof entries);
    report_finding(finding_long_line, walk.raw.number, 0,
        "%lld characters before the line end: kordane reads the line as %lld pieces of up to "
        "1023, each judged as a line of its own; %s%s%s",
        static_cast<long long>(content), static_cast<long long>(pieces), entries,
        lone_feed ? "; " : "", feed_note);
}

static void start_raw_line()
{
    std::int64_t number = walk.raw.number;
    // Only a failed read leaves the stored bytes short of the reader's.
    if (!read_raw_line(&walk.raw))
        walk.raw = RawLine{number + 1, std::max(line_length, 1), true, 0, 0};
    walk.raw_left = walk.raw.length;
    walk.preamble_crs += walk.in_preamble ? walk.raw.stray_crs : 0;
    walk.piece = 0;
    walk.later_entries = 0;
}

static void walk_list(ListStream* list)
{
    walk = Walk{};
    walk.in_preamble = true;
    while (read_list_line(list)) {
        if (walk.raw_left == 0)
            start_raw_line();
        std::int64_t piece_length = std::min<std::int64_t>(walk.raw_left, line_piece_length);
        walk.raw_left -= piece_length;
        if (walk.in_preamble)
            walk.in_preamble = !is_list_separator(line_buffer);
        else
            judge_piece(piece_length);
        if (walk.raw_left == 0 && !walk.in_preamble && !walk.behind_end)
            report_long_line();
        ++walk.piece;
    }
    // On to the Ctrl-Z or the end, where the stored bytes are measured.
    RawLine rest;
    while (read_raw_line(&rest)) {
    }
}

static void report_file_ends(const CtrlZ& ctrl_z)
{
    if (walk.in_preamble && walk.preamble_crs == 0)
        report_finding(finding_no_separator, 1, 0,
            "no line begins with six hyphens: the whole file is preamble and kordane reads no "
            "entry");
    else if (walk.in_preamble)
        report_finding(finding_cr_line_end, 1, 0,
            "no line begins with six hyphens: the whole file is preamble and kordane reads no "
            "entry; only a line feed ends a line, and %lld CR%s stand%s alone",
            static_cast<long long>(walk.preamble_crs), plural(walk.preamble_crs),
            walk.preamble_crs == 1 ? "s" : "");
    if (ctrl_z.seen && ctrl_z.bytes_behind > 0)
        report_finding(finding_ctrl_z_early, ctrl_z.line, ctrl_z.column,
            "a Ctrl-Z ends the data: kordane never reads the %lld byte%s behind it (to line %lld)",
            static_cast<long long>(ctrl_z.bytes_behind), plural(ctrl_z.bytes_behind),
            static_cast<long long>(ctrl_z.last_line));
}

// A failed read makes no finding: what it did not deliver is unknown, so
// the file's end is not judged.
int check_list_streams(std::FILE* list_file, std::FILE* stored_bytes, const char* file_name)
{
    begin_findings(file_name);
    ListStream* list = attach_virus_list(list_file);
    errno = 0;
    survey_list(list);
    if (list_read_failed(list)) {
        print_file_error(file_name, "read", errno);
        return 2;
    }
    std::rewind(list_file);
    list = attach_virus_list(list_file);
    attach_raw_lines(stored_bytes);
    walk_list(list);
    if (list_read_failed(list) || raw_read_failed()) {
        print_file_error(file_name, "read", errno);
        return 2;
    }
    report_file_ends(measure_ctrl_z());
    if (raw_read_failed()) {
        print_file_error(file_name, "read", errno);
        return 2;
    }
    print_summary(walk.entries_read);
    return finding_count() > 0 ? 1 : 0;
}

std::int64_t entry_lines_read()
{
    return walk.entries_read;
}

int check_list(const char* file_name)
{
    errno = 0;
    std::FILE* list_file = open_regular_file(file_name);
    std::FILE* stored_bytes = list_file == nullptr ? nullptr : open_regular_file(file_name);
    if (stored_bytes == nullptr) {
        int reason = errno;
        if (list_file != nullptr)
            std::fclose(list_file);
        print_file_error(file_name, "open", reason);
        return 2;
    }
    int status = check_list_streams(list_file, stored_bytes, file_name);
    std::fclose(list_file);
    std::fclose(stored_bytes);
    return status;
}
