// The list's structure and end: the separator and the lines that look like
// it, lines too short or too long to read whole, NULs, CRs and the Ctrl-Z,
// and the empty lines at which queries stop. An entry line is then handed
// to the checks of its layout, size token and damage area.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/text.h"
#include "check/directives.h"
#include "check/findings.h"
#include "check/judged_line.h"
#include "check/keeper_view.h"
#include "check/list_walk.h"
#include "check/mends.h"
#include "list/matcher.h"
#include "list/virus_list.h"

constexpr const char byte_order_mark[] = "\xEF\xBB\xBF";

// A heading behind the separator is looked for only this near it.
constexpr std::int64_t heading_reach = 10;

Survey survey;
Walk walk;

static const char* plural(std::int64_t count)
{
    return count == 1 ? "" : "s";
}

// No criterion is in force, so the matcher says only whether the line is
// long enough to be an entry.
static bool is_entry()
{
    return match_record(line_buffer, line_length) >= 0;
}

// A rule of at least three hyphens, equal signs, or en or em dashes (in
// UTF-8, or as bytes 96h and 97h of cp1252), behind any blanks, tabs or a
// byte-order mark: a separator as a keeper may write it.
static bool looks_like_separator()
{
    const char* at = line_buffer;
    if (std::strncmp(at, byte_order_mark, 3) == 0)
        at += 3;
    while (*at == ' ' || *at == '\t')
        at += 1;
    int rule = 0;
    for (;; ++rule) {
        auto c = static_cast<unsigned char>(*at);
        if (c == '-' || c == '=' || c == 0x96 || c == 0x97)
            at += 1;
        else if (std::strncmp(at, "\xE2\x80\x94", 3) == 0 ||
            std::strncmp(at, "\xE2\x80\x93", 3) == 0)
            at += 3;
        else
            break;
    }
    return rule >= 3;
}

static bool looks_like_entry();

static void note_preamble_line()
{
    bool marked = false;
    for (int column = 1; column <= characteristic_count && line_length > column_position(column);
         ++column) {
        char c = line_buffer[column_position(column)];
        marked = marked || c == 'x' || c == '?';
    }
    if (marked && is_entry() && looks_like_entry()) {
        if (walk.preamble_entries++ == 0)
            walk.first_preamble_entry = walk.raw.number;
        walk.last_preamble_entry = walk.raw.number;
    } else if (looks_like_separator() && walk.preamble_entries == 0) {
        walk.false_separator_line = walk.raw.number;
    }
}

// The line report_preamble_entries names, or the separator's when it names
// none.
static std::int64_t preamble_entries_line()
{
    if (walk.preamble_entries == 0)
        return walk.raw.number;
    return walk.false_separator_line > 0 ? walk.false_separator_line : walk.first_preamble_entry;
}

// Said once, when kordane finds the separator: on the line that looks like
// one, where the keeper must change it, or on the first entry-like line.
static void report_preamble_entries()
{
    if (walk.preamble_entries == 0)
        return;
    char lines[64];
    if (walk.preamble_entries == 1)
        std::snprintf(lines, sizeof lines, "line %lld looks like an entry but stands",
            static_cast<long long>(walk.first_preamble_entry));
    else
        std::snprintf(lines, sizeof lines, "lines %lld %s %lld look like entries but stand",
            static_cast<long long>(walk.first_preamble_entry),
            walk.last_preamble_entry == walk.first_preamble_entry + 1 ? "and" : "to",
            static_cast<long long>(walk.last_preamble_entry));
    if (walk.false_separator_line > 0)
        report_finding(finding_entries_in_preamble, walk.false_separator_line, 0,
            "this line looks like the separator but is none, which only six hyphens at the "
            "line's start make: %s before the separator, which kordane takes at line %lld, and "
            "kordane never lists %s",
            lines, static_cast<long long>(walk.raw.number),
            walk.preamble_entries == 1 ? "it" : "them");
    else
        report_finding(finding_entries_in_preamble, walk.first_preamble_entry, 0,
            "%s before the separator, which kordane takes at line %lld: kordane never lists %s",
            lines, static_cast<long long>(walk.raw.number),
            walk.preamble_entries == 1 ? "it" : "them");
}

