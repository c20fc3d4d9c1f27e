// Scores an entry line column by column, then the size token, then the damage
// letters behind it. The name and marks go straight into `virus`; the size
// digits pass through an 11-character buffer to the shared decimal conversion.
#include "list/matcher.h"

#include <climits>
#include <cstring>

#include "control/records.h"
#include "control/text.h"
#include "list/virus_list.h"

constexpr int max_size_digits = 10;

struct SizeKeyword {
    const char* word;
    int length;
    SizeKind kind;
};

// Tried in this order; the first that agrees names the kind.
constexpr SizeKeyword size_keywords[] = {
    {"overwrite", 9, size_overwrites},
    {"varies", 6, size_varies},
    {"unknown", 7, size_unknown},
    {"spawn", 5, size_spawning},
    {"companion", 9, size_companion},
};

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

static CharacteristicMark read_mark(char c)
{
    if (c == 'x')
        return mark_present;
    return c == '?' ? mark_unknown : mark_absent;
}

// Stores each mark, then consults its filter; false on the first failure.
static bool score_columns(const char* line, int* score)
{
    for (int column = 1; column <= characteristic_count; ++column) {
        CharacteristicMark mark = read_mark(line[column_position(column)]);
        virus.marks[column - 1] = mark;
        CharacteristicFilter filter = selection.characteristic_filter[column - 1];
        if (filter == filter_any)
            continue;
        if (mark != mark_unknown && (mark == mark_present) != (filter == filter_present))
            return false;
        ++*score;
    }
    return true;
}

// Reads the size token at `token` into the record; gives where reading goes on.
static const char* read_size_token(const char* token)
{
    while (*token == ' ' || *token == '\t')
        ++token;
    if (*token >= '0' && *token <= '9') {
        char digits[max_size_digits + 1];
        int count = 0;
        while (count < max_size_digits && token[count] >= '0' && token[count] <= '9') {
            digits[count] = token[count];
            ++count;
        }
        digits[count] = '\0';
        virus.size = decimal_value(digits);
        virus.size_kind = size_numeric;
        return token + count;
    }
    virus.size_kind = size_not_applicable;
    for (const SizeKeyword& keyword : size_keywords) {
        if (keyword_matches(token, keyword.word, keyword.length)) {
            virus.size_kind = keyword.kind;
            break;
        }
    }
    return token;
}

// At most 2147483647 is stored as less than 2147483648, which wraps to the
// lowest limit; no size is below that limit in earnest, so it admits all.
static bool below_limit(std::int32_t size, std::int32_t limit)
{
    return limit == INT32_MIN || size < limit;
}

static bool size_meets_selection()
{
    switch (selection.size_mode) {
    case size_mode_less:
        return virus.size_kind == size_numeric && below_limit(virus.size, selection.size_limit);
    case size_mode_equal:
        return virus.size_kind == size_numeric && virus.size == selection.size_limit;
    case size_mode_greater:
        return virus.size_kind == size_numeric && virus.size > selection.size_limit;
    default:
        return virus.size_kind == selection.size_mode;
    }
}

static DamageMask read_damage(const char* area)
{
    DamageMask damage = 0;
    for (; *area != '\0'; ++area)
        damage |= damage_letters.bits[static_cast<unsigned char>(*area)];
    return damage;
}

int match_record(const char* line)
{
    std::size_t length = std::strlen(line);
    if (length < static_cast<std::size_t>(entry_min_length))
        return -1;
    std::memcpy(virus.name, line + name_position, name_length);
    virus.name[name_length] = '\0';
    int score = 0;
    if (!score_columns(line, &score))
        return 0;

    const char* rest = line + length;
    if (length > static_cast<std::size_t>(entry_min_length))
        rest = read_size_token(line + size_token_position);
    else
        virus.size_kind = size_not_applicable;
    if (selection.size_mode != size_mode_none) {
        if (!size_meets_selection())
            return 0;
        ++score;
    }

    // The token ends at a blank, a control character or a byte above 7Fh.
    while (*rest != '\0' && static_cast<signed char>(*rest) > 32)
        ++rest;
    virus.damage = read_damage(rest);
    if (selection.required_damage != 0) {
        if ((virus.damage & selection.required_damage) == 0)
            return 0;
        ++score;
    }
    if (selection.excluded_damage != 0) {
        if ((virus.damage & selection.excluded_damage) != 0)
            return 0;
        ++score;
    }
    return score;
}
