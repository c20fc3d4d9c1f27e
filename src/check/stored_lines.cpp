// One block of the file and one line are held at a time; a line is copied
// out of the blocks up to its line feed with memchr.
#include "check/stored_lines.h"

#include <cstring>

#ifndef KORDANE_LIST_BLOCK_SIZE
#define KORDANE_LIST_BLOCK_SIZE 65536
#endif

constexpr std::size_t stored_block_size = KORDANE_LIST_BLOCK_SIZE;
constexpr char ctrl_z_byte = 0x1A;

struct StoredStream {
    std::FILE* file;
    char block[stored_block_size];
    std::size_t next;
    std::size_t end;
    char line[stored_line_room];
    std::int64_t offset;  // of the next byte to deliver
    bool in_line;         // the last chunk did not end its line
    bool failed;
};

static StoredStream stored;

void attach_stored_lines(std::FILE* file)
{
    stored.file = file;
    stored.next = 0;
    stored.end = 0;
    stored.offset = 0;
    stored.in_line = false;
    stored.failed = false;
}

bool stored_read_failed()
{
    return stored.failed;
}

static bool refill()
{
    stored.next = 0;
    stored.end = std::fread(stored.block, 1, stored_block_size, stored.file);
    if (stored.end == 0 && std::ferror(stored.file) != 0)
        stored.failed = true;
    return stored.end > 0;
}

bool next_stored_chunk(StoredChunk* chunk)
{
    std::size_t used = 0;
    bool ends = false;
    while (used < static_cast<std::size_t>(stored_line_room) && !ends) {
        if (stored.next == stored.end && !refill())
            break;
        std::size_t room = static_cast<std::size_t>(stored_line_room) - used;
        std::size_t available = stored.end - stored.next;
        std::size_t take = available < room ? available : room;
        const void* feed = std::memchr(stored.block + stored.next, '\n', take);
        if (feed != nullptr) {
            take = static_cast<std::size_t>(
                       static_cast<const char*>(feed) - (stored.block + stored.next)) +
                1;
            ends = true;
        }
        std::memcpy(stored.line + used, stored.block + stored.next, take);
        used += take;
        stored.next += take;
    }
    if (used == 0 || stored.failed)
        return false;
    // A line that fills the room ends only if no byte follows it.
    if (!ends && stored.next == stored.end && !refill() && !stored.failed)
        ends = true;
    *chunk = StoredChunk{
        stored.line, static_cast<std::int64_t>(used), stored.offset, !stored.in_line, ends};
    stored.offset += static_cast<std::int64_t>(used);
    stored.in_line = !ends;
    return true;
}

std::int64_t bytes_before_ctrl_z(const StoredChunk& chunk)
{
    const void* ctrl_z =
        std::memchr(chunk.bytes, ctrl_z_byte, static_cast<std::size_t>(chunk.length));
    return ctrl_z == nullptr ? chunk.length : static_cast<const char*>(ctrl_z) - chunk.bytes;
}

const char* next_cr(const char* from, const char* end)
{
    const void* cr = std::memchr(from, '\r', static_cast<std::size_t>(end - from));
    return cr == nullptr ? end : static_cast<const char*>(cr);
}
