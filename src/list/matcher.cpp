// Scores an entry line: its ten columns, then the size token, then the
// damage letters behind it, stopping at the first criterion that fails. The
// record is completed aside and stored only once the entry has met every
// criterion, and a size is converted only when a criterion or the record
// needs it. The size digits pass through an 11-character buffer to the
// shared decimal conversion.
#include "list/matcher.h"

#include <cstring>

#include "base/records.h"
#include "base/text.h"
#include "list/size_keywords.h"
#include "list/virus_list.h"

// The damage bit of each byte of the damage area: only the six capitals
// count, their bits in the order B P D F L O.
struct DamageLetters {
    DamageMask bits[256];
    constexpr DamageLetters() : bits()
    {
        constexpr const char* letters = "BPDFLO";
        for (unsigned index = 0; letters[index] != '\0'; ++index)
            bits[static_cast<unsigned char>(letters[index])] = static_cast<DamageMask>(1u << index);
    }
};
constexpr DamageLetters damage_letters;

int keyword_matches(const char* text, const char* keyword, int n)
{
    int differences = 0;
    while (*text != '\0' && *keyword != '\0' && n > 0) {
        if (*text != *keyword && fold_case(*text) != *keyword) {
            if (differences == 1)
                break;
            differences = 1;
        }
        ++text;
        ++keyword;
        --n;
    }
    return n == 0 ? 1 : 0;
}

// What each byte of a characteristic column says: "x" (lower case only) is
// present, "?" unknown, every other byte absent.
struct ColumnMarks {
    CharacteristicMark of[256];
    constexpr ColumnMarks() : of()
    {
        of[static_cast<unsigned char>('x')] = mark_present;
        of[static_cast<unsigned char>('?')] = mark_unknown;
    }
};
constexpr ColumnMarks column_marks;
static_assert(mark_absent == 0, "bytes not listed read as absent");

CharacteristicMark mark_of(const char* line, int column)
{
    return column_marks.of[static_cast<unsigned char>(line[column_position(column)])];
}

// Scores the columns whose filter is not any; false at the first that
// fails. "?" meets either filter.
static bool score_columns(const char* line, int* score)
{
    for (int column = 1; column <= characteristic_count; ++column) {
        CharacteristicFilter filter = selection.characteristic_filter[column - 1];
        if (filter == filter_any)
            continue;
        CharacteristicMark mark = mark_of(line, column);
        if (mark != mark_unknown && (mark == mark_present) != (filter == filter_present))
            return false;
        ++*score;
    }
    return true;
}

// The size token begins behind the blanks and tabs from position 59; it is
// numeric when it begins with a digit.
const char* find_size_token(const char* token)
{
    while (*token == ' ' || *token == '\t')
        ++token;
    return token;
}

// The size of a numeric token, from at most its first ten digits.
std::int32_t size_value(const char* token)
{
    char digits[max_size_digits + 1];
    int count = 0;
    for (; count < max_size_digits && is_digit(token[count]); ++count)
        digits[count] = token[count];
    digits[count] = '\0';
    return decimal_value(digits);
}

// The kind of the token: numeric, or the first keyword that agrees with the
// text from the token to the end of the line.
SizeKind size_kind_of(const char* token)
{
    if (is_digit(*token))
        return size_numeric;
    for (const SizeKeyword& keyword : size_keywords) {
        if (keyword_matches(token, keyword.word, keyword.length))
            return keyword.kind;
    }
    return size_not_applicable;
}

// At most 2147483647 is stored as less than 2147483648, which wraps to the
// lowest limit; no size is below that limit in earnest, so it admits all.
static bool below_limit(std::int32_t size, std::int32_t limit)
{
    return limit == INT32_MIN || size < limit;
}

static bool size_meets_selection(const char* token)
{
    switch (selection.size_mode) {
    case size_mode_less:
        return is_digit(*token) && below_limit(size_value(token), selection.size_limit);
    case size_mode_equal:
        return is_digit(*token) && size_value(token) == selection.size_limit;
    case size_mode_greater:
        return is_digit(*token) && size_value(token) > selection.size_limit;
    default:
        return size_kind_of(token) == selection.size_mode;
    }
}

// The damage letters behind the size token, which ends at the first byte
// not above 32 as a signed 8-bit number (a blank, a control character or a
// byte above 7Fh). One loop with no branch on the bytes: how long the token
// and the letters run varies from line to line, and a loop for each would
// cost a misprediction each.
bool ends_size_token(char c)
{
    return static_cast<signed char>(c) <= 32;
}

DamageMask damage_letter_bit(char c)
{
    return damage_letters.bits[static_cast<unsigned char>(c)];
}

DamageMask read_damage(const char* token, const char* end)
{
    DamageMask damage = 0;
    unsigned behind_token = 0;
    for (; token < end; ++token) {
        unsigned char c = static_cast<unsigned char>(*token);
        behind_token |= static_cast<unsigned>(ends_size_token(static_cast<char>(c)));
        damage = static_cast<DamageMask>(damage | (damage_letters.bits[c] & (0u - behind_token)));
    }
    return damage;
}

static void store_record(const char* line, const char* token, DamageMask damage)
{
    std::memcpy(virus.name, line + name_position, name_length);
    virus.name[name_length] = '\0';
    for (int column = 1; column <= characteristic_count; ++column)
        virus.marks[column - 1] = mark_of(line, column);
    virus.size_kind = size_kind_of(token);
    if (virus.size_kind == size_numeric)
        virus.size = size_value(token);
    virus.damage = damage;
}

int match_record(const char* line)
{
    return match_record(line, static_cast<int>(std::strlen(line)));
}

int match_record(const char* line, int length)
{
    if (length < entry_min_length)
        return -1;
    int score = 0;
    if (!score_columns(line, &score))
        return 0;

    // A line of exactly 58 characters has an empty size token at its end.
    const char* end = line + length;
    const char* token = end;
    if (length > entry_min_length)
        token = find_size_token(line + size_token_position);
    if (selection.size_mode != size_mode_none) {
        if (!size_meets_selection(token))
            return 0;
        ++score;
    }

    DamageMask damage = read_damage(token, end);
    if (selection.required_damage != 0) {
        if ((damage & selection.required_damage) == 0)
            return 0;
        ++score;
    }
    if (selection.excluded_damage != 0) {
        if ((damage & selection.excluded_damage) != 0)
            return 0;
        ++score;
    }
    if (score > 0)
        store_record(line, token, damage);
    return score;
}
