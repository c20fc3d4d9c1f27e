// The findings on standard output, in the format the options choose: by
// default one a line in the form editors jump to, "FILE:LINE: error:
// message [name]" or with a column after the line. The summary of each file
// goes to standard error. Which kinds and severities are shown is set once,
// from the options.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "check/finding_formats.h"
#include "check/finding_kinds.h"

// Leaves the kind out of the output and the count.
void ignore_finding_kind(FindingKind kind);
// Keeps the kinds selected and leaves out every other; an ignored kind
// stays out.
void select_finding_kind(FindingKind kind);
// Leaves out the findings of lower severity.
void set_least_severity(Severity severity);
// Leaves out the summary.
void set_quiet();

// True when --ignore names the kind or --select leaves it out, which --fix
// then leaves unmended.
bool finding_ignored(FindingKind kind);

// The format of the findings, text unless told otherwise.
void set_finding_format(const FindingFormat* format);

// Colour in the text: only on a terminal, always, or never.
enum class ColourChoice { on_terminal, always, never };
void choose_colour(ColourChoice choice);

// Where the findings go: standard output unless told otherwise.
void send_findings_to(std::FILE* stream);

// A finding whose kind --fix mends is marked " [*]", and counted in the
// summary, when the query says that --fix would mend it on the line judged.
// When the answer waits for lines further on, the finding and those behind
// it are held until `settle` gives it, at the latest at the summary.
// For a format that carries fixes, `mended_line` gives the judged line as
// --fix writes it, asked right after the query said yes or later.
enum class FixAnswer { no, yes, later };
using FixQuery = FixAnswer (*)(FindingKind kind);
using FixSettle = FixAnswer (*)(bool list_ended);
using FixText = LineFix (*)(FindingKind kind);
void mark_mended_findings(FixQuery query, FixSettle settle, FixText mended_line);

// The query's answer for a kind on the line judged, no when none is set.
FixAnswer fix_answer(FindingKind kind);

// The list's stored bytes for a format that counts columns in characters or
// carries fixes, whose handle list_check opens when this is true.
bool findings_read_positions();

// Names the file the next findings belong to and starts its count at 0;
// the format's head is written before the first file's findings.
void begin_findings(const char* file_name);

// After the last file: what is held is decided, and the format's tail, or
// the statistics, are written.
void end_findings();

// One finding of a kind; a column of 0 names none. A kind left out is not
// printed and not counted.
void report_finding(FindingKind kind, std::int64_t line, std::int64_t column, const char* format,
    ...) __attribute__((format(printf, 4, 5)));

// The same with the arguments of the message gathered.
void report_finding_list(FindingKind kind, std::int64_t line, std::int64_t column,
    const char* format, std::va_list arguments);

// True when a finding of the kind would be printed; --fix mends no other.
bool finding_shown(FindingKind kind);

// The findings printed for the file so far.
std::int64_t finding_count();

// The lines --fix mended in the file whose findings come next: its summary
// then counts them and the findings left.
void count_mended_lines(std::int64_t lines);

// "FILE: N entry lines read, M findings" on standard error, behind the
// findings it counts; after --fix, "FILE: N entry lines read, L lines
// mended, M findings left".
void print_summary(std::int64_t entry_lines);

// A file that could not be opened or read, on standard error, with the
// reason.
void print_file_error(const char* file_name, const char* what, int error_number);
