// GitHub Actions workflow commands, one a finding:
// "::error file=F,line=L,col=C,title=NAME::MESSAGE", or ::warning, with no
// col= where the finding names no column; the column counts characters.
// The runner reads % CR LF in the message, and : and , in a property too,
// as its own, so they are written as %XX.
#include <cstring>

#include "check/finding_formats.h"

static void put_escaped(OutputText* out, const char* text, bool property)
{
    for (const char* at = text; *at != '\0'; ++at) {
        const char* escape = nullptr;
        if (*at == '%')
            escape = "%25";
        else if (*at == '\r')
            escape = "%0D";
        else if (*at == '\n')
            escape = "%0A";
        else if (property && *at == ':')
            escape = "%3A";
        else if (property && *at == ',')
            escape = "%2C";
        if (escape != nullptr)
            put_text(out, escape);
        else
            put_bytes(out, at, 1);
    }
}

static void begin_nothing(OutputText*)
{
}

static void end_nothing(bool, OutputText*)
{
}

static void write_command(const Finding& finding, bool, OutputText* out)
{
    const FindingKindEntry& entry = finding_kind(finding.kind);
    put_text(out, entry.severity == Severity::error ? "::error file=" : "::warning file=");
    put_escaped(out, finding.file, true);
    put_text(out, ",line=");
    put_number(out, finding.line);
    if (finding.column > 0) {
        put_text(out, ",col=");
        put_number(out, finding.character_column);
    }
    put_text(out, ",title=");
    put_escaped(out, entry.name, true);
    put_text(out, "::");
    put_escaped(out, finding.message, false);
    put_text(out, "\n");
}

const FindingFormat github_format = {
    "github", true, false, false, begin_nothing, write_command, end_nothing};
