// The kinds of finding kordane-check makes: for each its stable name, its
// severity, the manual's one-line text with an example and what to write
// instead, and whether --fix mends it. The messages, --ignore, --explain and
// the test of the manual all read this one table.
#pragma once

#include <cstddef>

// An error: kordane misreads the line, skips what looks like an entry or
// never reaches it. A warning: kordane reads what the keeper most likely
// meant, but the text is doubtful.
enum class Severity { warning, error };

enum FindingKind {
    // The list's structure and end.
    finding_no_separator,
    finding_separator_early,
    finding_byte_order_mark,
    finding_entries_in_preamble,
    finding_short_line,
    finding_blank_entry,
    finding_long_line,
    finding_line_feed_alone,
    finding_nul_in_line,
    finding_ctrl_z_early,
    finding_stray_cr,
    finding_extra_cr,
    finding_cr_line_end,
    finding_empty_line_stop,
    finding_list_end_early,
    finding_behind_list_end,
    finding_read_as_entry,
    // The layout and the marks.
    finding_name_cut,
    finding_names_alike,
    finding_tab_before_marks,
    finding_tab_read_as_meant,
    finding_utf8_before_marks,
    finding_marks_shifted,
    finding_mark_in_gap,
    finding_odd_mark,
    // The size token.
    finding_size_at_58,
    finding_size_digit_groups,
    finding_size_not_digits,
    finding_size_too_long,
    finding_size_out_of_range,
    finding_size_word_unknown,
    finding_size_word_forgiven,
    finding_size_begins_control,
    finding_size_as_meant,
    // The damage area.
    finding_damage_glued,
    finding_damage_lower_case,
    finding_damage_in_words,
    finding_damage_lookalike,
    // The directives.
    finding_directive_malformed,
    finding_directive_unknown_name,
    finding_directive_too_long,
    finding_unused_directive,
    finding_kind_count
};

struct FindingKindEntry {
    FindingKind kind;
    const char* name;
    Severity severity;
    bool mended_by_fix;
    const char* summary;  // the manual's one line
    const char* example;  // a line or a piece of one that shows it
    const char* instead;  // what to write instead
};

extern const FindingKindEntry finding_kinds[finding_kind_count];

inline const FindingKindEntry& finding_kind(FindingKind kind)
{
    return finding_kinds[kind];
}

// The kind of that name, or null; the name is `length` bytes long.
const FindingKindEntry* find_finding_kind(const char* name, std::size_t length);

const char* severity_name(Severity severity);

// What --explain prints for the kind: its name and severity, the manual's
// line, the example and what to write instead, one a line. Gives the
// length written, at most room - 1.
int explain_finding_kind(const FindingKindEntry& entry, char* text, std::size_t room);
