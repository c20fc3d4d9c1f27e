// The list's bytes as stored, line feed by line feed, read through a handle
// of their own beside kordane's reader: each line whole with its line end
// when it fits in 64 KiB, a longer one in chunks of that size. Nothing is
// dropped: CRs, NULs, the Ctrl-Z and what stands behind it stay.
#pragma once

#include <cstdint>
#include <cstdio>

// A line longer than this arrives in chunks.
constexpr std::int64_t stored_line_room = 1 << 16;

struct StoredChunk {
    const char* bytes;
    std::int64_t length;
    std::int64_t offset;  // of its first byte in the file
    bool line_starts;     // the first chunk of its line
    bool line_ends;       // the last chunk of its line
};

void attach_stored_lines(std::FILE* file);

// The next chunk; false at the end of the file or once a read failed.
bool next_stored_chunk(StoredChunk* chunk);

bool stored_read_failed();

// The bytes of a chunk that reach kordane's reader: those before the first
// Ctrl-Z, which ends the data.
std::int64_t bytes_before_ctrl_z(const StoredChunk& chunk);

// The first CR in [from, end), or end.
const char* next_cr(const char* from, const char* end);
