// The fields of an entry line read where the line lies in the list's block:
// `line` is its first character and `length` counts its characters up to
// and with the line end, which stands at length - 1 as a line feed or as the
// CR of a CR LF. Such a line holds no NUL and no other CR, and the bytes
// behind it may be loaded but never count. Every reading here gives what
// the matcher gives on the same line in line_buffer.
#pragma once

#include <cstdint>
#include <cstring>

#include "base/records.h"
#include "list/size_keywords.h"
#include "list/virus_list.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#define KORDANE_INLINE inline __attribute__((always_inline))
// The features the AVX2 way of judging lines is compiled for, named once:
// its code is compiled for all of them, and the way is chosen only where the
// processor has every one (the compiler uses BMI's bit instructions in it,
// and many a virtual machine has AVX2 without BMI). `between` stands between
// two features.
#define KORDANE_AVX2_FEATURES(feature, between)                                                    \
    feature("avx2") between feature("bmi") between feature("bmi2")
#define KORDANE_AS_WRITTEN(text) text
#define KORDANE_AVX2 __attribute__((target(KORDANE_AVX2_FEATURES(KORDANE_AS_WRITTEN, ","))))

// Sixteen bytes at once by the compiler's vector extension, on any target.
using Lanes = signed char __attribute__((vector_size(16)));
constexpr int lane_count = 16;

KORDANE_INLINE Lanes load_lanes(const char* bytes)
{
    Lanes lanes;
    std::memcpy(&lanes, bytes, sizeof lanes);
    return lanes;
}

// One bit for each lane of a compare, the first byte lowest.
KORDANE_INLINE std::uint32_t lane_bits(Lanes mask)
{
#if defined(__SSE2__)
    return static_cast<std::uint32_t>(_mm_movemask_epi8(reinterpret_cast<__m128i>(mask)));
#else
    std::uint64_t words[2];
    std::memcpy(words, &mask, sizeof words);
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t gather = 0x0102040810204080u;
    std::uint32_t low = static_cast<std::uint32_t>(((words[0] & ones) * gather) >> 56);
    std::uint32_t high = static_cast<std::uint32_t>(((words[1] & ones) * gather) >> 56);
    return low | high << 8;
#endif
}

KORDANE_INLINE int lowest_bit(std::uint32_t bits)
{
    return __builtin_ctzll(static_cast<std::uint64_t>(bits) | std::uint64_t{1} << 32);
}

// The size token begins behind the blanks and tabs from position 59; the
// line end stops the skip.
KORDANE_INLINE int size_token_start(const char* line, int length)
{
    if (length <= entry_min_length)
        return length;
    int at = size_token_position;
    for (;;) {
        Lanes lanes = load_lanes(line + at);
        std::uint32_t others = ~lane_bits((lanes == ' ') | (lanes == '\t')) & 0xFFFFu;
        if (others != 0)
            return at + lowest_bit(others);
        at += lane_count;
    }
}

// The token ends at the first byte not above 32 as a signed byte, or at the
// end of the line.
KORDANE_INLINE int size_token_end(const char* line, int token, int length)
{
    if (token >= length)
        return length;
    for (;;) {
        std::uint32_t stops = lane_bits(load_lanes(line + token) <= 32);
        if (stops != 0)
            return token + lowest_bit(stops);
        token += lane_count;
    }
}

KORDANE_INLINE bool starts_with_digit(const char* token)
{
    return static_cast<unsigned char>(*token - '0') < 10;
}

// A token that begins with a digit is a size; an empty one, at the end of a
// line of 58 characters, is none.
KORDANE_INLINE bool numeric_token(const char* line, int token, int length)
{
    return token < length && starts_with_digit(line + token);
}

// How many digits begin the eight bytes at `token` (8 when all are), with the
// digits' values in `values`, byte by byte.
KORDANE_INLINE int leading_digits(const char* token, std::uint64_t* values)
{
    std::uint64_t word;
    std::memcpy(&word, token, sizeof word);
    // A digit becomes 0 to 9, every other byte something else.
    std::uint64_t shifted = word ^ 0x3030303030303030u;
    constexpr std::uint64_t highs = 0x8080808080808080u;
    std::uint64_t others = (((shifted & ~highs) + 0x7676767676767676u) | shifted) & highs;
    *values = shifted;
    return others == 0 ? 8 : __builtin_ctzll(others) / 8;
}

// The value of the `count` digits of `values` (1 to 8), the first the most
// significant.
KORDANE_INLINE std::uint32_t digits_value(std::uint64_t values, int count)
{
    std::uint64_t digits = values << (8 * (8 - count));
    digits = (digits * 2561) >> 8 & 0x00FF00FF00FF00FFu;
    digits = (digits * 6553601) >> 16 & 0x0000FFFF0000FFFFu;
    return static_cast<std::uint32_t>((digits * 42949672960001u) >> 32);
}

// The size of a numeric token: at most its first ten digits, modulo 2^32,
// read as a signed 32-bit number.
KORDANE_INLINE std::int32_t token_size(const char* token)
{
    std::uint64_t values;
    int count = leading_digits(token, &values);
    std::uint32_t size;
    if (count < 8) {
        size = digits_value(values, count);
    } else {
        size = digits_value(values, 8);
        for (int at = 8; at < 10 && starts_with_digit(token + at); ++at)
            size = size * 10u + static_cast<std::uint32_t>(token[at] - '0');
    }
    return static_cast<std::int32_t>(size);
}

