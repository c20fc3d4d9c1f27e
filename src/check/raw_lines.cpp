// Walks the stored bytes line feed by line feed with memchr, so that
// keeping in step with the reader costs about one more pass over the file.
// Each CR is noted at the reader's position it is dropped from; what follows
// it is judged by the checks, which see the whole line.
#include "check/raw_lines.h"

#include <algorithm>
#include <cstring>

#ifndef KORDANE_LIST_BLOCK_SIZE
#define KORDANE_LIST_BLOCK_SIZE 65536
#endif

constexpr std::size_t raw_block_size = KORDANE_LIST_BLOCK_SIZE;
constexpr char ctrl_z_byte = 0x1A;

struct RawStream {
    std::FILE* file;
    char block[raw_block_size];
    std::size_t next;
    std::size_t end;     // where the data ends in the block: its size or a Ctrl-Z
    std::size_t filled;  // the bytes read into the block
    std::int64_t line_number;
    std::int64_t column;  // characters of the current line so far
    std::int64_t stored;  // bytes of the current line so far, its CRs included
    bool data_ended;
    bool read_failed;
    CtrlZ ctrl_z;
};

static RawStream raw;

void attach_raw_lines(std::FILE* file)
{
    raw.file = file;
    raw.next = 0;
    raw.end = 0;
    raw.filled = 0;
    raw.line_number = 1;
    raw.column = 0;
    raw.stored = 0;
    raw.data_ended = false;
    raw.read_failed = false;
    raw.ctrl_z = CtrlZ{false, 0, 0, 0, 0};
}

bool raw_read_failed()
{
    return raw.read_failed;
}

static std::size_t fill_block()
{
    std::size_t count = std::fread(raw.block, 1, raw_block_size, raw.file);
    if (count == 0 && std::ferror(raw.file) != 0)
        raw.read_failed = true;
    return count;
}

// The next block of data; false at the end of the file or at the Ctrl-Z.
static bool refill_block()
{
    if (raw.data_ended || raw.ctrl_z.seen) {
        raw.data_ended = true;
        return false;
    }
    raw.filled = fill_block();
    raw.next = 0;
    raw.end = raw.filled;
    const void* stop = std::memchr(raw.block, ctrl_z_byte, raw.filled);
    if (stop != nullptr) {
        raw.end = static_cast<std::size_t>(static_cast<const char*>(stop) - raw.block);
        raw.ctrl_z.seen = true;
    }
    if (raw.end == 0)
        raw.data_ended = true;
    return raw.end > 0;
}

// Notes the CRs of bytes [from, to) of the block into the line, which has
// `column` characters before them.
static void note_crs(RawLine* line, std::size_t from, std::size_t to)
{
    std::int64_t dropped = 0;
    const char* cr = static_cast<const char*>(std::memchr(raw.block + from, '\r', to - from));
    while (cr != nullptr) {
        std::size_t at = static_cast<std::size_t>(cr - raw.block);
        if (line->crs < kept_cr_places)
            line->cr_places[line->crs] =
                raw.column + static_cast<std::int64_t>(at - from) - dropped;
        ++line->crs;
        ++dropped;
        cr = static_cast<const char*>(std::memchr(cr + 1, '\r', to - at - 1));
    }
    raw.column += static_cast<std::int64_t>(to - from) - dropped;
    raw.stored += static_cast<std::int64_t>(to - from);
}

bool read_raw_line(RawLine* line)
{
    line->number = raw.line_number;
    line->length = 0;
    line->ends_with_line_feed = false;
    line->crs = 0;
    raw.column = 0;
    raw.stored = 0;
    for (;;) {
        if (raw.next == raw.end && !refill_block())
            break;
        std::size_t from = raw.next;
        const void* feed = std::memchr(raw.block + from, '\n', raw.end - from);
        std::size_t to = raw.end;
        if (feed != nullptr)
            to = static_cast<std::size_t>(static_cast<const char*>(feed) - raw.block) + 1;
        note_crs(line, from, to);
        raw.next = to;
        if (feed != nullptr) {
            line->ends_with_line_feed = true;
            ++raw.line_number;
            break;
        }
    }
    line->length = raw.column;
    if (raw.data_ended && raw.ctrl_z.seen && raw.ctrl_z.column == 0) {
        raw.ctrl_z.line = raw.line_number;
        raw.ctrl_z.column = raw.stored + 1;
    }
    return line->length > 0;
}

CtrlZ measure_ctrl_z()
{
    CtrlZ found = raw.ctrl_z;
    if (!found.seen)
        return found;
    std::int64_t line_feeds = 0;
    char last = ctrl_z_byte;
    std::size_t from = raw.end + 1;
    for (;;) {
        line_feeds += std::count(raw.block + from, raw.block + raw.filled, '\n');
        if (raw.filled > from) {
            found.bytes_behind += static_cast<std::int64_t>(raw.filled - from);
            last = raw.block[raw.filled - 1];
        }
        raw.filled = fill_block();
        if (raw.filled == 0)
            break;
        from = 0;
    }
    found.last_line = found.line + line_feeds - (last == '\n' ? 1 : 0);
    return found;
}
