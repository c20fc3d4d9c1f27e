// Text rules shared by the command line and the list: case folding of the
// letters A to Z only, decimal digits, the one decimal conversion, and what
// well-formed UTF-8 is.
#pragma once

#include <cstddef>
#include <cstdint>

inline char fold_case(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Leading white space, one optional sign, then decimal digits up to the first
// other character; no digits give 0. The digits are accumulated modulo 2^32
// and the result is read as a signed 32-bit value: nothing overflows and
// nothing is reported.
std::int32_t decimal_value(const char* text);

// The length of the well-formed UTF-8 sequence that begins at `bytes`, of
// which `left` bytes are there: 1 for an ASCII byte, 0 where the bytes are
// no such sequence (a stray continuation byte, an overlong form, a
// surrogate, a value above 10FFFFh, or a sequence cut short).
int utf8_sequence_length(const char* bytes, std::size_t left);

// True when the bytes are well-formed UTF-8 throughout.
bool is_utf8(const char* bytes, std::size_t length);
