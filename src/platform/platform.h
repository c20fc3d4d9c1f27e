// The few calls that differ between POSIX and Windows consoles. Each platform
// has one file of its own, chosen by the build; nothing else asks which
// platform it runs on.
#pragma once

#include <cstdio>

// True when the stream is an interactive terminal (a console on Windows).
bool is_terminal(std::FILE* stream);

// Opens the named file for reading bytes as they are, or gives null when it
// cannot be opened or is not a regular file: a directory, a device or a FIFO
// counts as missing, and opening one never waits for a writer. errno tells
// why: EISDIR for a directory, EINVAL for another file that is not regular.
std::FILE* open_regular_file(const char* name);

// Standard input, set to give its bytes as they are.
std::FILE* standard_input_bytes();

// Waits for one key on a terminal, read without echo and without waiting for
// Enter; the terminal is restored on every way out, a signal included. A stop
// (Ctrl-Z) gives the terminal back, and going on takes it again and writes
// the prompt, which the caller has shown already, once more on standard
// error. When standard input is no terminal, one byte is read and end of
// input or an error ends the wait at once.
void wait_for_key(const char* prompt);
