// The usage screen: an optional message on standard error, the usage text on
// standard output with one pause for a key, and the end of the run, status 1.
// Beside it the answers to --help (the same text, no pause, status 0) and
// --version.
#pragma once

enum UsageKind {
    usage_plain = 0,       // a bare invocation or a request for help
    usage_bad_size = 1,    // a malformed size code, a missing or negative number
    usage_bad_flag = 2,    // a character of a flag word that is no flag
    usage_bad_option = 3,  // a word of no known kind
};

// For usage_bad_flag the text begins at the character to be named, and only
// that character is printed. Does not return.
[[noreturn]] void show_usage(UsageKind kind, const char* text);

// --help: the banner and the usage text, with no message and no pause;
// status 0.
[[noreturn]] void show_help();

// --version: the program's name and version; status 0.
[[noreturn]] void show_version();