// A file with no line feed whose first line, the separator, holds CRs:
// every line end is a lone CR, as an old Macintosh editor writes them.
// Said once for the file; the pieces kordane reads of it are garbage that
// no finding on a piece would explain.
static void report_lone_cr_file()
{
    if (walk.raw.number != 1 || walk.piece != 0 || walk.raw.ends_with_line_feed ||
        walk.raw.crs == 0)
        return;
    walk.lone_cr_file = true;
    char pieces[64] = "no piece behind it reads as an entry";
    if (survey.entries > 0)
        std::snprintf(pieces, sizeof pieces, "%lld piece%s behind it read%s as %s",
            static_cast<long long>(survey.entries), plural(survey.entries),
            survey.entries == 1 ? "s" : "", survey.entries == 1 ? "an entry" : "entries");
    report_finding(finding_cr_line_end, 1, 0,
        "every line end of the file is a lone CR, as an old Macintosh editor writes them: "
        "kordane reads the file as one line of %lld characters, which begins with the "
        "separator, in pieces of up to 1023; %s",
        static_cast<long long>(walk.raw.length), pieces);
}

// Said when the preamble ends, so that a directive below line 1 can silence
// it as it silences the rest of the file.
static void report_byte_order_mark()
{
    if (!walk.byte_order_mark)
        return;
    walk.byte_order_mark = false;
    report_finding(finding_byte_order_mark, 1, 1,
        "a UTF-8 byte-order mark stands before the six hyphens: kordane reads this line as "
        "preamble, not as the separator");
}

// A file without a separator is no list, and holds no directive: what it
// lacks is said at its end, behind any finding on a directive.
void judge_preamble_line()
{
    note_keeper_line(line_buffer, line_length);
    if (walk.piece == 0 && survey.separator && begins_directive()) {
        judged_line = JudgedLine{&walk.raw, 0};
        take_directive(walk.raw.number, true);
        return;
    }
    bool separator = is_list_separator(line_buffer);
    if (separator) {
        walk.in_preamble = false;
        walk.separator_line = walk.raw.number;
        report_byte_order_mark();
        report_lone_cr_file();
        // The faults of the preamble's directives, in the order of the lines.
        report_directive_faults_before(preamble_entries_line());
        report_preamble_entries();
        report_directive_faults_before(walk.raw.number);
        walk.findings_at_separator = finding_count();
        return;
    }
    if (walk.piece == 0)
        note_preamble_line();
    walk.byte_order_mark = walk.byte_order_mark ||
        (walk.raw.number == 1 && walk.piece == 0 &&
            std::strncmp(line_buffer, byte_order_mark, 3) == 0 &&
            is_list_separator(line_buffer + 3));
}

// --------------------------------------------------------------- the CRs

// The CRs a line end explains: one right before the line feed. Any other
// that has nothing but CRs behind it up to the line's end moves nothing.
static bool ends_line_at(std::int64_t place)
{
    std::int64_t content = walk.raw.length - (walk.raw.ends_with_line_feed ? 1 : 0);
    return place >= content;
}

static std::int64_t text_behind(int index, std::int64_t kept)
{
    std::int64_t content = walk.raw.length - (walk.raw.ends_with_line_feed ? 1 : 0);
    std::int64_t next = index + 1 < kept ? walk.raw.cr_places[index + 1] : content;
    return next - walk.raw.cr_places[index];
}

static std::int64_t text_before(int index)
{
    std::int64_t previous = index > 0 ? walk.raw.cr_places[index - 1] : 0;
    return walk.raw.cr_places[index] - previous;
}

