// Two passes over the file through kordane's reader. The first counts the
// entry lines, so that the second knows, on reaching an empty line, how
// many entries stand behind it: only then is a stop there a fault rather
// than the list's intended end. The second pass reads the stored bytes
// beside the reader, one stored line for the reader's line or pieces of it,
// and reports in the order of the file.
#include "check/list_check.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/records.h"
#include "check/directives.h"
#include "check/file_troubles.h"
#include "check/findings.h"
#include "check/keeper_view.h"
#include "check/list_walk.h"
#include "check/raw_lines.h"
#include "check/stored_positions.h"
#include "list/matcher.h"
#include "list/virus_list.h"
#include "platform/platform.h"

static void survey_list(ListStream* list)
{
    survey = Survey{0, false};
    forget_shown_names();
    bool in_preamble = true;
    while (read_list_line(list)) {
        if (in_preamble) {
            in_preamble = !is_list_separator(line_buffer);
            survey.separator = !in_preamble;
            continue;
        }
        bool entry = match_record(line_buffer, line_length) >= 0;
        survey.entries += entry ? 1 : 0;
        if (entry)
            note_shown_name();
    }
}

// False when the stored bytes cannot be read, which only a failed read
// leaves short of the reader's: the walk ends there, judging nothing more.
static bool start_raw_line()
{
    if (!read_raw_line(&walk.raw) || raw_read_failed())
        return false;
    directives_reach_line(walk.raw.number);
    walk.raw_left = walk.raw.length;
    walk.piece = 0;
    walk.later_entries = 0;
    return true;
}

static void walk_list(ListStream* list)
{
    walk = Walk{};
    walk.in_preamble = true;
    while (read_list_line(list)) {
        if (walk.raw_left == 0 && !start_raw_line())
            return;
        std::int64_t piece_length = std::min<std::int64_t>(walk.raw_left, line_piece_length);
        walk.raw_left -= piece_length;
        if (walk.in_preamble) {
            if (walk.piece == 0)
                judge_stored_line_crs();
            judge_preamble_line();
        } else {
            judge_piece(piece_length);
        }
        if (walk.raw_left == 0 && !walk.in_preamble && !walk.behind_end)
            report_long_line();
        ++walk.piece;
    }
    // On to the Ctrl-Z or the end, where the stored bytes are measured.
    RawLine rest;
    while (read_raw_line(&rest)) {
    }
}

// A failed read makes no finding: what it did not deliver is unknown, so
// the file's end is not judged.
int check_list_streams(std::FILE* list_file, std::FILE* stored_bytes, const char* file_name)
{
    begin_findings(file_name);
    begin_directives(true);
    ListStream* list = attach_virus_list(list_file);
    errno = 0;
    survey_list(list);
    if (list_read_failed(list)) {
        print_file_error(file_name, "read", errno);
        return 2;
    }
    std::rewind(list_file);
    list = attach_virus_list(list_file);
    attach_raw_lines(stored_bytes);
    forget_keeper_lines();
    walk_list(list);
    CtrlZ ctrl_z = measure_ctrl_z();
    if (list_read_failed(list) || raw_read_failed()) {
        print_file_error(file_name, "read", errno);
        return 2;
    }
    report_file_ends(ctrl_z);
    end_directives();
    print_summary(walk.entries_read);
    return finding_count() > 0 ? 1 : 0;
}

std::int64_t entry_lines_read()
{
    return walk.entries_read;
}

bool copy_stream(std::FILE* from, std::FILE* to)
{
    static char block[1 << 16];
    std::size_t count;
    while ((count = std::fread(block, 1, sizeof block, from)) > 0) {
        if (std::fwrite(block, 1, count, to) != count)
            return false;
    }
    return std::ferror(from) == 0;
}

bool spool_standard_input(std::FILE** files, int count)
{
    if (!create_unnamed_temporary(files, count)) {
        say_file_trouble(trouble_temporary_unmade, temporary_directory(), errno);
        return false;
    }
    pass_bytes_as_they_are(stdin);
    errno = 0;
    bool copied = copy_stream(stdin, files[0]) && std::fflush(files[0]) == 0;
    int error = errno != 0 ? errno : EIO;
    if (std::ferror(stdin))
        print_file_error("-", "read", error);
    else if (!copied)
        say_file_trouble(trouble_temporary_unwritten, temporary_directory(), error);
    for (int index = 0; index < count; ++index) {
        if (copied) {
            std::rewind(files[index]);
            continue;
        }
        std::fclose(files[index]);
        files[index] = nullptr;
    }
    return copied;
}

static const char* input_name = "-";

void name_standard_input(const char* name)
{
    input_name = name;
}

const char* standard_input_name()
{
    return input_name;
}

// Without a format that reads positions, columns stay in bytes.
int check_list_with_positions(
    std::FILE* list_file, std::FILE* stored_bytes, std::FILE* positions, const char* file_name)
{
    attach_stored_positions(findings_read_positions() ? positions : nullptr);
    int status = check_list_streams(list_file, stored_bytes, file_name);
    attach_stored_positions(nullptr);
    return status;
}

// The list opened for the reader, its stored bytes and, where a format asks
// for them, its positions; false, the trouble said, when it cannot be.
static bool open_list_streams(const char* file_name, std::FILE** files)
{
    errno = 0;
    int wanted = findings_read_positions() ? 3 : 2;
    for (int index = 0; index < wanted; ++index) {
        files[index] = open_regular_file(file_name);
        if (files[index] == nullptr) {
            say_open_failed(file_name, errno);
            return false;
        }
    }
    return true;
}

// Standard input is read twice, once by the reader and once as stored
// bytes, and rewound between the passes: it is kept in a temporary file.
int check_list(const char* file_name)
{
    std::FILE* files[3] = {};
    bool from_input = std::strcmp(file_name, "-") == 0;
    bool opened = from_input ? spool_standard_input(files, 3) : open_list_streams(file_name, files);
    const char* name = from_input ? input_name : file_name;
    int status = opened ? check_list_with_positions(files[0], files[1], files[2], name) : 2;
    for (std::FILE* file : files) {
        if (file != nullptr)
            std::fclose(file);
    }
    return status;
}
