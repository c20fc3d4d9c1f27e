// kordane-check: tells the keeper of a virus list, line by line, what
// kordane will skip, cut, misread or never reach in it. The options are
// read first, then each file is checked in turn; a file that cannot be read
// does not stop the others.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/records.h"
#include "check/finding_kinds.h"
#include "check/findings.h"
#include "check/fix_marker.h"
#include "check/list_check.h"
#include "check/list_fix.h"
#include "list/virus_list.h"
#include "platform/platform.h"

static const char usage_text[] =
    "usage: kordane-check [-q] [--fix | --diff] [-f FORMAT] [--select=NAME[,NAME...]]\n"
    "                     [--ignore=NAME[,NAME...]] [--severity=error] [--statistics]\n"
    "                     [--exit-zero] [--color=WHEN] [--stdin-filename=NAME]\n"
    "                     [--] [FILE ...]\n"
    "       kordane-check --explain [NAME] | --help | --version\n"
    "Checks each virus list FILE (kordane.txt when none is named, - for standard\n"
    "input) and names, as FILE:LINE[:COLUMN]: error: message [name], every line\n"
    "that kordane will skip, cut, misread or never reach; as a warning, a line it\n"
    "reads as most likely meant although the text is doubtful.\n"
    "  -q                 leave out the summary of each file\n"
    "  -f, --output-format=FORMAT\n"
    "                     text (the default), json, sarif or github\n"
    "  --select=NAME,...  show only the findings of these names\n"
    "  --ignore=NAME,...  leave out the findings of these names\n"
    "  --severity=error   leave out the warnings\n"
    "  --statistics       count the findings of each name in their place\n"
    "  --exit-zero        status 0 with findings too, still 2 for trouble\n"
    "  --color=WHEN       colour the text: auto (on a terminal), always or never\n"
    "  --stdin-filename=NAME\n"
    "                     the name of standard input in the findings\n"
    "  --explain [NAME]   what the finding NAME means and what to write instead;\n"
    "                     without NAME, every name with its one-line text\n"
    "  --diff             show as a diff what --fix would mend, and change nothing\n"
    "  --fix              mend in place what has one reading, then name what is left\n"
    "Status: 0 no finding, 1 findings, 2 a file could not be read; with --diff,\n"
    "0 nothing to mend, 1 a mend shown, 2 trouble.\n";

static char output_block[1 << 16];

// --diff shows the mends and changes nothing, with --fix as well.
enum RunMode { run_check, run_fix, run_diff };
static RunMode run_mode = run_check;

// The choices of the options that take effect once all are read.
struct RunChoices {
    const FindingFormat* format;
    bool statistics;
    bool exit_zero;
    ColourChoice colour;
};
static RunChoices choices{&text_format, false, false, ColourChoice::on_terminal};

// The words of the command line that name files, and whether `--` ended
// the options.
struct FileWords {
    char** words;
    int count;
};

[[noreturn]] static void finish(int status)
{
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fputs("kordane-check: cannot write the findings\n", stderr);
        status = 2;
    }
    hold_lone_console();
    std::exit(status);
}

[[noreturn]] static void refuse(const char* what, const char* word)
{
    std::fprintf(stderr, "kordane-check: %s '%s'\n%s", what, word, usage_text);
    finish(2);
}

static const FindingKindEntry& named_kind(const char* name, std::size_t length)
{
    const FindingKindEntry* entry = find_finding_kind(name, length);
    if (entry == nullptr) {
        char word[64];
        std::snprintf(word, sizeof word, "%.*s", static_cast<int>(length), name);
        refuse("unknown finding name", word);
    }
    return *entry;
}

// Each name of a comma-separated list, given to `take`.
static void take_names(const char* names, void (*take)(FindingKind kind))
{
    for (;;) {
        const char* comma = std::strchr(names, ',');
        std::size_t length = comma == nullptr ? std::strlen(names) : std::size_t(comma - names);
        take(named_kind(names, length).kind);
        if (comma == nullptr)
            return;
        names = comma + 1;
    }
}

static void choose_format(const char* word)
{
    choices.format = find_finding_format(word);
    if (choices.format == nullptr)
        refuse("unknown output format", word);
}

static void choose_colour_word(const char* word)
{
    if (std::strcmp(word, "auto") == 0)
        choices.colour = ColourChoice::on_terminal;
    else if (std::strcmp(word, "always") == 0)
        choices.colour = ColourChoice::always;
    else if (std::strcmp(word, "never") == 0)
        choices.colour = ColourChoice::never;
    else
        refuse("unknown color", word);
}

static void choose_severity(const char* word)
{
    if (std::strcmp(word, "error") == 0)
        set_least_severity(Severity::error);
    else if (std::strcmp(word, "warning") == 0)
        set_least_severity(Severity::warning);
    else
        refuse("unknown severity", word);
}

[[noreturn]] static void explain(const char* name)
{
    static char explanation[2048];
    const FindingKindEntry& entry = named_kind(name, std::strlen(name));
    int length = explain_finding_kind(entry, explanation, sizeof explanation);
    std::fwrite(explanation, 1, static_cast<std::size_t>(length), stdout);
    finish(0);
}

// Every name with the manual's line for it, the lines aligned.
[[noreturn]] static void explain_all()
{
    int width = 0;
    for (const FindingKindEntry& entry : finding_kinds)
        width = std::max(width, static_cast<int>(std::strlen(entry.name)));
    for (const FindingKindEntry& entry : finding_kinds)
        std::printf("%-*s  %s\n", width, entry.name, entry.summary);
    finish(0);
}