static void report_joined_line(
    std::int64_t place, std::int64_t column, std::int64_t behind, std::int64_t others)
{
    char more[64] = "";
    if (others > 0)
        std::snprintf(more, sizeof more, " (and %lld more such CR%s on this line)",
            static_cast<long long>(others), plural(others));
    if (place < size_token_position) {
        report_finding(finding_cr_line_end, walk.raw.number, column,
            "a CR is no line end to kordane: the %lld characters behind it join this line at "
            "position %lld, and the columns behind it are read from them%s",
            static_cast<long long>(behind), static_cast<long long>(place), more);
        return;
    }
    auto end = static_cast<std::int64_t>(line_length);
    std::int64_t from = std::min(place, end);
    std::int64_t to = std::min(place + behind, end);
    DamageMask added = 0;
    for (std::int64_t at = from; at < to; ++at)
        added = static_cast<DamageMask>(added | damage_letter_bit(line_buffer[at]));
    report_finding(finding_cr_line_end, walk.raw.number, column,
        "a CR is no line end to kordane: the %lld characters behind it join this line, every "
        "capital B, P, D, F, L or O of them (%s) counts as a damage letter of this entry, and "
        "what they hold is no line of its own%s",
        static_cast<long long>(behind), added == 0 ? "none" : name_damage_letters(added).text,
        more);
}

void judge_stored_line_crs()
{
    std::int64_t kept = std::min<std::int64_t>(walk.raw.crs, kept_cr_places);
    std::int64_t strays = 0;
    std::int64_t first_stray = 0;
    std::int64_t joins = 0;
    std::int64_t first_join = -1;
    std::int64_t extra = 0;
    std::int64_t first_extra = 0;
    for (int index = 0; index < kept; ++index) {
        std::int64_t place = walk.raw.cr_places[index];
        std::int64_t column = place + index + 1;
        bool last = index + 1 == walk.raw.crs;
        // --fix names each CR it mends by the same rule.
        FindingKind kind =
            cr_finding_kind(text_before(index), text_behind(index, kept), ends_line_at(place));
        if (kind == finding_extra_cr) {
            // The CR of a CR LF is the last one.
            if (!(last && walk.raw.ends_with_line_feed) && extra++ == 0)
                first_extra = column;
        } else if (kind == finding_cr_line_end) {
            if (joins++ == 0)
                first_join = index;
        } else if (strays++ == 0) {
            first_stray = column;
        }
    }
    if (walk.in_preamble) {
        walk.preamble_crs += strays + joins;
        return;
    }
    if (strays > 0) {
        char more[48] = "";
        if (strays > 1)
            std::snprintf(more, sizeof more, " (and %lld more on this line)",
                static_cast<long long>(strays - 1));
        report_finding(finding_stray_cr, walk.raw.number, first_stray,
            "a CR not followed by a line feed is dropped: the characters behind it move one "
            "column to the left%s",
            more);
    }
    if (joins > 0) {
        std::int64_t place = walk.raw.cr_places[first_join];
        report_joined_line(place, place + first_join + 1,
            text_behind(static_cast<int>(first_join), kept), joins - 1);
    }
    if (extra > 0)
        report_finding(finding_extra_cr, walk.raw.number, first_extra,
            "a CR with nothing but CRs behind it up to the line end is dropped and moves nothing");
}

// ------------------------------------------------------ short and cut lines

// The reader stops a line's content at its first NUL.
static void report_cut_line(std::int64_t piece_length, bool entry)
{
    std::int64_t ignored = piece_length - line_length - 1;
    if (line_buffer[piece_length - 1] == '\n')
        --ignored;
    if (entry)
        report_at(finding_nul_in_line, line_length,
            "a NUL ends the line's content here: kordane ignores the %lld characters behind it",
            static_cast<long long>(ignored));
    else
        report_at(finding_nul_in_line, line_length,
            "a NUL ends the line's content here: the %d characters before it are too few for "
            "an entry, so kordane passes over the line",
            line_length);
}

// A mark as a keeper types one, absent ones included, standing alone.
// Where kordane finds the size token: a line of 58 characters has an empty
// one at its end.
static const char* size_token_of_line()
{
    return line_length > entry_min_length ? find_size_token(line_buffer + size_token_position)
                                          : line_buffer + line_length;
}

