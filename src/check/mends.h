// The mends of --fix: each answers one kind of finding whose meaning is not
// in doubt, and works on one stored line of the list, its bytes without the
// line end. A mend is a list of replacements (start, end, new text) found on
// the line as it stands and applied in order; the mends run in a fixed order,
// each on the result of the ones before it, CRs first.
#pragma once

#include <cstdint>

#include "check/finding_kinds.h"
#include "check/raw_lines.h"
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
// The check keeps the places of this many CRs of a line, so a line with
// more is never mended: its stored bytes are at most this long.
constexpr int mendable_stored_length = mendable_length + kept_cr_places;
constexpr int mended_room = 8 * (mendable_stored_length + 1);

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
constexpr int most_mended_pieces = kept_cr_places + 1;
struct MendedLine {
    MendText mended;
    int piece_end[most_mended_pieces];
    int pieces;
    MendSet applied;
};

// Mends one stored entry line of at most mendable_length characters and
// kept_cr_places CRs, given without its line end; `reads_as_entry_line`
// tells that kordane reads it, its CRs dropped, as an entry. Only the kinds
// in `allowed` are applied; the result says which were. Longer bytes are
// left as they stand, with nothing applied, and so is a line with a NUL or
// with a CR that has a second reading.
void mend_stored_line(
    const char* bytes, int length, MendSet allowed, bool reads_as_entry_line, MendedLine* result);

// How far the tabs or the UTF-8 letters in front of the marks move them
// (negative to the left), where their mend puts the marks into their
// columns; 0 otherwise. `by_tabs` tells which of the two mends it is. The
// bytes are given without the line end.
int visible_shift(const char* bytes, int length, bool* by_tabs);

// How far all ten written marks stand off their columns, with no tab or
// UTF-8 letter in front to explain it, where their mend moves them back;
// 0 otherwise.
int written_marks_moved(const char* bytes, int length);

// The marks stand in their columns, with blanks in the gaps.
bool marks_stand_in_columns(const char* bytes, int length);

// A line kordane passes over that --fix may make an entry by mending its
// tabs stands right behind an entry: no empty line and no line of blanks
// (which a mended empty line becomes) stands between. Both walks keep this
// in `blank_since_entry`, set at such a line and cleared at an entry.
bool is_blank_text(const char* line, int length);

// Where damage letters glued to a size token of `length` characters begin,
// from its start, or 0 when none are: behind the digits of a size, in
// either case with a capital among them, or capitals behind a size word
// that still reads as that word without them.
int glued_damage_start(const char* token, int length);

// A size written in groups of three digits, which --fix joins: one to
// three digits, then groups of exactly three behind one and the same
// separator, a comma or a full stop inside the token (where damage letters
// may be glued behind the last group, 1,024PD) or a blank behind it
// (1 024). How many bytes of the text at `token` the groups take, or 0 when
// it holds none.
int digit_groups_length(const char* token);

// A line that begins with six hyphens or holds the column heading: where it
// stands near the separator the check names it as a heading let in among
// the entries, and wherever it stands --fix leaves it as it is, since the
// mends of other lines move it nearer or farther.
bool looks_like_heading(const char* line, int length);

// The kind the check names a CR with, from the characters between it and
// the CR or line start before it, those between it and the next CR or the
// line's end, and whether only CRs stand behind it: a CR with an entry's
// width before it and a name's behind it is taken for a line end.
constexpr int joined_line_length = 26;
constexpr FindingKind cr_finding_kind(std::int64_t before, std::int64_t behind, bool only_crs)
{
    return only_crs                                                      ? finding_extra_cr
        : before >= entry_min_length - 1 && behind >= joined_line_length ? finding_cr_line_end
                                                                         : finding_stray_cr;
}

// True when the text, with a line feed behind it, reads as an entry line.
bool reads_as_entry(const char* bytes, int length);
