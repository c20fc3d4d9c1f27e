// The list file's bytes as stored, read through a handle of their own beside
// kordane's reader: the line feeds that number the lines, the CRs and the
// Ctrl-Z that the reader drops, and what stands behind that Ctrl-Z. One
// block of the file is held at a time, whatever the file's size.
#pragma once

#include <cstdint>
#include <cstdio>

// The CRs of a line whose places are kept; a line with more is rare enough
// that the columns behind the last kept one may count short.
constexpr int kept_cr_places = 64;

// One line of the file, from the byte behind a line feed to the next line
// feed or the end of the data.
struct RawLine {
    std::int64_t number;  // counted from 1 by the line feeds before it
    // Characters the reader delivers for it, its line feed included: every
    // byte but its CRs.
    std::int64_t length;
    bool ends_with_line_feed;
    std::int64_t crs;  // all CRs of the line
    // Where the first kept_cr_places CRs stand, in the reader's positions:
    // the position of the character behind each, in ascending order.
    std::int64_t cr_places[kept_cr_places];
};

// Where the first Ctrl-Z stands and what follows it.
struct CtrlZ {
    bool seen;
    std::int64_t line;
    std::int64_t column;        // counted from 1 in stored bytes
    std::int64_t bytes_behind;  // to the end of the file
    std::int64_t last_line;     // the line the file's last byte stands in
};

void attach_raw_lines(std::FILE* file);

// The next line up to the first Ctrl-Z; false when the data holds no more.
bool read_raw_line(RawLine* line);

// Reads on behind the Ctrl-Z, if there is one, to the end of the file.
CtrlZ measure_ctrl_z();

// True once a read of the file has failed.
bool raw_read_failed();
