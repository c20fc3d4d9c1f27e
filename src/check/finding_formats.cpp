// The formats by name, and the bounded writes that every format's bytes go
// through.
#include "check/finding_formats.h"

#include <cstdio>
#include <cstring>

// Copies what still fits and drops the rest, with nothing to tell the caller; the text and number
// writers both end here and so keep the same bound.
void put_bytes(OutputText* out, const char* bytes, std::size_t length)
{
    // Measured against the room left, so a huge length cannot overflow the sum of used and length.
    std::size_t fits = length < out->room - out->used ? length : out->room - out->used;
    std::memcpy(out->bytes + out->used, bytes, fits);
    out->used += fits;
}

void put_text(OutputText* out, const char* text)
{
    put_bytes(out, text, std::strlen(text));
}

void put_number(OutputText* out, std::int64_t number)
{
    // The longest 64-bit value takes 20 characters with its minus sign, and snprintf adds a NUL.
    char digits[24];
    int length = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(number));
    put_bytes(out, digits, static_cast<std::size_t>(length));
}

const FindingFormat* find_finding_format(const char* name)
{
    // statistics_format is not among them, so this lookup never returns it.
    const FindingFormat* const formats[] = {
        &text_format, &json_format, &sarif_format, &github_format};
    for (const FindingFormat* format : formats) {
        if (std::strcmp(format->name, name) == 0)
            return format;
    }
    return nullptr;
}
