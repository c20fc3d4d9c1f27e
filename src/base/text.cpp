// Decimal conversion in unsigned arithmetic, so that wrapping is defined, and
// the rule of well-formed UTF-8.
#include "base/text.h"

static bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::int32_t decimal_value(const char* text)
{
    while (is_space(*text))
        ++text;
    bool negative = *text == '-';
    if (*text == '+' || *text == '-')
        ++text;
    std::uint32_t value = 0;
    for (; is_digit(*text); ++text)
        value = value * 10u + static_cast<std::uint32_t>(*text - '0');
    if (negative)
        value = 0u - value;
    return static_cast<std::int32_t>(value);
}

int utf8_sequence_length(const char* bytes, std::size_t left)
{
    auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80)
        return 1;
    int length = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    if (length == 0 || left < static_cast<std::size_t>(length))
        return 0;
    // The second byte's range rules out overlong forms, surrogates and
    // values above 10FFFFh; every later byte is a plain continuation.
    auto second = static_cast<unsigned char>(bytes[1]);
    unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (second < low || second > high)
        return 0;
    for (int at = 2; at < length; ++at) {
        auto next = static_cast<unsigned char>(bytes[at]);
        if (next < 0x80 || next > 0xBF)
            return 0;
    }
    return length;
}

bool is_utf8(const char* bytes, std::size_t length)
{
    for (std::size_t at = 0; at < length;) {
        int sequence = utf8_sequence_length(bytes + at, length - at);
        if (sequence == 0)
            return false;
        at += static_cast<std::size_t>(sequence);
    }
    return true;
}
