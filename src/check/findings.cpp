// Every finding passes through report_finding with its kind, so that its
// severity, its name, whether it is shown and the count of the summary
// cannot drift apart. Each becomes a record that the chosen format turns
// into bytes; a finding whose [*] waits for lines further on is held, with
// the findings behind it, until it is decided.
#include "check/findings.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "check/directives.h"
#include "check/stored_positions.h"
#include "platform/platform.h"

struct FindingFilter {
    bool ignored[finding_kind_count];
    bool selected[finding_kind_count];
    bool selecting;  // --select names kinds: only those are shown
    Severity least_severity;
    bool quiet;
};

static FindingFilter filter{{}, {}, false, Severity::warning, false};
static const FindingFormat* format = &text_format;
static ColourChoice colour_choice = ColourChoice::on_terminal;
static bool format_begun;
static bool any_placed;  // a finding of the run has its place in the output
static const char* current_file;
static std::int64_t findings;
static std::int64_t mendable_findings;
static std::FILE* findings_stream;
static FixQuery fix_query;
static FixSettle fix_settle;
static FixText fix_text;
// The lines --fix mended in the file, -1 when it did not run; the count
// given for the next file first.
static std::int64_t mended_lines = -1;
static std::int64_t next_mended_lines = -1;

static char message_text[4096];
static LineFix current_fix;
// One finding in its format: the message, a file's name of up to 4 KiB
// twice (SARIF), and a mended line of up to 8 KiB escaped as JSON fit.
static char formatted_bytes[1 << 18];
static OutputText formatted{formatted_bytes, sizeof formatted_bytes, 0};

// The findings held while --fix's answer for the first of them waits: that
// finding with its own copy of what the walk moves on from, and the findings
// behind it as their format wrote them. How many may wait is measured in
// their text, whatever the format, so that every format marks the same
// findings; the room for the others' longer bytes is ample for that much.
// What passes it waits in a scratch file, so that a stop held however long
// is still marked.
constexpr std::size_t held_text_room = 1 << 16;
struct HeldFindings {
    bool active;
    Finding first;
    bool first_in_run;
    char message[sizeof message_text];
    LineFix fix;
    char fix_text[1 << 14];
    char bytes[16 * held_text_room];
    std::size_t used;
    std::size_t text_used;  // the same findings as text
    std::FILE* spill;
    long spilled;
};
static HeldFindings held;

void ignore_finding_kind(FindingKind kind)
{
    filter.ignored[kind] = true;
}

void select_finding_kind(FindingKind kind)
{
    filter.selected[kind] = true;
    filter.selecting = true;
}

void set_least_severity(Severity severity)
{
    filter.least_severity = severity;
}

void set_quiet()
{
    filter.quiet = true;
}

bool finding_ignored(FindingKind kind)
{
    return filter.ignored[kind] || (filter.selecting && !filter.selected[kind]);
}

void set_finding_format(const FindingFormat* chosen)
{
    format = chosen;
}

void choose_colour(ColourChoice choice)
{
    colour_choice = choice;
}

void send_findings_to(std::FILE* stream)
{
    findings_stream = stream;
}

void mark_mended_findings(FixQuery query, FixSettle settle, FixText mended_line)
{
    fix_query = query;
    fix_settle = settle;
    fix_text = mended_line;
}

bool findings_read_positions()
{
    return format->counts_characters || format->carries_fixes;
}

static std::FILE* document_stream;

FixAnswer fix_answer(FindingKind kind)
{
    return fix_query != nullptr ? fix_query(kind) : FixAnswer::no;
}

static std::FILE* findings_out()
{
    if (format->is_document && document_stream != nullptr)
        return document_stream;
    return findings_stream != nullptr ? findings_stream : stdout;
}

static void write_formatted()
{
    std::fwrite(formatted.bytes, 1, formatted.used, findings_out());
}

static void format_finding(const Finding& finding, bool first_in_run)
{
    formatted.used = 0;
    format->write(finding, first_in_run, &formatted);
}

// The finding's place in the output is taken: it is the run's first or not.
static bool take_place()
{
    bool first = !any_placed;
    any_placed = true;
    return first;
}

// Writes the held findings, the first one marked when `mended`.
static void release_held(bool mended)
{
    held.active = false;
    held.first.fixable = mended;
    mendable_findings += mended ? 1 : 0;
    format_finding(held.first, held.first_in_run);
    write_formatted();
    std::fwrite(held.bytes, 1, held.used, findings_out());
    if (held.spilled == 0 || std::fseek(held.spill, 0, SEEK_SET) != 0)
        return;
    for (long left = held.spilled; left > 0;) {
        std::size_t wanted = left < static_cast<long>(sizeof formatted_bytes)
            ? static_cast<std::size_t>(left)
            : sizeof formatted_bytes;
        std::size_t count = std::fread(formatted_bytes, 1, wanted, held.spill);
        if (count == 0)
            break;
        std::fwrite(formatted_bytes, 1, count, findings_out());
        left -= static_cast<long>(count);
    }
    held.spilled = 0;
    std::fseek(held.spill, 0, SEEK_SET);
}

static void settle_held(bool list_ended)
{
    if (!held.active)
        return;
    FixAnswer answer = fix_settle(list_ended);
    if (answer != FixAnswer::later)
        release_held(answer == FixAnswer::yes);
}

