// Text rules shared by the command line and the list: case folding of the
// letters A to Z only, decimal digits, and the one decimal conversion.
#pragma once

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
