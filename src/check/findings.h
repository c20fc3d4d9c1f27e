// The findings on standard output, one a line in the form editors jump to,
// "FILE:LINE: message" or "FILE:LINE:COLUMN: message", and the summary of
// each file on standard error.
#pragma once

#include <cstdint>

// Names the file the next findings belong to and starts its count at 0.
void begin_findings(const char* file_name);

// One finding; a column of 0 names none.
void report_finding(std::int64_t line, std::int64_t column, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

std::int64_t finding_count();

// "FILE: N entry lines read, M findings" on standard error, behind the
// findings it counts.
void print_summary(std::int64_t entry_lines);

// A file that could not be opened or read, on standard error.
void print_file_error(const char* file_name, const char* what);
