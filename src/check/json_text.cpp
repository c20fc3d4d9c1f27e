// JSON's string escapes and base64, over the bounded output of the formats.
#include "check/json_text.h"

#include <cstring>

#include "base/text.h"

static void put_escaped_byte(OutputText* out, unsigned char byte)
{
    static const char hex[] = "0123456789abcdef";
    char escape[6] = {'\\', 'u', '0', '0', hex[byte >> 4], hex[byte & 15]};
    put_bytes(out, escape, sizeof escape);
}

void put_json_string(OutputText* out, const char* bytes, std::size_t length)
{
    put_text(out, "\"");
    // The loop head has no step because a turn consumes either one byte or a whole UTF-8
    // character.
    for (std::size_t at = 0; at < length;) {
        auto byte = static_cast<unsigned char>(bytes[at]);
        // Given only the bytes left, so that a character cut off by the end counts as malformed. A
        // 0 leads to the escape below.
        int sequence = utf8_sequence_length(bytes + at, length - at);
        if (byte == '"' || byte == '\\') {
            char escape[2] = {'\\', static_cast<char>(byte)};
            put_bytes(out, escape, 2);
        } else if (byte == '\n') {
            put_text(out, "\\n");
        } else if (byte == '\r') {
            put_text(out, "\\r");
        } else if (byte == '\t') {
            put_text(out, "\\t");
        } else if (byte < 0x20 || byte == 0x7F || sequence == 0) {
            put_escaped_byte(out, byte);
        } else {
            // The character is copied whole; falling through to the single step would land inside
            // it.
            put_bytes(out, bytes + at, static_cast<std::size_t>(sequence));
            at += static_cast<std::size_t>(sequence);
            continue;
        }
        ++at;
    }
    put_text(out, "\"");
}

void put_json_text(OutputText* out, const char* text)
{
    put_json_string(out, text, std::strlen(text));
}

void put_json_base64(OutputText* out, const char* bytes, std::size_t length)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    put_text(out, "\"");
    for (std::size_t at = 0; at < length; at += 3) {
        std::size_t left = length - at;
        // Three bytes fill 24 bits from the top, and absent ones stay 0. The cast to unsigned char
        // keeps a byte of 80h or above from spreading its sign. A lone "M" (4Dh) gives 4D0000h,
        // digits 19 and 16, so "TQ==".
        unsigned value = static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) << 16;
        if (left > 1)
            value |= static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8;
        if (left > 2)
            value |= static_cast<unsigned char>(bytes[at + 2]);
        char group[4] = {digits[value >> 18], digits[(value >> 12) & 63],
            left > 1 ? digits[(value >> 6) & 63] : '=', left > 2 ? digits[value & 63] : '='};
        put_bytes(out, group, sizeof group);
    }
    put_text(out, "\"");
}
