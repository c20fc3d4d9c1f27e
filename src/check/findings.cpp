// Every finding passes through report_finding with its kind, so that its
// severity, its name, whether it is shown and the count of the summary
// cannot drift apart.
#include "check/findings.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "check/directives.h"

struct FindingFilter {
    bool ignored[finding_kind_count];
    Severity least_severity;
    bool quiet;
};

static FindingFilter filter{{}, Severity::warning, false};
static const char* current_file;
static std::int64_t findings;
static std::int64_t mendable_findings;
static std::FILE* findings_stream;
static FixQuery fix_query;
static FixSettle fix_settle;

// The findings held while --fix's answer for the first of them waits: their
// text, and where the first one's marker goes.
struct HeldFindings {
    bool active;
    char text[1 << 16];
    std::size_t used;
    std::size_t marker_at;
};
static HeldFindings held;
static char finding_text[4096];

void ignore_finding_kind(FindingKind kind)
{
    filter.ignored[kind] = true;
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
    return filter.ignored[kind];
}

void send_findings_to(std::FILE* stream)
{
    findings_stream = stream;
}

void mark_mended_findings(FixQuery query, FixSettle settle)
{
    fix_query = query;
    fix_settle = settle;
}

static std::FILE* findings_out()
{
    return findings_stream != nullptr ? findings_stream : stdout;
}

// Prints the held findings, the first one marked when `mended`.
static void release_held(bool mended)
{
    held.active = false;
    std::FILE* out = findings_out();
    std::fwrite(held.text, 1, held.marker_at, out);
    if (mended) {
        std::fputs(" [*]", out);
        ++mendable_findings;
    }
    std::fwrite(held.text + held.marker_at, 1, held.used - held.marker_at, out);
}

static void settle_held(bool list_ended)
{
    if (!held.active)
        return;
    FixAnswer answer = fix_settle(list_ended);
    if (answer != FixAnswer::later)
        release_held(answer == FixAnswer::yes);
}

static bool hold_text(const char* text, std::size_t length)
{
    if (held.used + length > sizeof held.text)
        return false;
    std::memcpy(held.text + held.used, text, length);
    held.used += length;
    return true;
}

void begin_findings(const char* file_name)
{
    // What the last file's walk left undecided is decided by its end.
    settle_held(true);
    current_file = file_name;
    findings = 0;
    mendable_findings = 0;
}

bool finding_shown(FindingKind kind)
{
    return !filter.ignored[kind] && finding_kind(kind).severity >= filter.least_severity;
}

void report_finding_list(FindingKind kind, std::int64_t line, std::int64_t column,
    const char* format, std::va_list arguments)
{
    // The list's own directives first, so that their use does not hang on the options.
    if (directive_silences(kind, line) || !finding_shown(kind))
        return;
    ++findings;
    settle_held(false);
    const FindingKindEntry& entry = finding_kind(kind);
    int used;
    if (column > 0)
        used = std::snprintf(finding_text, sizeof finding_text, "%s:%lld:%lld: %s: ", current_file,
            static_cast<long long>(line), static_cast<long long>(column),
            severity_name(entry.severity));
    else
        used = std::snprintf(finding_text, sizeof finding_text, "%s:%lld: %s: ", current_file,
            static_cast<long long>(line), severity_name(entry.severity));
    auto room = sizeof finding_text - static_cast<std::size_t>(used);
    used += std::vsnprintf(finding_text + used, room, format, arguments);
    used = std::min(used, static_cast<int>(sizeof finding_text) - 1);
    FixAnswer answer =
        entry.mended_by_fix && fix_query != nullptr ? fix_query(kind) : FixAnswer::no;
    if (held.active) {
        // A later finding is decided at once: no second answer can wait.
        char tail[128];
        int tail_used = std::snprintf(
            tail, sizeof tail, " [%s]%s\n", entry.name, answer == FixAnswer::yes ? " [*]" : "");
        mendable_findings += answer == FixAnswer::yes ? 1 : 0;
        if (hold_text(finding_text, static_cast<std::size_t>(used)) &&
            hold_text(tail, static_cast<std::size_t>(tail_used)))
            return;
        release_held(false);
        std::fputs(finding_text, findings_out());
        std::fputs(tail, findings_out());
        return;
    }
    std::FILE* out = findings_out();
    std::fputs(finding_text, out);
    std::fprintf(out, " [%s]", entry.name);
    if (answer == FixAnswer::later) {
        held = HeldFindings{};
        held.active = true;
        hold_text("\n", 1);
        return;
    }
    mendable_findings += answer == FixAnswer::yes ? 1 : 0;
    std::fputs(answer == FixAnswer::yes ? " [*]\n" : "\n", out);
}

void report_finding(
    FindingKind kind, std::int64_t line, std::int64_t column, const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    report_finding_list(kind, line, column, format, arguments);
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
    // Behind the findings even when both streams share one pipe.
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %lld entry line%s read, %lld finding%s", current_file,
        static_cast<long long>(entry_lines), entry_lines == 1 ? "" : "s",
        static_cast<long long>(findings), findings == 1 ? "" : "s");
    if (mendable_findings > 0)
        std::fprintf(
            stderr, ", %lld can be mended with --fix", static_cast<long long>(mendable_findings));
    std::fputc('\n', stderr);
}

void print_file_error(const char* file_name, const char* what, int error_number)
{
    std::fflush(stdout);
    std::fprintf(stderr, "kordane-check: cannot %s '%s': %s\n", what, file_name,
        std::strerror(error_number));
}
