// The directives of one file: those of the preamble, kept for the whole
// file, and the run of directives that stands right above the line it
// covers. Each remembers which of its kinds silenced a finding, so that a
// name that silenced none can be named once its line, or the file, is done.
// A file holds room for 32 directives in its preamble and a run of 16 in a
// row; those beyond silence with the last one kept. The faults of the
// preamble's directives wait, 32 of them, for the separator; more are said
// at once.
#include "check/directives.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "check/findings.h"
#include "check/judged_line.h"
#include "list/virus_list.h"

constexpr char directive_prefix[] = "kordane-check:";
constexpr int prefix_length = sizeof directive_prefix - 1;
constexpr char disable_word[] = "disable=";
constexpr int disable_length = sizeof disable_word - 1;

struct Directive {
    std::int64_t line;
    MendSet kinds;
    MendSet used;
};

constexpr int most_file_directives = 32;
constexpr int most_stacked_directives = 16;
constexpr int most_waiting_faults = 32;

// A fault of a directive's text: an unknown name, quoted, or no
// "disable=" at all.
struct DirectiveFault {
    std::int64_t line;
    std::int64_t column;
    FindingKind kind;
    Quote name;
};

// The directives of the preamble, and the run above the covered line; a
// covered line of 0 means no run.
struct Directives {
    bool reporting;
    Directive file[most_file_directives];
    int file_count;
    Directive stacked[most_stacked_directives];
    int stacked_count;
    std::int64_t covered_line;
    bool in_preamble;  // the directive being read
    DirectiveFault waiting[most_waiting_faults];
    int waiting_count;
    int waiting_said;
};

static Directives directives;

void begin_directives(bool reporting)
{
    directives = Directives{};
    directives.reporting = reporting;
}

bool begins_directive()
{
    return std::strncmp(line_buffer, directive_prefix, prefix_length) == 0;
}

static bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

// Keeps a directive in a table, the overflow in its last row.
static void keep(Directive* table, int* count, int room, const Directive& directive)
{
    if (*count < room)
        table[(*count)++] = directive;
    else
        table[room - 1].kinds |= directive.kinds;
}

// "odd-mark, short-line or size-at-58" for the kinds of a set.
static void name_kinds(MendSet kinds, char* text, std::size_t room)
{
    std::size_t used = 0;
    text[0] = '\0';
    int left = __builtin_popcountll(kinds);
    for (const FindingKindEntry& entry : finding_kinds) {
        if ((kinds & mend_bit(entry.kind)) == 0 || used >= room)
            continue;
        --left;
        const char* joint = left == 0 ? "" : left == 1 ? " or " : ", ";
        int written = std::snprintf(text + used, room - used, "%s%s", entry.name, joint);
        used += written > 0 ? static_cast<std::size_t>(written) : 0;
    }
}

static void report_unused(const Directive& directive, const char* where)
{
    MendSet unused = directive.kinds & ~directive.used;
    if (unused == 0 || !directives.reporting)
        return;
    char names[1024];
    name_kinds(unused, names, sizeof names);
    report_finding(finding_unused_directive, directive.line, 0,
        "no finding of %s stands %s for the directive to silence", names, where);
}

static void settle_stacked()
{
    Directive settled[most_stacked_directives];
    int count = directives.stacked_count;
    std::int64_t covered = directives.covered_line;
    std::memcpy(settled, directives.stacked, sizeof settled);
    directives.stacked_count = 0;
    directives.covered_line = 0;
    char where[48];
    std::snprintf(where, sizeof where, "on line %lld", static_cast<long long>(covered));
    for (int index = 0; index < count; ++index)
        report_unused(settled[index], where);
}

// A directive right below another joins its run: both cover the first line
// behind them that is no directive.
static void stack_directive(const Directive& directive)
{
    if (directives.covered_line != directive.line)
        settle_stacked();
    directives.covered_line = directive.line + 1;
    if (directive.kinds != 0)
        keep(directives.stacked, &directives.stacked_count, most_stacked_directives, directive);
}

