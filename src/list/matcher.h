// The record matcher: reads one entry line into `virus` and, in the same
// pass, scores it against `selection`. Work on a line stops at the first
// failed criterion.
#pragma once

// -1 for a line of fewer than 58 characters (the record is left untouched),
// 0 for an entry that fails or when no criterion is in force, otherwise the
// number of criteria in force.
int match_record(const char* line);

// The same for a line whose characters before the terminator the caller has
// counted already, as the list reader does.
int match_record(const char* line, int length);

// 1 when the first n characters of text agree with those of keyword in all
// but at most one place, a capital of text agreeing with its lower case.
int keyword_matches(const char* text, const char* keyword, int n);
