// The few calls that differ between POSIX and Windows: terminals and consoles
// and their colour, opening a list, telling whether standard output is the
// list, mending a list in its place in one step, and temporary files. Each
// platform has one file of its own, chosen by the build; nothing else asks
// which platform it runs on.
#pragma once

#include <cstdio>

// True for a byte that parts the directories of a path: '/', and on
// Windows '\\' too.
bool is_path_separator(char c);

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

// A list is mended by writing a new file in its directory and renaming that
// over it, so that a failure at any point leaves the old one whole.

// What keeps a list from being mended in its place. With list_system_error
// errno tells why.
enum ListTrouble {
    list_fine,
    list_system_error,
    list_not_regular,      // a device or a FIFO
    list_changed,          // another program wrote or replaced it meanwhile
    list_several_names,    // hard links, which a new file would part
    list_attributes_lost,  // extended attributes the new file cannot keep
};

// Opens the list `name` to be mended, `count` times, each stream with an
// offset of its own. A symbolic link named is followed here, once; the
// list's directory is then held open and the list opened in it, never
// through a link, so that a directory swapped for a link later leads
// nowhere. All streams are the one file whose identity, size and times are
// kept for replace_mended_list; one list is mended at a time.
ListTrouble open_list_to_mend(const char* name, std::FILE** files, int count);

// The names the list had when begin_mended_list refused it.
long long mended_list_names();

// The mended file: new, empty, beside the list, with its mode, its owner
// where allowed (else, where allowed, its group) and its extended
// attributes; where the system allows it, no name leads to it until it
// takes the list's place. A list the keeper may not write, one with
// several names, or one whose attributes cannot be kept is refused.
ListTrouble begin_mended_list(std::FILE** file);

// Writes out the mended file and flushes it to the disk, then, when the
// list's name still holds the list as it was opened, unwritten
// since, puts it in the list's place in one step and flushes the directory.
// The caller closes the list's streams first: Windows renames over no
// file that is open. On any trouble the list is left as it is and the caller
// ends the mend.
ListTrouble replace_mended_list(std::FILE* file);

// The list opened anew, `count` times, through its directory: what now
// stands under its name there, the mended list after replace_mended_list.
ListTrouble reopen_mended_list(std::FILE** files, int count);

// Closes the mended file (when not null) and the list's directory, and
// removes the mended file if it did not take the list's place.
void end_list_mend(std::FILE* file);

// The directory that holds the temporary files: TMPDIR or its default.
const char* temporary_directory();

// A temporary file of the program's own, readable and writable by the user
// alone, opened `count` times for reading and writing, each stream with an
// offset of its own; no name leads to it once it is made (on Windows, it
// goes when the last stream is closed). False, with errno, when it cannot
// be made.
bool create_unnamed_temporary(std::FILE** files, int count);

// A temporary file of the program's own that no name leads to and that is
// gone when it is closed or the program ends: room for data that waits.
std::FILE* create_scratch_file();

// A standard descriptor closed at start would be given to the first file
// opened, which would then take the program's output. Each one closed is
// taken by the null device, opened the wrong way round (for writing as 0,
// for reading as 1 and 2), so that what is read or written there fails as
// on a closed one.
void take_closed_standard_descriptors();

// Makes the stream pass every byte as it is, line feeds included: a list
// read from standard input, mended text and diffs keep the list's own line
// ends.
void pass_bytes_as_they_are(std::FILE* stream);
