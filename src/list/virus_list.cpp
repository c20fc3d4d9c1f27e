// Reads the list in blocks and forms lines with memchr rather than a call per
// byte. The block size is a build constant so that a test build can shrink it
// and put every edge of a block under a line, a CR or a Ctrl-Z.
#include "list/virus_list.h"

#include <cstring>

#include "platform/platform.h"

#ifndef KORDANE_LIST_BLOCK_SIZE
#define KORDANE_LIST_BLOCK_SIZE 65536
#endif

constexpr std::size_t list_block_size = KORDANE_LIST_BLOCK_SIZE;
static_assert(list_block_size > 0, "a block holds at least one byte");

constexpr char ctrl_z = 0x1A;

char line_buffer[line_buffer_size];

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

// Copies count bytes to target without their CRs; gives the number copied.
static std::size_t copy_without_cr(char* target, const char* source, std::size_t count)
{
    std::size_t copied = 0;
    const char* cr;
    while ((cr = static_cast<const char*>(std::memchr(source, '\r', count))) != nullptr) {
        std::size_t run = static_cast<std::size_t>(cr - source);
        std::memcpy(target + copied, source, run);
        copied += run;
        source += run + 1;
        count -= run + 1;
    }
    std::memcpy(target + copied, source, count);
    return copied + count;
}

bool read_list_line(ListStream* list)
{
    std::size_t length = 0;
    bool line_ended = false;
    while (!line_ended && length < line_piece_length) {
        if (list->next == list->end && !refill_block(list))
            break;
        const char* start = list->block + list->next;
        std::size_t span = list->end - list->next;
        std::size_t room = line_piece_length - length;
        // Dropped CRs free room, so a piece cut short by them goes on.
        if (span > room)
            span = room;
        const void* line_feed = std::memchr(start, '\n', span);
        if (line_feed != nullptr) {
            span = static_cast<std::size_t>(static_cast<const char*>(line_feed) - start) + 1;
            line_ended = true;
        }
        length += copy_without_cr(line_buffer + length, start, span);
        list->next += span;
    }
    line_buffer[length] = '\0';
    return length > 0 && !list->read_failed;
}

void skip_list_header(ListStream* list)
{
    while (read_list_line(list)) {
        if (std::strncmp(line_buffer, "------", 6) == 0)
            return;
    }
}
