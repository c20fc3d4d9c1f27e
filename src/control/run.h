// The steps of a run that main calls, and its one way out.
#pragma once

#include <cstdint>

struct ListStream;

// Standard output unbuffered on a terminal, where names are shown with their
// control bytes masked, and fully buffered otherwise; standard error never
// buffered.
void set_output_buffering();

// Ends the run with its message and status 1, before anything is written,
// when standard output is the list itself: the report would overwrite the
// list as it is read, or grow it by its own record lines without end.
void refuse_list_as_output(const ListStream* list);

void print_banner();
void print_missing_list();

// Called after the total and the legend, so that the partial report stands
// ahead of the message.
void print_read_error();

// The entry loop: judges each line until the end of the data or the end
// rule, prints every record that scores above zero, gives their number.
std::int64_t list_entries(ListStream* list);

void print_total(std::int64_t matches);

// Ends the run: writes out standard output, and a report that could not be
// written ends with its own message and status 1 whatever was asked.
[[noreturn]] void end_run(int status);
