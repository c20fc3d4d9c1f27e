// The damage area: everything behind the size token to the line's end.
// Every capital B, P, D, F, L or O in it is a damage letter, inside words
// too, and no lower-case letter is one. The damage letters' word is the
// first word of the area.
#include <cstdio>

#include "check/judged_line.h"
#include "list/matcher.h"
#include "list/virus_list.h"

constexpr const char* damage_letter_order = "BPDFLO";

struct Word {
    int start;
    int length;
};

static bool is_word_end(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\0';
}

// The next word at or behind `from`; its length is 0 at the line's end.
static Word next_word(int from)
{
    while (from < line_length && is_word_end(line_buffer[from]))
        ++from;
    int end = from;
    while (end < line_length && !is_word_end(line_buffer[end]))
        ++end;
    return Word{from, end - from};
}

static bool is_small_damage_letter(char c)
{
    return c >= 'a' && c <= 'z' && damage_letter_bit(static_cast<char>(c - 'a' + 'A')) != 0;
}

// A word of damage letters alone, in either case.
static bool is_damage_letters_word(Word word)
{
    for (int at = word.start; at < word.start + word.length; ++at) {
        char c = line_buffer[at];
        if (damage_letter_bit(c) == 0 && !is_small_damage_letter(c))
            return false;
    }
    return word.length > 0;
}

static DamageMask capitals_of(Word word)
{
    return read_damage(line_buffer + word.start - 1, line_buffer + word.start + word.length);
}

// The lower-case letter that most likely is a damage letter written small:
// one in the damage letters' word, or one standing alone.
static int small_letter_at(Word word, bool first)
{
    if (word.length == 1 && is_small_damage_letter(line_buffer[word.start]))
        return word.start;
    if (!first || !is_damage_letters_word(word))
        return -1;
    for (int at = word.start; at < word.start + word.length; ++at) {
        if (is_small_damage_letter(line_buffer[at]))
            return at;
    }
    return -1;
}

static void check_lower_case(int area)
{
    int first = -1;
    Word first_word{};
    int others = 0;
    bool first_of_area = true;
    for (Word word = next_word(area); word.length > 0;
         word = next_word(word.start + word.length), first_of_area = false) {
        int at = small_letter_at(word, first_of_area);
        if (at < 0)
            continue;
        if (first < 0) {
            first = at;
            first_word = word;
        } else {
            ++others;
        }
    }
    if (first < 0)
        return;
    char more[48] = "";
    if (others > 0)
        std::snprintf(more, sizeof more, " (and %d more)", others);
    if (first_word.length == 1)
        report_at(finding_damage_lower_case, first,
            "'%c' is not a damage letter, only capitals count%s", line_buffer[first], more);
    else
        report_at(finding_damage_lower_case, first,
            "'%c' of %.*s is not a damage letter, only capitals count: kordane reads %.*s as "
            "the letters in capitals alone%s",
            line_buffer[first], first_word.length, line_buffer + first_word.start,
            first_word.length, line_buffer + first_word.start, more);
}

static int name_letters(char* text, std::size_t room, DamageMask letters)
{
    int left = __builtin_popcount(letters);
    int used = 0;
    for (const char* letter = damage_letter_order; *letter != '\0'; ++letter) {
        if ((letters & damage_letter_bit(*letter)) == 0)
            continue;
        --left;
        const char* joint = left == 0 ? "" : left == 1 ? " and " : ", ";
        used += std::snprintf(
            text + used, room - static_cast<std::size_t>(used), "%c%s", *letter, joint);
    }
    return used;
}

// Capitals in a remark count as damage letters: the words that add letters
// the damage letters' words do not give, each with what it adds.
static void check_damage_in_words(int area)
{
    DamageMask given = 0;
    for (Word word = next_word(area); word.length > 0; word = next_word(word.start + word.length)) {
        if (is_damage_letters_word(word))
            given = static_cast<DamageMask>(given | capitals_of(word));
    }
    char text[240];
    int used = 0;
    int first = -1;
    int words = 0;
    for (Word word = next_word(area); word.length > 0; word = next_word(word.start + word.length)) {
        DamageMask added = static_cast<DamageMask>(capitals_of(word) & ~given);
        if (is_damage_letters_word(word) || added == 0)
            continue;
        given = static_cast<DamageMask>(given | added);
        if (++words > 3)
            continue;
        if (first < 0)
            first = word.start;
        std::size_t room = sizeof text - static_cast<std::size_t>(used);
        used += std::snprintf(text + used, room, "%s%s adds ", words == 1 ? "" : ", ",
            quote_bytes(line_buffer + word.start, word.length).text);
        used += name_letters(text + used, sizeof text - static_cast<std::size_t>(used), added);
    }
    if (first < 0)
        return;
    char more[48] = "";
    if (words > 3)
        std::snprintf(more, sizeof more, " (and %d more words)", words - 3);
    report_at(finding_damage_in_words, first,
        "kordane counts every capital B, P, D, F, L or O behind the size as a damage letter: "
        "%s%s",
        text, more);
}

void check_damage(int area)
{
    check_lower_case(area);
    check_damage_in_words(area);
}
