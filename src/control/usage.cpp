// The usage text, written as the screen shows it. The pause for a key comes
// after the row of characteristic 9, which on a bare invocation is the 24th
// line of output, so that the first screenful can be read; where standard
// output is no terminal nobody reads it there, and the prompt is written
// without a pause.
#include "control/usage.h"

#include <cstdio>

#include "base/records.h"
#include "control/run.h"
#include "platform/platform.h"

constexpr int last_row_before_pause = 15;

static const char usage_head[] =
    "Usage:\n\tkordane [+|- BPDFLO123456789A] [-s<Size_code> [Size]] [nl]\n\n"
    "          '+' for the characterisic to be true\n"
    "          '-' for the characterisic to be false\n\n"
    "Options:\n";

static const char usage_tail[] =
    "\nSize codes:\n\t-s<code><size>, where code = logical operator { lt, le, eq, ge, gt }\n"
    "\t\t\t      size = comparison length\n"
    "\t-so = show only overwriting viruses\n"
    "\t-sv = show only varied length viruses\n"
    "\t-ss = show only spawning viruses\n"
    "\nParameters:\n\tnl = do not display an option legend\n\n"
    "\n\nFor example: type 'kordane -slt1000 +2' to display viruses\n"
    "\t     that are less than 1000 bytes and use self-encryption\n";

static const char pause_prompt[] = "press any key to continue";

static void pause_for_key()
{
    // What stands on the screen is what the pause is for.
    std::fflush(stdout);
    std::fputs(pause_prompt, stderr);
    // Behind a pipe a pager would also fight the pause over the terminal's
    // modes, and in a file nothing shows what it waits for.
    if (is_terminal(stdout))
        wait_for_key(pause_prompt);
    std::fputs("\n", stderr);
}

static void print_message(UsageKind kind, const char* text)
{
    switch (kind) {
    case usage_plain:
        break;
    case usage_bad_size:
        std::fprintf(stderr, "\tInvalid virus size usage: '%s'\n\n", text);
        break;
    case usage_bad_flag:
        std::fprintf(stderr, "\tInvalid option/flag: %c\n\n", *text);
        break;
    case usage_bad_option:
        std::fprintf(stderr, "\tInvalid option: '%s'\n\n", text);
        break;
    }
}

void show_usage(UsageKind kind, const char* text)
{
    print_message(kind, text);
    std::fputs(usage_head, stdout);
    for (int row = 1; row < legend_row_count; ++row) {
        if (row == last_row_before_pause + 1)
            pause_for_key();
        std::printf("\t%s\n", legend_table[row]);
    }
    std::fputs(usage_tail, stdout);
    end_run(1);
}
