// The mends of --fix: each answers one kind of finding whose meaning is not
// in doubt, and works on one stored line of the list, its bytes without the
// line end. A mend is a list of replacements (start, end, new text) found on
// the line as it stands and applied in order; the mends run in a fixed order,
// each on the result of the ones before it, CRs first.
#pragma once

#include <cstdint>

#include "check/finding_kinds.h"
#include "list/virus_list.h"

// The kinds of finding a mend answers, one bit each.
using MendSet = std::uint64_t;
static_assert(finding_kind_count <= 64, "a bit for every kind");
constexpr MendSet mend_bit(FindingKind kind)
{
    return MendSet{1} << kind;
}

// The two kinds of finding a tab's mend answers: it is made only where
// neither is left out.
constexpr MendSet tab_mend_kinds =
    mend_bit(finding_tab_before_marks) | mend_bit(finding_tab_read_as_meant);

// Only a line that kordane reads whole is mended; room for what the mends
// add to it (a tab becomes up to eight blanks).
constexpr int mendable_length = line_piece_length - 1;
constexpr int mended_room = 8 * line_buffer_size;

// A line of the list while it is mended: its bytes without the line end,
// and a NUL behind them for the matcher.
struct MendText {
    char text[mended_room];
    int length;
};

// A stored line cut into the lines it becomes at the CRs that end lines:
// piece n runs from the end of piece n - 1 (0 for the first) to
// piece_end[n] of the mended text, and the pieces are written apart by the
// file's line end.
constexpr int most_mended_pieces = 16;
struct MendedLine {
    MendText mended;
    int piece_end[most_mended_pieces];
    int pieces;
    MendSet applied;
    bool kept_cr;  // a CR with more than one reading stays in the line
};

// Mends one stored entry line of at most mendable_length bytes, given
// without its line end; `reads_as_entry_line` tells that kordane reads it,
// its CRs dropped, as an entry. Only the kinds in `allowed` are applied; the
// result says which were.
void mend_stored_line(
    const char* bytes, int length, MendSet allowed, bool reads_as_entry_line, MendedLine* result);

// How far the tabs or the UTF-8 letters in front of the marks move them
// (negative to the left), where their mend puts the marks into their
// columns; 0 otherwise. The bytes are given without the line end.
int visible_shift(const char* bytes, int length);

// The marks stand in their columns, with blanks in the gaps.
bool marks_stand_in_columns(const char* bytes, int length);

// True when the text, with a line feed behind it, reads as an entry line.
bool reads_as_entry(const char* bytes, int length);
