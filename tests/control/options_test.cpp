// The command-line parser: one table of command lines against the option
// echo, the recorded selection and the outcome. The usage screen ends the
// process, so each case runs in a child with standard input on /dev/null;
// its two streams and the selection it recorded come back through files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "base/records.h"
#include "control/options.h"
#include "support/captured_stdout.h"

namespace {

const char usage_text[] = "Usage:\n\tkordane [+|- BPDFLO123456789A] [-s<Size_code> [Size]] [nl]\n"
                          "\n"
                          "          '+' for the characterisic to be true\n"
                          "          '-' for the characterisic to be false\n"
                          "\n"
                          "Options:\n"
                          "\tB - Corrupts or overwrites the boot sector\n"
                          "\tP - Corrupts program or overlay files\n"
                          "\tD - Corrupts data files\n"
                          "\tF - Formats or overwrites all/part of disk\n"
                          "\tL - Directly or indirectly corrupts file linkage\n"
                          "\tO - Affects system run-time operation\n"
                          "\t1 - Virus Uses STEALTH Techniques\n"
                          "\t2 - Virus Uses Self-Encryption\n"
                          "\t3 - Virus Installs Self in Memory\n"
                          "\t4 - Infects COMMAND.COM\n"
                          "\t5 - Infects COM files\n"
                          "\t6 - Infects EXE Files\n"
                          "\t7 - Infects Overlay Files\n"
                          "\t8 - Infects Floppy Diskette Boot\n"
                          "\t9 - Infects Fixed Disk Boot Sector\n"
                          "\tA - Infects Fixed Disk Partition Table (MBR)\n"
                          "\n"
                          "Size codes:\n"
                          "\t-s<code><size>, where code = logical operator { lt, le, eq, ge, gt }\n"
                          "\t\t\t      size = comparison length\n"
                          "\t-so = show only overwriting viruses\n"
                          "\t-sv = show only varied length viruses\n"
                          "\t-ss = show only spawning viruses\n"
                          "\n"
                          "Parameters:\n"
                          "\tnl = do not display an option legend\n"
                          "\n"
                          "\n"
                          "\n"
                          "For example: type 'kordane -slt1000 +2' to display viruses\n"
                          "\t     that are less than 1000 bytes and use self-encryption\n";

const char separator[] =
    "-------------------------------------------------------------------------\n";

constexpr int returned = -1;

struct OptionCase {
    const char* words;   // after the program's name, split at blanks
    std::string echo;    // after "Program options:", before the separator or the usage text
    int kind;            // returned, or the usage kind shown
    const char* named;   // what the usage message names
    const char* fields;  // on return: required excluded filters mode limit legend
};

// Echo lines, as the parser prints them.
std::string size_line(const char* op, const char* number)
{
    return std::string("\t+s - Match virus size ") + op + " " + number + " bytes\n";
}

std::string flag(char sign, const char* row)
{
    return std::string("\t") + sign + row + (sign == '+' ? " - true\n" : " - false\n");
}

const char row_b[] = "B - Corrupts or overwrites the boot sector";
const char row_p[] = "P - Corrupts program or overlay files";
const char row_1[] = "1 - Virus Uses STEALTH Techniques";
const char row_2[] = "2 - Virus Uses Self-Encryption";
const char row_9[] = "9 - Infects Fixed Disk Boot Sector";
const char row_a[] = "A - Infects Fixed Disk Partition Table (MBR)";
const std::string overwriting = "\tmatch all overwriting viruses\n";

const OptionCase option_cases[] = {
    // No word: the usage screen alone, not even "Program options:".
    {"", "", 0, "", ""},

    // A comparison takes its number from the fifth character of a longer
    // word, from the next word otherwise; at most and at least are echoed
    // as typed and stored as less than and greater than.
    {"-slt1000 +2", size_line("<", "1000") + flag('+', row_2), returned, "",
        "0 0 2122222222 1 1000 1"},
    {"-sle 10", size_line("<=", "10"), returned, "", "0 0 2222222222 1 11 1"},
    {"-sge0", size_line(">=", "0"), returned, "", "0 0 2222222222 5 -1 1"},
    {"-sl10", size_line("<", "0"), returned, "", "0 0 2222222222 1 0 1"},
    {"-se100", size_line("=", "0"), returned, "", "0 0 2222222222 3 0 1"},
    {"-sl5 +2", size_line("<", "2"), returned, "", "0 0 2222222222 1 2 1"},
    {"-sg 7 +b", size_line(">", "7") + flag('+', row_b), returned, "", "1 0 2222222222 5 7 1"},
    {"-seq5", size_line("=", "5"), returned, "", "0 0 2222222222 3 5 1"},
    {"-sgt5", size_line(">", "5"), returned, "", "0 0 2222222222 5 5 1"},
    {"-sge5", size_line(">=", "5"), returned, "", "0 0 2222222222 5 4 1"},
    {"-sle5", size_line("<=", "5"), returned, "", "0 0 2222222222 1 6 1"},
    {"-slt abc", size_line("<", "0"), returned, "", "0 0 2222222222 1 0 1"},
    {"-slt12xyz", size_line("<", "12"), returned, "", "0 0 2222222222 1 12 1"},
    {"-slt +7", size_line("<", "7"), returned, "", "0 0 2222222222 1 7 1"},
    // The largest limit: mode 1 with the lowest limit stands for "any size".
    {"-sle2147483647", size_line("<=", "2147483647"), returned, "",
        "0 0 2222222222 1 -2147483648 1"},

    // Size codes are lower-cased first, either sign reads +s.
    {"-sLT100", size_line("<", "100"), returned, "", "0 0 2222222222 1 100 1"},
    {"+slt5", size_line("<", "5"), returned, "", "0 0 2222222222 1 5 1"},
    {"-sX5", "", 1, "-sx5", ""},
    {"-s", "", 1, "-s", ""},
    {"+s", "", 1, "+s", ""},
    {"-Slt5", "", 2, "S", ""},

    // A missing or negative number.
    {"-slt", "", 1, "-slt", ""},
    {"-sle", "", 1, "-sle", ""},
    {"-slt -5", "", 1, "-5", ""},
    {"-slt2147483648", "", 1, "-slt2147483648", ""},
    {"-slt-1", "", 1, "-slt-1", ""},

    // Kind-only size codes take no number; the last size code wins, and
    // only comparisons set the limit.
    {"-sc", "\tmatch all companion viruses\n", returned, "", "0 0 2222222222 -5 0 1"},
    {"-ss", "\tmatch all spawning viruses\n", returned, "", "0 0 2222222222 -4 0 1"},
    {"-sv", "\tmatch all variable length viruses\n", returned, "", "0 0 2222222222 -2 0 1"},
    {"-so", overwriting, returned, "", "0 0 2222222222 -1 0 1"},
    {"-so1000", overwriting, returned, "", "0 0 2222222222 -1 0 1"},
    {"-so 100", overwriting, 3, "100", ""},
    {"-so -slt100", overwriting + size_line("<", "100"), returned, "", "0 0 2222222222 1 100 1"},
    {"-slt5 -so", size_line("<", "5") + overwriting, returned, "", "0 0 2222222222 -1 5 1"},

    // Flag words: each character is echoed as it is recognised, in either
    // case; damage letters accumulate, the last mention of a column wins.
    {"+bp2", flag('+', row_b) + flag('+', row_p) + flag('+', row_2), returned, "",
        "3 0 2122222222 0 0 1"},
    {"+BP2", flag('+', row_b) + flag('+', row_p) + flag('+', row_2), returned, "",
        "3 0 2122222222 0 0 1"},
    {"-bPdFlO",
        flag('-', row_b) + flag('-', row_p) + flag('-', "D - Corrupts data files") +
            flag('-', "F - Formats or overwrites all/part of disk") +
            flag('-', "L - Directly or indirectly corrupts file linkage") +
            flag('-', "O - Affects system run-time operation"),
        returned, "", "0 63 2222222222 0 0 1"},
    {"+1a -A9", flag('+', row_1) + flag('+', row_a) + flag('-', row_a) + flag('-', row_9), returned,
        "", "0 0 1222222200 0 0 1"},
    {"+b -b", flag('+', row_b) + flag('-', row_b), returned, "", "1 1 2222222222 0 0 1"},
    {"+2 -2", flag('+', row_2) + flag('-', row_2), returned, "", "0 0 2022222222 0 0 1"},
    {"+", "", returned, "", "0 0 2222222222 0 0 1"},
    {"-", "", returned, "", "0 0 2222222222 0 0 1"},

    // An unknown flag character names itself; earlier echo lines stay.
    {"+bx", flag('+', row_b), 2, "x", ""},
    {"-0", "", 2, "0", ""},
    {"+bs", flag('+', row_b), 2, "s", ""},
    {"+\xE9", "", 2, "\xE9", ""},

    // h and the question mark ask for the screen, without a message.
    {"-h", "", 0, "", ""},
    {"+?", "", 0, "", ""},
    {"-bH +2", flag('-', row_b), 0, "", ""},

    // Parameters: nl exactly, or any word beginning with nol.
    {"nl", "", returned, "", "0 0 2222222222 0 0 0"},
    {"nol", "", returned, "", "0 0 2222222222 0 0 0"},
    {"nolegend nl", "", returned, "", "0 0 2222222222 0 0 0"},
    {"NL", "", 3, "NL", ""},
    {"Nl", "", 3, "Nl", ""},
    {"no", "", 3, "no", ""},
    {"nlx", "", 3, "nlx", ""},
    {"wrong +2", "", 3, "wrong", ""},
    {"+2 wrong", flag('+', row_2), 3, "wrong", ""},
};

std::string usage_message(int kind, const char* named)
{
    switch (kind) {
    case 1:
        return std::string("\tInvalid virus size usage: '") + named + "'\n\n";
    case 2:
        return std::string("\tInvalid option/flag: ") + named[0] + "\n\n";
    case 3:
        return std::string("\tInvalid option: '") + named + "'\n\n";
    default:
        return "";
    }
}

std::string describe_selection()
{
    std::ostringstream text;
    text << selection.required_damage << ' ' << selection.excluded_damage << ' ';
    for (CharacteristicFilter filter : selection.characteristic_filter)
        text << static_cast<int>(filter);
    text << ' ' << selection.size_mode << ' ' << selection.size_limit << ' '
         << static_cast<int>(selection.show_legend);
    return text.str();
}

struct Outcome {
    std::string out;
    std::string err;
    std::string fields;
    int status;
};

// Parses the words in a child, from the default selection.
Outcome parse_in_child(const char* line)
{
    std::vector<std::string> words = {"kordane"};
    std::istringstream split(line);
    for (std::string word; split >> word;)
        words.push_back(word);
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(&word[0]);

    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    std::FILE* fields = std::tmpfile();
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        alarm(10);
        dup2(open("/dev/null", O_RDONLY), STDIN_FILENO);
        dup2(fileno(out), STDOUT_FILENO);
        dup2(fileno(err), STDERR_FILENO);
        selection = default_selection;
        parse_options(static_cast<int>(argv.size()), argv.data());
        std::fflush(stdout);
        std::fputs(describe_selection().c_str(), fields);
        std::fflush(fields);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return {read_back(out), read_back(err), read_back(fields),
        WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
}

TEST(ParseOptions, EchoesRecordsOrShowsUsage)
{
    for (const OptionCase& c : option_cases) {
        Outcome outcome = parse_in_child(c.words);
        std::string out = *c.words == '\0' ? "" : "Program options:\n";
        out += c.echo;
        if (c.kind == returned) {
            EXPECT_EQ(out + separator, outcome.out) << "words: " << c.words;
            EXPECT_EQ("", outcome.err) << "words: " << c.words;
            EXPECT_EQ(c.fields, outcome.fields) << "words: " << c.words;
            EXPECT_EQ(0, outcome.status) << "words: " << c.words;
        } else {
            EXPECT_EQ(out + usage_text, outcome.out) << "words: " << c.words;
            // Captured output is no terminal: no pause, and no prompt.
            EXPECT_EQ(usage_message(c.kind, c.named), outcome.err) << "words: " << c.words;
            EXPECT_EQ("", outcome.fields) << "words: " << c.words;
            EXPECT_EQ(1, outcome.status) << "words: " << c.words;
        }
    }
}

}  // namespace
