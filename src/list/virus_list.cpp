// Reads the list in blocks and forms lines sixteen bytes at a time: a chunk
// that holds no line feed, CR or NUL is copied whole, and only the byte that
// stops a chunk is judged alone. This is the byte-exact way every line can
// take; the entry loop's fast path leaves it every line it does not judge in
// place. The block size is a build constant, which the test build may also
// set at run time, so that a test can put every edge of a block under a
// line, a CR or a Ctrl-Z.
#include "list/virus_list.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "list/list_stream.h"
#include "list/test_switches.h"
#include "platform/platform.h"

constexpr char ctrl_z = 0x1A;

char line_buffer[line_buffer_size];
int line_length;

static ListStream the_list;

ListStream* attach_virus_list(std::FILE* file)
{
    the_list.file = file;
    the_list.block_size = chosen_block_size(list_block_size, list_block_room);
    the_list.next = 0;
    the_list.end = 0;
    the_list.ctrl_z_seen = false;
    the_list.data_ended = false;
    the_list.read_failed = false;
    the_list.reader_until = 0;
    return &the_list;
}

ListStream* open_virus_list()
{
    std::FILE* file = open_regular_file(virus_list_name);
    return file == nullptr ? nullptr : attach_virus_list(file);
}

bool list_is_standard_output(const ListStream* list)
{
    return is_standard_output(list->file);
}

void close_virus_list(ListStream* list)
{
    std::fclose(list->file);
    list->file = nullptr;
}

bool list_read_failed(const ListStream* list)
{
    return list->read_failed;
}

bool refill_block(ListStream* list)
{
    if (list->data_ended || list->ctrl_z_seen) {
        list->data_ended = true;
        return false;
    }
    std::size_t count = std::fread(list->block, 1, list->block_size, list->file);
    if (count == 0) {
        list->read_failed = std::ferror(list->file) != 0;
        list->data_ended = true;
        return false;
    }
    const void* stop = std::memchr(list->block, ctrl_z, count);
    if (stop != nullptr) {
        count = static_cast<std::size_t>(static_cast<const char*>(stop) - list->block);
        list->ctrl_z_seen = true;
    }
    list->next = 0;
    list->end = count;
    list->reader_until = 0;
    return count > 0 || refill_block(list);
}

// Sixteen bytes judged at once, by the compiler's vector extension: plain
// loads and compares on any target.
using Chunk = unsigned char __attribute__((vector_size(16)));
constexpr int chunk_length = static_cast<int>(sizeof(Chunk));
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
    "the first byte of a chunk is the lowest of its words");

// Where the first line feed, CR or NUL of the chunk at `bytes` stands, or
// the chunk's length when it holds none.
static int first_stop(const char* bytes)
{
    Chunk chunk;
    std::memcpy(&chunk, bytes, sizeof chunk);
    Chunk stops = reinterpret_cast<Chunk>((chunk == '\n') | (chunk == '\r') | (chunk == 0));
    std::uint64_t words[2];
    std::memcpy(words, &stops, sizeof words);
    if ((words[0] | words[1]) == 0)
        return chunk_length;
    // Which half holds the stop is a coin toss from line to line: chosen
    // without a branch, it costs no misprediction.
    bool in_high_half = words[0] == 0;
    std::uint64_t word = in_high_half ? words[1] : words[0];
    return 8 * in_high_half + __builtin_ctzll(word) / 8;
}

// Takes characters from the block into the line until its line feed, the
// end of the piece's room or the end of the block; true once the line feed
// is taken. CRs are dropped; the first NUL marks where the content ends.
static bool take_from_block(ListStream* list, int* length, int* content)
{
    // Local copies: stores into the line may alias anything, and would make
    // the compiler load the list's fields afresh for every chunk.
    const char* block = list->block;
    std::size_t next = list->next;
    std::size_t end = list->end;
    int taken = *length;
    for (;;) {
        // Whole chunks while both the block and the piece's room hold one.
        std::size_t chunks = std::min((end - next) / sizeof(Chunk),
            static_cast<std::size_t>(line_piece_length - taken) / sizeof(Chunk));
        int stop = chunk_length;
        for (; chunks > 0 && stop == chunk_length; --chunks) {
            // Stored whole before it is judged: what follows the stop is
            // overwritten or left behind the terminator.
            std::memcpy(line_buffer + taken, block + next, sizeof(Chunk));
            stop = first_stop(block + next);
            next += static_cast<std::size_t>(stop);
            taken += stop;
        }
        if (next == end || taken == line_piece_length)
            break;
        char c = block[next++];
        if (c == '\r') {
            // The line feed of a DOS line end, without a chunk of its own.
            if (next == end || block[next] != '\n')
                continue;
            c = block[next++];
        }
        if (c == '\0' && *content < 0)
            *content = taken;
        line_buffer[taken++] = c;
        if (c == '\n') {
            list->next = next;
            *length = taken;
            return true;
        }
    }
    list->next = next;
    *length = taken;
    return false;
}

bool read_list_line(ListStream* list)
{
    int length = 0;
    int content = -1;  // where the first NUL stands, if the line has one
    bool line_ended = false;
    while (!line_ended && length < line_piece_length) {
        if (list->next == list->end && !refill_block(list))
            break;
        line_ended = take_from_block(list, &length, &content);
    }
    line_buffer[length] = '\0';
    line_length = content < 0 ? length : content;
    return length > 0 && !list->read_failed;
}

bool is_list_separator(const char* line)
{
    return std::strncmp(line, "------", 6) == 0;
}

void skip_list_header(ListStream* list)
{
    while (read_list_line(list)) {
        if (is_list_separator(line_buffer))
            return;
    }
}

bool is_empty_list_line(const char* line)
{
    return line[0] == '\n';
}
