// A record line laid out straight from an entry line where it lies in the
// list's block, for the fast path: the same bytes print_record_line writes
// from the record the matcher would fill, with no record between.
#pragma once

// `line` and `length` as the fast path holds them: the line end at
// length - 1, a line feed or the CR of a CR LF, and bytes behind the line
// that may be loaded; `token` where its size token begins. Only where names
// are not masked.
void lay_out_record_line(const char* line, int length, int token);

#if defined(KORDANE_AVX2_DISPATCH)
// The same with AVX2, for the way of judging lines that has it.
void lay_out_record_line_avx2(const char* line, int length, int token);
#endif