static bool is_lone_written_mark(int at)
{
    char c = line_buffer[at];
    return c != ' ' && (is_written_mark(c) || c == 'X' || c == '*') && is_blank_at(at - 1) &&
        is_blank_at(at + 1);
}

// A run of at least three marks with single blanks between, one of them
// x or ?, anywhere behind the name: the marks of an entry typed short.
static bool holds_run_of_marks()
{
    int last = -2;
    int run = 0;
    bool present = false;
    for (int at = 1; at < line_length; ++at) {
        if (!is_lone_written_mark(at))
            continue;
        char c = line_buffer[at];
        bool continues = last == at - 2;
        run = continues ? run + 1 : 1;
        present = (continues && present) || c == 'x' || c == '?';
        last = at;
        if (run >= 3 && present)
            return true;
    }
    return false;
}

// A number followed by a word of capital damage letters alone, behind the
// name: the size and damage of an entry typed short.
static bool holds_size_and_damage()
{
    for (int at = 1; at < line_length; ++at) {
        if (!is_digit(line_buffer[at]) || !is_blank_at(at - 1))
            continue;
        int end = at;
        while (end < line_length && (is_digit(line_buffer[end]) || line_buffer[end] == ','))
            ++end;
        if (!is_blank_at(end) || end >= line_length - 1)
            continue;
        int letters = end + 1;
        while (letters < line_length && line_buffer[letters] == ' ')
            ++letters;
        int word = letters;
        while (word < line_length && damage_letter_bit(line_buffer[word]) != 0)
            ++word;
        if (word > letters && is_blank_at(word))
            return true;
    }
    return false;
}

// A short line looks like an entry when a mark stands in the columns'
// places or a size stands behind them, or when it holds the marks or the
// size and damage letters of an entry anywhere; a heading or a note does
// not. What it holds, said where the columns' places do not show it; null
// for a line that looks like none.
static const char* short_entry_holds()
{
    for (int at = first_column_position; at < line_length; ++at) {
        if (is_lone_mark(at))
            return "";
        bool starts_word = is_blank_at(at - 1) && !is_blank_at(at);
        if (starts_word && at > first_column_position &&
            (is_digit(line_buffer[at]) || size_kind_of(line_buffer + at) != size_not_applicable))
            return "";
    }
    if (holds_run_of_marks())
        return ", which holds the marks of an entry";
    if (holds_size_and_damage())
        return ", which holds the size and damage letters of an entry";
    return nullptr;
}

static void report_short_line()
{
    // A line that --fix makes an entry by mending its tabs is named too.
    const char* holds = short_entry_holds();
    if (holds == nullptr && fix_answer(finding_short_line) == FixAnswer::yes)
        holds = "";
    if (holds == nullptr)
        return;
    if (line_buffer[line_length - 1] == '\n')
        report_on_line(finding_short_line,
            "%d characters before the line end, an entry needs 57: kordane passes over this "
            "line%s",
            line_length - 1, holds);
    else
        report_on_line(finding_short_line,
            "%d characters and no line feed, a last entry needs 58: kordane passes over this "
            "line%s",
            line_length, holds);
}

// ------------------------------------------------------------- the headings

// A line behind the separator that begins with six hyphens, or that holds
// the column heading, tells that an earlier line was taken as the separator.
static bool is_column_heading()
{
    for (int column = 1; column < characteristic_count; ++column) {
        int at = column_position(column);
        if (at >= line_length || line_buffer[at] != '0' + column)
            return false;
    }
    return true;
}

