// One pass over the stored lines beside kordane's reader, which says where
// the preamble ends, which lines are entries, which empty lines stop a
// query and where the list ends for every query; only entry lines that the
// reader takes whole are mended, and nothing behind that end or a Ctrl-Z.
// An empty line that stops some queries is held, with the lines behind it,
// until an entry shows that the list goes on behind it. The mended file is
// begun only at the first change, from a copy of the bytes before it.
#include "check/list_fix.h"

#include <cerrno>
#include <cstring>

#include "check/directives.h"
#include "check/findings.h"
#include "check/list_check.h"
#include "check/stored_lines.h"
#include "check/unified_diff.h"
#include "list/matcher.h"
#include "list/virus_list.h"
#include "platform/platform.h"

constexpr char ctrl_z_byte = 0x1A;

// Where the mended text goes.
struct Output {
    FixMode mode;
    const char* target;      // the file the mended one replaces
    std::FILE* copy_source;  // the list once more, for bytes read back
    std::FILE* file;         // the mended file, once begun
    char sibling[path_room];
    bool failed;
    int error;  // why the mended file could not be made or written
};

// The stored line being walked, and what the reader made of it.
struct CurrentLine {
    std::int64_t offset;
    std::int64_t length;
    std::int64_t reader_chars;  // what the reader delivers of it
    std::int64_t consumed;      // of those, in pieces already judged
    int pieces;
    bool after_separator;  // the separator lies before it and the end behind it
    bool entry;            // its first piece reads as an entry
    bool stops_queries;    // its last piece is an empty line that stops some queries
    bool holds_ctrl_z;
};

struct FixWalk {
    bool in_preamble;
    bool list_ended;  // for every query, at two empty lines or a Ctrl-Z
    bool reader_done;
    bool reader_failed;
    std::int64_t empty_lines;
    std::int64_t empty_since_entry;
    const char* file_line_end;  // found once a CR becomes a line end
    std::int64_t line_number;   // of the stored line being walked, from 1
    CurrentLine line;
};

// A held line: its bytes at `start` of the hold.
struct HeldLine {
    std::int64_t offset;
    std::int64_t start;
    std::int64_t length;
};

constexpr std::int64_t hold_room = 1 << 16;
constexpr int most_held_lines = 64;

struct Hold {
    bool active;
    char bytes[hold_room];
    std::int64_t used;
    HeldLine lines[most_held_lines];  // the empty line first
    int count;
};

static Output output;
static FixWalk fixing;
static Hold hold;
static MendSet allowed_mends;
static MendedLine mended;
// The mended text, the line ends between its pieces, and what follows it:
// its line end, or a Ctrl-Z and the rest of the stored line.
static char new_text[mended_room + 2 * most_mended_pieces + stored_line_room];
static char copy_block[1 << 16];
static char mended_block[1 << 16];

// What the options allow, less what the list's directives silence on the
// line being walked.
static MendSet line_mends()
{
    return allowed_mends & ~kinds_silenced_on(fixing.line_number);
}

static bool allows(FindingKind kind)
{
    return (line_mends() & mend_bit(kind)) != 0;
}

// The mended file, begun with the bytes before the first change.
static bool begin_mended_file(std::int64_t offset)
{
    output.file = create_sibling(output.target, output.sibling, path_room);
    output.error = errno;
    if (output.file == nullptr || std::fseek(output.copy_source, 0, SEEK_SET) != 0)
        return false;
    std::setvbuf(output.file, mended_block, _IOFBF, sizeof mended_block);
    for (std::int64_t left = offset; left > 0;) {
        std::size_t wanted = left < static_cast<std::int64_t>(sizeof copy_block)
            ? static_cast<std::size_t>(left)
            : sizeof copy_block;
        std::size_t count = std::fread(copy_block, 1, wanted, output.copy_source);
        if (count != wanted || std::fwrite(copy_block, 1, count, output.file) != count) {
            output.error = errno;
            return false;
        }
        left -= static_cast<std::int64_t>(count);
    }
    return true;
}

