// The size token: where it begins, what kordane reads from it, and what it
// seems to say. kordane reads the token from position 59 behind any blanks
// and tabs, up to the first blank, control byte or byte above 7Fh.
#include <cstdio>
#include <cstring>

#include "base/text.h"
#include "check/judged_line.h"
#include "check/keeper_view.h"
#include "check/mends.h"
#include "list/matcher.h"
#include "list/virus_list.h"

constexpr int never_read_position = size_token_position - 1;

static int token_length(const char* token)
{
    const char* end = token;
    while (end < line_buffer + line_length && !ends_size_token(*end))
        ++end;
    return static_cast<int>(end - token);
}

static int position_of(const char* at)
{
    return static_cast<int>(at - line_buffer);
}

// What kordane reads from a token: "712", "the word 'spawn'" or "N/A".
struct Reading {
    char text[32];
};

static Reading read_as(const char* token)
{
    Reading reading{};
    SizeKind kind = size_kind_of(token);
    if (kind == size_numeric)
        std::snprintf(
            reading.text, sizeof reading.text, "%ld", static_cast<long>(size_value(token)));
    else if (kind == size_not_applicable)
        std::snprintf(reading.text, sizeof reading.text, "N/A");
    for (const SizeKeyword& keyword : size_keywords) {
        if (keyword.kind == kind)
            std::snprintf(reading.text, sizeof reading.text, "the word '%s'", keyword.word);
    }
    return reading;
}

// kordane never reads position 58, and a token that begins there loses its
// first character.
static bool check_size_at_58()
{
    // --fix moves such a token by the same rule.
    if (!size_begins_at_58(line_buffer, line_length))
        return false;
    const char* token = line_buffer + never_read_position;
    int length = token_length(token);
    report_at(finding_size_at_58, never_read_position,
        "size %s begins at position 58, which kordane never reads: kordane reads it as %s",
        quote_bytes(token, length).text, read_as(token + 1).text);
    return true;
}

static bool is_capital_damage(char c)
{
    return damage_letter_bit(c) != 0;
}

// Damage letters glued to the end of the token are part of it; --fix parts
// them by the rule of glued_damage_start.
static int glued_damage_length(const char* token, int length)
{
    int glued = 0;
    while (glued < length && is_capital_damage(token[length - 1 - glued]))
        ++glued;
    if (glued == 0 || glued == length)
        return 0;
    char before = token[length - 1 - glued];
    // 1200.PLO and Varies.PLO: a full stop is part of the token too.
    if (before == '.' && glued + 1 < length)
        before = token[length - 2 - glued];
    return is_digit(before) || (before >= 'a' && before <= 'z') ? glued : 0;
}

// Where glued damage letters begin: by the rule --fix parts them by, or
// behind a full stop (1200.PLO, Varies.PLO), which it leaves; 0 for none.
static int glued_start(const char* token, int length)
{
    int start = glued_damage_start(token, length);
    if (start > 0)
        return start;
    int glued = glued_damage_length(token, length);
    if (glued == 0 || (!is_digit(*token) && size_kind_of(token) == size_not_applicable))
        return 0;
    if (is_digit(*token)) {
        for (int at = 0; at < length - glued; ++at) {
            if (!is_digit(token[at]) && !(token[at] == '.' && at == length - glued - 1))
                return 0;
        }
    }
    return length - glued;
}

static bool check_glued_damage(const char* token, int length)
{
    int start = glued_start(token, length);
    if (start == 0)
        return false;
    int glued = length - start;
    report_at(finding_damage_glued, position_of(token + start),
        "damage letter%s %.*s %s glued to the size %s: kordane reads the size as %s and no "
        "damage letter from %s",
        glued == 1 ? "" : "s", glued, token + start, glued == 1 ? "is" : "are",
        quote_bytes(token, length).text, read_as(token).text, glued == 1 ? "it" : "them");
    return true;
}

// A no-break space, or a narrow one, in UTF-8 or as byte A0h, between
// groups of three digits ends the token: its bytes at `at`, or 0.
static int group_space_at(const char* at)
{
    auto c = static_cast<unsigned char>(at[0]);
    if (c == 0xA0)
        return 1;
    if (c == 0xC2 && static_cast<unsigned char>(at[1]) == 0xA0)
        return 2;
    bool narrow = c == 0xE2 && static_cast<unsigned char>(at[1]) == 0x80 &&
        static_cast<unsigned char>(at[2]) == 0xAF;
    return narrow ? 3 : 0;
}

// How far a size reaches whose groups stand apart by no-break spaces: 0
// when it is none.
static int spaced_length(const char* token, int length)
{
    if (length > 3 || !is_digit(*token))
        return 0;
    for (int at = 0; at < length; ++at) {
        if (!is_digit(token[at]))
            return 0;
    }
    const char* at = token + length;
    int space;
    while ((space = group_space_at(at)) > 0 && is_digit(at[space]) && is_digit(at[space + 1]) &&
        is_digit(at[space + 2]))
        at += space + 3;
    return at > token + length ? static_cast<int>(at - token) : 0;
}

