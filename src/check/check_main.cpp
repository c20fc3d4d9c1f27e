// kordane-check: tells the keeper of a virus list, line by line, what
// kordane will skip, cut, misread or never reach in it. The options are
// read first, then each file is checked in turn; a file that cannot be read
// does not stop the others.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/records.h"
#include "check/list_check.h"
#include "list/virus_list.h"
#include "platform/platform.h"

static const char usage_text[] =
    "usage: kordane-check [FILE ...]\n"
    "Checks each virus list FILE (kordane.txt when none is named) and names, as\n"
    "FILE:LINE: message, every line that kordane will skip, cut, misread or never\n"
    "reach. Status: 0 no finding, 1 findings, 2 a file could not be read.\n";

static char output_block[1 << 16];

[[noreturn]] static void finish(int status)
{
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fputs("kordane-check: cannot write the findings\n", stderr);
        status = 2;
    }
    hold_lone_console();
    std::exit(status);
}

// Every word that begins with a hyphen is an option, wherever it stands.
static void read_options(int argc, char** argv)
{
    for (int index = 1; index < argc; ++index) {
        if (argv[index][0] != '-')
            continue;
        if (std::strcmp(argv[index], "-h") == 0) {
            std::fputs(usage_text, stdout);
            finish(0);
        }
        std::fprintf(stderr, "kordane-check: unknown option '%s'\n%s", argv[index], usage_text);
        finish(2);
    }
}

// A file that is also the standard output would take in its own findings:
// it is refused before anything of it is written.
static int check_file(const char* file_name)
{
    std::FILE* file = open_regular_file(file_name);
    bool is_output = file != nullptr && is_standard_output(file);
    if (file != nullptr)
        std::fclose(file);
    if (!is_output)
        return check_list(file_name);
    std::fprintf(
        stderr, "kordane-check: '%s' is also the standard output: not checked\n", file_name);
    return 2;
}

int main(int argc, char** argv)
{
    if (!is_terminal(stdout))
        std::setvbuf(stdout, output_block, _IOFBF, sizeof output_block);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    read_options(argc, argv);
    // No criterion is in force: the matcher only reads the lines.
    selection = default_selection;
    int status = argc > 1 ? 0 : check_file(virus_list_name);
    for (int index = 1; index < argc; ++index)
        status = std::max(status, check_file(argv[index]));
    finish(status);
}
