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
#include "check/findings.h"
#include "check/list_walk.h"
#include "check/raw_lines.h"
#include "list/matcher.h"
#include "list/virus_list.h"
#include "platform/platform.h"

static void survey_list(ListStream* list)
{
    survey = Survey{0, false};
    bool in_preamble = true;
    while (read_list_line(list)) {
        if (in_preamble) {
            in_preamble = !is_list_separator(line_buffer);
            survey.separator = !in_preamble;
            continue;
        }
        survey.entries += match_record(line_buffer, line_length) >= 0 ? 1 : 0;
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

bool spool_standard_input(char* spool, const char* unmade_verb)
{
    std::FILE* file = create_temporary(spool, path_room);
    if (file == nullptr) {
        print_file_error("-", unmade_verb, errno);
        return false;
    }
    pass_bytes_as_they_are(stdin);
    errno = 0;
    bool copied = copy_stream(stdin, file);
    int error = errno;
    copied = std::fclose(file) == 0 && copied;
    if (!copied) {
        print_file_error("-", "read", error);
        std::remove(spool);
    }
    return copied;
}

int check_list_at(const char* path, const char* name)
{
    errno = 0;
    std::FILE* list_file = open_regular_file(path);
    std::FILE* stored_bytes = list_file == nullptr ? nullptr : open_regular_file(path);
    if (stored_bytes == nullptr) {
        int reason = errno;
        if (list_file != nullptr)
            std::fclose(list_file);
        // Standard input was read whole before: what fails now is a read.
        print_file_error(name, std::strcmp(name, "-") == 0 ? "read" : "open", reason);
        return 2;
    }
    int status = check_list_streams(list_file, stored_bytes, name);
    std::fclose(list_file);
    std::fclose(stored_bytes);
    return status;
}

// Standard input is read twice, once by the reader and once as stored
// bytes, and rewound between the passes: it is kept in a temporary file.
int check_list(const char* file_name)
{
    if (std::strcmp(file_name, "-") != 0)
        return check_list_at(file_name, file_name);
    char spool[path_room];
    if (!spool_standard_input(spool, "read"))
        return 2;
    int status = check_list_at(spool, "-");
    std::remove(spool);
    return status;
}
