// The record matcher: reads one entry line into `virus` and, in the same
// pass, scores it against `selection`. Work on a line stops at the first
// failed criterion.
#pragma once

#include <cstdint>

#include "base/records.h"
#include "list/size_keywords.h"

// -1 for a line of fewer than 58 characters (the record is left untouched),
// 0 for an entry that fails or when no criterion is in force, otherwise the
// number of criteria in force.
int match_record(const char* line);

// The same for a line whose characters before the terminator the caller has
// counted already, as the list reader does.
int match_record(const char* line, int length);

// 1 when the first n characters of text agree with those of keyword in all
// but at most one place, a capital of text agreeing with its lower case.
int keyword_matches(const char* text, const char* keyword, int n);

// The words a size token may stand for, each compared over its own length,
// are size_keywords of list/size_keywords.h, in the order they are tried.

// What characteristic column 1 to 10 of an entry line says.
CharacteristicMark mark_of(const char* line, int column);

// The size token behind the blanks and tabs from `token` on.
const char* find_size_token(const char* token);

// The size of a token that begins with a digit, from at most its first
// max_size_digits digits, modulo 2^32.
constexpr int max_size_digits = 10;
std::int32_t size_value(const char* token);

// What the token holds: numeric, a size word, or not applicable.
SizeKind size_kind_of(const char* token);

// The size token ends at the first byte not above 32 as a signed 8-bit
// number: a blank, a control character or a byte above 7Fh.
bool ends_size_token(char c);

// The bit of a damage letter, B P D F L O in capitals; 0 for any other byte.
DamageMask damage_letter_bit(char c);

// The damage letters from `token` up to `end` that stand behind the token.
DamageMask read_damage(const char* token, const char* end);
