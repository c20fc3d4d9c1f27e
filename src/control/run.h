// The steps of a run that main calls, and its one way out.
#pragma once

struct ListStream;

// Standard output unbuffered on a terminal, where names are shown with their
// control bytes masked, and fully buffered otherwise; standard error never
// buffered.
void set_output_buffering();

void print_banner();
void print_missing_list();

// Called after the total and the legend, so that the partial report stands
// ahead of the message.
void print_read_error();

// The entry loop: judges each line until the end of the data or the end
// rule, prints every record that scores above zero, gives their number.
int list_entries(ListStream* list);

void print_total(int matches);

// Ends the run: writes out standard output, and a report that could not be
// written ends with its own message and status 1 whatever was asked.
[[noreturn]] void end_run(int status);
