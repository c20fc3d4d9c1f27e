// The command-line parser: the only writer of `selection`. It echoes each
// selection on standard output as soon as it is recognised, and hands a bare
// invocation, a request for help or a bad word to the usage screen.
#pragma once

#include "base/records.h"

// --help or --version as the only word is answered at once, wherever the
// program runs; returns for every other command line.
void answer_help_or_version(int count, char** words);

// Returns only when every word was accepted; the echo ends with the
// separator line.
void parse_options(int count, char** words);

// mask is one damage letter's bit, legend_row its row (1 to 6), sign the
// first character of the flag word.
void note_damage_option(DamageMask mask, int legend_row, char sign);

// column is 1 to 10, legend_row column + 6.
void note_characteristic_option(int column, int legend_row, char sign);
