// The legend that closes a report: 20 lines explaining the damage letters
// and the characteristic columns of the record lines.
#pragma once

void print_legend();