static void write_mended(const char* bytes, std::int64_t length)
{
    auto count = static_cast<std::size_t>(length);
    if (output.file != nullptr && std::fwrite(bytes, 1, count, output.file) != count) {
        output.failed = true;
        output.error = errno;
    }
}

static void emit_same(const char* bytes, std::int64_t offset, std::int64_t length)
{
    if (output.mode == fix_show_diff)
        diff_same_line(bytes, offset, length);
    else
        write_mended(bytes, length);
}

static void emit_changed(const char* old_text, std::int64_t offset, std::int64_t old_length,
    const char* text, std::int64_t length)
{
    if (output.mode == fix_show_diff) {
        diff_changed_line(old_text, old_length, text, length);
        return;
    }
    if (output.file == nullptr && !output.failed && !begin_mended_file(offset))
        output.failed = true;
    write_mended(text, length);
}

// The line end most lines of the file have: CR LF or LF alone.
static const char* count_file_line_end()
{
    std::int64_t line_feeds = 0;
    std::int64_t cr_line_feeds = 0;
    char last = '\0';
    if (std::fseek(output.copy_source, 0, SEEK_SET) != 0)
        output.failed = true;
    std::size_t count;
    while ((count = std::fread(copy_block, 1, sizeof copy_block, output.copy_source)) > 0) {
        for (std::size_t at = 0; at < count; ++at) {
            if (copy_block[at] == '\n') {
                ++line_feeds;
                cr_line_feeds += last == '\r' ? 1 : 0;
            }
            last = copy_block[at];
        }
    }
    return cr_line_feeds > line_feeds - cr_line_feeds ? "\r\n" : "\n";
}

static std::int64_t line_end_length(const char* bytes, std::int64_t length)
{
    if (length > 0 && bytes[length - 1] == '\n')
        return length > 1 && bytes[length - 2] == '\r' ? 2 : 1;
    return 0;
}

// The line as --fix writes it: the pieces of the mended text apart by the
// file's line end, the last with the line's own.
static std::int64_t join_pieces(const char* line_end, std::int64_t end_length)
{
    std::int64_t used = 0;
    int start = 0;
    for (int piece = 0; piece < mended.pieces; ++piece) {
        int end = mended.piece_end[piece];
        std::memcpy(
            new_text + used, mended.mended.text + start, static_cast<std::size_t>(end - start));
        used += end - start;
        const char* piece_end = piece + 1 < mended.pieces ? fixing.file_line_end : line_end;
        std::size_t length = piece + 1 < mended.pieces ? std::strlen(piece_end)
                                                       : static_cast<std::size_t>(end_length);
        std::memcpy(new_text + used, piece_end, length);
        used += static_cast<std::int64_t>(length);
        start = end;
    }
    return used;
}

// A line too short for an entry may be one once its tabs are mended.
static bool is_mendable(const CurrentLine& line, std::int64_t content)
{
    return line.after_separator && line.pieces == 1 && content > 0 && content <= mendable_length;
}

// What follows the text of a line: its line end, or for the line the data
// ends in, the Ctrl-Z and everything behind it.
static std::int64_t tail_length(const char* bytes, std::int64_t length)
{
    if (!fixing.line.holds_ctrl_z)
        return line_end_length(bytes, length);
    const void* ctrl_z = std::memchr(bytes, ctrl_z_byte, static_cast<std::size_t>(length));
    return bytes + length - static_cast<const char*>(ctrl_z);
}

// A line kordane passes over that its tabs' mend makes an entry: for the
// list's end it counts as one, as it will in the mended list.
static bool tabs_make_entry(const char* bytes, std::int64_t length)
{
    std::int64_t end_length = tail_length(bytes, length);
    bool line_feed = end_length > 0 && !fixing.line.holds_ctrl_z;
    MendSet tabs = line_mends() & mend_bit(finding_tab_before_marks);
    if (fixing.line.entry || tabs == 0 ||
        !is_mendable(fixing.line, fixing.line.reader_chars - (line_feed ? 1 : 0)))
        return false;
    mend_stored_line(bytes, static_cast<int>(length - end_length), tabs, false, &mended);
    return mended.applied != 0;
}