static void say_fault(const DirectiveFault& fault)
{
    if (fault.kind == finding_directive_malformed)
        report_finding(fault.kind, fault.line, 0,
            "a line that begins with kordane-check: is read as a directive, and this one is not "
            "of the form kordane-check: disable=NAME[,NAME...]");
    else
        report_finding(fault.kind, fault.line, fault.column,
            "'%s' is no finding name: the directive silences nothing by it", fault.name.text);
}

// A fault at `at` of the judged line, said now among the entries and kept
// for the separator in the preamble.
static void note_fault(FindingKind kind, int at, const char* name, int length)
{
    if (!directives.reporting)
        return;
    DirectiveFault fault{judged_line.raw->number,
        kind == finding_directive_malformed ? 0 : stored_column(at), kind,
        quote_bytes(name, length)};
    if (!directives.in_preamble || directives.waiting_count == most_waiting_faults)
        return say_fault(fault);
    directives.waiting[directives.waiting_count++] = fault;
}

void report_directive_faults_before(std::int64_t line)
{
    for (; directives.waiting_said < directives.waiting_count; ++directives.waiting_said) {
        const DirectiveFault& fault = directives.waiting[directives.waiting_said];
        if (fault.line >= line)
            return;
        say_fault(fault);
    }
}

// The names behind "disable=", apart by commas, from `at` up to `end`.
static MendSet read_names(int at, int end)
{
    MendSet kinds = 0;
    for (;;) {
        int comma = at;
        while (comma < end && line_buffer[comma] != ',')
            ++comma;
        const FindingKindEntry* entry =
            find_finding_kind(line_buffer + at, std::size_t(comma - at));
        if (entry != nullptr)
            kinds |= mend_bit(entry->kind);
        else
            // An empty name is shown at the comma or equals sign before it.
            note_fault(finding_directive_unknown_name, comma > at ? at : at - 1, line_buffer + at,
                comma - at);
        if (comma == end)
            return kinds;
        at = comma + 1;
    }
}

void take_directive(std::int64_t number, bool whole_file)
{
    int at = prefix_length;
    while (at < line_length && is_blank(line_buffer[at]))
        ++at;
    int end = line_length;
    while (end > at && is_blank(line_buffer[end - 1]))
        --end;
    Directive directive{number, 0, 0};
    directives.in_preamble = whole_file;
    if (end - at > disable_length &&
        std::strncmp(line_buffer + at, disable_word, disable_length) == 0)
        directive.kinds = read_names(at + disable_length, end);
    else
        note_fault(finding_directive_malformed, 0, line_buffer, 0);
    if (!whole_file)
        stack_directive(directive);
    else if (directive.kinds != 0)
        keep(directives.file, &directives.file_count, most_file_directives, directive);
}

void directives_reach_line(std::int64_t number)
{
    if (directives.covered_line != 0 && number > directives.covered_line)
        settle_stacked();
}

MendSet kinds_silenced_on(std::int64_t line)
{
    MendSet kinds = 0;
    for (int index = 0; index < directives.file_count; ++index)
        kinds |= directives.file[index].kinds;
    if (line == directives.covered_line) {
        for (int index = 0; index < directives.stacked_count; ++index)
            kinds |= directives.stacked[index].kinds;
    }
    return kinds;
}

// The first directive that names the kind takes the finding.
static bool silence_in(Directive* table, int count, MendSet bit)
{
    for (int index = 0; index < count; ++index) {
        if ((table[index].kinds & bit) != 0) {
            table[index].used |= bit;
            return true;
        }
    }
    return false;
}

bool directive_silences(FindingKind kind, std::int64_t line)
{
    MendSet bit = mend_bit(kind);
    if (line == directives.covered_line &&
        silence_in(directives.stacked, directives.stacked_count, bit))
        return true;
    return silence_in(directives.file, directives.file_count, bit);
}

void end_directives()
{
    report_directive_faults_before(INT64_MAX);
    settle_stacked();
    for (int index = 0; index < directives.file_count; ++index)
        report_unused(directives.file[index], "in the file");
}
