// kordane-check --diff and --fix: the list walked line by line beside
// kordane's reader, each entry line mended where its meaning is not in
// doubt, and the result shown as a diff or put in the file's place.
#pragma once

#include "check/mends.h"

enum FixMode { fix_show_diff, fix_in_place };

// --diff: 0 when nothing would be mended, 1 when a diff was printed, 2 for
// trouble. --fix: the file mended (standard input, "-", to standard output),
// then the status of the findings that are left, or 2 for trouble, with the
// file as it was. Only the kinds in `allowed` are mended.
int fix_list(const char* file_name, FixMode mode, MendSet allowed);
