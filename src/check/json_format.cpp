// One JSON array of the findings of the whole run, one finding a line, in
// the order of the text. A fixable finding carries the line as --fix writes
// it, line ends included: a JSON string where the line is well-formed UTF-8,
// base64 otherwise, so that no byte is lost.
#include <cstring>

#include "base/text.h"
#include "check/finding_formats.h"
#include "check/json_text.h"

static void begin_array(OutputText* out)
{
    put_text(out, "[");
}

static void put_fix(OutputText* out, const LineFix* fix)
{
    if (fix == nullptr) {
        put_text(out, "null");
        return;
    }
    put_text(out, "{\"line\": ");
    put_number(out, fix->line);
    if (is_utf8(fix->text, fix->text_length)) {
        put_text(out, ", \"replacement\": ");
        put_json_string(out, fix->text, fix->text_length);
    } else {
        put_text(out, ", \"replacement_base64\": ");
        put_json_base64(out, fix->text, fix->text_length);
    }
    put_text(out, "}");
}

static void write_json(const Finding& finding, bool first, OutputText* out)
{
    const FindingKindEntry& entry = finding_kind(finding.kind);
    put_text(out, first ? "\n  {\"file\": " : ",\n  {\"file\": ");
    put_json_text(out, finding.file);
    put_text(out, ", \"line\": ");
    put_number(out, finding.line);
    put_text(out, ", \"column\": ");
    if (finding.column > 0)
        put_number(out, finding.column);
    else
        put_text(out, "null");
    put_text(out, ", \"severity\": ");
    put_json_text(out, severity_name(entry.severity));
    put_text(out, ", \"name\": ");
    put_json_text(out, entry.name);
    put_text(out, ", \"message\": ");
    put_json_text(out, finding.message);
    put_text(out,
        finding.fixable ? ", \"fixable\": true, \"fix\": " : ", \"fixable\": false, \"fix\": ");
    put_fix(out, finding.fixable ? finding.fix : nullptr);
    put_text(out, "}");
}

static void end_array(bool any_finding, OutputText* out)
{
    put_text(out, any_finding ? "\n]\n" : "]\n");
}

const FindingFormat json_format = {"json", false, true, true, begin_array, write_json, end_array};