static bool hold_formatted(const Finding& finding)
{
    std::size_t length = plain_text_length(finding);
    // The first finding's line end waits too.
    if (held.spilled == 0 && 1 + held.text_used + length <= held_text_room &&
        held.used + formatted.used <= sizeof held.bytes) {
        std::memcpy(held.bytes + held.used, formatted.bytes, formatted.used);
        held.used += formatted.used;
        held.text_used += length;
        return true;
    }
    if (held.spill == nullptr)
        held.spill = create_scratch_file();
    if (held.spill == nullptr ||
        std::fwrite(formatted.bytes, 1, formatted.used, held.spill) != formatted.used)
        return false;
    held.spilled += static_cast<long>(formatted.used);
    return true;
}

static void hold_first(const Finding& finding)
{
    held.active = true;
    held.used = 0;
    held.text_used = 0;
    held.spilled = 0;
    held.first = finding;
    held.first_in_run = take_place();
    std::memcpy(held.message, message_text, sizeof held.message);
    held.first.message = held.message;
    if (finding.fix != nullptr) {
        held.fix = *finding.fix;
        held.fix.text_length = std::min(held.fix.text_length, sizeof held.fix_text);
        std::memcpy(held.fix_text, finding.fix->text, held.fix.text_length);
        held.fix.text = held.fix_text;
        held.first.fix = &held.fix;
    }
}

static void begin_format()
{
    format_begun = true;
    document_stream = findings_out();
    formatted.used = 0;
    format->begin(&formatted);
    write_formatted();
}

void begin_findings(const char* file_name)
{
    // What the last file's walk left undecided is decided by its end.
    settle_held(true);
    if (!format_begun)
        begin_format();
    current_file = file_name;
    mended_lines = next_mended_lines;
    next_mended_lines = -1;
    findings = 0;
    mendable_findings = 0;
    // Asked for always too, since a console must be told to show colour.
    bool takes_colour =
        colour_choice != ColourChoice::never && terminal_takes_colour(findings_out());
    set_text_colour(colour_choice == ColourChoice::always || takes_colour);
}

void end_findings()
{
    settle_held(true);
    if (!format_begun)
        begin_format();
    formatted.used = 0;
    format->end(any_placed, &formatted);
    write_formatted();
}

bool finding_shown(FindingKind kind)
{
    return !finding_ignored(kind) && finding_kind(kind).severity >= filter.least_severity;
}

static Finding make_finding(
    FindingKind kind, std::int64_t line, std::int64_t column, FixAnswer answer)
{
    Finding finding{
        kind, current_file, line, column, column, message_text, answer == FixAnswer::yes, nullptr};
    if (format->counts_characters && column > 0)
        finding.character_column = character_column(line, column);
    if (format->carries_fixes && answer != FixAnswer::no && fix_text != nullptr) {
        current_fix = fix_text(kind);
        finding.fix = &current_fix;
    }
    return finding;
}

void report_finding_list(FindingKind kind, std::int64_t line, std::int64_t column,
    const char* format_text, std::va_list arguments)
{
    // The list's own directives first, so that their use does not hang on the options.
    if (directive_silences(kind, line) || !finding_shown(kind))
        return;
    ++findings;
    settle_held(false);
    std::vsnprintf(message_text, sizeof message_text, format_text, arguments);
    const FindingKindEntry& entry = finding_kind(kind);
    FixAnswer answer =
        entry.mended_by_fix && fix_query != nullptr ? fix_query(kind) : FixAnswer::no;
    Finding finding = make_finding(kind, line, column, answer);
    if (answer == FixAnswer::later) {
        hold_first(finding);
        return;
    }
    // A later finding is decided at once: no second answer can wait.
    mendable_findings += answer == FixAnswer::yes ? 1 : 0;
    bool first_in_run = take_place();
    format_finding(finding, first_in_run);
    if (held.active && hold_formatted(finding))
        return;
    if (held.active) {
        release_held(false);
        format_finding(finding, first_in_run);
    }
    write_formatted();
}

void report_finding(
    FindingKind kind, std::int64_t line, std::int64_t column, const char* format_text, ...)
{
    std::va_list arguments;
    va_start(arguments, format_text);
    report_finding_list(kind, line, column, format_text, arguments);
    va_end(arguments);
}

std::int64_t finding_count()
{
    return findings;
}

void print_summary(std::int64_t entry_lines)
{
    settle_held(true);
    if (filter.quiet)
        return;
    // Behind the findings even when both streams share one pipe; findings
    // that could not be written are claimed by no summary.
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        return;
    std::fprintf(stderr, "%s: %lld entry line%s read, ", current_file,
        static_cast<long long>(entry_lines), entry_lines == 1 ? "" : "s");
    if (mended_lines >= 0)
        std::fprintf(stderr, "%lld line%s mended, ", static_cast<long long>(mended_lines),
            mended_lines == 1 ? "" : "s");
    std::fprintf(stderr, "%lld finding%s%s", static_cast<long long>(findings),
        findings == 1 ? "" : "s", mended_lines >= 0 ? " left" : "");
    if (mendable_findings > 0)
        std::fprintf(
            stderr, ", %lld can be mended with --fix", static_cast<long long>(mendable_findings));
    std::fputc('\n', stderr);
}

void count_mended_lines(std::int64_t lines)
{
    next_mended_lines = lines;
}

void print_file_error(const char* file_name, const char* what, int error_number)
{
    std::fflush(stdout);
    std::fprintf(stderr, "kordane-check: cannot %s '%s': %s\n", what, file_name,
        std::strerror(error_number));
}
