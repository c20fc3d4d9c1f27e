// The stored line is put back together from the reader's line and the
// places of its CRs, and mended as --fix mends it, for each finding of a
// kind --fix mends. An empty line that stops some queries
// is mended unless an end for every query follows it before the next entry,
// which the check learns only further on.
#include "check/fix_marker.h"

#include "check/directives.h"
#include "check/findings.h"
#include "check/list_walk.h"
#include "list/matcher.h"
#include "list/virus_list.h"

MendSet allowed_mends()
{
    MendSet allowed = 0;
    for (const FindingKindEntry& entry : finding_kinds) {
        if (entry.mended_by_fix && !finding_ignored(entry.kind))
            allowed |= mend_bit(entry.kind);
    }
    return allowed;
}

static char stored[mended_room];
static MendedLine mended_line;

// The stored bytes of the judged line without its line end, or -1 when the
// line is not one --fix mends: not read whole, cut by a NUL, or with more
// CRs than the check keeps the places of.
static int rebuild_stored_line()
{
    std::int64_t content = walk.raw.length - (walk.raw.ends_with_line_feed ? 1 : 0);
    if (walk.piece != 0 || walk.every_query_ended || content > mendable_length ||
        line_length < content || walk.raw.crs > kept_cr_places)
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

static MendSet mends_of_judged_line()
{
    int length = rebuild_stored_line();
    if (length < 0 || match_record(line_buffer, line_length) < 0)
        return 0;
    MendSet allowed = allowed_mends() & ~kinds_silenced_on(walk.raw.number);
    mend_stored_line(stored, length, allowed, true, &mended_line);
    MendSet mended = mended_line.applied;
    // A CR left in the line leaves its finding too.
    if (mended_line.kept_cr)
        mended &= ~(mend_bit(finding_stray_cr) | mend_bit(finding_cr_line_end) |
            mend_bit(finding_extra_cr));
    return mended;
}

// The entry lines a query could reach when the empty line was judged.
static std::int64_t entries_read_at_stop;

FixAnswer fix_would_mend(FindingKind kind)
{
    if (kind == finding_empty_line_stop) {
        if (finding_ignored(kind) || walk.every_query_ended)
            return FixAnswer::no;
        entries_read_at_stop = walk.entries_read;
        return FixAnswer::later;
    }
    return (mends_of_judged_line() & mend_bit(kind)) != 0 ? FixAnswer::yes : FixAnswer::no;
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
