// The tally of the terminal's rows, kept as a terminal fills them: a line
// wraps when a byte follows the last column, and a tab never wraps.
#include "control/screen.h"

#include <cstdarg>

#include "platform/platform.h"

struct ScreenTally {
    int rows_filled;  // rows left behind by line ends and wraps
    int column;       // of the row being written, 0 to the terminal's width
};

static int screen_rows = 0;  // 0 while the size is unknown
static int screen_columns = 0;
static ScreenTally tally = {0, 0};

void measure_screen()
{
    if (!terminal_size(&screen_rows, &screen_columns))
        screen_rows = screen_columns = 0;
}

static void count_text(ScreenTally* counted, const char* text)
{
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '\n') {
            ++counted->rows_filled;
            counted->column = 0;
        } else if (*c == '\t') {
            int stop = (counted->column / 8 + 1) * 8;
            counted->column = screen_columns > 0 && stop > screen_columns ? screen_columns : stop;
        } else {
            if (screen_columns > 0 && counted->column >= screen_columns) {
                ++counted->rows_filled;
                counted->column = 0;
            }
            ++counted->column;
        }
    }
}

void print_screen_text(std::FILE* stream, const char* text)
{
    if (stream == stderr)
        std::fflush(stdout);
    std::fputs(text, stream);
    count_text(&tally, text);
}

void print_screen_format(std::FILE* stream, const char* format, ...)
{
    // The formatted texts are lines of the echo and of the usage text, with
    // no word of the command line in them.
    char text[160];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    print_screen_text(stream, text);
}

bool screen_has_room(const char* line, const char* prompt)
{
    if (screen_rows == 0)
        return true;
    ScreenTally after = tally;
    count_text(&after, line);
    count_text(&after, prompt);
    int rows_shown = after.rows_filled + (after.column > 0 ? 1 : 0);
    return rows_shown <= screen_rows;
}
