// Whether --fix would mend a finding: the kinds it may mend, and the answer
// for the line the check judges, so that such a finding is marked " [*]";
// and the line as --fix writes it, for the formats that carry it.
#pragma once

#include "check/finding_kinds.h"
#include "check/findings.h"
#include "check/mends.h"

// The kinds the table marks as mended by --fix whose findings are shown: a
// kind left out by --ignore or --severity is not mended either.
MendSet allowed_mends();

// Whether --fix would mend the finding of this kind on the judged line; for
// an empty line that stops some queries, the answer comes from
// settle_empty_line_stop once the lines behind it tell.
FixAnswer fix_would_mend(FindingKind kind);
FixAnswer settle_empty_line_stop(bool list_ended);

// The judged line as --fix writes it, asked right after fix_would_mend gave
// yes or later for the kind: from the mends that answer made, not made
// again.
LineFix mended_judged_line(FindingKind kind);
