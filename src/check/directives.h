// Directives in the list: a line "kordane-check: disable=NAME[,NAME...]" in
// the preamble silences those kinds of finding for the whole file; among the
// entries, for the first line behind it that is no directive. A silenced
// kind is neither shown nor mended there, and a name that silences nothing
// is a finding of its own. Both walks of a list, the check's and --fix's,
// read the directives from kordane's reader as they pass them.
#pragma once

#include <cstdint>

#include "check/finding_kinds.h"
#include "check/mends.h"

// A new file's directives; only the check's walk, `reporting`, says what is
// wrong with them.
void begin_directives(bool reporting);

// True when the line in line_buffer begins as a directive does, with
// "kordane-check:".
bool begins_directive();

// The line in line_buffer, the first piece of stored line `number`, is taken
// as a directive: for the whole file, or for the line behind it. A fault of
// its text is reported on the judged line; in the preamble, it waits for
// report_directive_faults_before, since some findings on preamble lines are
// known only at the separator.
void take_directive(std::int64_t number, bool whole_file);

// The waiting faults of the preamble's directives on lines before `line`.
void report_directive_faults_before(std::int64_t line);

// Stored line `number` begins: the directives for a line before it are
// settled, and their names that silenced nothing reported.
void directives_reach_line(std::int64_t number);

// The kinds the directives silence on a line.
MendSet kinds_silenced_on(std::int64_t line);

// True when a directive silences a finding of the kind on the line; the
// directive's name for it counts as used.
bool directive_silences(FindingKind kind, std::int64_t line);

// The file's end: every directive not yet settled is.
void end_directives();