// The first column heading behind the separator shows that the separator
// was taken early: the finding stands on the line kordane took, where the
// keeper must change it. A heading repeated among the entries, below one
// seen before, is a line read as an entry.
static bool judge_heading()
{
    if (walk.piece > 0 || walk.empty_lines > 0 ||
        walk.raw.number - walk.separator_line > heading_reach)
        return false;
    bool separator = is_list_separator(line_buffer);
    if (!separator && (!is_column_heading() || headings_seen() > 1))
        return false;
    // A short rule right behind the separator is passed over, and harms nothing.
    if (separator && !is_entry() && walk.raw.number == walk.separator_line + 1)
        return false;
    if (walk.early_separator_named)
        return true;
    if (separator) {
        report_on_line(finding_separator_early,
            "this line begins with six hyphens too: kordane took line %lld as the separator "
            "and reads the lines behind it as entries",
            static_cast<long long>(walk.separator_line));
        return true;
    }
    walk.early_separator_named = true;
    // The findings stay in the order of the lines: once a line between has
    // one, this one stands on the heading.
    if (finding_count() > walk.findings_at_separator) {
        report_on_line(finding_separator_early,
            "a column heading: kordane took line %lld as the separator and reads the lines "
            "behind it as entries",
            static_cast<long long>(walk.separator_line));
        return true;
    }
    report_finding(finding_separator_early, walk.separator_line, 0,
        "this line begins with six hyphens: kordane takes it as the separator and reads the "
        "column heading at line %lld and the lines behind it as entries",
        static_cast<long long>(walk.raw.number));
    return true;
}

// ------------------------------------------------------------ the list's end

// Only a printed record resets kordane's count of empty lines, so an empty
// line after the first stops every query that lists none of the entries
// since the empty line before it; with none between, every query stops.
static void note_empty_line()
{
    ++walk.empty_lines;
    std::int64_t below = survey.entries - walk.entries;
    std::int64_t before = walk.last_empty_line;
    std::int64_t between = walk.entries_since_empty;
    walk.last_empty_line = walk.raw.number;
    walk.entries_since_empty = 0;
    if (walk.empty_lines < list_end_empty_lines)
        return;
    if (between == 0 && below == 0) {
        walk.behind_end = true;
        walk.end_line = walk.raw.number;
    } else if (walk.every_query_ended) {
        return;
    } else if (between == 0) {
        walk.every_query_ended = true;
        report_on_line(finding_list_end_early,
            "two empty lines with no entry line between them end the list for every query: "
            "kordane never reads the %lld entry line%s below",
            static_cast<long long>(below), plural(below));
    } else if (below > 0) {
        char lines[64];
        if (walk.first_entry_since_empty == walk.last_entry_since_empty)
            std::snprintf(lines, sizeof lines, "line %lld",
                static_cast<long long>(walk.first_entry_since_empty));
        else
            std::snprintf(lines, sizeof lines, "lines %lld to %lld",
                static_cast<long long>(walk.first_entry_since_empty),
                static_cast<long long>(walk.last_entry_since_empty));
        report_on_line(finding_empty_line_stop,
            "an empty line since the one at line %lld: a query that lists none of the %lld "
            "entry line%s between them (%s) stops here and never reads the %lld entry line%s "
            "below",
            static_cast<long long>(before), static_cast<long long>(between), plural(between), lines,
            static_cast<long long>(below), plural(below));
    }
}

static void note_entry()
{
    walk.blank_since_entry = false;
    ++walk.entries;
    walk.entries_read += walk.every_query_ended ? 0 : 1;
    if (walk.entries_since_empty++ == 0)
        walk.first_entry_since_empty = walk.raw.number;
    walk.last_entry_since_empty = walk.raw.number;
    if (walk.piece == 0)
        return;
    if (walk.later_entries++ == 0)
        walk.first_later_entry = walk.piece + 1;
    walk.last_later_entry = walk.piece + 1;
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
        char c = line_buffer[at];
        if (c != 'x' && c != '?' && c != ' ' && c != '.' && c != '-')
            return false;
    }
    return true;
}

// Tabs or UTF-8 letters before the marks that the editor shows moving them
// into kordane's columns: the keeper wrote an entry, whatever kordane finds
// at the columns' bytes.
static bool marks_shown_in_columns()
{
    int content = line_length - (line_buffer[line_length - 1] == '\n' ? 1 : 0);
    bool by_tabs = false;
    return tab_readings(line_buffer, content) != 0 ||
        visible_shift(line_buffer, content, &by_tabs) != 0;
}

