// Walks the stored bytes line feed by line feed with memchr, so that
// keeping in step with the reader costs about one more pass over the file.
// A CR that ends a block is judged once the next block shows what follows.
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
    bool cr_pending;      // a CR ended the last block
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
    raw.cr_pending = false;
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

static void note_stray_cr(RawLine* line, std::int64_t position)
{
    if (line->stray_crs++ == 0)
        line->first_stray_cr = position;
}

// Counts the CRs of bytes [from, to) of the block into the line, which has
// `column` characters before them.
static void count_crs(RawLine* line, std::size_t from, std::size_t to)
{
    std::int64_t dropped = 0;
    const char* cr = static_cast<const char*>(std::memchr(raw.block + from, '\r', to - from));
    while (cr != nullptr) {
        std::size_t at = static_cast<std::size_t>(cr - raw.block);
        std::int64_t position = raw.column + static_cast<std::int64_t>(at - from) - dropped;
        ++dropped;
        if (at + 1 == raw.end && raw.end == raw.filled)
            raw.cr_pending = true;  // the next block decides
        else if (at + 1 < raw.end && raw.block[at + 1] != '\n')
            note_stray_cr(line, position);
        cr = static_cast<const char*>(std::memchr(cr + 1, '\r', to - at - 1));
    }
    raw.column += static_cast<std::int64_t>(to - from) - dropped;
}

bool read_raw_line(RawLine* line)
{
    *line = RawLine{raw.line_number, 0, false, 0, 0};
    raw.column = 0;
    for (;;) {
        if (raw.next == raw.end && !refill_block())
            break;
        if (raw.cr_pending) {
            raw.cr_pending = false;
            if (raw.block[0] != '\n')
                note_stray_cr(line, raw.column);
        }
        std::size_t from = raw.next;
        const void* feed = std::memchr(raw.block + from, '\n', raw.end - from);
        std::size_t to = raw.end;
        if (feed != nullptr)
            to = static_cast<std::size_t>(static_cast<const char*>(feed) - raw.block) + 1;
        count_crs(line, from, to);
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
        raw.ctrl_z.column = raw.column + 1;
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
