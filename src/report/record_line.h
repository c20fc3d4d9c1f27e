// The record line: one fixed-column line on standard output for each listed
// entry, read from `virus` right after the matcher scored it above zero.
// It is 70 characters at most while the size fits its seven-character field.
#pragma once

#include <cstdint>

#include "base/records.h"

void print_record_line();

// Record lines are written one by one unless held: held, they gather in a
// block of their own and go out a block at a time, which spares a long
// listing one library call a line. The driver holds them when standard
// output is no terminal.
void hold_record_lines(bool hold);
bool record_lines_held();

// A list is outside input: on a terminal, each byte of a name from 00h to
// 1Fh and 7Fh, each byte from 80h to 9Fh that is no part of a well-formed
// UTF-8 sequence, and both bytes of the UTF-8 forms of U+0080 to U+009F are
// shown as "?", one for one, so that no escape sequence or tab in a list
// reaches the screen, neither as a C0 nor as a C1 control, and the columns
// stay in place. Every other byte of 80h and above is a letter, of UTF-8 or
// of the lists' own code pages, and stands as it is. Files and pipes get
// every byte as stored. The driver turns this on when standard output is a
// terminal.
void mask_name_controls(bool mask);

// Writes out the record lines held so far; the entry loop calls it before
// anything else is printed.
void write_record_lines();

// Appends the mark of one characteristic column and a blank to the line
// being laid out: its label when present, "?" when unknown, "." when absent.
void print_mark(int column, char label);

// The pieces a record line is laid out with, for a caller that lays it out
// from elsewhere than `virus`: where the next line goes (room for the widest
// line and 32 bytes more), the size cell and the letters, each giving the
// characters written, and the line end, after which the line is counted.
char* next_record_text();
int lay_out_size_cell(char* cell, SizeKind kind, std::int32_t size);
int lay_out_damage(char* letters, DamageMask damage);
void end_record_line(int length);