static bool check_digit_groups(const char* token, int length)
{
    int spaced = spaced_length(token, length);
    if (spaced > 0) {
        report_at(finding_size_digit_groups, position_of(token),
            "size %s is written in groups of digits apart by no-break spaces: kordane reads it "
            "as %s",
            quote_bytes(token, spaced).text, read_as(token).text);
        return true;
    }
    // By the rule --fix joins them by.
    int grouped = digit_groups_length(token);
    if (grouped == 0)
        return false;
    bool glued = grouped < length;
    report_at(finding_size_digit_groups, position_of(token),
        "size %s is written in groups of digits%s: kordane reads it as %s%s",
        quote_bytes(token, glued ? length : grouped).text,
        glued ? " with damage letters glued to them" : "", read_as(token).text,
        glued                  ? " and no damage letter from them"
            : grouped > length ? ", and the groups behind it as part of the damage area"
                               : "");
    return true;
}

// Text behind a size's digits that says nothing more of it: no multiplier
// (12K, 1.2k), no capital damage letter (1200B), no further digits.
static bool is_harmless_suffix(const char* suffix, int length)
{
    char first = fold_case(suffix[0]);
    if (first == 'k' || first == 'm' || first == 'g' || first == '.' || first == ',')
        return false;
    for (int at = 0; at < length; ++at) {
        if (is_digit(suffix[at]) || damage_letter_bit(suffix[at]) != 0)
            return false;
    }
    return true;
}

static void check_number(const char* token, int length)
{
    int digits = 0;
    while (digits < length && is_digit(token[digits]))
        ++digits;
    // More than three digits alone are no group of three and hold no
    // glued letter: nearly every size.
    bool digits_only = digits == length && digits < max_size_digits;
    if (digits_only && digits > 3)
        return;
    if (check_digit_groups(token, length) || check_glued_damage(token, length))
        return;
    if (digits_only)
        return;
    Quote shown = quote_bytes(token, length);
    long value = size_value(token);
    int at = position_of(token);
    if (digits > max_size_digits)
        report_at(finding_size_too_long, at,
            "size %s has more than ten digits: kordane reads it as %ld", shown.text, value);
    else if (digits == max_size_digits && std::memcmp(token, "2147483647", max_size_digits) > 0)
        report_at(finding_size_out_of_range, at,
            "size %s is above 2147483647: kordane reads it as %ld", shown.text, value);
    else if (digits < length && is_harmless_suffix(token + digits, length - digits))
        report_at(finding_size_as_meant, at,
            "size %s is read as %ld: kordane passes over the %s behind the digits", shown.text,
            value, quote_bytes(token + digits, length - digits).text);
    else if (digits < length)
        report_at(finding_size_not_digits, at,
            "size %s holds more than digits: kordane reads it as %ld", shown.text, value);
}

static bool spells(const char* token, int length, const char* word, int word_length)
{
    if (length < word_length)
        return false;
    for (int at = 0; at < word_length; ++at) {
        if (fold_case(token[at]) != fold_case(word[at]))
            return false;
    }
    return true;
}

static void check_word(const char* token, int length)
{
    if (check_glued_damage(token, length))
        return;
    SizeKind kind = size_kind_of(token);
    int at = position_of(token);
    if (kind == size_not_applicable && length == 1 && *token == '-') {
        report_at(
            finding_size_as_meant, at, "size - is read as N/A, as the hyphen most likely means");
        return;
    }
    if (kind == size_not_applicable) {
        if (length != 3 || !spells(token, length, "N/A", 3))
            report_at(finding_size_word_unknown, at,
                "size %s is no size word: kordane reads it as N/A",
                quote_bytes(token, length).text);
        return;
    }
    for (const SizeKeyword& keyword : size_keywords) {
        if (keyword.kind == kind && !spells(token, length, keyword.word, keyword.length))
            report_at(finding_size_word_forgiven, at,
                "size %s is read as the word '%s', with one letter forgiven",
                quote_bytes(token, length).text, keyword.word);
    }
}

// A control byte or a byte of 80h or above ends the token where it begins,
// yet the size word is still looked for from that byte on, and no size
// word's first letter matches it. The finding quotes up to the next blank.
static void check_ended_token(const char* token)
{
    const char* line_end = line_buffer + line_length;
    const char* end = token;
    while (end < line_end && *end != ' ' && *end != '\t' && *end != '\n')
        ++end;
    Quote shown = quote_bytes(token, static_cast<int>(end - token));
    SizeKind kind = size_kind_of(token);
    auto first = static_cast<unsigned char>(*token);
    if (kind == size_not_applicable) {
        report_at(finding_size_begins_control, position_of(token),
            "size %s begins with byte %02Xh: kordane reads it as N/A", shown.text, first);
        return;
    }
    report_at(finding_size_begins_control, position_of(token),
        "size %s begins with byte %02Xh: kordane reads it as %s, with that byte forgiven",
        shown.text, first, read_as(token).text);
}

int check_size()
{
    // A line of 58 characters ends before the token's place.
    if (line_length <= entry_min_length)
        return line_length;
    if (check_size_at_58()) {
        const char* token = find_size_token(line_buffer + size_token_position);
        return position_of(token) + token_length(token);
    }
    const char* token = find_size_token(line_buffer + size_token_position);
    int length = token_length(token);
    // An empty token at the line end is a size left out, which is no fault.
    if (length == 0 && token < line_buffer + line_length && *token != '\n')
        check_ended_token(token);
    else if (length > 0 && is_digit(*token))
        check_number(token, length);
    else if (length > 0)
        check_word(token, length);
    return position_of(token) + length;
}
