// The usage text, written as the screen shows it. The pause for a key comes
// after the row of characteristic 9, which on a bare invocation is the 24th
// line of output, so that the first screenful can be read; on a terminal
// too short for that it comes where the screen is full, so that its top line
// (the message the user needs) stays in view. Where standard output is no
// terminal nobody reads it there: no pause and no prompt.
#include "control/usage.h"

#include <cstdio>

#include "base/records.h"
#include "control/run.h"
#include "control/screen.h"
#include "platform/platform.h"

constexpr int last_row_before_pause = 15;

static const char* const usage_head[] = {
    "Usage:\n",
    "\tkordane [+|- BPDFLO123456789A] [-s<Size_code> [Size]] [nl]\n",
    "\n",
    "          '+' for the characterisic to be true\n",
    "          '-' for the characterisic to be false\n",
    "\n",
    "Options:\n",
};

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
    wait_for_key(pause_prompt);
    std::fputs("\n", stderr);
}

// The message of each kind, by its number, around the word or character it
// names; kind 0 has none.
struct UsageMessage {
    const char* before;
    const char* after;
};
constexpr UsageMessage usage_messages[] = {
    {nullptr, nullptr},
    {"\tInvalid virus size usage: '", "'\n\n"},
    {"\tInvalid option/flag: ", "\n\n"},
    {"\tInvalid option: '", "'\n\n"},
};
static_assert(sizeof usage_messages / sizeof usage_messages[0] == usage_bad_option + 1,
    "one message for each kind");

static void print_message(UsageKind kind, const char* text)
{
    const UsageMessage& message = usage_messages[kind];
    if (message.before == nullptr)
        return;
    // The word is the user's and may be of any length, so it is written as
    // it stands, not formatted; of a flag word only the one character.
    const char flag[2] = {*text, '\0'};
    print_screen_text(stderr, message.before);
    print_screen_text(stderr, kind == usage_bad_flag ? flag : text);
    print_screen_text(stderr, message.after);
}

// One line of the text; while the pause is due, it comes ahead of the line
// where it belongs, or earlier, ahead of a line that would leave no room for
// the prompt. Gives whether it is still due.
static bool print_usage_line(const char* line, bool pause_due, bool pause_belongs_here)
{
    if (pause_due && (pause_belongs_here || !screen_has_room(line, pause_prompt))) {
        pause_for_key();
        pause_due = false;
    }
    print_screen_text(stdout, line);
    return pause_due;
}

static void print_usage_text(bool pause_due)
{
    for (const char* line : usage_head)
        pause_due = print_usage_line(line, pause_due, false);
    char row_line[80];
    for (int row = 1; row < legend_row_count; ++row) {
        std::snprintf(row_line, sizeof row_line, "\t%s\n", legend_table[row]);
        pause_due = print_usage_line(row_line, pause_due, row == last_row_before_pause + 1);
    }
    std::fputs(usage_tail, stdout);
}

void show_usage(UsageKind kind, const char* text)
{
    print_message(kind, text);
    print_usage_text(is_terminal(stdout));
    end_run(1);
}

void show_help()
{
    print_banner();
    print_usage_text(false);
    end_run(0);
}

void show_version()
{
    std::fputs("kordane " KORDANE_VERSION "\n", stdout);
    end_run(0);
}
