// The few calls that differ between POSIX and Windows: terminals and consoles
// and their colour, opening a list, telling whether standard output is the
// list, and rewriting a file in one step. Each platform has one file of its
// own, chosen by the build; nothing else asks which platform it runs on.
#pragma once

#include <cstdio>

// True when the stream is an interactive terminal (a console on Windows).
bool is_terminal(std::FILE* stream);

// True when the stream is a terminal that shows the colour of escape
// sequences; a Windows console is told to read them first.
bool terminal_takes_colour(std::FILE* stream);

// The rows and columns of the terminal that standard output is, or false
// when it is none or does not tell.
bool terminal_size(int* rows, int* columns);

// Opens the named file for reading bytes as they are, or gives null when it
// cannot be opened or is not a regular file: a directory, a device or a FIFO
// counts as missing, and opening one never waits for a writer. errno tells
// why: EISDIR for a directory, EINVAL for another file that is not regular.
std::FILE* open_regular_file(const char* name);

// True when standard output is a regular file and the very file that `file`
// has open (the same device and inode, or volume and file index, whatever
// names or links led to each): a report written there would overwrite or
// grow what is being read.
bool is_standard_output(std::FILE* file);

// Waits for one key on a terminal, read without echo and without waiting for
// Enter; the terminal is restored on every way out, a signal included. A stop
// (Ctrl-Z) gives the terminal back, and going on takes it again and writes
// the prompt, which the caller has shown already, once more on standard
// error. When standard input is no terminal, one byte is read and end of
// input or an error ends the wait at once.
void wait_for_key(const char* prompt);

// A console window that the program has to itself (Windows starts one for a
// program run by a double click) closes when the program ends; there, with
// standard input that console, this asks for a key first. Elsewhere, and on
// POSIX always, it does nothing.
void hold_lone_console();

// A file is rewritten by writing a new file beside it and renaming that over
// it, so that a failure at any point leaves the old one whole.
constexpr int path_room = 4096;

// The file `name` finally refers to, symbolic links followed, in `target`;
// false when it cannot be found or the path does not fit.
bool resolve_file(const char* name, char* target, int room);

// Creates a new, empty file in the directory of `target` that no other
// program has open, with the mode (and, where allowed, the owner) of
// `target`, and gives its name in `sibling`; null when it cannot be made or
// `target` may not be written.
std::FILE* create_sibling(const char* target, char* sibling, int room);

// Writes out what the stream holds, flushes it to the disk and closes it;
// false when any of it failed.
bool close_to_disk(std::FILE* file);

// Puts `sibling` in the place of `target` in one step and flushes the
// directory; false when the rename failed, and `target` is then untouched.
bool replace_with(const char* sibling, const char* target);

// A new file of the program's own among the temporary files, readable and
// writable by the user alone, its name in `name`; null when none can be made.
std::FILE* create_temporary(char* name, int room);

// A temporary file of the program's own that no name leads to and that is
// gone when it is closed or the program ends: room for data that waits.
std::FILE* create_scratch_file();

// Makes the stream pass every byte as it is, line feeds included: a list
// read from standard input, mended text and diffs keep the list's own line
// ends.
void pass_bytes_as_they_are(std::FILE* stream);
