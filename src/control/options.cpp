// Three kinds of word, told apart by their first two characters: a size code
// (+s or -s), a flag word (+ or - and anything else) and a parameter (nl, or
// any word beginning with nol). Size codes are lower-cased in place. --help
// and --version, alone on the line, are answered before the list is opened.
#include "control/options.h"

#include <cstdio>
#include <cstring>

#include "base/text.h"
#include "control/screen.h"
#include "control/usage.h"

// The flag characters, folded, at the index of their legend row less one:
// B P D F L O, then the characteristics 1 to 9 and A.
constexpr char flag_letters[] = "bpdflo123456789a";
static_assert(sizeof flag_letters == legend_row_count, "one flag for each legend row");

static void print_flag_echo(int legend_row, char sign)
{
    print_screen_format(
        stdout, "\t%c%s - %s\n", sign, legend_table[legend_row], sign == '+' ? "true" : "false");
}

void note_damage_option(DamageMask mask, int legend_row, char sign)
{
    if (sign == '+')
        selection.required_damage |= mask;
    else
        selection.excluded_damage |= mask;
    print_flag_echo(legend_row, sign);
}

void note_characteristic_option(int column, int legend_row, char sign)
{
    selection.characteristic_filter[column - 1] = sign == '+' ? filter_present : filter_absent;
    print_flag_echo(legend_row, sign);
}

static void note_flag_word(char* word)
{
    char sign = word[0];
    for (char* flag = word + 1; *flag != '\0'; ++flag) {
        char folded = fold_case(*flag);
        if (folded == 'h' || folded == '?')
            show_usage(usage_plain, nullptr);
        const char* found = std::strchr(flag_letters, folded);
        if (found == nullptr)
            show_usage(usage_bad_flag, flag);
        int legend_row = static_cast<int>(found - flag_letters) + 1;
        if (legend_row < first_characteristic_row)
            note_damage_option(static_cast<DamageMask>(1u << (legend_row - 1)), legend_row, sign);
        else
            note_characteristic_option(legend_row - first_characteristic_row + 1, legend_row, sign);
    }
}

// The mode a size code names by its third and fourth characters, or none.
static SizeMode size_code_mode(const char* word)
{
    switch (word[2]) {
    case 'c':
        return size_mode_companion;
    case 'o':
        return size_mode_overwrites;
    case 's':
        return size_mode_spawning;
    case 'v':
        return size_mode_varies;
    case 'e':
        return size_mode_equal;
    case 'l':
        return word[3] == 'e' ? size_mode_at_most : size_mode_less;
    case 'g':
        return word[3] == 'e' ? size_mode_at_least : size_mode_greater;
    default:
        return size_mode_none;
    }
}

static const char* kind_only_echo(SizeMode mode)
{
    switch (mode) {
    case size_mode_companion:
        return "\tmatch all companion viruses\n";
    case size_mode_overwrites:
        return "\tmatch all overwriting viruses\n";
    case size_mode_spawning:
        return "\tmatch all spawning viruses\n";
    default:
        return "\tmatch all variable length viruses\n";
    }
}

// Stores the comparison as less than, equal or greater than: the echo keeps
// the operator and number as typed. The limit moves in unsigned arithmetic;
// at most 2147483647 thus becomes less than the lowest limit, which the
// matcher reads as admitting every size.
static void store_comparison(SizeMode mode, std::int32_t limit)
{
    auto moved = [limit](std::uint32_t by) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(limit) + by);
    };
    selection.size_mode = mode;
    selection.size_limit = limit;
    if (mode == size_mode_at_most) {
        selection.size_mode = size_mode_less;
        selection.size_limit = moved(1u);
    } else if (mode == size_mode_at_least) {
        selection.size_mode = size_mode_greater;
        selection.size_limit = moved(0u - 1u);
    }
}

// Gives the index of the last word it consumed.
static int note_size_code(int index, int count, char** words)
{
    char* word = words[index];
    for (char* c = word; *c != '\0'; ++c)
        *c = fold_case(*c);
    SizeMode mode = size_code_mode(word);
    if (mode == size_mode_none)
        show_usage(usage_bad_size, word);
    if (mode < 0) {
        selection.size_mode = mode;
        print_screen_text(stdout, kind_only_echo(mode));
        return index;
    }
    // The number begins at the fifth character of a longer word, whatever
    // the third and fourth are, and is the next word otherwise.
    const char* number_word = word;
    const char* number = word + 4;
    if (std::strlen(word) <= 4) {
        if (index + 1 >= count)
            show_usage(usage_bad_size, word);
        number_word = number = words[++index];
    }
    std::int32_t limit = decimal_value(number);
    if (limit < 0)
        show_usage(usage_bad_size, number_word);
    print_screen_format(stdout, "\t+s - Match virus size %s %ld bytes\n", operator_table[mode],
        static_cast<long>(limit));
    store_comparison(mode, limit);
    return index;
}

void answer_help_or_version(int count, char** words)
{
    if (count != 2)
        return;
    if (std::strcmp(words[1], "--help") == 0)
        show_help();
    if (std::strcmp(words[1], "--version") == 0)
        show_version();
}

void parse_options(int count, char** words)
{
    if (count <= 1)
        show_usage(usage_plain, nullptr);
    print_screen_text(stdout, "Program options:\n");
    for (int index = 1; index < count; ++index) {
        char* word = words[index];
        if (word[0] == '+' || word[0] == '-') {
            if (word[1] == 's')
                index = note_size_code(index, count, words);
            else
                note_flag_word(word);
        } else if (std::strcmp(word, "nl") == 0 || std::strncmp(word, "nol", 3) == 0) {
            selection.show_legend = 0;
        } else {
            show_usage(usage_bad_option, word);
        }
    }
    std::printf("%s\n", legend_table[0]);
}
