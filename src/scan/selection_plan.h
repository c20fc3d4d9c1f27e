// The selection as the fast path tests it, made once after the command line
// is parsed: which columns are read and how, which size test applies, and
// whether the damage area is read at all. A line meets the plan exactly
// when the matcher would score it above zero.
#pragma once

#include <cstdint>

#include "base/records.h"

// The ten columns as bits of the 32 bytes from position 32 of the line.
constexpr int column_window_position = 32;

// number: a number within a range, which each comparison of sizes is.
enum class SizeTest : std::uint8_t { none, number, kind };

struct SelectionPlan {
    bool columns_in_force;
    std::uint32_t marked_columns;    // must hold "x" or "?"
    std::uint32_t unmarked_columns;  // must not hold "x"
    SizeTest size_test;
    std::int64_t lowest_size;  // for a number test: the range, both ends in it
    std::int64_t highest_size;
    int keyword_rank;  // for a kind test: the keyword that must agree first
    bool damage_in_force;
    DamageMask required_damage;
    DamageMask excluded_damage;
    // The same as letters, for a look at the letters in force alone.
    char required_letters[6];
    int required_count;
    char excluded_letters[6];
    int excluded_count;
};

extern SelectionPlan plan;

// Reads `selection`, which is final once the command line is parsed.
void plan_selection();
