// The steps of a run: the banner, the entry loop with its end rule, the total.
#include "control/run.h"

#include <cinttypes>
#include <cstdio>

#include "control/screen.h"
#include "list/matcher.h"
#include "list/test_switches.h"
#include "list/virus_list.h"
#include "platform/platform.h"
#include "report/record_line.h"
#include "scan/block_lines.h"
#include "scan/selection_plan.h"

// Record lines have a block of their own; a small buffer for the rest lets
// the library write each block of record lines straight out instead of
// copying it into this buffer first.
static char output_block[1 << 12];

void set_output_buffering()
{
    if (is_terminal(stdout)) {
        std::setvbuf(stdout, nullptr, _IONBF, 0);
        mask_name_controls(true);
        measure_screen();
    } else {
        std::setvbuf(stdout, output_block, _IOFBF, sizeof output_block);
        hold_record_lines(true);
    }
    std::setvbuf(stderr, nullptr, _IONBF, 0);
}

void refuse_list_as_output(const ListStream* list)
{
    if (list == nullptr || !list_is_standard_output(list))
        return;
    std::fprintf(stderr, "Cannot write report into virus list '%s'\n", virus_list_name);
    end_run(1);
}

void print_banner()
{
    print_screen_text(stdout, "KORDANE V" KORDANE_VERSION "\n\n");
}

void print_missing_list()
{
    print_screen_format(stderr, "Cannot file virus list '%s'\n", virus_list_name);
    print_screen_text(stderr, "Please copy this file into the appropriate directory.\n");
}

// One line by the reader, judged by the matcher; true when the end rule
// ends the list with it.
static bool list_line_read(EntryTally* tally)
{
    if (is_empty_list_line(line_buffer) && ++tally->empty_lines == list_end_empty_lines)
        return true;
    if (match_record(line_buffer, line_length) > 0) {
        print_record_line();
        ++tally->matches;
        tally->empty_lines = 0;
    }
    return false;
}

std::int64_t list_entries(ListStream* list)
{
    // Only a printed record resets the count: two empty lines with no printed
    // record between them end the list, however far apart they stand.
    EntryTally tally = {0, 0};
    // The fast path lays lines out as they stand, which a terminal, whose
    // names are masked, does not get.
    LineLister list_in_place = nullptr;
    if (record_lines_held() && !exact_path_forced()) {
        plan_selection();
        list_in_place = choose_line_lister();
    }
    for (;;) {
        if (list_in_place != nullptr && list_in_place(list, &tally))
            break;
        if (!read_list_line(list) || list_line_read(&tally))
            break;
    }
    write_record_lines();
    return tally.matches;
}

void print_total(std::int64_t matches)
{
    std::printf("\nTotal of %" PRId64 " match%s found\n", matches, matches == 1 ? "" : "es");
}

void print_read_error()
{
    std::fflush(stdout);
    std::fprintf(stderr, "Cannot read virus list '%s'\n", virus_list_name);
}
