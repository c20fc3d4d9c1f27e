// --statistics: in the place of the findings, one line per kind found in
// the whole run, the most frequent first and kinds of one count in the
// table's order: the count, the name, [*] where --fix would mend one of
// them, and the manual's line.
#include <cstdio>
#include <cstring>

#include "check/finding_formats.h"

struct KindCount {
    std::int64_t found;
    bool mendable;
};

static KindCount counts[finding_kind_count];

static void begin_count(OutputText*)
{
    for (KindCount& count : counts)
        count = KindCount{0, false};
}

static void count_finding(const Finding& finding, bool, OutputText*)
{
    ++counts[finding.kind].found;
    counts[finding.kind].mendable = counts[finding.kind].mendable || finding.fixable;
}

static void put_padded(OutputText* out, const char* text, std::size_t width, bool right)
{
    static const char blanks[] = "                                        ";
    std::size_t length = std::strlen(text);
    std::size_t pad = length < width ? width - length : 0;
    pad = pad < sizeof blanks - 1 ? pad : sizeof blanks - 1;
    if (right)
        put_bytes(out, blanks, pad);
    put_text(out, text);
    if (!right)
        put_bytes(out, blanks, pad);
}

static void put_count_line(
    OutputText* out, int kind, std::size_t count_width, std::size_t name_width)
{
    char count[24];
    std::snprintf(count, sizeof count, "%lld", static_cast<long long>(counts[kind].found));
    put_padded(out, count, count_width, true);
    put_text(out, "  ");
    put_padded(out, finding_kinds[kind].name, name_width, false);
    put_text(out, counts[kind].mendable ? "  [*] " : "      ");
    put_text(out, finding_kinds[kind].summary);
    put_text(out, "\n");
}

static void print_counts(bool, OutputText* out)
{
    std::int64_t most = 0;
    std::size_t name_width = 0;
    for (int kind = 0; kind < finding_kind_count; ++kind) {
        most = counts[kind].found > most ? counts[kind].found : most;
        std::size_t length = std::strlen(finding_kinds[kind].name);
        if (counts[kind].found > 0 && length > name_width)
            name_width = length;
    }
    char widest[24];
    std::size_t count_width = static_cast<std::size_t>(
        std::snprintf(widest, sizeof widest, "%lld", static_cast<long long>(most)));
    // From the highest count down, each kind of that count in the table's order.
    for (std::int64_t shown = most; shown > 0;) {
        std::int64_t next = 0;
        for (int kind = 0; kind < finding_kind_count; ++kind) {
            if (counts[kind].found == shown)
                put_count_line(out, kind, count_width, name_width);
            else if (counts[kind].found < shown && counts[kind].found > next)
                next = counts[kind].found;
        }
        shown = next;
    }
}

const FindingFormat statistics_format = {
    "statistics", false, false, true, begin_count, count_finding, print_counts};
