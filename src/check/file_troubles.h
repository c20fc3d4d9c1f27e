// What kordane-check says, on standard error, when a file cannot be checked
// or mended for a reason of its own rather than one the system gives: one
// table of the messages, each naming the file or directory it is about.
#pragma once

enum FileTrouble {
    trouble_not_regular,          // a directory, a device or a FIFO
    trouble_changed,              // another program wrote the list during the mend
    trouble_several_names,        // hard links that a mend would part; the count
    trouble_attributes_lost,      // extended attributes a new file cannot keep
    trouble_temporary_unmade,     // no temporary file in the directory; errno
    trouble_temporary_unwritten,  // the temporary file cannot take it all; errno
    file_trouble_count
};

// The message of `trouble` about the file or directory `name`; `detail` is
// the count or the error number the message names, when it names one.
void say_file_trouble(FileTrouble trouble, const char* name, long long detail);

// A file that cannot be opened, with the reason: its own for a file that is
// no regular file (the platform's EINVAL), else the system's.
void say_open_failed(const char* name, int error_number);