// The keywords as lanes, lower case, padded with NULs.
struct KeywordLanes {
    char of[size_keyword_count][lane_count];
    constexpr KeywordLanes() : of()
    {
        for (int rank = 0; rank < size_keyword_count; ++rank) {
            for (int at = 0; at < size_keywords[rank].length; ++at)
                of[rank][at] = size_keywords[rank].word[at];
        }
    }
};
constexpr KeywordLanes keyword_lanes;

// The characters from the token to the end of the line agree with the
// keyword of `rank` in all but at most one of its places, a capital
// agreeing with its lower case; the line end counts as a character.
KORDANE_INLINE bool keyword_agrees(const char* token, int available, int rank)
{
    int length = size_keywords[rank].length;
    Lanes text = load_lanes(token);
    Lanes capitals = (text >= 'A') & (text <= 'Z');
    Lanes folded = text | (capitals & 0x20);
    std::uint32_t differ =
        ~lane_bits(folded == load_lanes(keyword_lanes.of[rank])) & ((1u << length) - 1);
    return (available >= length) & ((differ & (differ - 1)) == 0);
}

// The kind of a token that is no number: the first keyword that agrees.
// Every keyword is tried, so that which one agrees is never branched on.
KORDANE_INLINE SizeKind keyword_kind(const char* line, int token, int length)
{
    std::uint32_t agreeing = 1u << size_keyword_count;
    for (int rank = 0; rank < size_keyword_count; ++rank)
        agreeing |= std::uint32_t{keyword_agrees(line + token, length - token, rank)} << rank;
    constexpr SizeKind kinds[size_keyword_count + 1] = {size_keywords[0].kind,
        size_keywords[1].kind, size_keywords[2].kind, size_keywords[3].kind, size_keywords[4].kind,
        size_not_applicable};
    static_assert(size_keyword_count == 5, "a kind for each keyword, and none");
    return kinds[__builtin_ctz(agreeing)];
}

constexpr Lanes lane_numbers = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// Each lane that holds one of the damage letters B P D F L O, as its bit.
KORDANE_INLINE Lanes damage_lane_bits(Lanes text)
{
    static_assert(damage_b == 1 && damage_p == 2 && damage_d == 4 && damage_f == 8 &&
            damage_l == 16 && damage_o == 32,
        "the bits stand in the order B P D F L O");
    return ((text == 'B') & 1) | ((text == 'P') & 2) | ((text == 'D') & 4) | ((text == 'F') & 8) |
        ((text == 'L') & 16) | ((text == 'O') & 32);
}

// The bits of all sixteen lanes gathered into one mask.
KORDANE_INLINE DamageMask gathered_damage(Lanes bits)
{
    std::uint64_t words[2];
    std::memcpy(words, &bits, sizeof words);
    std::uint64_t all = words[0] | words[1];
    all |= all >> 32;
    all |= all >> 16;
    all |= all >> 8;
    return static_cast<DamageMask>(all & 63u);
}

// The bits of the damage letters B P D F L O among the characters from
// `from` to the end of the line, sixteen at a time.
KORDANE_INLINE DamageMask damage_between(const char* line, int from, int length)
{
    Lanes found = {};
    for (int at = from; at < length; at += lane_count) {
        Lanes text = load_lanes(line + at);
        Lanes bits = damage_lane_bits(text);
        auto left = static_cast<signed char>(length - at < lane_count ? length - at : lane_count);
        found |= bits & (lane_numbers < left);
    }
    return gathered_damage(found);
}

// The damage area behind the size token that begins at `token`, as lanes
// of the 32 bytes from the token with the area's lanes as bits; false when
// the line runs on past them, as hardly a line does.
struct TokenTail {
    Lanes text[2];
    std::uint32_t area;
};

KORDANE_INLINE bool read_token_tail(const char* line, int token, int length, TokenTail* tail)
{
    int rest = length - token;
    if (rest > 2 * lane_count)
        return false;
    tail->text[0] = load_lanes(line + token);
    tail->text[1] = load_lanes(line + token + lane_count);
    // The line end stands among the 32, so the token ends there at latest.
    std::uint32_t stops = lane_bits(tail->text[0] <= 32) | lane_bits(tail->text[1] <= 32) << 16;
    std::uint64_t in_line = (std::uint64_t{1} << rest) - 1;
    tail->area = static_cast<std::uint32_t>(in_line) & ~((stops & (0u - stops)) - 1);
    return true;
}

// The lanes of the tail's area that hold the letter.
KORDANE_INLINE std::uint32_t letter_places(const TokenTail& tail, char letter)
{
    return (lane_bits(tail.text[0] == letter) | lane_bits(tail.text[1] == letter) << 16) &
        tail.area;
}

// The damage letters behind the size token that begins at `token`. Most
// lines end within sixteen bytes of the token: their letters are found in
// one load, as bits of lanes gathered into one byte.
KORDANE_INLINE DamageMask damage_behind_token(const char* line, int token, int length)
{
    int rest = length - token;
    if (rest <= 0)
        return 0;
    if (rest > lane_count)
        return damage_between(line, size_token_end(line, token, length), length);
    Lanes text = load_lanes(line + token);
    // The line end stands among the sixteen, so the token ends there at latest.
    auto token_end = static_cast<signed char>(lowest_bit(lane_bits(text <= 32)));
    Lanes area = (lane_numbers >= token_end) & (lane_numbers < static_cast<signed char>(rest));
    Lanes bits = damage_lane_bits(text);
    return gathered_damage(bits & area);
}
