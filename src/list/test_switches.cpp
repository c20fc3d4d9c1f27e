// The test build's switches, read afresh at each call so that a test may
// change them between two runs of the entry loop. Built into the test
// build only.
#include "list/test_switches.h"

#include <cstdlib>

static bool switched_on(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '1';
}

std::size_t chosen_block_size(std::size_t built, std::size_t room)
{
    const char* value = std::getenv("KORDANE_TEST_BLOCK");
    if (value == nullptr)
        return built;
    unsigned long size = std::strtoul(value, nullptr, 10);
    return size == 0 || size > room ? built : size;
}

bool exact_path_forced()
{
    return switched_on("KORDANE_TEST_EXACT");
}

bool generic_path_forced()
{
    return switched_on("KORDANE_TEST_GENERIC");
}
