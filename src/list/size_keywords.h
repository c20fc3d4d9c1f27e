// The words a size token may be instead of a number, tried in this order
// with one differing character forgiven; the first that agrees names the
// kind. The matcher and the fast path read the same table.
#pragma once

#include "base/records.h"

struct SizeKeyword {
    const char* word;
    int length;
    SizeKind kind;
};

constexpr SizeKeyword size_keywords[] = {
    {"overwrite", 9, size_overwrites},
    {"varies", 6, size_varies},
    {"unknown", 7, size_unknown},
    {"spawn", 5, size_spawning},
    {"companion", 9, size_companion},
};
constexpr int size_keyword_count = sizeof size_keywords / sizeof *size_keywords;

// Where the keyword of a kind stands in the order; a kind mode selects the
// kind of the same number.
constexpr int keyword_rank_of(SizeMode mode)
{
    int rank = 0;
    while (rank < size_keyword_count - 1 && size_keywords[rank].kind != mode)
        ++rank;
    return rank;
}
static_assert(keyword_rank_of(size_mode_companion) == 4, "companion is tried last");
