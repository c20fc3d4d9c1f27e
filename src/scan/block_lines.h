// The fast way through the entry loop: whole lines judged where they lie in
// the list's block, by the selection plan, and listed from there. Every
// line it does not take is left to the list reader, which reads it byte by
// byte as it always has.
#pragma once

#include <cstdint>
#include <limits>

struct ListStream;

// The entry loop's count of listed records and of empty lines since the
// first entry line or the last listed record. A list of many gigabytes may
// hold more than 2^31 records.
struct EntryTally {
    std::int64_t matches;
    int empty_lines;
};
static_assert(std::numeric_limits<decltype(EntryTally::matches)>::digits >= 63,
    "the count of records holds 64 bits");

enum class LineScan { generic, avx2 };

// The vector code for a run: AVX2 where the processor has every feature
// that code is compiled for (and the test build's switch does not ask for
// the generic code), the generic code elsewhere.
LineScan chosen_line_scan();

// Judges and lists the lines from the list's next byte on, block after
// block, up to the first line it leaves to the reader, which then stands
// next; true when the end rule has ended the list instead.
using LineLister = bool (*)(ListStream* list, EntryTally* tally);

// The lister for the plan's shape on the chosen vector code, for one run of
// the entry loop: the caller holds it, so that no run can take the one an
// earlier run chose. Called with the plan.
LineLister choose_line_lister();