// An entry line the reader took whole, mended or as it stands.
static void emit_line(const char* bytes, std::int64_t length)
{
    std::int64_t end_length = tail_length(bytes, length);
    std::int64_t content = length - end_length;
    bool line_feed = end_length > 0 && !fixing.line.holds_ctrl_z;
    if (!is_mendable(fixing.line, fixing.line.reader_chars - (line_feed ? 1 : 0))) {
        emit_same(bytes, fixing.line.offset, length);
        return;
    }
    // Of a line kordane passes over, only the tabs that hid an entry.
    MendSet allowed =
        fixing.line.entry ? line_mends() : line_mends() & mend_bit(finding_tab_before_marks);
    mend_stored_line(bytes, static_cast<int>(content), allowed, fixing.line.entry, &mended);
    if (mended.applied == 0) {
        emit_same(bytes, fixing.line.offset, length);
        return;
    }
    if (mended.pieces > 1 && fixing.file_line_end == nullptr)
        fixing.file_line_end = count_file_line_end();
    emit_changed(
        bytes, fixing.line.offset, length, new_text, join_pieces(bytes + content, end_length));
}

// The held empty line becomes a line of one blank when `mend`; the lines
// behind it go on as they stand.
static void release_hold(bool mend)
{
    if (!hold.active)
        return;
    hold.active = false;
    const HeldLine& stop = hold.lines[0];
    const char* bytes = hold.bytes + stop.start;
    if (mend) {
        std::int64_t content = stop.length - line_end_length(bytes, stop.length);
        std::memcpy(new_text, bytes, static_cast<std::size_t>(content));
        new_text[content] = ' ';
        std::memcpy(new_text + content + 1, bytes + content,
            static_cast<std::size_t>(stop.length - content));
        emit_changed(bytes, stop.offset, stop.length, new_text, stop.length + 1);
    } else {
        emit_same(bytes, stop.offset, stop.length);
    }
    for (int index = 1; index < hold.count; ++index) {
        const HeldLine& held = hold.lines[index];
        emit_same(hold.bytes + held.start, held.offset, held.length);
    }
}

static bool hold_line(const char* bytes, std::int64_t length)
{
    if (hold.count == most_held_lines || hold.used + length > hold_room)
        return false;
    std::memcpy(hold.bytes + hold.used, bytes, static_cast<std::size_t>(length));
    hold.lines[hold.count++] = HeldLine{fixing.line.offset, hold.used, length};
    hold.used += length;
    return true;
}

static void start_hold(const char* bytes, std::int64_t length)
{
    hold.active = true;
    hold.used = 0;
    hold.count = 0;
    hold_line(bytes, length);
}

// kordane's count of empty lines: only an entry line sets it back here,
// since with no query in mind any entry may be the one a query lists.
static void note_empty_piece(bool last_piece)
{
    ++fixing.empty_lines;
    if (++fixing.empty_since_entry >= list_end_empty_lines) {
        fixing.list_ended = true;
        release_hold(false);
        return;
    }
    fixing.line.stops_queries = last_piece && fixing.empty_lines >= list_end_empty_lines;
}

static void judge_piece(bool last_piece)
{
    // A directive among the entries long enough for one is an entry to kordane.
    if (fixing.line.pieces == 1 && !fixing.list_ended && begins_directive() &&
        (fixing.in_preamble || match_record(line_buffer, line_length) < 0))
        take_directive(fixing.line_number, fixing.in_preamble);
    if (fixing.in_preamble) {
        fixing.in_preamble = !is_list_separator(line_buffer);
        return;
    }
    if (fixing.list_ended)
        return;
    if (is_empty_list_line(line_buffer))
        return note_empty_piece(last_piece);
    if (match_record(line_buffer, line_length) < 0)
        return;
    fixing.line.entry = fixing.line.entry || fixing.line.pieces == 1;
    fixing.empty_since_entry = 0;
    release_hold(true);
}

