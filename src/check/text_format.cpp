// The text: "FILE:LINE[:COLUMN]: error: message [name]", " [*]" behind it
// where --fix mends the finding. In colour, the severity is bold, red for an
// error and magenta for a warning, and the name dim, as compilers show
// theirs; without, the bytes are the same as ever.
#include "check/finding_formats.h"

static bool in_colour;

void set_text_colour(bool colour)
{
    in_colour = colour;
}

static void begin_nothing(OutputText*)
{
}

static void end_nothing(bool, OutputText*)
{
}

static void put_finding(const Finding& finding, bool colour, OutputText* out)
{
    const FindingKindEntry& entry = finding_kind(finding.kind);
    bool error = entry.severity == Severity::error;
    put_text(out, finding.file);
    put_text(out, ":");
    put_number(out, finding.line);
    if (finding.column > 0) {
        put_text(out, ":");
        put_number(out, finding.column);
    }
    put_text(out, ": ");
    if (colour)
        put_text(out, error ? "\033[1;31m" : "\033[1;35m");
    put_text(out, severity_name(entry.severity));
    put_text(out, colour ? "\033[0m: " : ": ");
    put_text(out, finding.message);
    put_text(out, colour ? " [\033[2m" : " [");
    put_text(out, entry.name);
    put_text(out, colour ? "\033[0m]" : "]");
    put_text(out, finding.fixable ? " [*]\n" : "\n");
}

static void write_text(const Finding& finding, bool, OutputText* out)
{
    put_finding(finding, in_colour, out);
}

std::size_t plain_text_length(const Finding& finding)
{
    static char text[1 << 14];
    OutputText out{text, sizeof text, 0};
    put_finding(finding, false, &out);
    return out.used;
}

const FindingFormat text_format = {
    "text", false, false, false, begin_nothing, write_text, end_nothing};
