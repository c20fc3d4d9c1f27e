// One pass over the stored lines beside kordane's reader, which says where
// the preamble ends, which lines are entries, which empty lines stop a
// query and where the list ends for every query; only entry lines that the
// reader takes whole are mended, and nothing behind that end or a Ctrl-Z.
// An empty line that stops some queries is held, with the lines behind it,
// until an entry shows that the list goes on behind it. The mended file is
// begun only at the first change, from a copy of the bytes before it.
#include "check/list_fix.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "check/directives.h"
#include "check/file_troubles.h"
#include "check/findings.h"
#include "check/keeper_view.h"
#include "check/list_check.h"
#include "check/list_walk.h"
#include "check/stored_lines.h"
#include "check/stored_positions.h"
#include "check/unified_diff.h"
#include "list/matcher.h"
#include "list/virus_list.h"
#include "platform/platform.h"

constexpr char ctrl_z_byte = 0x1A;

// The three streams a walk reads a list through: for kordane's reader, for
// the stored lines, and for bytes read back.
struct ListHandles {
    std::FILE* files[3];
};
constexpr int reader_stream = 0;
constexpr int stored_stream = 1;
constexpr int again_stream = 2;
constexpr int list_streams = 3;

// Where the mended text goes: a new file that takes the list's place, or
// for standard input a temporary file, open three times to be written out
// and checked.
struct Output {
    FixMode mode;
    bool standard_input;
    std::FILE* copy_source;  // the list once more, for bytes read back
    std::FILE* file;         // the mended file, once begun
    ListHandles temporary;
    bool failed;
    ListTrouble trouble;  // why the mended file could not be made or written
    int error;            // with list_system_error, the reason
    std::int64_t lines_mended;
};

// The stored line being walked, and what the reader made of it.
struct CurrentLine {
    std::int64_t offset;
    std::int64_t length;
    std::int64_t reader_chars;  // what the reader delivers of it
    std::int64_t consumed;      // of those, in pieces already judged
    int pieces;
    bool after_separator;  // the separator lies before it and the data's end behind it
    bool entry;            // its first piece reads as an entry
    bool stops_queries;    // its last piece is an empty line that stops some queries
    bool heading;          // begins with six hyphens or holds the column heading
    bool directive;        // begins as a directive does, which is never mended
    bool unmeant;          // read as an entry that nobody meant as one
    bool holds_ctrl_z;
};

struct FixWalk {
    bool in_preamble;
    bool list_ended;  // for every query, at two empty lines or a Ctrl-Z
    bool reader_done;
    bool reader_failed;
    std::int64_t empty_lines;
    std::int64_t empty_since_entry;
    bool blank_since_entry;     // an empty line or a line of blanks since the last entry
    const char* file_line_end;  // found once a CR becomes a line end
    std::int64_t line_number;   // of the stored line being walked, from 1
    CurrentLine line;
};

