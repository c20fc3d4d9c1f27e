// The mends of one file as a unified diff on standard output, in the form
// diff -u writes: "--- FILE" and "+++ FILE", then hunks of changed lines
// with three lines of context, hunks closer than that joined into one. The
// lines stream through; a hunk's body waits, in memory or if large in a
// temporary file, until its line counts are known, and a long line of
// context is read back from the list itself.
#pragma once

#include <cstdint>
#include <cstdio>

// Starts the diff of the file `name`, whose stored bytes `source` reads.
void begin_diff(const char* name, std::FILE* source);

// The next stored line is unchanged: it begins at `offset` of the file, and
// its bytes are at hand unless `bytes` is null.
void diff_same_line(const char* bytes, std::int64_t offset, std::int64_t length);

// The next stored line, `old_text`, becomes the lines of `new_text`.
void diff_changed_line(
    const char* old_text, std::int64_t old_length, const char* new_text, std::int64_t new_length);

// Closes the last hunk; true when the diff printed one, false when it found
// no change. A failure to read back or to keep a hunk is `diff_failed`.
bool end_diff();
bool diff_failed();

// With diff_failed, the error of the scratch file among the temporary
// files, which was not made when `made` is false; 0 when the scratch file
// did not fail, and a read back from the list did.
int diff_scratch_error(bool* made);
