// Builds each line's account from the stored chunks, so that the check and
// --fix read the stored bytes through one reader. Each CR is noted at the
// reader's position it is dropped from; what follows it is judged by the
// checks, which see the whole line.
#include "check/raw_lines.h"

#include "check/stored_lines.h"

struct RawStream {
    std::int64_t line_number;
    CtrlZ ctrl_z;
    std::int64_t line_feeds_behind;  // the Ctrl-Z, so far
    char last_byte;                  // of the file so far, once the Ctrl-Z is reached
};

static RawStream raw;

void attach_raw_lines(std::FILE* file)
{
    attach_stored_lines(file);
    raw = RawStream{1, CtrlZ{false, 0, 0, 0, 0}, 0, 0};
}

bool raw_read_failed()
{
    return stored_read_failed();
}

// Notes the CRs of `bytes`, which follow the line's characters so far.
static void note_crs(RawLine* line, const char* bytes, std::int64_t length)
{
    const char* end = bytes + length;
    const char* from = bytes;
    for (const char* cr = next_cr(from, end); cr != end; cr = next_cr(cr + 1, end)) {
        line->length += cr - from;
        if (line->crs < kept_cr_places)
            line->cr_places[line->crs] = line->length;
        ++line->crs;
        from = cr + 1;
    }
    line->length += end - from;
}

// What stands behind the Ctrl-Z in its chunk: counted here, the chunks
// behind it by measure_ctrl_z.
static void reach_ctrl_z(const StoredChunk& chunk, std::int64_t data, std::int64_t stored)
{
    raw.ctrl_z.seen = true;
    raw.ctrl_z.line = raw.line_number;
    raw.ctrl_z.column = stored + data + 1;
    raw.ctrl_z.bytes_behind = chunk.length - data - 1;
    raw.last_byte = chunk.bytes[chunk.length - 1];
    raw.line_feeds_behind = raw.last_byte == '\n' ? 1 : 0;
}

bool read_raw_line(RawLine* line)
{
    line->number = raw.line_number;
    line->length = 0;
    line->ends_with_line_feed = false;
    line->crs = 0;
    std::int64_t stored = 0;
    StoredChunk chunk;
    while (!raw.ctrl_z.seen && next_stored_chunk(&chunk)) {
        std::int64_t data = bytes_before_ctrl_z(chunk);
        note_crs(line, chunk.bytes, data);
        if (data < chunk.length) {
            reach_ctrl_z(chunk, data, stored);
            break;
        }
        stored += chunk.length;
        if (chunk.line_ends && chunk.bytes[chunk.length - 1] == '\n') {
            line->ends_with_line_feed = true;
            ++raw.line_number;
            break;
        }
    }
    return line->length > 0;
}

CtrlZ measure_ctrl_z()
{
    CtrlZ found = raw.ctrl_z;
    if (!found.seen)
        return found;
    StoredChunk chunk;
    while (next_stored_chunk(&chunk)) {
        found.bytes_behind += chunk.length;
        raw.last_byte = chunk.bytes[chunk.length - 1];
        raw.line_feeds_behind += raw.last_byte == '\n' ? 1 : 0;
    }
    found.last_line = found.line + raw.line_feeds_behind - (raw.last_byte == '\n' ? 1 : 0);
    return found;
}