// The value of `--name=VALUE`, or of `--name VALUE` from the next word.
static const char* option_value(int argc, char** argv, int* index, const char* name)
{
    const char* word = argv[*index];
    std::size_t length = std::strlen(name);
    if (std::strncmp(word, name, length) != 0)
        return nullptr;
    if (word[length] == '=')
        return word + length + 1;
    if (word[length] != '\0')
        return nullptr;
    if (*index + 1 >= argc)
        refuse("missing value for", name);
    return argv[++*index];
}

static bool take_option(int argc, char** argv, int* index)
{
    const char* word = argv[*index];
    const char* value = nullptr;
    if (std::strcmp(word, "-h") == 0 || std::strcmp(word, "--help") == 0) {
        std::fputs(usage_text, stdout);
        finish(0);
    }
    if (std::strcmp(word, "--version") == 0) {
        std::puts("kordane-check " KORDANE_VERSION);
        finish(0);
    }
    // --explain as the last word has no name to take.
    if (std::strcmp(word, "--explain") == 0 && *index + 1 == argc)
        explain_all();
    // -fFORMAT, the value glued to the short option as getopt takes it.
    if (std::strncmp(word, "-f", 2) == 0 && word[2] != '\0') {
        choose_format(word + 2);
        return true;
    }
    if (std::strcmp(word, "-q") == 0)
        set_quiet();
    else if (std::strcmp(word, "--statistics") == 0)
        choices.statistics = true;
    else if (std::strcmp(word, "--exit-zero") == 0)
        choices.exit_zero = true;
    else if (std::strcmp(word, "--fix") == 0)
        run_mode = run_mode == run_diff ? run_diff : run_fix;
    else if (std::strcmp(word, "--diff") == 0)
        run_mode = run_diff;
    else if ((value = option_value(argc, argv, index, "--ignore")) != nullptr)
        take_names(value, ignore_finding_kind);
    else if ((value = option_value(argc, argv, index, "--select")) != nullptr)
        take_names(value, select_finding_kind);
    else if ((value = option_value(argc, argv, index, "--output-format")) != nullptr ||
        (value = option_value(argc, argv, index, "-f")) != nullptr)
        choose_format(value);
    else if ((value = option_value(argc, argv, index, "--color")) != nullptr)
        choose_colour_word(value);
    else if ((value = option_value(argc, argv, index, "--stdin-filename")) != nullptr)
        name_standard_input(value);
    else if ((value = option_value(argc, argv, index, "--severity")) != nullptr)
        choose_severity(value);
    else if ((value = option_value(argc, argv, index, "--explain")) != nullptr)
        explain(value);
    else
        return false;
    return true;
}

// Every word that begins with a hyphen is an option, wherever it stands,
// up to a `--`; a lone `-` is standard input. The file words are gathered
// to the front of argv, in their order.
static FileWords read_options(int argc, char** argv)
{
    FileWords files{argv + 1, 0};
    bool options_ended = false;
    for (int index = 1; index < argc; ++index) {
        char* word = argv[index];
        if (!options_ended && std::strcmp(word, "--") == 0) {
            options_ended = true;
            continue;
        }
        if (options_ended || word[0] != '-' || word[1] == '\0') {
            files.words[files.count++] = word;
            continue;
        }
        if (!take_option(argc, argv, &index))
            refuse("unknown option", word);
    }
    return files;
}

// A file that is also the standard output would take in its own findings,
// its own diff or a second, mended copy of itself: it is refused before
// anything of it is written, and so is a standard input read from it.
static bool refused_as_output(const char* file_name)
{
    if (std::strcmp(file_name, "-") == 0) {
        bool is_output = is_standard_output(stdin);
        if (is_output)
            std::fputs("kordane-check: '-' is also the standard output: not checked\n", stderr);
        return is_output;
    }
    std::FILE* file = open_regular_file(file_name);
    bool is_output = file != nullptr && is_standard_output(file);
    if (file != nullptr)
        std::fclose(file);
    if (is_output)
        std::fprintf(
            stderr, "kordane-check: '%s' is also the standard output: not checked\n", file_name);
    return is_output;
}

// --statistics counts in the place of any format; NO_COLOR, set and not
// empty, keeps colour off unless --color=always asks for it.
static void apply_choices()
{
    set_finding_format(choices.statistics ? &statistics_format : choices.format);
    const char* no_colour = std::getenv("NO_COLOR");
    bool colour_refused = no_colour != nullptr && no_colour[0] != '\0';
    if (choices.colour == ColourChoice::on_terminal && colour_refused)
        choices.colour = ColourChoice::never;
    choose_colour(choices.colour);
}

static int run_on(const char* file_name)
{
    if (refused_as_output(file_name))
        return 2;
    if (run_mode == run_check)
        return check_list(file_name);
    return fix_list(
        file_name, run_mode == run_diff ? fix_show_diff : fix_in_place, allowed_mends());
}

int main(int argc, char** argv)
{
    take_closed_standard_descriptors();
    if (!is_terminal(stdout))
        std::setvbuf(stdout, output_block, _IOFBF, sizeof output_block);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    FileWords files = read_options(argc, argv);
    apply_choices();
    // No criterion is in force: the matcher only reads the lines.
    selection = default_selection;
    mark_mended_findings(fix_would_mend, settle_empty_line_stop, mended_judged_line);
    int status = files.count > 0 ? 0 : run_on(virus_list_name);
    // Findings that could not be written end the run: the files behind
    // would be checked for no one (a reader that went away, as under
    // SIGPIPE ignored, or a full disk).
    for (int index = 0; index < files.count && !std::ferror(stdout); ++index)
        status = std::max(status, run_on(files.words[index]));
    // A diff is the whole output: no findings are printed beside it.
    if (run_mode != run_diff)
        end_findings();
    finish(choices.exit_zero && status == 1 ? 0 : status);
}
