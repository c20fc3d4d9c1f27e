// The table of finding kinds, in the order of the manual's list: the
// list's structure and end, the layout and the marks, the size token, the
// damage area, the directives. Positions in these texts are kordane's, counted from 0.
#include "check/finding_kinds.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Holds one constant row for each kind of finding and answers for it by number, by name and as
// printable text. The number of a kind is also its place in the table, which finding_kind() relies
// on when it indexes without a search; a check at compile time keeps the two together. A name
// given as bytes and a length is turned into a row by find_finding_kind, and such a row can go
// straight to explain_finding_kind, which lays its texts out in the caller's buffer. Nothing here
// changes while the program runs, so a pointer to a row stays good until its end.
constexpr Severity error = Severity::error;
// The choice between the two decides what is shown: warning is the lower enumerator, so
// finding_shown's comparison with the least severity drops these rows once that is set to error,
// while error rows pass either setting.
constexpr Severity warning = Severity::warning;

// The fourth field, the fix flag, gates the question to --fix: report_finding_list asks the fix
// query only for rows that say true, so a false row is never marked as mendable there. The three
// texts end without a full stop, since explain_finding_kind adds it. Literals with no comma
// between them are one text, so the blank at the break must stand inside a piece. Some examples
// are measured: the directive shown for directive-too-long is 23 characters up to its equals sign,
// then 15, a comma and 18, exactly the 57 that make it too long, so renaming either kind in it can
// spoil the example.
constexpr FindingKindEntry finding_kinds[finding_kind_count] = {
    {finding_no_separator, "no-separator", error, false,
        "No line begins with six hyphens: the whole file is preamble and kordane reads no entry",
        "----- (five hyphens above the entries)",
        "begin the line that ends the preamble with six hyphens"},
    {finding_separator_early, "separator-early", error, false,
        "A preamble line begins with six hyphens, so the preamble ends there and the heading "
        "lines behind it are read as entries",
        "------ notes ------ above the column heading and its own row of hyphens",
        "begin only the line right above the first entry with six hyphens"},
    {finding_byte_order_mark, "byte-order-mark", error, false,
        "A UTF-8 byte-order mark before the first line keeps a separator on line 1 from being "
        "one",
        "the bytes EF BB BF in front of ------ on line 1",
        "save the list without a byte-order mark"},
    {finding_entries_in_preamble, "entries-in-preamble", error, false,
        "Lines that look like entries stand before the separator, most often behind a line "
        "meant as one: kordane reads them as preamble and never lists them",
        "======= or ----- or a blank before ------ above the first entries",
        "begin the line right above the first entry with six hyphens"},
    {finding_short_line, "short-line", error, true,
        "A line that looks like an entry is too short: kordane passes over it",
        "Quill                                  x   x   x",
        "fill the line to its size token: every column and a size"},
    {finding_blank_entry, "blank-entry", error, false,
        "A line of blanks long enough for an entry is read as an entry without a name",
        "a line of 70 blanks among the entries",
        "an empty line, or a line of fewer than 57 blanks"},
    {finding_long_line, "long-line", error, false,
        "A line of more than 1022 characters is read as pieces of 1023, each judged as a line "
        "of its own",
        "an entry followed by a remark of 1200 characters",
        "keep every line shorter than 1023 characters"},
    {finding_line_feed_alone, "line-feed-alone", error, false,
        "Behind a line of 1023 characters, or a multiple, the line feed arrives alone as an "
        "empty line that counts toward the list's end",
        "an entry of exactly 1023 characters before its line end",
        "a line one character shorter or longer"},
    {finding_nul_in_line, "nul-in-line", error, false,
        "A NUL ends the line's content: kordane ignores everything behind it",
        "a NUL byte inside a name or a remark", "remove the NUL"},
    {finding_ctrl_z_early, "ctrl-z-early", error, false,
        "A Ctrl-Z ends the data: kordane never reads what stands behind it",
        "a Ctrl-Z between two entries", "remove the Ctrl-Z, or keep it as the file's last byte"},
    {finding_stray_cr, "stray-cr", error, true,
        "A CR not followed by a line feed is dropped: the characters behind it move one "
        "position to the left",
        "a CR inside the name of an entry", "remove the CR"},
    {finding_extra_cr, "extra-cr", warning, true,
        "A CR followed by nothing but CRs up to the line feed is dropped and moves nothing",
        "a line ending in CR CR LF", "end the line with CR LF or LF alone"},
    {finding_cr_line_end, "cr-line-end", error, true,
        "A CR used as a line end: kordane joins the next stored line to this one",
        "two entries apart by a lone CR, as an old Macintosh editor writes them",
        "end every line with a line feed"},
    {finding_empty_line_stop, "empty-line-stop", error, true,
        "An empty line among the entries at which every query that lists none of the entries "
        "since the empty line before stops",
        "groups of entries apart by single empty lines",
        "a line holding one blank, which kordane passes over without counting"},
    {finding_list_end_early, "list-end-early", error, false,
        "Two empty lines with no entry line between them end the list for every query, "
        "though entries follow",
        "two empty lines in a row between two groups of entries",
        "one empty line, or a line holding one blank"},
    {finding_behind_list_end, "behind-list-end", error, false,
        "A line that looks like an entry stands behind the list's end, where kordane never "
        "reads",
        "an entry below the two empty lines that end the list",
        "move the entry above the list's end"},
    {finding_read_as_entry, "read-as-entry", error, false,
        "A heading, a note or a repeated column heading long enough for an entry, with no mark "
        "and no size where an entry has them: kordane reads it as an entry, which the queries "
        "for absent characteristics or damage letters list",
        "Boot sector viruses: padded with blanks to 60 characters",
        "a line of fewer than 57 characters, or with the trailing blanks removed"},
    {finding_name_cut, "name-cut", warning, false,
        "A name longer than 26 characters, which kordane's report cuts to its first 26",
        "Quillmarsh.1800.variant_ABCD, shown as Quillmarsh.1800.variant_AB",
        "a name of at most 26 characters"},
    {finding_names_alike, "names-alike", error, false,
        "Two entries whose names kordane's report shows alike, since it cuts a name to its "
        "first 26 characters",
        "Quillmarsh.1800.variant_ABCD and Quillmarsh.1800.variant_ABXY",
        "names that differ within their first 26 characters"},
    {finding_tab_before_marks, "tab-before-marks", error, true,
        "A tab in front of the marks counts as one position and is not expanded: the marks "
        "behind it are read from other positions",
        "a tab between the name and the marks", "blanks up to the marks' columns"},
    {finding_tab_read_as_meant, "tab-read-as-meant", warning, true,
        "A tab before the marks that kordane counts as one position, where tabs of only one "
        "width put the marks into their columns, and show them as kordane reads them",
        "Amb<tab>er with the marks at 39, as tabs 4 wide show them", "blanks in place of the tab"},
    {finding_utf8_before_marks, "utf8-before-marks", error, true,
        "A letter of several UTF-8 bytes, or another byte of 80h or above, in front of the "
        "marks counts as one position for each byte: the marks move right",
        "a name with an accented letter, two bytes in UTF-8",
        "one blank less in front of the marks for each byte after a letter's first"},
    {finding_marks_shifted, "marks-shifted", error, true,
        "The marks all stand off their columns by the same amount, so kordane reads other "
        "positions as the columns",
        "a blank too many in front of x x x x",
        "the first mark at position 39 and the others every second position behind it"},
    {finding_mark_in_gap, "mark-in-gap", error, false,
        "A lone mark stands between two columns or outside them, where kordane never looks",
        "an x at position 40, between columns 1 and 2",
        "move the mark into the column it belongs to"},
    {finding_odd_mark, "odd-mark", error, false,
        "A column holds a character other than x, ?, a blank, a dot, a hyphen or an "
        "underscore: kordane reads it as absent",
        "a capital X in a column", "a lower-case x for present, ? for unknown"},
    {finding_size_at_58, "size-at-58", error, true,
        "A size token begins at position 58, which kordane never reads",
        "1712 right behind column A, read as 712", "one blank between column A and the size"},
    {finding_size_digit_groups, "size-digit-groups", error, true,
        "A size written in groups of digits is read as its first group",
        "1,024 or 1.024 or 1 024, read as 1", "1024"},
    {finding_size_not_digits, "size-not-digits", error, false,
        "A size that begins with a digit holds other characters: kordane reads the digits "
        "before them",
        "1k or 12x", "the size in bytes, digits only"},
    {finding_size_too_long, "size-too-long", error, false,
        "A size of more than ten digits: kordane reads the first ten", "12345678901",
        "a size of at most ten digits, at most 2147483647"},
    {finding_size_out_of_range, "size-out-of-range", error, false,
        "A size of ten digits above 2147483647 wraps around", "4294967296, read as 0",
        "a size of at most 2147483647"},
    {finding_size_word_unknown, "size-word-unknown", error, false,
        "A size token that is no size word: kordane reads it as N/A", "Unknwn (two letters off)",
        "overwrite, varies, unknown, spawn, companion or N/A"},
    {finding_size_word_forgiven, "size-word-forgiven", warning, false,
        "A size word read with one letter forgiven", "Overwrltes, read as overwrite",
        "the size word as spelled"},
    {finding_size_begins_control, "size-begins-control", error, false,
        "A size token that begins with a control byte or a byte of 80h or above ends there: "
        "kordane reads N/A, or a size word with that byte forgiven",
        "a size word with an accented first letter", "a size word in letters A to Z"},
    {finding_size_as_meant, "size-as-meant", warning, false,
        "A size that kordane reads as meant, though loosely written: a suffix that is no "
        "multiplier and no damage letter, or a hyphen for N/A",
        "1200b or 6325? or -", "the size in bytes, digits only, or N/A"},
    {finding_damage_glued, "damage-glued", error, true,
        "Damage letters glued to the size token belong to the token: kordane reads no damage "
        "letter from them",
        "1200BP or SpawnsO", "a blank between the size and the damage letters"},
    {finding_damage_lower_case, "damage-lower-case", error, true,
        "A lower-case letter among the damage letters, where only capitals count", "Pd or a lone p",
        "the damage letters in capitals"},
    {finding_damage_in_words, "damage-in-words", error, false,
        "A word behind the damage letters holds capitals B, P, D, F, L or O, which kordane "
        "counts as damage letters too",
        "3584 PD (Boot+COM), read as B, P, D and O",
        "remarks without those capitals, or in lower case"},
    {finding_damage_lookalike, "damage-lookalike", error, false,
        "A letter among the damage letters that looks like a capital B, P, D, F, L or O but is "
        "another letter, such as a full-width or Cyrillic one: kordane does not count it",
        "PD written in full-width letters, or a Cyrillic Er for P",
        "the damage letters in ASCII capitals"},
    {finding_directive_malformed, "directive-malformed", error, false,
        "A line that begins with kordane-check: is read as a directive, but is not of the form "
        "kordane-check: disable=NAME[,NAME...], and silences nothing",
        "kordane-check: disable short-line", "kordane-check: disable=short-line"},
    {finding_directive_unknown_name, "directive-unknown-name", error, false,
        "A directive names no kind of finding, and silences nothing by that name",
        "kordane-check: disable=short-lines",
        "a name as a finding shows it in brackets, such as short-line"},
    {finding_directive_too_long, "directive-too-long", error, false,
        "A directive among the entries holds 57 characters or more before its line end, so "
        "kordane reads it as an entry, and it silences nothing",
        "kordane-check: disable=empty-line-stop,size-word-forgiven",
        "directives of fewer than 57 characters, several in a row above the line"},
    {finding_unused_directive, "unused-directive", warning, false,
        "A directive names a kind of finding that it does not silence: no such finding stands "
        "on the line it covers, or in the file",
        "kordane-check: disable=short-line above an entry that is long enough",
        "remove the directive, or the names it does not need"},
};

