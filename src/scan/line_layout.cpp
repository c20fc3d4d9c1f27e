// Lays a record line out from the entry line itself: the name in one copy,
// the ten marks as a vector choice between label, "?" and ".", a size of up
// to seven digits copied as it stands in the line, and the size cell of any
// other size or word and the letters as print_record_line lays them. Where
// the processor has AVX2, the letters are found by table lookups instead.
#include "scan/line_layout.h"

#include <cstdint>
#include <cstring>

#include "base/records.h"
#include "list/virus_list.h"
#include "report/record_line.h"
#include "scan/line_fields.h"

#if defined(KORDANE_AVX2_DISPATCH)
#include <immintrin.h>
#endif

constexpr int marks_position = name_length + 2;
constexpr int size_cell_position = marks_position + 2 * characteristic_count;
constexpr int size_field_width = 7;
constexpr int size_cell_width = 10;

// Marks at the even places, blanks at the odd: the columns stand two apart
// in the entry line and in the record line alike.
static KORDANE_INLINE void lay_out_marks(char* marks, const char* columns)
{
    constexpr Lanes labels[2] = {
        {'1', ' ', '2', ' ', '3', ' ', '4', ' ', '5', ' ', '6', ' ', '7', ' ', '8', ' '},
        {'9', ' ', 'A', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}};
    constexpr Lanes absent[2] = {
        {'.', ' ', '.', ' ', '.', ' ', '.', ' ', '.', ' ', '.', ' ', '.', ' ', '.', ' '},
        {'.', ' ', '.', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}};
    constexpr Lanes even = {-1, 0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0};
    // "x" and "?" are apart, so each flips the absent mark on its own.
    constexpr Lanes to_label[2] = {(absent[0] ^ labels[0]) & even, (absent[1] ^ labels[1]) & even};
    constexpr Lanes to_unknown[2] = {(absent[0] ^ '?') & even, (absent[1] ^ '?') & even};
    for (int half = 0; half < 2; ++half) {
        Lanes text = load_lanes(columns + lane_count * half);
        Lanes shown =
            absent[half] ^ ((text == 'x') & to_label[half]) ^ ((text == '?') & to_unknown[half]);
        std::memcpy(marks + lane_count * half, &shown, sizeof shown);
    }
}

// The digits of a size of one to seven digits with no leading zero, right
// aligned in seven places, then three blanks; 0 when the size needs the
// size cell's own formatting.
static KORDANE_INLINE int copy_small_size(char* cell, const char* token)
{
    std::uint64_t values;
    int count = leading_digits(token, &values);
    if (count > size_field_width || (count > 1 && token[0] == '0'))
        return 0;
    std::uint64_t digits;
    std::memcpy(&digits, token, sizeof digits);
    int shift = 8 * (size_field_width - count);
    std::uint64_t kept = (std::uint64_t{1} << (8 * count)) - 1;
    std::uint64_t field = (digits & kept) << shift | (0x2020202020202020u & ~(kept << shift));
    std::memcpy(cell, &field, sizeof field);
    std::memcpy(cell + sizeof field, "  ", 2);
    return size_cell_width;
}

// The letters by the code that serves every processor.
struct GenericLetters {
    static KORDANE_INLINE DamageMask behind_token(const char* line, int token, int length)
    {
        return damage_behind_token(line, token, length);
    }
};

#if defined(KORDANE_AVX2_DISPATCH)
// B P D F L O differ in their low four bits: a table lookup by those bits
// names the one letter a byte may be, and the letter's bit, for sixteen
// bytes at once, where the generic code compares each letter in turn.
struct Avx2Letters {
    static inline KORDANE_AVX2 DamageMask behind_token(const char* line, int token, int length)
    {
        int rest = length - token;
        if (rest <= 0 || rest > lane_count)
            return damage_behind_token(line, token, length);
        const __m128i letter_of =
            _mm_setr_epi8('P', 0, 'B', 0, 'D', 0, 'F', 0, 0, 0, 0, 0, 'L', 0, 0, 'O');
        const __m128i bit_of = _mm_setr_epi8(damage_p, 0, damage_b, 0, damage_d, 0, damage_f, 0, 0,
            0, 0, 0, damage_l, 0, 0, damage_o);
        // The sixteen bytes at ramp + 16 - n are all ones from lane n on.
        alignas(16) static constexpr signed char ramp[2 * lane_count] = {0, 0, 0, 0, 0, 0, 0, 0, 0,
            0, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
        __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + token));
        // The line end stands among the sixteen, so the token ends there at latest.
        auto stops =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(_mm_set1_epi8(33), text)));
        int token_end = __builtin_ctz(stops);
        __m128i from_end =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(ramp + lane_count - token_end));
        __m128i from_rest =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(ramp + lane_count - rest));
        __m128i letters = _mm_cmpeq_epi8(_mm_shuffle_epi8(letter_of, text), text);
        __m128i bits = _mm_and_si128(_mm_shuffle_epi8(bit_of, text),
            _mm_andnot_si128(from_rest, _mm_and_si128(from_end, letters)));
        bits = _mm_or_si128(bits, _mm_srli_si128(bits, 8));
        bits = _mm_or_si128(bits, _mm_srli_si128(bits, 4));
        bits = _mm_or_si128(bits, _mm_srli_si128(bits, 2));
        bits = _mm_or_si128(bits, _mm_srli_si128(bits, 1));
        return static_cast<DamageMask>(_mm_cvtsi128_si32(bits) & 63);
    }
};
#endif

template <typename Letters>
static KORDANE_INLINE void lay_out_with(const char* line, int length, int token)
{
    char* text = next_record_text();
    std::memcpy(text, line + name_position, name_length);
    std::memcpy(text + name_length, "  ", 2);
    lay_out_marks(text + marks_position, line + column_position(1));
    char* cell = text + size_cell_position;
    int written = 0;
    if (numeric_token(line, token, length)) {
        written = copy_small_size(cell, line + token);
        if (written == 0)
            written = lay_out_size_cell(cell, size_numeric, token_size(line + token));
    } else {
        written = lay_out_size_cell(cell, keyword_kind(line, token, length), 0);
    }
    int at = size_cell_position + written;
    at += lay_out_damage(text + at, Letters::behind_token(line, token, length));
    end_record_line(at);
}

void lay_out_record_line(const char* line, int length, int token)
{
    lay_out_with<GenericLetters>(line, length, token);
}

#if defined(KORDANE_AVX2_DISPATCH)
KORDANE_AVX2 void lay_out_record_line_avx2(const char* line, int length, int token)
{
    lay_out_with<Avx2Letters>(line, length, token);
}
#endif
