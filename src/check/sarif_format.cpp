// SARIF 2.1.0, as code-scanning services and viewers read it: one run whose
// rules are the table of finding kinds, with the --explain text as each
// rule's full description, and one result a finding, located by the file's
// path as a relative URI and a region of the line and, where there is one,
// the column in code points. A fixable finding carries the mended line as a
// replacement of the line's stored bytes.
#include "base/text.h"
#include "check/finding_formats.h"
#include "check/json_text.h"
#include "platform/platform.h"

static const char* level_name(Severity severity)
{
    return severity == Severity::error ? "\"error\"" : "\"warning\"";
}

static void put_rule(OutputText* out, const FindingKindEntry& entry)
{
    static char explanation[2048];
    int length = explain_finding_kind(entry, explanation, sizeof explanation);
    put_text(out, "            {\"id\": ");
    put_json_text(out, entry.name);
    put_text(out, ", \"shortDescription\": {\"text\": ");
    put_json_text(out, entry.summary);
    put_text(out, "}, \"fullDescription\": {\"text\": ");
    put_json_string(out, explanation, static_cast<std::size_t>(length));
    put_text(out, "}, \"defaultConfiguration\": {\"level\": ");
    put_text(out, level_name(entry.severity));
    put_text(out, "}}");
}

static void begin_log(OutputText* out)
{
    put_text(out,
        "{\n"
        "  \"$schema\": \"https://json.schemastore.org/sarif-2.1.0.json\",\n"
        "  \"version\": \"2.1.0\",\n"
        "  \"runs\": [\n"
        "    {\n"
        "      \"tool\": {\n"
        "        \"driver\": {\n"
        "          \"name\": \"kordane-check\",\n"
        "          \"version\": \"" KORDANE_VERSION "\",\n"
        "          \"rules\": [\n");
    for (const FindingKindEntry& entry : finding_kinds) {
        put_rule(out, entry);
        put_text(out, entry.kind + 1 < finding_kind_count ? ",\n" : "\n");
    }
    put_text(out,
        "          ]\n"
        "        }\n"
        "      },\n"
        "      \"columnKind\": \"unicodeCodePoints\",\n"
        "      \"results\": [");
}

// A relative URI reference: unreserved characters, sub-delimiters, '@' and
// the path's separators, written '/', stand as they are; every other byte,
// ':' and '%' among them, is %HH.
static void put_uri(OutputText* out, const char* path)
{
    static const char kept[] = "-._~!$&'()*+,;=@";
    static const char hex[] = "0123456789ABCDEF";
    put_text(out, "\"");
    for (const char* at = path; *at != '\0'; ++at) {
        auto byte = static_cast<unsigned char>(*at);
        bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
            (byte >= '0' && byte <= '9');
        for (const char* mark = kept; !plain && *mark != '\0'; ++mark)
            plain = *mark == *at;
        if (is_path_separator(*at)) {
            put_text(out, "/");
        } else if (plain) {
            put_bytes(out, at, 1);
        } else {
            char escape[3] = {'%', hex[byte >> 4], hex[byte & 15]};
            put_bytes(out, escape, sizeof escape);
        }
    }
    put_text(out, "\"");
}

static void put_fixes(OutputText* out, const Finding& finding)
{
    const LineFix& fix = *finding.fix;
    put_text(out,
        ", \"fixes\": [{\"description\": {\"text\": \"Mend the line as --fix does.\"}, "
        "\"artifactChanges\": [{\"artifactLocation\": {\"uri\": ");
    put_uri(out, finding.file);
    put_text(out, "}, \"replacements\": [{\"deletedRegion\": {\"byteOffset\": ");
    put_number(out, fix.offset);
    put_text(out, ", \"byteLength\": ");
    put_number(out, fix.length);
    if (is_utf8(fix.text, fix.text_length)) {
        put_text(out, "}, \"insertedContent\": {\"text\": ");
        put_json_string(out, fix.text, fix.text_length);
    } else {
        put_text(out, "}, \"insertedContent\": {\"binary\": ");
        put_json_base64(out, fix.text, fix.text_length);
    }
    put_text(out, "}}]}]}]");
}

static void write_result(const Finding& finding, bool first, OutputText* out)
{
    const FindingKindEntry& entry = finding_kind(finding.kind);
    put_text(out, first ? "\n        {\"ruleId\": " : ",\n        {\"ruleId\": ");
    put_json_text(out, entry.name);
    put_text(out, ", \"ruleIndex\": ");
    put_number(out, finding.kind);
    put_text(out, ", \"level\": ");
    put_text(out, level_name(entry.severity));
    put_text(out, ", \"message\": {\"text\": ");
    put_json_text(out, finding.message);
    put_text(out, "}, \"locations\": [{\"physicalLocation\": {\"artifactLocation\": {\"uri\": ");
    put_uri(out, finding.file);
    put_text(out, "}, \"region\": {\"startLine\": ");
    put_number(out, finding.line);
    if (finding.column > 0) {
        put_text(out, ", \"startColumn\": ");
        put_number(out, finding.character_column);
    }
    put_text(out, "}}}]");
    if (finding.fixable && finding.fix != nullptr && finding.fix->offset >= 0)
        put_fixes(out, finding);
    put_text(out, "}");
}

static void end_log(bool any_finding, OutputText* out)
{
    put_text(out, any_finding ? "\n      ]\n    }\n  ]\n}\n" : "]\n    }\n  ]\n}\n");
}

const FindingFormat sarif_format = {"sarif", true, true, true, begin_log, write_result, end_log};
