// The stored line is put back together from the reader's line and the
// places of its CRs, and mended as --fix mends it, for each finding of a
// kind --fix mends. An empty line that stops some queries
// is mended unless an end for every query follows it before the next entry,
// which the check learns only further on.
#include "check/fix_marker.h"

#include <algorithm>
#include <cstring>

#include "check/directives.h"
#include "check/findings.h"
#include "check/list_walk.h"
#include "check/stored_positions.h"
#include "list/matcher.h"
#include "list/virus_list.h"

MendSet allowed_mends()
{
    MendSet allowed = 0;
    for (const FindingKindEntry& entry : finding_kinds) {
        if (entry.mended_by_fix && finding_shown(entry.kind))
            allowed |= mend_bit(entry.kind);
    }
    return allowed;
}

static char stored[mended_room];
static MendedLine mended_line;
// The mended pieces with the line ends between and behind them.
static char fix_text[mended_room + 2 * most_mended_pieces + 2];

// The stored bytes of the judged line without its line end, or -1 when the
// line is not one --fix mends: not read whole, cut by a NUL, or with more
// CRs than the check keeps the places of.
static int rebuild_stored_line()
{
    std::int64_t content = walk.raw.length - (walk.raw.ends_with_line_feed ? 1 : 0);
    if (walk.piece != 0 || content > mendable_length || line_length < content ||
        walk.raw.crs > kept_cr_places)
        return -1;
    int used = 0;
    int cr = 0;
    for (int at = 0; at <= content; ++at) {
        while (cr < walk.raw.crs && walk.raw.cr_places[cr] <= at &&
            !(at == content && cr + 1 == walk.raw.crs && walk.raw.ends_with_line_feed)) {
            stored[used++] = '\r';
            ++cr;
        }
        if (at < content)
            stored[used++] = line_buffer[at];
    }
    return used;
}

static MendSet mends_of_judged_line(bool entry)
{
    int length = rebuild_stored_line();
    // The check judges a directive as no entry, whatever its length.
    if (length < 0 || looks_like_heading(line_buffer, line_length) || begins_directive() ||
        (match_record(line_buffer, line_length) >= 0 && is_unmeant_entry()))
        return 0;
    MendSet allowed = allowed_mends() & ~kinds_silenced_on(walk.raw.number);
    mend_stored_line(stored, length, allowed, entry, &mended_line);
    return mended_line.applied;
}

// A line kordane passes over is mended where its tabs make it an entry, and
// only right behind an entry, where that moves no query's stop.
static FixAnswer short_line_answer()
{
    bool behind_entry = !walk.blank_since_entry && !walk.every_query_ended;
    if (!finding_shown(finding_short_line) || !behind_entry)
        return FixAnswer::no;
    return mends_of_judged_line(false) != 0 ? FixAnswer::yes : FixAnswer::no;
}

// The entry lines a query could reach when the empty line was judged.
static std::int64_t entries_read_at_stop;

FixAnswer fix_would_mend(FindingKind kind)
{
    if (kind == finding_empty_line_stop) {
        if (!finding_shown(kind) || walk.every_query_ended)
            return FixAnswer::no;
        entries_read_at_stop = walk.entries_read;
        return FixAnswer::later;
    }
    if (kind == finding_short_line)
        return short_line_answer();
    if (match_record(line_buffer, line_length) < 0)
        return FixAnswer::no;
    return (mends_of_judged_line(true) & mend_bit(kind)) != 0 ? FixAnswer::yes : FixAnswer::no;
}

// An entry line counts as read only while no end for every query has come,
// so one more read means that an entry followed the empty line before the
// next empty line did.
FixAnswer settle_empty_line_stop(bool list_ended)
{
    if (walk.entries_read > entries_read_at_stop)
        return FixAnswer::yes;
    return list_ended || walk.every_query_ended ? FixAnswer::no : FixAnswer::later;
}

// The stored line's own line end: CR LF where its last CR stands right
// before the line feed, none where the data ends in the line.
static const char* judged_line_end()
{
    if (!walk.raw.ends_with_line_feed)
        return "";
    std::int64_t crs = walk.raw.crs;
    bool cr_before_line_feed =
        crs > 0 && crs <= kept_cr_places && walk.raw.cr_places[crs - 1] == walk.raw.length - 1;
    return cr_before_line_feed ? "\r\n" : "\n";
}

static std::size_t put_fix_bytes(std::size_t used, const char* bytes, std::size_t length)
{
    std::size_t fits = std::min(length, sizeof fix_text - used);
    std::memcpy(fix_text + used, bytes, fits);
    return used + fits;
}

// An empty line that stops some queries becomes a line of one blank.
static std::size_t blank_line_text()
{
    int length = rebuild_stored_line();
    std::size_t used = put_fix_bytes(0, stored, static_cast<std::size_t>(length > 0 ? length : 0));
    return put_fix_bytes(used, " ", 1);
}

// The pieces a CR that ends a line makes are apart by the file's line end.
static std::size_t mended_pieces_text()
{
    std::size_t used = 0;
    int start = 0;
    for (int piece = 0; piece < mended_line.pieces; ++piece) {
        int end = mended_line.piece_end[piece];
        used = put_fix_bytes(
            used, mended_line.mended.text + start, static_cast<std::size_t>(end - start));
        if (piece + 1 < mended_line.pieces) {
            const char* line_end = attached_file_line_end();
            used = put_fix_bytes(used, line_end, std::strlen(line_end));
        }
        start = end;
    }
    return used;
}

LineFix mended_judged_line(FindingKind kind)
{
    std::size_t used = kind == finding_empty_line_stop ? blank_line_text() : mended_pieces_text();
    const char* line_end = judged_line_end();
    used = put_fix_bytes(used, line_end, std::strlen(line_end));
    return LineFix{walk.raw.number, line_offset(walk.raw.number), walk.raw.length + walk.raw.crs,
        fix_text, used};
}
