// kordane: lists the entries of the virus list "kordane.txt" in the current
// directory that have the characteristics named on the command line.
#include "base/records.h"
#include "control/options.h"
#include "control/run.h"
#include "list/virus_list.h"
#include "platform/platform.h"
#include "report/legend.h"

int main(int argc, char** argv)
{
    take_closed_standard_descriptors();
    set_output_buffering();
    answer_help_or_version(argc, argv);
    ListStream* list = open_virus_list();
    refuse_list_as_output(list);
    print_banner();
    if (list == nullptr) {
        print_missing_list();
        end_run(1);
    }
    parse_options(argc, argv);
    skip_list_header(list);
    std::int64_t matches = list_entries(list);
    bool read_failed = list_read_failed(list);
    close_virus_list(list);
    print_total(matches);
    if (selection.show_legend)
        print_legend();
    if (read_failed) {
        print_read_error();
        end_run(1);
    }
    end_run(0);
}
