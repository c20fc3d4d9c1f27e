// A hunk opens at the first changed line with up to three unchanged lines
// before it, and closes once seven unchanged lines follow the last change:
// three of them end it, the last three open the next hunk's context, as
// diff -u joins hunks that are six lines apart or less.
#include "check/unified_diff.h"

#include <cerrno>
#include <cstring>

#include "platform/platform.h"

constexpr int context_lines = 3;
constexpr char no_line_feed[] = "\\ No newline at end of file\n";

// An unchanged line kept for context: its place in the list, and a copy
// when it is short, as nearly every line is, so that it is not read back.
constexpr std::int64_t copied_line_room = 256;
struct StoredPlace {
    std::int64_t offset;
    std::int64_t length;
    bool copied;
    char copy[copied_line_room];
};

// Lines that wait to be written: in memory while they fit, then also in a
// temporary file.
struct Spool {
    char held[1 << 16];
    std::size_t used;
    std::FILE* file;
    long in_file;
};

struct Hunk {
    std::int64_t old_start;
    std::int64_t old_count;
    std::int64_t new_start;
    std::int64_t new_count;
};

struct Diff {
    const char* name;
    std::FILE* source;
    Spool* body;  // the open hunk's lines, from its start
    // The new lines of the changed lines in a row, which diff writes after
    // all of their old lines.
    Spool* added;
    bool header_printed;
    bool failed;
    int scratch_error;  // why the scratch file failed, 0 if it did not
    bool scratch_made;
    bool in_hunk;
    Hunk hunk;
    std::int64_t old_line;  // lines of each side so far
    std::int64_t new_line;
    std::int64_t trailing;   // unchanged lines since the hunk's last change
    std::int64_t unwritten;  // unchanged lines since the last one in a hunk
    // The last unchanged lines, line n of them at n % 3.
    StoredPlace recent[context_lines];
    std::int64_t unchanged;
};

static Diff diff;
static Spool body_spool;
static Spool added_spool;
static char copy_block[1 << 16];

void begin_diff(const char* name, std::FILE* source)
{
    diff = Diff{};
    diff.name = name;
    diff.source = source;
    diff.body = &body_spool;
    diff.added = &added_spool;
}

bool diff_failed()
{
    return diff.failed;
}

int diff_scratch_error(bool* made)
{
    *made = diff.scratch_made;
    return diff.scratch_error;
}

static void spool_bytes(Spool* spool, const char* bytes, std::size_t length)
{
    if (spool->file == nullptr && spool->used + length <= sizeof spool->held) {
        std::memcpy(spool->held + spool->used, bytes, length);
        spool->used += length;
        return;
    }
    if (spool->file == nullptr)
        spool->file = create_scratch_file();
    if (spool->file == nullptr || std::fwrite(bytes, 1, length, spool->file) != length) {
        if (!diff.failed) {
            diff.scratch_error = errno != 0 ? errno : EIO;
            diff.scratch_made = spool->file != nullptr;
        }
        diff.failed = true;
    }
    spool->in_file += static_cast<long>(length);
}

static void pass_on(const char* bytes, std::size_t length, std::FILE* out, Spool* next)
{
    if (next != nullptr)
        spool_bytes(next, bytes, length);
    else if (out != nullptr)
        std::fwrite(bytes, 1, length, out);
}

// Writes what the spool holds to `out`, or to another spool, and empties it.
static void empty_spool(Spool* spool, std::FILE* out, Spool* next)
{
    pass_on(spool->held, spool->used, out, next);
    spool->used = 0;
    if (spool->in_file == 0)
        return;
    if (std::fseek(spool->file, 0, SEEK_SET) != 0)
        diff.failed = true;
    for (long left = spool->in_file; left > 0 && !diff.failed;) {
        auto wanted = static_cast<std::size_t>(left < static_cast<long>(sizeof copy_block)
                ? left
                : static_cast<long>(sizeof copy_block));
        std::size_t count = std::fread(copy_block, 1, wanted, spool->file);
        if (count != wanted) {
            diff.failed = true;
            break;
        }
        pass_on(copy_block, count, out, next);
        left -= static_cast<long>(count);
    }
    spool->in_file = 0;
    if (std::fseek(spool->file, 0, SEEK_SET) != 0)
        diff.failed = true;
}

static void write_body(const char* bytes, std::size_t length)
{
    spool_bytes(diff.body, bytes, length);
}

// One line of the hunk behind its mark, and the note diff writes for a line
// that has no line feed.
static void write_line(Spool* spool, char mark, const char* bytes, std::size_t length)
{
    spool_bytes(spool, &mark, 1);
    spool_bytes(spool, bytes, length);
    if (length == 0 || bytes[length - 1] != '\n') {
        spool_bytes(spool, "\n", 1);
        spool_bytes(spool, no_line_feed, sizeof no_line_feed - 1);
    }
}

