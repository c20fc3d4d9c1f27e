// What the keeper's editor shows of a line, decided once for every check
// and mend: whether the line is UTF-8 or one byte a letter in a one-byte
// code page, how many columns each letter takes, where a tab of width 4 or
// 8 moves what stands behind it, and where a column heading put the marks.
// kordane itself counts bytes; the checks compare the two.
#pragma once

#include <cstdint>

#include "base/records.h"
#include "list/virus_list.h"

// The part of the line the marks sit in: the blank at 38 that parts them
// from the name, the ten columns with their gaps, and 58 behind column A.
constexpr int marks_start = column_position(1) - 1;
constexpr int marks_end = column_position(characteristic_count) + 1;

// A line whose bytes of 80h and above all form well-formed UTF-8, and at
// least one does, is UTF-8; any other is one byte a letter.
bool is_utf8_line(const char* bytes, int length);

// The letter at `at`: its bytes (1 for a byte that begins no well-formed
// UTF-8 sequence) and its code point.
struct Letter {
    int length;
    std::uint32_t code_point;
};
Letter letter_at(const char* bytes, int left);

// The columns an editor gives a code point: 0 for a combining mark, U+200B,
// U+FEFF and the soft hyphen, 2 for an East Asian wide or full-width
// letter, 1 for any other. From a table built in, no locale.
int shown_width(std::uint32_t code_point);

// The screen column, from 0, at which the byte at `at` is shown, tabs
// moving to the next multiple of `tab_width`; UTF-8 letters take their
// shown width in a UTF-8 line, every byte one column in any other.
int shown_column(const char* bytes, int at, int tab_width);

// What a keeper writes in a column: x or ? for present or unknown, and
// a blank, a dot, a hyphen, an underscore, or the middle dot or en dash of
// a one-byte code page (B7h, 96h) for absent. Asked of every column of
// every line, so kept where the compiler can see it.
struct WrittenMarks {
    bool is[256];
    constexpr WrittenMarks() : is()
    {
        for (const char* mark = "x? .-_\xB7\x96"; *mark != '\0'; ++mark)
            is[static_cast<unsigned char>(*mark)] = true;
    }
};
constexpr WrittenMarks written_marks;

inline bool is_written_mark(char c)
{
    return written_marks.is[static_cast<unsigned char>(c)];
}

// All ten marks written and none of them a blank, each `shift` positions
// off its column, with blanks in the gaps and in front: a move of the marks
// that leaves no column in doubt.
bool all_marks_off_by(const char* text, int length, int shift);

// A size token of two characters or more begins at position 58, behind a
// blank: kordane reads it without its first one. A lone character there,
// as the mark of column A moved one position right, is none, and neither
// is the mark of column A of ten marks that all stand one position right,
// with what kordane reads as the size glued behind it (.1200).
bool size_begins_at_58(const char* text, int length);

// A blank in front of column 1, written marks in the columns and at least
// one of them not blank, and blanks in the gaps; nothing is asked of 58.
bool columns_hold_written_marks(const char* text, int length);

// The marks stand in kordane's columns: a blank in front of column 1,
// written marks in the columns and at least one of them not blank, blanks
// in the gaps, at 58 a blank or the start of the size token, and no mark
// where the size token is looked for. `text` has a NUL behind its length.
bool marks_in_kordane_columns(const char* text, int length);

// The tab widths at which a line's tabs before the marks put the marks into
// kordane's columns and leave an entry: one bit each.
constexpr unsigned tab_width_4 = 1;
constexpr unsigned tab_width_8 = 2;
unsigned tab_readings(const char* bytes, int length);

// The width the line's tabs are read with: the one that fits, or, where
// both fit, the one the column heading or the rows above decided; 0 where
// none fits or nothing decides between two.
int tab_width_of(const char* bytes, int length);

// Both widths fit and nothing decides between them: the line has two
// readings, and no position on it is known.
bool tab_reading_in_doubt(const char* bytes, int length);

// The width the line's tabs are read with shows each of them as one
// column, as kordane counts it: the line reads as shown.
bool tabs_read_as_shown(const char* bytes, int length);

// Takes note of a line as kordane's reader gives it. A column heading, a
// line holding 1 2 3 4 5 6 7 8 9 A with single blanks between, says where
// the keeper aligned the marks; it, or a row whose tabs fit one width
// only, decides the tab width for the rows below. Every walk of a list
// calls it for each line, after forget_keeper_lines.
void note_keeper_line(const char* line, int length);
void forget_keeper_lines();

// How many columns further right kordane's columns stand in a UTF-8 line
// than the column heading's as the editor shows them: the bytes its
// letters take beyond their columns, less any offset of the heading; 0
// without a heading or in a line of one byte a letter.
int heading_offset(const char* line, int length);

// The column headings seen so far, the line just noted included, and
// whether that line is one.
int headings_seen();
bool noted_line_is_heading();
