// Where the judged line's bytes stand in the file, and the few helpers
// every check of an entry line shares.
#include "check/judged_line.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "check/findings.h"
#include "list/matcher.h"
#include "list/virus_list.h"

// Its raw must point to a line before stored_column or either report procedure is called, as they
// read through it unchecked.
JudgedLine judged_line;

std::int64_t stored_column(int at)
{
    // Positions and CR places both count bytes without the CRs, so a CR placed at or before the
    // position stood in front of this byte. In A CR CR B, both CRs have place 1 and B has position
    // 1, which gives column 1 + 2 + 1 = 4.
    std::int64_t position = judged_line.piece_start + at;
    // Keeps the loop within the recorded places when the line holds more CRs than that.
    std::int64_t kept = std::min<std::int64_t>(judged_line.raw->crs, kept_cr_places);
    std::int64_t crs_before = 0;
    while (crs_before < kept && judged_line.raw->cr_places[crs_before] <= position)
        ++crs_before;
    return position + crs_before + 1;
}

void report_at(FindingKind kind, int at, const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    report_finding_list(kind, judged_line.raw->number, stored_column(at), format, arguments);
    va_end(arguments);
}

void report_on_line(FindingKind kind, const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    report_finding_list(kind, judged_line.raw->number, 0, format, arguments);
    va_end(arguments);
}

Quote quote_bytes(const char* from, int length)
{
    // Zero filled, so the text is closed even when its last byte is stored as a plain character.
    Quote quote{};
    std::size_t used = 0;
    for (int at = 0; at < std::min(length, widest_quoted); ++at) {
        auto c = static_cast<unsigned char>(from[at]);
        // The other branch allows 5 bytes, four characters and a NUL that the next byte
        // overwrites; 24 such bytes take 96 and the NUL, just the size of the text.
        if (c >= ' ' && c < 0x7F)
            quote.text[used++] = static_cast<char>(c);
        else
            used += static_cast<std::size_t>(std::snprintf(quote.text + used, 5, "\\x%02X", c));
    }
    return quote;
}

Held describe_byte(char c)
{
    Held held{};
    auto byte = static_cast<unsigned char>(c);
    // A blank fails this test and reads "byte 20h", as it would hardly show between quotes.
    if (byte > ' ' && byte < 0x7F)
        std::snprintf(held.text, sizeof held.text, "'%c'", byte);
    else
        std::snprintf(held.text, sizeof held.text, "byte %02Xh", byte);
    return held;
}

ColumnNames name_columns(unsigned mask)
{
    constexpr const char* labels = "123456789A";
    ColumnNames names{};
    // The count of names still to come picks the joint. The mask must hold no bit above bit 9: it
    // would be counted here but not reached by the loop, and a joint would trail.
    int left = __builtin_popcount(mask);
    std::size_t used = 0;
    for (int column = 0; column < 10; ++column) {
        if ((mask & (1u << column)) == 0)
            continue;
        --left;
        const char* joint = left == 0 ? "" : left == 1 ? " and " : ", ";
        used += static_cast<std::size_t>(std::snprintf(
            names.text + used, sizeof names.text - used, "%c%s", labels[column], joint));
    }
    return names;
}

LetterNames name_damage_letters(DamageMask letters)
{
    LetterNames names{};
    int left = __builtin_popcount(letters);
    std::size_t used = 0;
    // This string fixes the order of the names. All six take 19 characters, which fits the text;
    // an empty mask gives an empty one.
    for (const char* letter = "BPDFLO"; *letter != '\0'; ++letter) {
        if ((letters & damage_letter_bit(*letter)) == 0)
            continue;
        --left;
        const char* joint = left == 0 ? "" : left == 1 ? " and " : ", ";
        used += static_cast<std::size_t>(
            std::snprintf(names.text + used, sizeof names.text - used, "%c%s", *letter, joint));
    }
    return names;
}
