// The test build's switches, read afresh at each call so that a test may
// change them between two runs of the entry loop. A value a switch cannot
// take is said on standard error before the built way is taken, so that a
// test which believes it runs another way cannot run the built one unseen.
// Built into the test build only.
#include "list/test_switches.h"

#include <cstdio>
#include <cstdlib>

static void warn_out_of_range(const char* name, const char* value, const char* range)
{
    // Behind what the run has written so far, where both streams share one.
    std::fflush(stdout);
    std::fprintf(
        stderr, "kordane: test switch %s=%s is out of range (%s): not used\n", name, value, range);
}

// 0 and 1 are the only values; unset is 0.
static bool switched_on(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr)
        return false;
    if ((value[0] == '0' || value[0] == '1') && value[1] == '\0')
        return value[0] == '1';
    warn_out_of_range(name, value, "0 or 1");
    return false;
}

std::size_t chosen_block_size(std::size_t built, std::size_t room)
{
    const char* value = std::getenv("KORDANE_TEST_BLOCK");
    if (value == nullptr)
        return built;
    char* end = nullptr;
    unsigned long size = std::strtoul(value, &end, 10);
    bool digits_only = value[0] >= '0' && value[0] <= '9' && *end == '\0';
    if (digits_only && size >= 1 && size <= room)
        return size;
    char range[48];
    std::snprintf(range, sizeof range, "1 to %zu", room);
    warn_out_of_range("KORDANE_TEST_BLOCK", value, range);
    return built;
}

bool exact_path_forced()
{
    return switched_on("KORDANE_TEST_EXACT");
}

bool generic_path_forced()
{
    return switched_on("KORDANE_TEST_GENERIC");
}
