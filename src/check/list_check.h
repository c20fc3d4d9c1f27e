// Checks one list file: reads it with kordane's reader and judges every line
// with the matcher's own procedures, reporting what kordane will skip, cut,
// misread or never reach. Standard input is named "-" in what is printed,
// or as --stdin-filename says.
#pragma once

#include <cstdint>
#include <cstdio>

// The status of the file: 0 without a finding, 1 with findings, 2 when it
// could not be opened or read to its end. "-" is standard input.
int check_list(const char* file_name);

// The name standard input goes by in findings and summaries.
void name_standard_input(const char* name);
const char* standard_input_name();

// The same for the list at `path`, named `name` in what is printed.
int check_list_at(const char* path, const char* name);

// Copies standard input, its bytes as they are, into a new temporary file
// whose name it gives in `spool` (path_room bytes); false, the trouble
// said, when it cannot: a temporary file not made is said as a failure to
// `unmade_verb` standard input.
bool spool_standard_input(char* spool, const char* unmade_verb);

// Copies the rest of `from` to `to`; false when a read or a write failed.
bool copy_stream(std::FILE* from, std::FILE* to);

// The same for a list open twice, once for kordane's reader and once for its
// stored bytes; the caller closes both.
int check_list_streams(std::FILE* list_file, std::FILE* stored_bytes, const char* file_name);

// The entry lines that the last check found a query can reach: those before
// two empty lines that end the list for every query.
std::int64_t entry_lines_read();
