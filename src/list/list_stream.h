// The list stream's record, shared by the line reader and the fast path that
// judges whole lines where they lie in the block. Only these two files see
// it; everything else holds a ListStream* and calls the reader.
#pragma once

#include <cstddef>
#include <cstdio>

#ifndef KORDANE_LIST_BLOCK_SIZE
#define KORDANE_LIST_BLOCK_SIZE 65536
#endif

constexpr std::size_t list_block_size = KORDANE_LIST_BLOCK_SIZE;
static_assert(list_block_size > 0, "a block holds at least one byte");

// Room for a whole read at any block size the test build may choose, and
// bytes behind the data that vector loads may touch; what they find there
// is never taken for data.
constexpr std::size_t list_block_room = list_block_size < 65536 ? 65536 : list_block_size;
constexpr std::size_t block_slack = 128;

struct ListStream {
    std::FILE* file;
    std::size_t block_size;  // bytes asked of each read
    std::size_t next;        // the first byte of the block not yet delivered
    std::size_t end;         // the end of the data in the block
    bool ctrl_z_seen;        // the block ends where the data ends
    bool data_ended;
    bool read_failed;
    std::size_t reader_until;  // the fast path leaves the bytes before it to the reader
    alignas(64) char block[list_block_room + block_slack];
};

// Fills the block afresh once every byte of it is delivered; false once the
// data has ended, which is final.
bool refill_block(ListStream* list);
