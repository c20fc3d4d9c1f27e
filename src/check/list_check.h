// Checks one list file: reads it with kordane's reader and judges every line
// with the matcher's own procedures, reporting what kordane will skip, cut,
// misread or never reach.
#pragma once

// The status of the file: 0 without a finding, 1 with findings, 2 when it
// could not be opened or read to its end.
int check_list(const char* file_name);
