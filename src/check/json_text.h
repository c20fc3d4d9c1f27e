// Strings as JSON writes them, for the json and sarif formats: quoted and
// escaped, and bytes that are no text as base64.
#pragma once

#include <cstddef>

#include "check/finding_formats.h"

// The bytes as a JSON string. Well-formed UTF-8 stands as it is, but for
// the quote, the backslash and the control characters, which are escaped;
// a byte that is no part of a UTF-8 character is written as the character
// of that number (\u00HH), as Latin-1 reads it.
void put_json_string(OutputText* out, const char* bytes, std::size_t length);
void put_json_text(OutputText* out, const char* text);

// The bytes in base64, quoted as a JSON string.
void put_json_base64(OutputText* out, const char* bytes, std::size_t length);