// A line read as an entry that nobody meant as one: a heading or note
// padded to an entry's length, or the column heading repeated, with no
// mark standing alone where the marks stand and no size behind them, even
// as the editor shows the line.
bool is_unmeant_entry()
{
    if (noted_line_is_heading())
        return true;
    for (int at = first_column_position - 1; at < size_token_position && at < line_length; ++at) {
        if (line_buffer[at] != ' ' && is_lone_written_mark(at))
            return false;
    }
    const char* token = size_token_of_line();
    if (is_digit(*token) || size_kind_of(token) != size_not_applicable ||
        (token[0] == 'N' && token[1] == '/' && token[2] == 'A'))
        return false;
    // A line of blanks has a finding of its own.
    return line_buffer[std::strspn(line_buffer, " \t\n")] != '\0' && !marks_shown_in_columns();
}

static bool report_unmeant_entry()
{
    if (!is_unmeant_entry())
        return false;
    int name = 26;
    while (name > 0 && line_buffer[name - 1] == ' ')
        --name;
    const char* token = size_token_of_line();
    DamageMask damage = read_damage(token, line_buffer + line_length);
    char letters[48] = "";
    if (damage != 0)
        std::snprintf(letters, sizeof letters, ", with damage letter%s %s",
            (damage & (damage - 1)) == 0 ? "" : "s", name_damage_letters(damage).text);
    report_on_line(finding_read_as_entry,
        "kordane reads this line as an entry named '%s'%s, which the queries for absent "
        "characteristics or damage letters (kordane -1, kordane -b) list",
        quote_bytes(line_buffer, name).text, letters);
    return true;
}

// ------------------------------------------------------- names the report cuts

// The shown names of the entries whose names are cut, in a table of fixed
// size: a list with more such names than it holds is judged by the first.
constexpr int shown_name_slots = 1024;
constexpr int most_shown_names = shown_name_slots / 2;
struct ShownName {
    char name[name_length];
    bool used;
    std::int64_t first_line;  // the first entry the second pass found showing it, 0 for none
};
static ShownName shown_names[shown_name_slots];
static int shown_name_count;

// A name is cut where a word runs over position 25 into 26, or goes on
// behind a single blank there.
static bool name_is_cut()
{
    char after = line_buffer[name_length];
    if (after != ' ' && after != '\t')
        return true;
    char next = line_buffer[name_length + 1];
    return after == ' ' && line_buffer[name_length - 1] != ' ' && next != ' ' && next != '\t';
}

static ShownName* shown_name_slot(const char* name, bool add)
{
    std::uint32_t hash = 2166136261u;
    for (int at = 0; at < name_length; ++at)
        hash = (hash ^ static_cast<unsigned char>(name[at])) * 16777619u;
    for (std::uint32_t probe = 0; probe < shown_name_slots; ++probe) {
        ShownName* slot = &shown_names[(hash + probe) % shown_name_slots];
        if (!slot->used) {
            if (!add || shown_name_count >= most_shown_names)
                return nullptr;
            ++shown_name_count;
            slot->used = true;
            std::memcpy(slot->name, name, name_length);
            return slot;
        }
        if (std::memcmp(slot->name, name, name_length) == 0)
            return slot;
    }
    return nullptr;
}

void forget_shown_names()
{
    if (shown_name_count > 0)
        std::memset(shown_names, 0, sizeof shown_names);
    shown_name_count = 0;
}

void note_shown_name()
{
    if (name_is_cut())
        shown_name_slot(line_buffer, true);
}

// A name as a finding quotes it: whole, up to the marks, each byte that is
// not printable written as \xHH.
struct NameQuote {
    char text[4 * first_column_position + 1];
};

