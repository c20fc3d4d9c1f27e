// Every finding passes through report_finding with its kind, so that its
// severity, its name, whether it is shown and the count of the summary
// cannot drift apart.
#include "check/findings.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

struct FindingFilter {
    bool ignored[finding_kind_count];
    Severity least_severity;
    bool quiet;
};

static FindingFilter filter{{}, Severity::warning, false};
static const char* current_file;
static std::int64_t findings;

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

void begin_findings(const char* file_name)
{
    current_file = file_name;
    findings = 0;
}

bool finding_shown(FindingKind kind)
{
    return !filter.ignored[kind] && finding_kind(kind).severity >= filter.least_severity;
}

void report_finding_list(FindingKind kind, std::int64_t line, std::int64_t column,
    const char* format, std::va_list arguments)
{
    if (!finding_shown(kind))
        return;
    ++findings;
    const FindingKindEntry& entry = finding_kind(kind);
    if (column > 0)
        std::printf("%s:%lld:%lld: %s: ", current_file, static_cast<long long>(line),
            static_cast<long long>(column), severity_name(entry.severity));
    else
        std::printf("%s:%lld: %s: ", current_file, static_cast<long long>(line),
            severity_name(entry.severity));
    std::vprintf(format, arguments);
    std::printf(" [%s]\n", entry.name);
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
    if (filter.quiet)
        return;
    // Behind the findings even when both streams share one pipe.
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %lld entry line%s read, %lld finding%s\n", current_file,
        static_cast<long long>(entry_lines), entry_lines == 1 ? "" : "s",
        static_cast<long long>(findings), findings == 1 ? "" : "s");
}

void print_file_error(const char* file_name, const char* what, int error_number)
{
    std::fflush(stdout);
    std::fprintf(stderr, "kordane-check: cannot %s '%s': %s\n", what, file_name,
        std::strerror(error_number));
}
