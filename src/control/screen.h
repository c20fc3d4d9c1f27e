// The rows of the terminal that a run has filled, for the usage screen's
// pause: everything written ahead of it goes through here, on both streams,
// and a line wider than the terminal counts the rows it wraps to. Each byte
// takes one column and a tab goes to the next multiple of eight.
#pragma once

#include <cstdio>

// Asks the terminal for its size; until then, and where it does not tell,
// the screen has room for everything.
void measure_screen();

// Writes text and counts its rows; a formatted text is at most a line of
// the echo or of the usage text. Standard output is written out before
// anything goes to standard error, so that the two keep their order where
// they share a stream.
void print_screen_text(std::FILE* stream, const char* text);
void print_screen_format(std::FILE* stream, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// True when the line, and the prompt below it, still fit under the rows
// filled so far without pushing the top row out of view.
bool screen_has_room(const char* line, const char* prompt);
