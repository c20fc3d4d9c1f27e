// The damage area: everything behind the size token to the line's end.
// Every capital B, P, D, F, L or O in it is a damage letter, inside words
// too, and no lower-case letter is one. The damage letters' word is the
// first word of the area.
#include <cstdio>

#include "check/judged_line.h"
#include "list/matcher.h"
#include "list/virus_list.h"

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

// What one word of the damage area holds.
struct WordLetters {
    DamageMask capitals;
    bool letters_only;  // damage letters alone, in either case
    int first_small;    // the first lower-case damage letter, or -1
};

static WordLetters letters_of(Word word)
{
    WordLetters letters{0, true, -1};
    for (int at = word.start; at < word.start + word.length; ++at) {
        char c = line_buffer[at];
        DamageMask bit = damage_letter_bit(c);
        bool small = bit == 0 && is_small_damage_letter(c);
        letters.capitals = static_cast<DamageMask>(letters.capitals | bit);
        letters.letters_only = letters.letters_only && (bit != 0 || small);
        if (small && letters.first_small < 0)
            letters.first_small = at;
    }
    return letters;
}

// The words of a remark named in a finding; more are counted.
constexpr int named_words = 3;

// What the walk over the words finds.
struct DamageArea {
    DamageMask given;  // by the words of damage letters alone
    int small_at;      // the first lower-case letter that most likely is a damage letter
    Word small_word;
    int more_small;
    Word remarks[named_words];  // words of other text that hold capitals
    DamageMask remark_capitals[named_words];
    int remark_count;
};

// A lower-case letter most likely is a damage letter written small when it
// stands in the damage letters' word, the area's first, or alone.
static void note_word(DamageArea* area, Word word, bool first_of_area)
{
    WordLetters letters = letters_of(word);
    if (letters.letters_only)
        area->given = static_cast<DamageMask>(area->given | letters.capitals);
    else if (letters.capitals != 0 && area->remark_count < named_words) {
        area->remarks[area->remark_count] = word;
        area->remark_capitals[area->remark_count++] = letters.capitals;
    }
    bool small =
        letters.first_small >= 0 && letters.letters_only && (first_of_area || word.length == 1);
    if (!small)
        return;
    if (area->small_at >= 0) {
        ++area->more_small;
        return;
    }
    area->small_at = letters.first_small;
    area->small_word = word;
}

static void report_lower_case(const DamageArea& area)
{
    if (area.small_at < 0)
        return;
    char more[48] = "";
    if (area.more_small > 0)
        std::snprintf(more, sizeof more, " (and %d more)", area.more_small);
    Word word = area.small_word;
    if (word.length == 1)
        report_at(finding_damage_lower_case, area.small_at,
            "'%c' is not a damage letter, only capitals count%s", line_buffer[area.small_at], more);
    else
        report_at(finding_damage_lower_case, area.small_at,
            "'%c' of %.*s is not a damage letter, only capitals count: kordane reads %.*s as "
            "the letters in capitals alone%s",
            line_buffer[area.small_at], word.length, line_buffer + word.start, word.length,
            line_buffer + word.start, more);
}

// Capitals in a remark count as damage letters: the words that add letters
// the words of damage letters do not give, each with what it adds.
static void report_damage_in_words(const DamageArea& area)
{
    char text[240];
    int used = 0;
    int first = -1;
    DamageMask given = area.given;
    for (int index = 0; index < area.remark_count; ++index) {
        auto added = static_cast<DamageMask>(area.remark_capitals[index] & ~given);
        if (added == 0)
            continue;
        given = static_cast<DamageMask>(given | added);
        Word word = area.remarks[index];
        if (first < 0)
            first = word.start;
        std::size_t room = sizeof text - static_cast<std::size_t>(used);
        used += std::snprintf(text + used, room, "%s%s adds ", used == 0 ? "" : ", ",
            quote_bytes(line_buffer + word.start, word.length).text);
        used += std::snprintf(text + used, sizeof text - static_cast<std::size_t>(used), "%s",
            name_damage_letters(added).text);
    }
    if (first >= 0)
        report_at(finding_damage_in_words, first,
            "kordane counts every capital B, P, D, F, L or O behind the size as a damage "
            "letter: %s",
            text);
}

void check_damage(int from)
{
    DamageArea area{};
    area.small_at = -1;
    bool first_of_area = true;
    for (Word word = next_word(from); word.length > 0; word = next_word(word.start + word.length)) {
        note_word(&area, word, first_of_area);
        first_of_area = false;
    }
    report_lower_case(area);
    report_damage_in_words(area);
}
