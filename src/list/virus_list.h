// The virus list file: where it is found, how its bytes become lines, the
// preamble, and the column layout of an entry line. Lines come one at a time
// into the one line_buffer of 1024 characters; a longer line arrives in
// pieces of 1023 characters, each a line of its own to every caller.
#pragma once

#include <cstdio>

constexpr const char* virus_list_name = "kordane.txt";

constexpr int line_buffer_size = 1024;
constexpr int line_piece_length = line_buffer_size - 1;
extern char line_buffer[line_buffer_size];
// The characters of line_buffer before its first NUL, as strlen would count
// them; the reader learns it while it forms the line.
extern int line_length;

// The layout of an entry line, in positions from 0 after CRs are dropped.
constexpr int entry_min_length = 58;
constexpr int name_position = 0;
constexpr int first_column_position = 39;
constexpr int column_spacing = 2;
constexpr int size_token_position = 59;

// The position of characteristic column 1 to 10.
constexpr int column_position(int column)
{
    return first_column_position + column_spacing * (column - 1);
}
static_assert(column_position(10) == 57, "characteristic A stands at 57");

struct ListStream;

// Opens "kordane.txt" in the current directory, nowhere else; null when it
// cannot be opened or is not a regular file.
ListStream* open_virus_list();

// True when standard output is the list file itself, so that a report
// written there would eat the list it is read from.
bool list_is_standard_output(const ListStream* list);

// Reads the list from a stream already open for reading bytes.
ListStream* attach_virus_list(std::FILE* file);

// Puts the next line, or piece of a long line, into line_buffer, its line
// feed kept; false at the end of the data. Every CR is dropped, the first
// Ctrl-Z ends the data for good, and a read error ends it too, losing the
// line being read.
bool read_list_line(ListStream* list);

// The line that ends the preamble begins with six hyphens.
bool is_list_separator(const char* line);

// Reads past the preamble up to and including the separator line.
void skip_list_header(ListStream* list);

// An empty line holds nothing before its line feed. The list ends at the
// second empty line with no printed record between them.
constexpr int list_end_empty_lines = 2;
bool is_empty_list_line(const char* line);

// True once a read error has ended the data.
bool list_read_failed(const ListStream* list);

void close_virus_list(ListStream* list);
