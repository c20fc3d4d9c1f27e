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

// Copies standard input, its bytes as they are, into a new temporary file
// that no name leads to, open `count` times in `files`, each stream at its
// start; false, the trouble said and nothing left open, when it cannot.
bool spool_standard_input(std::FILE** files, int count);

// Copies the rest of `from` to `to`; false when a read or a write failed.
bool copy_stream(std::FILE* from, std::FILE* to);

// The same for a list open twice, once for kordane's reader and once for its
// stored bytes; the caller closes both.
int check_list_streams(std::FILE* list_file, std::FILE* stored_bytes, const char* file_name);

// The same, and a format that counts characters or carries fixes reads the
// stored bytes once more through `positions`; the caller closes all three.
int check_list_with_positions(
    std::FILE* list_file, std::FILE* stored_bytes, std::FILE* positions, const char* file_name);

// The entry lines that the last check found a query can reach: those before
// two empty lines that end the list for every query.
std::int64_t entry_lines_read();
