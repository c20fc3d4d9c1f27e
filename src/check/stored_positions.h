// Where a finding stands in the list as stored, for the output formats that
// count otherwise than the text: a column in characters, the byte offset of
// a line, and the line end that most lines of the file have. They read the
// list through a handle of their own, a block at a time, moving forward
// with the findings.
#pragma once

#include <cstdint>
#include <cstdio>

// The handle the positions are read through, or null for none; the caller
// closes it.
void attach_stored_positions(std::FILE* file);

// The column, from 1, in characters of the byte at `column` of `line`,
// where the bytes before it are well-formed UTF-8; otherwise, or when the
// line cannot be read, the byte column itself.
std::int64_t character_column(std::int64_t line, std::int64_t column);

// The offset in the file of the first byte of `line`, or -1 when the file
// cannot be read to it.
std::int64_t line_offset(std::int64_t line);

// The line end that most lines of the attached file have, CR LF or LF alone,
// counted once.
const char* attached_file_line_end();

// The same counted from where `file` stands to its end: LF alone unless more
// lines end in CR LF.
const char* count_file_line_end(std::FILE* file);
