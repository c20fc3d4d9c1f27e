// A cursor over the stored list: the line it stands at and where that line
// begins, moved forward by line feeds, and back to the start only when a
// finding names an earlier line. One block of the file is held; a block is
// read again from its offset when the cursor leaves it.
#include "check/stored_positions.h"

#include <climits>
#include <cstring>

#include "base/text.h"

constexpr std::int64_t block_size = 1 << 16;

struct Positions {
    std::FILE* file;
    char block[block_size];
    std::int64_t block_offset;
    std::int64_t block_length;
    std::int64_t read_offset;  // where the next read of the file begins
    std::int64_t line;         // the cursor's line, from 1
    std::int64_t line_start;   // and the offset of its first byte
    const char* line_end;      // null until counted
};

static Positions positions;

void attach_stored_positions(std::FILE* file)
{
    positions.file = file;
    positions.block_offset = 0;
    positions.block_length = 0;
    positions.read_offset = 0;
    positions.line = 1;
    positions.line_start = 0;
    positions.line_end = nullptr;
}

// Makes the block hold the byte at `offset`; false past the end or when the
// read fails.
static bool load_block(std::int64_t offset)
{
    if (offset >= positions.block_offset &&
        offset < positions.block_offset + positions.block_length)
        return true;
    std::int64_t start = offset - offset % block_size;
    if (start != positions.read_offset &&
        (start > LONG_MAX || std::fseek(positions.file, static_cast<long>(start), SEEK_SET) != 0))
        return false;
    std::size_t count = std::fread(positions.block, 1, block_size, positions.file);
    positions.block_offset = start;
    positions.block_length = static_cast<std::int64_t>(count);
    positions.read_offset = start + positions.block_length;
    return offset < positions.read_offset;
}

static bool move_to_line(std::int64_t line)
{
    if (positions.file == nullptr)
        return false;
    if (line < positions.line) {
        positions.line = 1;
        positions.line_start = 0;
    }
    std::int64_t at = positions.line_start;
    while (positions.line < line) {
        if (!load_block(at))
            return false;
        const char* from = positions.block + (at - positions.block_offset);
        auto left = static_cast<std::size_t>(positions.block_offset + positions.block_length - at);
        const void* line_feed = std::memchr(from, '\n', left);
        if (line_feed == nullptr) {
            at += static_cast<std::int64_t>(left);
            continue;
        }
        at += static_cast<const char*>(line_feed) - from + 1;
        ++positions.line;
        positions.line_start = at;
    }
    return true;
}

// Up to `wanted` bytes from `offset`, which may lie across two blocks.
static int bytes_at(std::int64_t offset, char* bytes, int wanted)
{
    int count = 0;
    while (count < wanted && load_block(offset + count)) {
        bytes[count] = positions.block[offset + count - positions.block_offset];
        ++count;
    }
    return count;
}

std::int64_t character_column(std::int64_t line, std::int64_t column)
{
    if (!move_to_line(line))
        return column;
    std::int64_t at = positions.line_start;
    std::int64_t end = at + column - 1;
    std::int64_t characters = 0;
    while (at < end) {
        char sequence[4];
        std::int64_t room = end - at < 4 ? end - at : 4;
        int count = bytes_at(at, sequence, static_cast<int>(room));
        int length =
            count > 0 ? utf8_sequence_length(sequence, static_cast<std::size_t>(count)) : 0;
        if (length == 0)
            return column;
        at += length;
        ++characters;
    }
    return characters + 1;
}

std::int64_t line_offset(std::int64_t line)
{
    return move_to_line(line) ? positions.line_start : -1;
}

const char* count_file_line_end(std::FILE* file)
{
    static char block[block_size];
    std::int64_t line_feeds = 0;
    std::int64_t cr_line_feeds = 0;
    char last = '\0';
    std::size_t count;
    while ((count = std::fread(block, 1, sizeof block, file)) > 0) {
        for (std::size_t at = 0; at < count; ++at) {
            if (block[at] == '\n') {
                ++line_feeds;
                cr_line_feeds += last == '\r' ? 1 : 0;
            }
            last = block[at];
        }
    }
    return cr_line_feeds > line_feeds - cr_line_feeds ? "\r\n" : "\n";
}

const char* attached_file_line_end()
{
    if (positions.line_end == nullptr && positions.file != nullptr) {
        // The count reads the whole file: the block is read again after it.
        std::rewind(positions.file);
        positions.line_end = count_file_line_end(positions.file);
        positions.block_length = 0;
        positions.read_offset = -1;
    }
    return positions.line_end != nullptr ? positions.line_end : "\n";
}