// Each kind stands at its own number, and none is left out: a missing row
// would be filled with zeros and fail here.
static constexpr bool kinds_in_order()
{
    // The whole loop runs in the compiler, which is why the table is constexpr and not merely
    // const. Since the array has a fixed size, a row too many is already refused by the language;
    // what is left to find here is a row missing or out of place.
    for (int at = 0; at < finding_kind_count; ++at) {
        // A row left out of the middle moves those behind it one place forward: without
        // short-line, whose number is 4, place 4 would hold blank-entry with number 5, and the
        // comparison fails. The name is tested as well because an empty row at place 0 would have
        // the kind 0, which is finding_no_separator and looks right by its number alone.
        if (finding_kinds[at].kind != at || finding_kinds[at].name == nullptr)
            return false;
    }
    // Only the place of a row and the presence of its name are proved by now. The severity, the
    // fix flag and the wording are not looked at, so a change to them has to be checked by
    // reading.
    return true;
}
// A new kind needs an enumerator before finding_kind_count, which sizes the table, and a row at
// the same place here; doing only one of the two stops the build at this line or at the table
// itself.
static_assert(kinds_in_order(), "one row for each finding kind, in the order of the kinds");

// The name need not end in a NUL, so it can be a piece of a longer text, such as one item of a
// list with commas. The match is exact, with case and blanks counting: "short-line" with length 10
// finds its row, "short-lines" with length 11 finds none. A length of 0 finds none either, since
// no row has an empty name. The caller must test for null before using the result, and does not
// own the row.
const FindingKindEntry* find_finding_kind(const char* name, std::size_t length)
{
    for (const FindingKindEntry& entry : finding_kinds) {
        // The lengths are compared first for two reasons: memcmp then never reads past the end of
        // the row's name, and a mere beginning is no match, so "short" with length 5 does not find
        // short-line.
        if (std::strlen(entry.name) == length && std::memcmp(entry.name, name, length) == 0)
            return &entry;
    }
    return nullptr;
}

// The result is a string literal, never null and not to be freed.
const char* severity_name(Severity severity)
{
    // Whatever is not an error is called a warning, which is right for two severities; a third
    // would need its own case here.
    return severity == Severity::error ? "error" : "warning";
}

// The buffer must have room for at least one byte, because the result is bounded by room - 1, and
// the room must fit an int. The text ends in a NUL that the result does not count.
int explain_finding_kind(const FindingKindEntry& entry, char* text, std::size_t room)
{
    // The row's texts are passed as arguments and never as the format, so a percent sign in one of
    // them would be printed as it stands. For short-line the first line comes out as "short-line
    // (error)", and the summary follows on a line of its own.
    int length = std::snprintf(text, room, "%s (%s)\n%s.\nFor example: %s.\nInstead: %s.\n",
        entry.name, severity_name(entry.severity), entry.summary, entry.example, entry.instead);
    // snprintf gives the length the whole text would have had, not what it stored. With a text of
    // 300 characters and a room of 200, it stores 199 and a NUL but returns 300; the smaller
    // value, 199, keeps a caller that writes out that many bytes inside the buffer. The cast gives
    // std::min two arguments of the same type.
    return std::min(length, static_cast<int>(room) - 1);
}
