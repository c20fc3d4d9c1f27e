// Every finding passes through report_finding, so that its prefix and the
// count of the summary cannot drift apart.
#include "check/findings.h"

#include <cstdarg>
#include <cstdio>

static const char* current_file;
static std::int64_t findings;

void begin_findings(const char* file_name)
{
    current_file = file_name;
    findings = 0;
}

void report_finding(std::int64_t line, std::int64_t column, const char* format, ...)
{
    ++findings;
    if (column > 0)
        std::printf("%s:%lld:%lld: ", current_file, static_cast<long long>(line),
            static_cast<long long>(column));
    else
        std::printf("%s:%lld: ", current_file, static_cast<long long>(line));
    std::va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
    std::putchar('\n');
}

std::int64_t finding_count()
{
    return findings;
}

void print_summary(std::int64_t entry_lines)
{
    // Behind the findings even when both streams share one pipe.
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %lld entry line%s read, %lld finding%s\n", current_file,
        static_cast<long long>(entry_lines), entry_lines == 1 ? "" : "s",
        static_cast<long long>(findings), findings == 1 ? "" : "s");
}

void print_file_error(const char* file_name, const char* what)
{
    std::fflush(stdout);
    std::fprintf(stderr, "kordane-check: cannot %s '%s'\n", what, file_name);
}
