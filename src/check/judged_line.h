// The line the checks judge: the piece of a stored line that kordane's
// reader put into line_buffer, where its bytes stand in the file, and the
// procedures that report a finding on it. The checks of an entry line are
// grouped by the part of the line they judge, one file each:
// layout_checks.cpp (the name's width and the marks), size_checks.cpp (the
// size token) and damage_checks.cpp (the damage area).
#pragma once

#include <cstdint>

#include "base/records.h"
#include "check/finding_kinds.h"
#include "check/raw_lines.h"
#include "list/virus_list.h"

struct JudgedLine {
    const RawLine* raw;
    std::int64_t piece_start;  // the reader's position of line_buffer[0] in the stored line
};
extern JudgedLine judged_line;

// The column, from 1, of the stored byte that line_buffer[at] was read
// from: the bytes of earlier pieces and the dropped CRs count.
std::int64_t stored_column(int at);

// A finding on the judged line at line_buffer[at].
void report_at(FindingKind kind, int at, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// A finding on the judged line as a whole.
void report_on_line(FindingKind kind, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// A blank, a tab or the line's end.
inline bool is_blank_at(int at)
{
    if (at < 0 || at >= line_length)
        return true;
    char c = line_buffer[at];
    return c == ' ' || c == '\t' || c == '\n';
}

// An x, X, ? or * with a blank or the line's end on each side: a mark as
// a keeper types one, wherever it stands. Asked of every position around
// the columns, so kept where the compiler can see it.
inline bool is_lone_mark(int at)
{
    if (at >= line_length)
        return false;
    char c = line_buffer[at];
    bool mark = c == 'x' || c == 'X' || c == '?' || c == '*';
    return mark && is_blank_at(at - 1) && is_blank_at(at + 1);
}

// Text quoted in a finding: at most widest_quoted bytes, each that is not
// a printable character or a blank written as \xHH, so that no control byte reaches
// the screen.
constexpr int widest_quoted = 24;
struct Quote {
    char text[4 * widest_quoted + 1];
};
Quote quote_bytes(const char* from, int length);

// One character as a finding names it: 'c' when it is printable, else
// "byte HHh".
struct Held {
    char text[16];
};
Held describe_byte(char c);

// "1, 2 and 4" for the columns of a mask, bit 0 for column 1.
struct ColumnNames {
    char text[64];
};
ColumnNames name_columns(unsigned mask);

// "B, P and O" for the letters of a mask, in the order B P D F L O.
struct LetterNames {
    char text[24];
};
LetterNames name_damage_letters(DamageMask letters);

// The marks stand in their columns with nothing before them that moves
// them: no tab, no byte of 80h or above, blanks between name and marks
// and in the gaps. Such a line reads as written up to its size, as
// check_layout, asked only of the others, would find.
bool marks_stand_plainly();
void check_layout();
// Gives where the damage area begins.
int check_size();
void check_damage(int area);
