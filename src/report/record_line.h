// The record line: one fixed-column line on standard output for each listed
// entry, read from `virus` right after the matcher scored it above zero.
// It is 70 characters at most while the size fits its seven-character field.
#pragma once

void print_record_line();

// Record lines are written one by one unless held: held, they gather in a
// block of their own and go out a block at a time, which spares a long
// listing one library call a line. The driver holds them when standard
// output is no terminal.
void hold_record_lines(bool hold);

// Writes out the record lines held so far; the entry loop calls it before
// anything else is printed.
void write_record_lines();

// Appends the mark of one characteristic column and a blank to the line
// being laid out: its label when present, "?" when unknown, "." when absent.
void print_mark(int column, char label);