// An empty line that stops some queries, held until the lines behind it
// tell whether it is mended: its own bytes, and where the lines behind it
// stand in the file, which are read back from there however many they are.
struct Hold {
    bool active;
    char stop[stored_line_room];
    std::int64_t stop_offset;
    std::int64_t stop_length;
    std::int64_t rest_end;  // the lines behind it run from its end to here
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

// A line kordane passes over, whose tabs hid an entry, is mended only right
// behind an entry: there its becoming one moves no query's stop, in this
// run or the next.
static bool tabs_may_make_entry()
{
    return allows(finding_short_line) && !fixing.blank_since_entry && !fixing.list_ended;
}

static void note_output_failure(ListTrouble trouble)
{
    output.failed = true;
    output.trouble = trouble;
    output.error = errno;
}

static bool create_mended_file()
{
    if (!output.standard_input) {
        ListTrouble trouble = begin_mended_list(&output.file);
        if (trouble != list_fine)
            note_output_failure(trouble);
        return trouble == list_fine;
    }
    if (!create_unnamed_temporary(output.temporary.files, list_streams)) {
        note_output_failure(list_system_error);
        return false;
    }
    output.file = output.temporary.files[0];
    return true;
}

// The mended file, begun with the bytes before the first change.
static bool begin_mended_file(std::int64_t offset)
{
    if (!create_mended_file())
        return false;
    if (std::fseek(output.copy_source, 0, SEEK_SET) != 0) {
        note_output_failure(list_system_error);
        return false;
    }
    std::setvbuf(output.file, mended_block, _IOFBF, sizeof mended_block);
    for (std::int64_t left = offset; left > 0;) {
        std::size_t wanted = left < static_cast<std::int64_t>(sizeof copy_block)
            ? static_cast<std::size_t>(left)
            : sizeof copy_block;
        std::size_t count = std::fread(copy_block, 1, wanted, output.copy_source);
        if (count != wanted || std::fwrite(copy_block, 1, count, output.file) != count) {
            note_output_failure(list_system_error);
            return false;
        }
        left -= static_cast<std::int64_t>(count);
    }
    return true;
}

static void write_mended(const char* bytes, std::int64_t length)
{
    auto count = static_cast<std::size_t>(length);
    if (output.file != nullptr && std::fwrite(bytes, 1, count, output.file) != count)
        note_output_failure(list_system_error);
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
    ++output.lines_mended;
    if (output.mode == fix_show_diff) {
        diff_changed_line(old_text, old_length, text, length);
        return;
    }
    if (output.file == nullptr && !output.failed && !begin_mended_file(offset))
        return;
    write_mended(text, length);
}

// The line end most lines of the file have: CR LF or LF alone.
static const char* find_file_line_end()
{
    if (std::fseek(output.copy_source, 0, SEEK_SET) != 0)
        output.failed = true;
    return count_file_line_end(output.copy_source);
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

// A line too short for an entry may be one once its tabs are mended. Of a
// line with more CRs than the check keeps the places of, no finding is
// marked as mended, and nothing is.
static bool is_mendable(const CurrentLine& line, std::int64_t content, std::int64_t stored)
{
    return line.after_separator && line.pieces == 1 && content > 0 && content <= mendable_length &&
        stored - content <= kept_cr_places;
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

// An entry line the reader took whole, mended or as it stands.
static void emit_line(const char* bytes, std::int64_t length)
{
    std::int64_t end_length = tail_length(bytes, length);
    std::int64_t content = length - end_length;
    bool line_feed = end_length > 0 && !fixing.line.holds_ctrl_z;
    if (!is_mendable(fixing.line, fixing.line.reader_chars - (line_feed ? 1 : 0), content) ||
        fixing.line.heading || fixing.line.directive || fixing.line.unmeant ||
        (!fixing.line.entry && !tabs_may_make_entry())) {
        emit_same(bytes, fixing.line.offset, length);
        return;
    }
    // A line kordane passes over is mended once its tabs have made it an
    // entry, in the same run.
    mend_stored_line(bytes, static_cast<int>(content), line_mends(), fixing.line.entry, &mended);
    if (mended.applied == 0) {
        emit_same(bytes, fixing.line.offset, length);
        return;
    }
    if (mended.pieces > 1 && fixing.file_line_end == nullptr)
        fixing.file_line_end = find_file_line_end();
    emit_changed(
        bytes, fixing.line.offset, length, new_text, join_pieces(bytes + content, end_length));
}

static bool seek_to(std::FILE* file, std::int64_t offset)
{
    return std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0;
}

// The lines held behind the stop, as they stand: copied from the list
// into the mended file, or passed to the diff line by line, which reads
// back what it shows of them.
static void release_rest(std::int64_t from, std::int64_t to)
{
    std::int64_t line_start = from;
    for (std::int64_t at = from; at < to && !output.failed;) {
        std::int64_t wanted = std::min<std::int64_t>(to - at, sizeof copy_block);
        auto count = static_cast<std::size_t>(wanted);
        if (!seek_to(output.copy_source, at) ||
            std::fread(copy_block, 1, count, output.copy_source) != count) {
            output.failed = true;
            output.error = errno != 0 ? errno : EIO;
            return;
        }
        if (output.mode == fix_in_place) {
            write_mended(copy_block, wanted);
        } else {
            for (std::size_t index = 0; index < count; ++index) {
                if (copy_block[index] != '\n')
                    continue;
                std::int64_t end = at + static_cast<std::int64_t>(index) + 1;
                diff_same_line(nullptr, line_start, end - line_start);
                line_start = end;
            }
        }
        at += wanted;
    }
    if (output.mode == fix_show_diff && line_start < to)
        diff_same_line(nullptr, line_start, to - line_start);
}

// The held empty line becomes a line of one blank when `mend`; the lines
// behind it go on as they stand.
static void release_hold(bool mend)
{
    if (!hold.active)
        return;
    hold.active = false;
    const char* bytes = hold.stop;
    if (mend) {
        std::int64_t content = hold.stop_length - line_end_length(bytes, hold.stop_length);
        std::memcpy(new_text, bytes, static_cast<std::size_t>(content));
        new_text[content] = ' ';
        std::memcpy(new_text + content + 1, bytes + content,
            static_cast<std::size_t>(hold.stop_length - content));
        emit_changed(bytes, hold.stop_offset, hold.stop_length, new_text, hold.stop_length + 1);
    } else {
        emit_same(bytes, hold.stop_offset, hold.stop_length);
    }
    release_rest(hold.stop_offset + hold.stop_length, hold.rest_end);
}

static void start_hold(const char* bytes, std::int64_t length)
{
    hold.active = true;
    std::memcpy(hold.stop, bytes, static_cast<std::size_t>(length));
    hold.stop_offset = fixing.line.offset;
    hold.stop_length = length;
    hold.rest_end = fixing.line.offset + length;
}

// kordane's count of empty lines: only an entry line sets it back here,
// since with no query in mind any entry may be the one a query lists.
static void note_empty_piece(bool last_piece)
{
    ++fixing.empty_lines;
    fixing.blank_since_entry = true;
    if (++fixing.empty_since_entry >= list_end_empty_lines) {
        fixing.list_ended = true;
        release_hold(false);
        return;
    }
    fixing.line.stops_queries = last_piece && fixing.empty_lines >= list_end_empty_lines;
}

static void judge_piece(bool last_piece)
{
    note_keeper_line(line_buffer, line_length);
    // A directive among the entries long enough for one is an entry to kordane.
    if (fixing.line.pieces == 1 && begins_directive() &&
        (fixing.in_preamble || match_record(line_buffer, line_length) < 0))
        take_directive(fixing.line_number, fixing.in_preamble);
    if (fixing.in_preamble) {
        fixing.in_preamble = !is_list_separator(line_buffer);
        return;
    }
    if (fixing.line.pieces == 1) {
        fixing.line.heading = looks_like_heading(line_buffer, line_length);
        fixing.line.directive = begins_directive();
    }
    bool entry = !is_empty_list_line(line_buffer) && match_record(line_buffer, line_length) >= 0;
    // Behind an early end an entry line is still mended, ready for the day
    // the keeper takes the end away; its empty lines stop nothing.
    if (fixing.list_ended) {
        if (entry && fixing.line.pieces == 1)
            fixing.line.unmeant = is_unmeant_entry();
        fixing.line.entry = fixing.line.entry || (entry && fixing.line.pieces == 1);
        return;
    }
    if (is_empty_list_line(line_buffer))
        return note_empty_piece(last_piece);
    if (!entry) {
        fixing.blank_since_entry =
            fixing.blank_since_entry || is_blank_text(line_buffer, line_length);
        return;
    }
    if (fixing.line.pieces == 1)
        fixing.line.unmeant = is_unmeant_entry();
    fixing.line.entry = fixing.line.entry || fixing.line.pieces == 1;
    fixing.empty_since_entry = 0;
    fixing.blank_since_entry = false;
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
    fixing.line.after_separator = !fixing.in_preamble && !fixing.reader_done;
}

// A line whole in one chunk: held behind an empty line that stops some
// queries, or written; a longer line goes as it stands.
static void place_line(const StoredChunk& chunk)
{
    bool whole = chunk.line_starts && chunk.line_ends;
    if (whole && fixing.line.stops_queries && allows(finding_empty_line_stop)) {
        start_hold(chunk.bytes, chunk.length);
        return;
    }
    if (hold.active) {
        hold.rest_end = chunk.offset + chunk.length;
        return;
    }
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
    forget_keeper_lines();
    fixing.in_preamble = true;
    begin_directives(false);
    hold.active = false;
    StoredChunk chunk;
    while (next_stored_chunk(&chunk))
        walk_chunk(list, chunk);
    release_hold(false);
}

static void close_handles(ListHandles* handles)
{
    for (std::FILE*& file : handles->files) {
        if (file != nullptr)
            std::fclose(file);
        file = nullptr;
    }
}

// What kept the mend from being made or put in place, for the list `name`;
// a failure the system names is one to `verb` it, or for standard input
// one of its temporary file.
static void say_list_trouble(const char* name, ListTrouble trouble, const char* verb, int error)
{
    if (error == 0)
        error = EIO;
    if (trouble == list_not_regular)
        say_file_trouble(trouble_not_regular, name, 0);
    else if (trouble == list_changed)
        say_file_trouble(trouble_changed, name, 0);
    else if (trouble == list_several_names)
        say_file_trouble(trouble_several_names, name, mended_list_names());
    else if (trouble == list_attributes_lost)
        say_file_trouble(trouble_attributes_lost, name, 0);
    else if (output.standard_input && output.file == nullptr)
        say_file_trouble(trouble_temporary_unmade, temporary_directory(), error);
    else if (output.standard_input)
        say_file_trouble(trouble_temporary_unwritten, temporary_directory(), error);
    else
        print_file_error(name, verb, error);
}

// A diff that could not keep a hunk among the temporary files, or read a
// line back from the list.
static void say_diff_trouble(const char* name)
{
    bool made;
    int error = diff_scratch_error(&made);
    if (error == 0)
        print_file_error(name, "read", EIO);
    else
        say_file_trouble(made ? trouble_temporary_unwritten : trouble_temporary_unmade,
            temporary_directory(), error);
}

enum WalkResult { walk_unchanged, walk_changed, walk_trouble };

// Walks the list open in `handles` (shown as `name`), writing its diff or
// its mended text.
static WalkResult walk_file(ListHandles* handles, const char* name, FixMode mode)
{
    output.mode = mode;
    output.copy_source = handles->files[again_stream];
    output.lines_mended = 0;
    if (mode == fix_show_diff)
        begin_diff(name, handles->files[again_stream]);
    attach_stored_lines(handles->files[stored_stream]);
    walk_lines(attach_virus_list(handles->files[reader_stream]));
    bool read_failed = stored_read_failed() || fixing.reader_failed;
    bool changed = mode == fix_show_diff ? end_diff() : output.file != nullptr;
    if (output.file != nullptr && !output.failed && std::fflush(output.file) != 0)
        note_output_failure(list_system_error);
    bool diff_trouble = mode == fix_show_diff && diff_failed();
    bool failed = output.failed || diff_trouble;
    if (read_failed)
        print_file_error(name, "read", EIO);
    else if (diff_trouble)
        say_diff_trouble(name);
    else if (failed)
        say_list_trouble(name, output.trouble, "write", output.error);
    if (read_failed || failed)
        return walk_trouble;
    return changed ? walk_changed : walk_unchanged;
}

// The findings left in the list once mended, read through its directory:
// a link put in the place of a directory on its path leads nowhere else.
static int check_mended_list(const char* file_name)
{
    ListHandles left{};
    ListTrouble trouble = reopen_mended_list(left.files, list_streams);
    int status = 2;
    if (trouble == list_fine)
        status = check_list_with_positions(left.files[0], left.files[1], left.files[2], file_name);
    else
        say_list_trouble(file_name, trouble, "open", errno);
    close_handles(&left);
    return status;
}

// Walks the list and puts the mended one in its place; the status of the
// walk, or of the findings left once it is mended.
static int mend_list(const char* file_name, FixMode mode, ListHandles* handles)
{
    ListTrouble opened = open_list_to_mend(file_name, handles->files, list_streams);
    if (opened != list_fine) {
        say_list_trouble(file_name, opened, "open", errno);
        return 2;
    }
    WalkResult result = walk_file(handles, file_name, mode);
    close_handles(handles);
    if (result == walk_changed && mode == fix_in_place) {
        ListTrouble replaced = replace_mended_list(output.file);
        if (replaced != list_fine) {
            say_list_trouble(file_name, replaced, "write", errno);
            result = walk_trouble;
        }
    }
    if (result == walk_trouble)
        return 2;
    if (mode == fix_show_diff)
        return result == walk_changed ? 1 : 0;
    count_mended_lines(output.lines_mended);
    return check_mended_list(file_name);
}

static int fix_file(const char* file_name, FixMode mode)
{
    output = Output{};
    ListHandles handles{};
    int status = mend_list(file_name, mode, &handles);
    end_list_mend(output.file);
    close_handles(&handles);
    return status;
}

// The mended list of standard input to standard output, its findings to
// standard error, since standard output carries the list.
static int write_mended_input(ListHandles* result)
{
    for (std::FILE* file : result->files)
        std::rewind(file);
    pass_bytes_as_they_are(stdout);
    errno = 0;
    if (!copy_stream(result->files[0], stdout) || std::fflush(stdout) != 0) {
        print_file_error("-", "write", errno != 0 ? errno : EIO);
        return 2;
    }
    send_findings_to(stderr);
    count_mended_lines(output.lines_mended);
    // The stream that wrote it out reads its positions.
    std::rewind(result->files[0]);
    int status = check_list_with_positions(
        result->files[1], result->files[2], result->files[0], standard_input_name());
    send_findings_to(stdout);
    return status;
}

// The list of standard input is kept in a temporary file, walked like any
// list, and under --fix written out mended.
static int fix_standard_input(FixMode mode)
{
    ListHandles spool{};
    if (!spool_standard_input(spool.files, list_streams))
        return 2;
    output = Output{};
    output.standard_input = true;
    WalkResult result = walk_file(&spool, "-", mode);
    int status = 2;
    if (result != walk_trouble && mode == fix_show_diff)
        status = result == walk_changed ? 1 : 0;
    else if (result != walk_trouble)
        status = write_mended_input(result == walk_changed ? &output.temporary : &spool);
    close_handles(&spool);
    close_handles(&output.temporary);
    return status;
}

int fix_list(const char* file_name, FixMode mode, MendSet allowed)
{
    allowed_mends = allowed;
    if (std::strcmp(file_name, "-") == 0)
        return fix_standard_input(mode);
    return fix_file(file_name, mode);
}