// The reader's pieces of the line so far: each full one as it comes, the
// last once the line has ended.
static void read_pieces(ListStream* list, bool line_ended)
{
    for (;;) {
        std::int64_t left = fixing.line.reader_chars - fixing.line.consumed;
        if (left <= 0 || (left < line_piece_length && !line_ended))
            return;
        if (!read_list_line(list)) {
            fixing.reader_failed = true;
            return;
        }
        std::int64_t piece = left < line_piece_length ? left : line_piece_length;
        fixing.line.consumed += piece;
        ++fixing.line.pieces;
        judge_piece(fixing.line.consumed == fixing.line.reader_chars && line_ended);
    }
}

// The characters the reader delivers of a chunk: every byte but the CRs, up
// to the first Ctrl-Z, which ends the data.
static std::int64_t reader_chars_of(const StoredChunk& chunk)
{
    std::int64_t length = bytes_before_ctrl_z(chunk);
    if (length < chunk.length)
        fixing.line.holds_ctrl_z = true;
    std::int64_t crs = 0;
    const char* end = chunk.bytes + length;
    for (const char* cr = next_cr(chunk.bytes, end); cr != end; cr = next_cr(cr + 1, end))
        ++crs;
    return length - crs;
}

static void start_line(const StoredChunk& chunk)
{
    fixing.line = CurrentLine{};
    fixing.line.offset = chunk.offset;
    directives_reach_line(++fixing.line_number);
    fixing.line.after_separator = !fixing.in_preamble && !fixing.list_ended && !fixing.reader_done;
}

// A line whole in one chunk: held behind an empty line that stops some
// queries, or written; a longer line goes as it stands.
static void place_line(const StoredChunk& chunk)
{
    bool whole = chunk.line_starts && chunk.line_ends;
    if (whole && tabs_make_entry(chunk.bytes, chunk.length)) {
        fixing.empty_since_entry = 0;
        release_hold(true);
    }
    if (whole && fixing.line.stops_queries && allows(finding_empty_line_stop)) {
        start_hold(chunk.bytes, chunk.length);
        return;
    }
    if (hold.active && (!whole || !hold_line(chunk.bytes, chunk.length)))
        release_hold(false);
    else if (hold.active)
        return;
    if (whole) {
        emit_line(chunk.bytes, chunk.length);
    } else if (output.mode == fix_in_place) {
        write_mended(chunk.bytes, chunk.length);
    } else if (chunk.line_ends) {
        diff_same_line(nullptr, fixing.line.offset, fixing.line.length);
    }
}

static void walk_chunk(ListStream* list, const StoredChunk& chunk)
{
    if (chunk.line_starts)
        start_line(chunk);
    fixing.line.length += chunk.length;
    if (!fixing.reader_done) {
        fixing.line.reader_chars += reader_chars_of(chunk);
        bool ended = chunk.line_ends || fixing.line.holds_ctrl_z;
        read_pieces(list, ended);
        if (fixing.line.holds_ctrl_z) {
            fixing.reader_done = true;
            release_hold(false);
        }
    }
    place_line(chunk);
}

static void walk_lines(ListStream* list)
{
    fixing = FixWalk{};
    fixing.in_preamble = true;
    begin_directives(false);
    hold.active = false;
    StoredChunk chunk;
    while (next_stored_chunk(&chunk))
        walk_chunk(list, chunk);
    release_hold(false);
}

// The three handles a walk reads the list through.
struct ListHandles {
    std::FILE* reader;
    std::FILE* stored;
    std::FILE* again;
};

static void close_handles(const ListHandles& handles)
{
    std::FILE* const files[] = {handles.reader, handles.stored, handles.again};
    for (std::FILE* file : files) {
        if (file != nullptr)
            std::fclose(file);
    }
}

