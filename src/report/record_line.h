// The record line: one fixed-column line on standard output for each listed
// entry, read from `virus` right after the matcher scored it above zero.
// It is 70 characters at most while the size fits its seven-character field.
#pragma once

void print_record_line();

// Appends the mark of one characteristic column and a blank to the line
// being laid out: its label when present, "?" when unknown, "." when absent.
void print_mark(int column, char label);
