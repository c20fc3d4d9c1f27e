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

#include "base/records.h"
#include "check/findings.h"
#include "check/list_walk.h"
#include "check/raw_lines.h"
#include "list/matcher.h"
#include "list/virus_list.h"
#include "platform/platform.h"

static void survey_list(ListStream* list)
{
    survey = Survey{0};
    bool in_preamble = true;
    while (read_list_line(list)) {
        if (in_preamble) {
            in_preamble = !is_list_separator(line_buffer);
            continue;
        }
        survey.entries += match_record(line_buffer, line_length) >= 0 ? 1 : 0;
    }
}

static void start_raw_line()
{
    std::int64_t number = walk.raw.number;
    // Only a failed read leaves the stored bytes short of the reader's.
    if (!read_raw_line(&walk.raw)) {
        walk.raw.number = number + 1;
        walk.raw.length = std::max(line_length, 1);
        walk.raw.ends_with_line_feed = true;
        walk.raw.crs = 0;
    }
    walk.raw_left = walk.raw.length;
    walk.piece = 0;
    walk.later_entries = 0;
}

static void walk_list(ListStream* list)
{
    walk = Walk{};
    walk.in_preamble = true;
    while (read_list_line(list)) {
        if (walk.raw_left == 0)
            start_raw_line();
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
    print_summary(walk.entries_read);
    return finding_count() > 0 ? 1 : 0;
}

std::int64_t entry_lines_read()
{
    return walk.entries_read;
}

int check_list(const char* file_name)
{
    errno = 0;
    std::FILE* list_file = open_regular_file(file_name);
    std::FILE* stored_bytes = list_file == nullptr ? nullptr : open_regular_file(file_name);
    if (stored_bytes == nullptr) {
        int reason = errno;
        if (list_file != nullptr)
            std::fclose(list_file);
        print_file_error(file_name, "open", reason);
        return 2;
    }
    int status = check_list_streams(list_file, stored_bytes, file_name);
    std::fclose(list_file);
    std::fclose(stored_bytes);
    return status;
}