static bool open_handles(const char* path, ListHandles* handles)
{
    *handles = ListHandles{open_regular_file(path), nullptr, nullptr};
    if (handles->reader != nullptr)
        handles->stored = open_regular_file(path);
    if (handles->stored != nullptr)
        handles->again = open_regular_file(path);
    return handles->again != nullptr;
}

enum WalkResult { walk_unchanged, walk_changed, walk_trouble };

// Walks the list at `path` (shown as `name`), writing its diff or its
// mended text beside `target`, which a successful --fix then replaces.
static WalkResult walk_file(const char* path, const char* name, FixMode mode)
{
    ListHandles handles;
    if (!open_handles(path, &handles)) {
        int error = errno;
        close_handles(handles);
        print_file_error(name, "open", error);
        return walk_trouble;
    }
    output = Output{mode, path, handles.again, nullptr, {}, false, 0};
    if (mode == fix_show_diff)
        begin_diff(name, handles.again);
    attach_stored_lines(handles.stored);
    walk_lines(attach_virus_list(handles.reader));
    bool read_failed = stored_read_failed() || fixing.reader_failed;
    bool changed = mode == fix_show_diff ? end_diff() : output.file != nullptr;
    close_handles(handles);
    if (output.file != nullptr && !close_to_disk(output.file) && !output.failed) {
        output.failed = true;
        output.error = errno;
    }
    bool failed = output.failed || (mode == fix_show_diff && diff_failed());
    if (read_failed)
        print_file_error(name, "read", EIO);
    else if (failed)
        print_file_error(name, "write", output.error != 0 ? output.error : EIO);
    if (output.file != nullptr && (read_failed || failed))
        std::remove(output.sibling);
    if (read_failed || failed)
        return walk_trouble;
    return changed ? walk_changed : walk_unchanged;
}

// The mended file takes the list's place.
static bool replace_list(const char* target, const char* name)
{
    if (replace_with(output.sibling, target))
        return true;
    int error = errno;
    std::remove(output.sibling);
    print_file_error(name, "write", error);
    return false;
}

static int fix_file(const char* file_name, FixMode mode)
{
    char target[path_room];
    if (!resolve_file(file_name, target, path_room)) {
        print_file_error(file_name, "open", errno);
        return 2;
    }
    WalkResult result = walk_file(target, file_name, mode);
    if (result == walk_trouble)
        return 2;
    if (mode == fix_show_diff)
        return result == walk_changed ? 1 : 0;
    if (result == walk_changed && !replace_list(target, file_name))
        return 2;
    return check_list(file_name);
}

// The findings left in a mended standard input, on standard error, since
// standard output carries the list.
static int check_mended_input(const char* path)
{
    send_findings_to(stderr);
    int status = check_list_at(path, "-");
    send_findings_to(stdout);
    return status;
}

// The list of standard input is kept in a temporary file, walked like any
// list, and under --fix written out mended.
static int fix_spooled_input(const char* spool, FixMode mode)
{
    WalkResult result = walk_file(spool, "-", mode);
    if (result == walk_trouble)
        return 2;
    if (mode == fix_show_diff)
        return result == walk_changed ? 1 : 0;
    if (result == walk_changed && !replace_list(spool, "-"))
        return 2;
    std::FILE* mended_list = open_regular_file(spool);
    pass_bytes_as_they_are(stdout);
    bool written = mended_list != nullptr && copy_stream(mended_list, stdout);
    if (mended_list != nullptr)
        std::fclose(mended_list);
    if (!written) {
        print_file_error("-", "write", errno);
        return 2;
    }
    return check_mended_input(spool);
}

static int fix_standard_input(FixMode mode)
{
    char spool[path_room];
    if (!spool_standard_input(spool, "write"))
        return 2;
    int status = fix_spooled_input(spool, mode);
    std::remove(spool);
    return status;
}

int fix_list(const char* file_name, FixMode mode, MendSet allowed)
{
    allowed_mends = allowed;
    if (std::strcmp(file_name, "-") == 0)
        return fix_standard_input(mode);
    return fix_file(file_name, mode);
}
