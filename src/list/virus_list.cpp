// Reads the list in blocks and forms lines eight bytes at a time: a word
// that holds no byte below 0Eh (no line feed, CR or NUL) is copied whole, and
// only the bytes at and behind the first control byte are looked at singly.
// The block size is a build constant so that a test build can shrink it and
// put every edge of a block under a line, a CR or a Ctrl-Z.
#include "list/virus_list.h"

#include <cstdint>
#include <cstring>

#include "platform/platform.h"

#ifndef KORDANE_LIST_BLOCK_SIZE
#define KORDANE_LIST_BLOCK_SIZE 65536
#endif

constexpr std::size_t list_block_size = KORDANE_LIST_BLOCK_SIZE;
static_assert(list_block_size > 0, "a block holds at least one byte");

constexpr char ctrl_z = 0x1A;

char line_buffer[line_buffer_size];
int line_length;

struct ListStream {
    std::FILE* file;
    char block[list_block_size];
    std::size_t next;  // the first byte of the block not yet delivered
    std::size_t end;   // the end of the data in the block
    bool ctrl_z_seen;  // the block ends where the data ends
    bool data_ended;
    bool read_failed;
};

static ListStream the_list;

ListStream* attach_virus_list(std::FILE* file)
{
    the_list.file = file;
    the_list.next = 0;
    the_list.end = 0;
    the_list.ctrl_z_seen = false;
    the_list.data_ended = false;
    the_list.read_failed = false;
    return &the_list;
}

ListStream* open_virus_list()
{
    std::FILE* file = open_regular_file(virus_list_name);
    return file == nullptr ? nullptr : attach_virus_list(file);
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

// Fills the block afresh; false once the data has ended, which is final.
static bool refill_block(ListStream* list)
{
    if (list->data_ended || list->ctrl_z_seen) {
        list->data_ended = true;
        return false;
    }
    std::size_t count = std::fread(list->block, 1, list_block_size, list->file);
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
    return count > 0 || refill_block(list);
}

// The line being formed: the characters taken, and where its first NUL
// stands if it has one.
struct LineFill {
    int length;
    int first_nul;
};

constexpr int no_nul = -1;
constexpr std::size_t word_size = 8;
constexpr int word_length = static_cast<int>(word_size);
constexpr std::uint64_t byte_ones = 0x0101010101010101u;
constexpr std::uint64_t byte_highs = 0x8080808080808080u;

// The eight bytes in file order, the first in the lowest bits on any machine;
// compilers read it as one load where that is the machine's order.
static std::uint64_t load_word(const char* bytes)
{
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes);
    return std::uint64_t{b[0]} | std::uint64_t{b[1]} << 8 | std::uint64_t{b[2]} << 16 |
        std::uint64_t{b[3]} << 24 | std::uint64_t{b[4]} << 32 | std::uint64_t{b[5]} << 40 |
        std::uint64_t{b[6]} << 48 | std::uint64_t{b[7]} << 56;
}

// The high bit of every byte below 0Eh: its low seven bits plus 72h stay
// below 80h and its own high bit is clear. No carry crosses a byte, so the
// mark of each byte is exact.
static std::uint64_t control_bytes(std::uint64_t word)
{
    std::uint64_t low = (word & ~byte_highs) + 0x72 * byte_ones;
    return ~(low | word) & byte_highs;
}

// The index of the first marked byte: the lowest mark, moved to bit 8k,
// shifts the index table so that k lands in the top byte.
static std::size_t first_marked(std::uint64_t marks)
{
    std::uint64_t lowest = marks & (0 - marks);
    return static_cast<std::size_t>(((lowest >> 7) * 0x0001020304050607u) >> 56);
}

// Takes one character that may be a control byte; true for the line feed.
static bool take_character(char c, LineFill* fill)
{
    if (c == '\r')
        return false;
    if (c == '\0' && fill->first_nul == no_nul)
        fill->first_nul = fill->length;
    line_buffer[fill->length++] = c;
    return c == '\n';
}

// Takes characters two words at a time while they fit both the rest of the
// block and the room left in the piece; true once the line feed is taken.
static bool take_words(ListStream* list, LineFill* fill)
{
    // Local copies, so that stores into the line need not reload them.
    std::size_t next = list->next;
    int length = fill->length;
    bool line_ended = false;
    while (list->end - next >= 2 * word_size && line_piece_length - length >= 2 * word_length) {
        const char* source = list->block + next;
        // Stored whole before it is judged; bytes behind the first control
        // byte are overwritten or left behind the terminator.
        std::memcpy(line_buffer + length, source, 2 * word_size);
        std::uint64_t marks = control_bytes(load_word(source));
        std::uint64_t later_marks = control_bytes(load_word(source + word_size));
        if ((marks | later_marks) == 0) {
            next += 2 * word_size;
            length += 2 * word_length;
            continue;
        }
        if (marks == 0) {
            next += word_size;
            length += word_length;
            source += word_size;
            marks = later_marks;
        }
        std::size_t at = first_marked(marks);
        next += at + 1;
        fill->length = length + static_cast<int>(at);
        line_ended = take_character(source[at], fill);
        length = fill->length;
        if (line_ended)
            break;
    }
    list->next = next;
    fill->length = length;
    return line_ended;
}

// Takes the few characters left at the end of a block or of a piece.
static bool take_bytes(ListStream* list, LineFill* fill)
{
    while (list->next < list->end && fill->length < line_piece_length) {
        if (take_character(list->block[list->next++], fill))
            return true;
    }
    return false;
}

bool read_list_line(ListStream* list)
{
    LineFill fill = {0, no_nul};
    bool line_ended = false;
    while (!line_ended && fill.length < line_piece_length) {
        if (list->next == list->end && !refill_block(list))
            break;
        line_ended = take_words(list, &fill) || take_bytes(list, &fill);
    }
    line_buffer[fill.length] = '\0';
    line_length = fill.first_nul == no_nul ? fill.length : fill.first_nul;
    return fill.length > 0 && !list->read_failed;
}

void skip_list_header(ListStream* list)
{
    while (read_list_line(list)) {
        if (std::strncmp(line_buffer, "------", 6) == 0)
            return;
    }
}
