// Switches that only the test build reads, from the environment, so that one
// test binary can run the entry loop every way there is: at another block
// size, on the byte-exact path alone, or on the generic vector code where
// the processor has AVX2. A value out of range is said on standard error and
// the built way taken. The release program reads no environment at all.
#pragma once

#include <cstddef>

#ifdef KORDANE_TEST_SWITCHES

// KORDANE_TEST_BLOCK: bytes asked of each read, up to `room`.
std::size_t chosen_block_size(std::size_t built, std::size_t room);
// KORDANE_TEST_EXACT=1: every line takes the byte-exact path.
bool exact_path_forced();
// KORDANE_TEST_GENERIC=1: the generic vector code even where AVX2 is there.
bool generic_path_forced();

#else

constexpr std::size_t chosen_block_size(std::size_t built, std::size_t)
{
    return built;
}
constexpr bool exact_path_forced()
{
    return false;
}
constexpr bool generic_path_forced()
{
    return false;
}

#endif