// The new lines of the changes in a row follow their old lines.
static void write_added_lines()
{
    empty_spool(diff.added, nullptr, diff.body);
}

// An unchanged line as context, read back from the list.
static void write_context(const StoredPlace& place)
{
    if (place.copied) {
        write_line(diff.body, ' ', place.copy, static_cast<std::size_t>(place.length));
        ++diff.hunk.old_count;
        ++diff.hunk.new_count;
        return;
    }
    if (std::fseek(diff.source, static_cast<long>(place.offset), SEEK_SET) != 0) {
        diff.failed = true;
        return;
    }
    write_body(" ", 1);
    std::int64_t left = place.length;
    char last = '\n';
    while (left > 0 && !diff.failed) {
        auto wanted = static_cast<std::size_t>(left < static_cast<std::int64_t>(sizeof copy_block)
                ? left
                : static_cast<std::int64_t>(sizeof copy_block));
        std::size_t count = std::fread(copy_block, 1, wanted, diff.source);
        if (count != wanted) {
            diff.failed = true;
            return;
        }
        write_body(copy_block, count);
        last = copy_block[count - 1];
        left -= static_cast<std::int64_t>(count);
    }
    if (last != '\n') {
        write_body("\n", 1);
        write_body(no_line_feed, sizeof no_line_feed - 1);
    }
    ++diff.hunk.old_count;
    ++diff.hunk.new_count;
}

// The last `count` unchanged lines, oldest first.
static void write_recent(std::int64_t count)
{
    for (std::int64_t line = diff.unchanged - count; line < diff.unchanged; ++line)
        write_context(diff.recent[line % context_lines]);
}

// "-START,COUNT": a count of 1 is left out, and an empty range names the
// line before it.
static void print_range(char side, std::int64_t start, std::int64_t count)
{
    if (count == 1)
        std::printf("%c%lld", side, static_cast<long long>(start));
    else
        std::printf("%c%lld,%lld", side, static_cast<long long>(count == 0 ? start - 1 : start),
            static_cast<long long>(count));
}

static void close_hunk()
{
    write_added_lines();
    diff.in_hunk = false;
    if (!diff.header_printed)
        std::printf("--- %s\n+++ %s\n", diff.name, diff.name);
    diff.header_printed = true;
    std::fputs("@@ ", stdout);
    print_range('-', diff.hunk.old_start, diff.hunk.old_count);
    std::fputs(" ", stdout);
    print_range('+', diff.hunk.new_start, diff.hunk.new_count);
    std::fputs(" @@\n", stdout);
    empty_spool(diff.body, stdout, nullptr);
}

void diff_same_line(const char* bytes, std::int64_t offset, std::int64_t length)
{
    StoredPlace place{offset, length, bytes != nullptr && length <= copied_line_room, {}};
    if (place.copied)
        std::memcpy(place.copy, bytes, static_cast<std::size_t>(length));
    ++diff.old_line;
    ++diff.new_line;
    if (diff.in_hunk)
        write_added_lines();
    if (diff.in_hunk && ++diff.trailing <= context_lines) {
        write_context(place);
        diff.unwritten = 0;
    } else {
        ++diff.unwritten;
    }
    diff.recent[diff.unchanged++ % context_lines] = place;
    if (diff.in_hunk && diff.trailing == 2 * context_lines + 1)
        close_hunk();
}

static void open_hunk()
{
    std::int64_t lead = diff.unwritten < context_lines ? diff.unwritten : context_lines;
    diff.in_hunk = true;
    diff.hunk = Hunk{diff.old_line + 1 - lead, 0, diff.new_line + 1 - lead, 0};
    write_recent(lead);
}

void diff_changed_line(
    const char* old_text, std::int64_t old_length, const char* new_text, std::int64_t new_length)
{
    if (!diff.in_hunk)
        open_hunk();
    else if (diff.trailing > context_lines)
        write_recent(diff.trailing - context_lines);
    if (diff.failed)
        return;
    diff.trailing = 0;
    diff.unwritten = 0;
    write_line(diff.body, '-', old_text, static_cast<std::size_t>(old_length));
    ++diff.old_line;
    ++diff.hunk.old_count;
    for (std::int64_t start = 0; start < new_length;) {
        const void* feed =
            std::memchr(new_text + start, '\n', static_cast<std::size_t>(new_length - start));
        std::int64_t end =
            feed == nullptr ? new_length : static_cast<const char*>(feed) - new_text + 1;
        write_line(diff.added, '+', new_text + start, static_cast<std::size_t>(end - start));
        ++diff.new_line;
        ++diff.hunk.new_count;
        start = end;
    }
}

bool end_diff()
{
    if (diff.in_hunk && !diff.failed)
        close_hunk();
    return diff.header_printed;
}