static NameQuote quote_name(int length)
{
    NameQuote quote{};
    std::size_t used = 0;
    for (int at = 0; at < length; ++at) {
        auto c = static_cast<unsigned char>(line_buffer[at]);
        if (c >= ' ' && c < 0x7F)
            quote.text[used++] = static_cast<char>(c);
        else
            used += static_cast<std::size_t>(std::snprintf(quote.text + used, 5, "\\x%02X", c));
    }
    return quote;
}

static NameQuote shown_name()
{
    int length = name_length;
    while (length > 0 && line_buffer[length - 1] == ' ')
        --length;
    return quote_name(length);
}

// Said on the later of two entries the report shows alike; the cut name
// of the first gets its warning.
static void check_shown_name()
{
    if (shown_name_count == 0)
        return;
    ShownName* slot = shown_name_slot(line_buffer, false);
    if (slot == nullptr)
        return;
    NameQuote shown = shown_name();
    if (slot->first_line > 0) {
        report_on_line(finding_names_alike,
            "kordane's report shows this entry's name as '%s', as it shows the entry at line %lld",
            shown.text, static_cast<long long>(slot->first_line));
        return;
    }
    slot->first_line = walk.raw.number;
    if (!name_is_cut())
        return;
    int end = name_length;
    while (end < first_column_position - 1 &&
        !(line_buffer[end] == ' ' && line_buffer[end + 1] == ' ') && line_buffer[end] != '\t')
        ++end;
    report_on_line(finding_name_cut,
        "the name '%s' is longer than 26 characters: kordane's report shows it as '%s'",
        quote_name(end).text, shown.text);
}

// A line whose marks stand plainly in their columns holds a lone mark
// where the marks stand, and nothing in its layout to name.
static void check_entry_line()
{
    bool plain = marks_stand_plainly();
    if (!plain && report_unmeant_entry())
        return;
    check_shown_name();
    if (!plain)
        check_layout();
    check_damage(check_size());
}

// A directive among the entries that kordane reads as an entry silences
// nothing.
static void judge_directive_line(bool entry)
{
    if (!entry)
        return take_directive(walk.raw.number, false);
    report_on_line(finding_directive_too_long,
        "%d characters before the line end: kordane reads this directive as an entry, and it "
        "silences nothing; a directive needs fewer than 57",
        line_length - (line_buffer[line_length - 1] == '\n' ? 1 : 0));
}

void judge_piece(std::int64_t piece_length)
{
    judged_line = JudgedLine{&walk.raw, walk.piece * line_piece_length};
    if (walk.lone_cr_file) {
        walk.entries_read += is_entry() ? 1 : 0;
        return;
    }
    if (walk.behind_end && walk.piece == 0 && begins_directive())
        return take_directive(walk.raw.number, false);
    if (walk.behind_end) {
        if (walk.piece == 0 && !is_empty_list_line(line_buffer) && looks_like_entry())
            report_on_line(finding_behind_list_end,
                "behind the list's end at line %lld: kordane never reads this line",
                static_cast<long long>(walk.end_line));
        return;
    }
    // Noted first, as --fix notes it before mending it.
    note_keeper_line(line_buffer, line_length);
    if (walk.piece == 0)
        judge_stored_line_crs();
    if (is_empty_list_line(line_buffer)) {
        walk.blank_since_entry = true;
        return note_empty_line();
    }
    bool entry = is_entry();
    if (entry)
        note_entry();
    else if (is_blank_text(line_buffer, line_length))
        walk.blank_since_entry = true;
    bool cut = line_length < piece_length;
    if (cut)
        report_cut_line(piece_length, entry);
    if (walk.piece == 0 && begins_directive())
        return judge_directive_line(entry);
    if (walk.piece > 0 || judge_heading())
        return;
    if (entry)
        check_entry_line();
    else if (!cut)
        report_short_line();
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

void report_long_line()
{
    std::int64_t content = walk.raw.length - (walk.raw.ends_with_line_feed ? 1 : 0);
    if (content < line_piece_length || walk.lone_cr_file)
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

void report_file_ends(const CtrlZ& ctrl_z)
{
    report_byte_order_mark();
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
