// What kordane-check learns as it walks a list: the first pass counts the
// entry lines, the second reads the stored bytes beside kordane's reader
// and judges each line. The checks of the list's structure and end
// (structure_checks.cpp) read and keep this state; list_check.cpp drives
// both passes.
#pragma once

#include <cstdint>

#include "check/raw_lines.h"

struct Survey {
    std::int64_t entries;
    bool separator;  // a line ends the preamble
};

struct Walk {
    RawLine raw;
    std::int64_t raw_left;  // characters of the stored line not yet delivered
    std::int64_t piece;     // of the stored line, from 0
    // The pieces after the first that read as entries: how many, the first
    // and the last of them, counted from 1.
    std::int64_t later_entries;
    std::int64_t first_later_entry;
    std::int64_t last_later_entry;
    bool in_preamble;
    bool byte_order_mark;       // on line 1, reported once the preamble's directives are read
    std::int64_t preamble_crs;  // CRs in the preamble that a line end would explain
    std::int64_t separator_line;
    bool early_separator_named;
    std::int64_t findings_at_separator;  // printed before the lines behind it
    // Lines before the separator that look like entries, and the line
    // before them that looks like a separator but is none; 0 for none.
    std::int64_t preamble_entries;
    std::int64_t first_preamble_entry;
    std::int64_t last_preamble_entry;
    std::int64_t false_separator_line;
    bool lone_cr_file;  // one stored line, its line ends lone CRs: named once
    std::int64_t entries;
    std::int64_t entries_read;
    std::int64_t empty_lines;
    std::int64_t last_empty_line;  // the line of the empty line before, 0 for none
    std::int64_t entries_since_empty;
    std::int64_t first_entry_since_empty;
    std::int64_t last_entry_since_empty;
    bool blank_since_entry;  // an empty line or a line of blanks since the last entry
    bool every_query_ended;
    bool behind_end;
    std::int64_t end_line;
};

extern Survey survey;
extern Walk walk;

// The first pass keeps the names that kordane's report cuts, to find the
// entries that it then shows alike.
void note_shown_name();
void forget_shown_names();

// The checks of the list's structure and end, in structure_checks.cpp.
void judge_preamble_line();
void judge_stored_line_crs();
void judge_piece(std::int64_t piece_length);
// The entry in line_buffer is one nobody meant as an entry: a heading or a
// note padded to an entry's length. It is named as such and never mended.
bool is_unmeant_entry();
void report_long_line();
void report_file_ends(const CtrlZ& ctrl_z);
