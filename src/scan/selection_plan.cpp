// Makes the plan from `selection`. The score of a line that meets every
// criterion is their number, whatever the line, so the plan keeps only what
// decides whether a line is listed.
#include "scan/selection_plan.h"

#include "list/size_keywords.h"
#include "list/virus_list.h"

SelectionPlan plan;

static void plan_columns()
{
    plan.marked_columns = 0;
    plan.unmarked_columns = 0;
    for (int column = 1; column <= characteristic_count; ++column) {
        std::uint32_t bit = 1u << (column_position(column) - column_window_position);
        CharacteristicFilter filter = selection.characteristic_filter[column - 1];
        if (filter == filter_present)
            plan.marked_columns |= bit;
        else if (filter == filter_absent)
            plan.unmarked_columns |= bit;
    }
    plan.columns_in_force = (plan.marked_columns | plan.unmarked_columns) != 0;
}

static void plan_size()
{
    std::int64_t limit = selection.size_limit;
    plan.size_test = SizeTest::number;
    plan.lowest_size = INT32_MIN;
    plan.highest_size = INT32_MAX;
    plan.keyword_rank = 0;
    switch (selection.size_mode) {
    case size_mode_none:
        plan.size_test = SizeTest::none;
        return;
    case size_mode_less:
        // At most 2147483647 is stored as less than 2147483648, which wraps
        // to the lowest limit; no size is below that in earnest.
        if (limit != INT32_MIN)
            plan.highest_size = limit - 1;
        return;
    case size_mode_equal:
        plan.lowest_size = limit;
        plan.highest_size = limit;
        return;
    case size_mode_greater:
        // Above the highest limit the range is empty.
        plan.lowest_size = limit + 1;
        return;
    default:
        plan.size_test = SizeTest::kind;
        plan.keyword_rank = keyword_rank_of(selection.size_mode);
    }
}

// The letters of a set of damage bits, in the order of the bits.
static int letters_of(DamageMask damage, char* letters)
{
    constexpr const char* bit_letters = "BPDFLO";
    int count = 0;
    for (int bit = 0; bit_letters[bit] != '\0'; ++bit) {
        if ((damage >> bit & 1u) != 0)
            letters[count++] = bit_letters[bit];
    }
    return count;
}

void plan_selection()
{
    plan_columns();
    plan_size();
    plan.required_damage = selection.required_damage;
    plan.excluded_damage = selection.excluded_damage;
    plan.damage_in_force = (plan.required_damage | plan.excluded_damage) != 0;
    plan.required_count = letters_of(plan.required_damage, plan.required_letters);
    plan.excluded_count = letters_of(plan.excluded_damage, plan.excluded_letters);
}
