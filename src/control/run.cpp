// The steps of a run: the banner, the entry loop with its end rule, the total.
#include "control/run.h"

#include <cstdio>

#include "list/matcher.h"
#include "list/virus_list.h"
#include "platform/platform.h"
#include "report/record_line.h"

#ifndef KORDANE_VERSION
#define KORDANE_VERSION "0.0.0"
#endif

static char output_block[1 << 16];

void set_output_buffering()
{
    if (is_terminal(stdout)) {
        std::setvbuf(stdout, nullptr, _IONBF, 0);
        mask_name_controls(true);
    } else {
        std::setvbuf(stdout, output_block, _IOFBF, sizeof output_block);
        hold_record_lines(true);
    }
    std::setvbuf(stderr, nullptr, _IONBF, 0);
}

void print_banner()
{
    std::fputs("KORDANE V" KORDANE_VERSION "\n\n", stdout);
}

void print_missing_list()
{
    std::fprintf(stderr, "Cannot file virus list '%s'\n", virus_list_name);
    std::fputs("Please copy this file into the appropriate directory.\n", stderr);
}

int list_entries(ListStream* list)
{
    int matches = 0;
    // Only a printed record resets the count: two empty lines with no printed
    // record between them end the list, however far apart they stand.
    int empty_lines = 0;
    while (read_list_line(list)) {
        if (line_buffer[0] == '\n' && ++empty_lines == 2)
            break;
        if (match_record(line_buffer, line_length) > 0) {
            print_record_line();
            ++matches;
            empty_lines = 0;
        }
    }
    write_record_lines();
    return matches;
}

void print_total(int matches)
{
    std::printf("\nTotal of %d match%s found\n", matches, matches == 1 ? "" : "es");
}

void print_read_error()
{
    std::fflush(stdout);
    std::fprintf(stderr, "Cannot read virus list '%s'\n", virus_list_name);
}
