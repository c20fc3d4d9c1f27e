// The damage area: everything behind the size token to the line's end.
// Every capital B, P, D, F, L or O in it is a damage letter, inside words
// too, and no lower-case letter is one. The damage letters' word is the
// first word of the area.
#include <cstdint>
#include <cstdio>

#include "check/judged_line.h"
#include "check/keeper_view.h"
#include "list/matcher.h"
#include "list/virus_list.h"

struct Word {
    int start;
    int length;
};

// What parts the words of the damage area as a keeper reads them: blanks,
// commas and full stops (P,D and PDF. are those letters), and a no-break
// space, of one byte in a code page or of two or three in UTF-8. The bytes
// it takes at `at`, 0 for none.
// Whether the line is UTF-8, asked only of a line that holds byte A0h:
// -1 until asked.
static int utf8_line;

static bool lone_no_break_space()
{
    if (utf8_line < 0)
        utf8_line = is_utf8_line(line_buffer, line_length) ? 1 : 0;
    return utf8_line == 0;
}

static int separator_at(int at)
{
    auto c = static_cast<unsigned char>(line_buffer[at]);
    if (c == ' ' || c == '\t' || c == '\n' || c == '\0' || c == ',' || c == '.' ||
        (c == 0xA0 && lone_no_break_space()))
        return 1;
    auto next = static_cast<unsigned char>(at + 1 < line_length ? line_buffer[at + 1] : 0);
    if (c == 0xC2 && next == 0xA0)
        return 2;
    bool narrow = c == 0xE2 && next == 0x80 && at + 2 < line_length &&
        static_cast<unsigned char>(line_buffer[at + 2]) == 0xAF;
    return narrow ? 3 : 0;
}

// The next word at or behind `from`; its length is 0 at the line's end.
static Word next_word(int from)
{
    int skip;
    while (from < line_length && (skip = separator_at(from)) > 0)
        from += skip;
    int end = from;
    while (end < line_length && separator_at(end) == 0)
        ++end;
    return Word{from, end - from};
}

// Letters that look like capital damage letters and are none: full-width
// forms, and Greek and Cyrillic capitals.
struct Lookalike {
    std::uint32_t code_point;
    char letter;
};
constexpr Lookalike lookalikes[] = {
    {0x0392, 'B'},
    {0x039F, 'O'},
    {0x03A1, 'P'},
    {0x0412, 'B'},
    {0x041E, 'O'},
    {0x0420, 'P'},
    {0xFF22, 'B'},
    {0xFF24, 'D'},
    {0xFF26, 'F'},
    {0xFF2C, 'L'},
    {0xFF2F, 'O'},
    {0xFF30, 'P'},
};

// The damage letter that the UTF-8 letter at `at` looks like, with its
// length, or a letter of 0.
static Lookalike lookalike_at(int at, int* length)
{
    Letter letter = letter_at(line_buffer + at, line_length - at);
    *length = letter.length;
    for (const Lookalike& alike : lookalikes) {
        if (letter.length > 1 && alike.code_point == letter.code_point)
            return alike;
    }
    return Lookalike{0, 0};
}

static bool is_small_damage_letter(char c)
{
    return c >= 'a' && c <= 'z' && damage_letter_bit(static_cast<char>(c - 'a' + 'A')) != 0;
}

// What one word of the damage area holds.
struct WordLetters {
    DamageMask capitals;
    DamageMask lookalikes;  // the letters that other letters look like
    bool letters_only;      // damage letters alone, in either case, or their lookalikes
    int first_small;        // the first lower-case damage letter, or -1
    int first_lookalike;    // or -1
};

static WordLetters letters_of(Word word)
{
    WordLetters letters{0, 0, true, -1, -1};
    for (int at = word.start; at < word.start + word.length;) {
        char c = line_buffer[at];
        int length = 1;
        Lookalike alike =
            static_cast<unsigned char>(c) >= 0xC0 ? lookalike_at(at, &length) : Lookalike{0, 0};
        DamageMask bit = damage_letter_bit(c);
        bool small = bit == 0 && is_small_damage_letter(c);
        letters.capitals = static_cast<DamageMask>(letters.capitals | bit);
        letters.lookalikes = static_cast<DamageMask>(
            letters.lookalikes | (alike.letter != 0 ? damage_letter_bit(alike.letter) : 0));
        letters.letters_only = letters.letters_only && (bit != 0 || small || alike.letter != 0);
        if (small && letters.first_small < 0)
            letters.first_small = at;
        if (alike.letter != 0 && letters.first_lookalike < 0)
            letters.first_lookalike = at;
        at += length;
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
    Word lookalike_word;  // the first word of damage letters with lookalikes among them
    int lookalike_at;
    DamageMask lookalikes;
};

// A lower-case letter most likely is a damage letter written small when it
// stands in the damage letters' word, the area's first, or alone.
// In the remarks, a word with lower-case letters among its capitals, as
// Bob or Polo, is a word, though made of damage letters only.
static void note_word(DamageArea* area, Word word, bool first_of_area)
{
    WordLetters letters = letters_of(word);
    if (letters.letters_only && !first_of_area && letters.capitals != 0 && letters.first_small >= 0)
        letters.letters_only = false;
    if (letters.letters_only && letters.first_lookalike >= 0 && area->lookalike_at < 0) {
        area->lookalike_at = letters.first_lookalike;
        area->lookalike_word = word;
        area->lookalikes = letters.lookalikes;
    }
    if (letters.letters_only)
        area->given = static_cast<DamageMask>(area->given | letters.capitals);
    else if (letters.capitals != 0 && area->remark_count < named_words) {
        area->remarks[area->remark_count] = word;
        area->remark_capitals[area->remark_count++] = letters.capitals;
    }
    bool small = letters.first_small >= 0 && letters.letters_only && letters.first_lookalike < 0 &&
        (first_of_area || word.length == 1);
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

// Lookalikes of damage letters among them: what kordane counts of the
// word, and what it seems to say.
static void report_lookalikes(const DamageArea& area)
{
    if (area.lookalike_at < 0)
        return;
    Word word = area.lookalike_word;
    DamageMask counted = letters_of(word).capitals;
    report_at(finding_damage_lookalike, area.lookalike_at,
        "%s holds letters that look like the damage letter%s %s but are other letters: kordane "
        "counts %s%s",
        quote_bytes(line_buffer + word.start, word.length).text,
        (area.lookalikes & (area.lookalikes - 1)) == 0 ? "" : "s",
        name_damage_letters(area.lookalikes).text, counted == 0 ? "none of them" : "only ",
        counted == 0 ? "" : name_damage_letters(counted).text);
}

// Nearly every damage area holds capital damage letters, blanks, commas
// and full stops alone: each of its words gives its letters, and nothing
// is to be named.
static bool holds_damage_letters_alone(int from)
{
    for (int at = from; at < line_length; ++at) {
        char c = line_buffer[at];
        bool separator = c == ' ' || c == '\t' || c == '\n' || c == '\0' || c == ',' || c == '.';
        if (!separator && damage_letter_bit(c) == 0)
            return false;
    }
    return true;
}

void check_damage(int from)
{
    if (holds_damage_letters_alone(from))
        return;
    DamageArea area{};
    area.small_at = -1;
    area.lookalike_at = -1;
    utf8_line = -1;
    bool first_of_area = true;
    for (Word word = next_word(from); word.length > 0; word = next_word(word.start + word.length)) {
        note_word(&area, word, first_of_area);
        first_of_area = false;
    }
    report_lower_case(area);
    report_damage_in_words(area);
    report_lookalikes(area);
}
