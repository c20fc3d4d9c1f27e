// The output formats of the findings: text, json, sarif and github, and the
// count by kind that --statistics prints. Each is one small module that
// turns a finding into bytes and, where its output is one document, writes
// the document's head before the first finding and its tail after the last.
// The formats never know the checks, nor the checks the formats.
#pragma once

#include <cstddef>
#include <cstdint>

#include "check/finding_kinds.h"

// What --fix writes for the line of a finding that it mends: `text` in the
// place of the `length` stored bytes from `offset`, which are the line with
// its line end, or the line's bytes before a Ctrl-Z that ends the data.
struct LineFix {
    std::int64_t line;
    std::int64_t offset;  // -1 when the file could not be read to the line
    std::int64_t length;
    const char* text;
    std::size_t text_length;
};

struct Finding {
    FindingKind kind;
    const char* file;
    std::int64_t line;
    std::int64_t column;            // the stored byte, from 1; 0 for none
    std::int64_t character_column;  // the same counted in characters
    const char* message;
    bool fixable;        // marked [*] in the text
    const LineFix* fix;  // where fixable, for a format that carries fixes
};

// The bytes a format writes, at most `room` of them; what does not fit is
// left out, and the buffers are sized so that nothing a finding holds is.
struct OutputText {
    char* bytes;
    std::size_t room;
    std::size_t used;
};
void put_bytes(OutputText* out, const char* bytes, std::size_t length);
void put_text(OutputText* out, const char* text);
void put_number(OutputText* out, std::int64_t number);

struct FindingFormat {
    const char* name;
    bool counts_characters;  // a column is given in characters
    bool carries_fixes;      // a fixable finding carries its LineFix
    // The output is one document, which goes whole to the stream it began on.
    bool is_document;
    void (*begin)(OutputText* out);
    // `first` is the first finding of the run in the order of the output.
    void (*write)(const Finding& finding, bool first, OutputText* out);
    void (*end)(bool any_finding, OutputText* out);
};

extern const FindingFormat text_format;
extern const FindingFormat json_format;
extern const FindingFormat sarif_format;
extern const FindingFormat github_format;
extern const FindingFormat statistics_format;

// The format that --output-format names, or null.
const FindingFormat* find_finding_format(const char* name);

// The text's severity and name in colour, as a terminal shows them.
void set_text_colour(bool colour);

// The length of the finding's line of text without colour.
std::size_t plain_text_length(const Finding& finding);
