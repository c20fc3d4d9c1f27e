// The fast way through the entry loop: whole lines judged where they lie in
// the list's block, by the selection plan, and listed from there. Every
// line it does not take is left to the list reader, which reads it byte by
// byte as it always has.
#pragma once

struct ListStream;

// The entry loop's count of listed records and of empty lines since the
// first entry line or the last listed record.
struct EntryTally {
    int matches;
    int empty_lines;
};

// Chooses the vector code for the rest of the run: AVX2 where the processor
// has it, the generic code elsewhere. Called with the plan.
void choose_line_scan();

// Judges and lists the lines from the list's next byte on, block after
// block, up to the first line it leaves to the reader, which then stands
// next; true when the end rule has ended the list instead.
bool list_lines_in_place(ListStream* list, EntryTally* tally);
