"""The fast path against the byte-exact path, on a piped report, for the
damage queries +p, -b and +d and the size queries -sv, -ss and -sl: lone CRs near the line feed, marks in every
column and in every gap, size tokens about one and two vector lanes long,
a "!" inside a token, damage areas of 17 to 48 bytes before a line that
begins with a damage letter, and lines with no size token. Each list is
read with LF and with CR LF line ends.

The exact path's report is the reference: a build with the test switches
gives it with KORDANE_TEST_EXACT=1 (and reads the list in blocks of
KORDANE_TEST_BLOCK, 65536 unless the environment says otherwise, so that
the fast path judges whole lines at any built block size); any other build
gives it on a terminal, where every line takes the exact path. A build with
the switches also says when a switch's value is out of range.

Usage: fast_path_test.py BINARY [--runner "CMD ARGS"]"""

import os
import sys

from harness import Tally, parse_arguments, run_kordane
from names_test import run_on_terminal


def entry(name, columns, rest, gaps=" "):
    """An entry line without its line end: the name from 0, the ten columns
    from 39 with `gaps` between them and at 58, the rest from 59."""
    return name.ljust(39) + "".join(mark + gaps for mark in columns) + rest


def lone_cr_lines():
    """A CR one, two or three bytes before the line feed, inside the token
    or the damage area: 640\\rP reads as the size 640P, with no damage."""
    rests = ["640\rP", "64\r0P", "6\r40P", "  640 P\rD", "640 PD\rO", "640\r P", "B\rP", "\rPD"]
    return [entry("Lone CR %d" % number, ".x.x.x.x.x", rest)
            for number, rest in enumerate(rests)] + [entry("After", "..........", "  640 P")]


def column_lines():
    """"?" in every column shows as "?"; "?" or "x" in a gap, or at 58,
    changes no column."""
    lines = [entry("Unknown Everywhere", "??????????", "  640 P"),
             entry("Marks In Gaps", "x?x?x?x?x?", "  640 D", gaps="x")]
    for gap in range(40, 59, 2):
        for mark in "?x":
            line = list(entry("Gap %d %s" % (gap, mark), "..........", "  640 BPD"))
            line[gap] = mark
            lines.append("".join(line))
    return lines


def token_lines():
    """Tokens of 15 to 33 characters, around the ends of one and two lanes,
    numbers and words, damage letters inside them and behind them; size
    words one letter short, and a tab before marks and letters that the
    damage scan must still find."""
    lines = []
    for length in (15, 16, 17, 31, 32, 33):
        for start in ("9", "Over", "B"):
            token = (start + "BPDxFLO" * 5)[:length]
            for behind in ("", " P", " B D", "\tD", " x"):
                lines.append(entry("Token %d" % length, ".x........", " " + token + behind))
    lines += [entry("Variex", "x.........", "VARIEX P"), entry("Spawx", "x.........", "SPAWX B"),
              "Tabbed".ljust(30) + "\t" + " " * 8 + "x   x x - . . . - ?  0 xxPxx 1200 DF"]
    return lines + [entry("Bang %d" % n, "..........", rest)
                    for n, rest in enumerate(["7!B", "7!B D", "!B", "7 !B", "7!", "640!P P"])]


def area_lines():
    """Damage areas of 17 to 48 bytes, a letter at their end or none, each
    before a line whose name begins with a damage letter."""
    lines = []
    for length in range(17, 49):
        for last in ("x", "P", "B", "D"):
            area = (" b p d" * 8)[:length - 1] + last
            lines.append(entry("Area %d" % length, "x.........", "640" + area))
            lines.append(entry("BPD"[length % 3] + "oot Sector", "x.........", "100"))
    return lines


def no_token_lines():
    """Lines with no size token: 57 characters (column A is the line end),
    58, blanks and tabs behind 59; each before a name of damage letters."""
    lines = []
    for rest in (None, "", " ", "   \t  ", "\t"):
        if rest is None:
            line = entry("Fifty-Seven", "x.........", "")[:57]
        else:
            line = entry("No Token", "x........x", "")[:58] + rest
        lines += [line, entry("PDB Name", "x.........", "")[:58]]
    return lines


GROUPS = [
    ("a lone CR near the line feed", lone_cr_lines),
    ("marks in columns and gaps", column_lines),
    ("size tokens of 15 to 33 characters", token_lines),
    ("damage areas of 17 to 48 bytes", area_lines),
    ("no size token", no_token_lines),
]
QUERIES = [["+p", "nl"], ["-b", "nl"], ["+d", "nl"], ["-sv", "nl"], ["-ss", "nl"],
           ["-sl", "1500", "nl"]]


def has_test_switches():
    """A build with the switches says that 2 is out of range."""
    os.environ["KORDANE_TEST_EXACT"] = "2"
    try:
        return b"test switch" in run_kordane(["nl"], b"", stdin=b"")[1]
    finally:
        del os.environ["KORDANE_TEST_EXACT"]


def exact_on_terminal(args, list_bytes):
    transcript, status = run_on_terminal(args, list_bytes)
    return transcript.replace(b"\r\n", b"\n"), b"", status


def exact_by_switch(args, list_bytes):
    os.environ["KORDANE_TEST_EXACT"] = "1"
    try:
        return run_kordane(args, list_bytes, stdin=b"")
    finally:
        del os.environ["KORDANE_TEST_EXACT"]


# A value a switch cannot take is said, and the built way is taken.
OUT_OF_RANGE = [
    ("KORDANE_TEST_BLOCK", "0", "1 to 65536"),
    ("KORDANE_TEST_BLOCK", "65537", "1 to 65536"),
    ("KORDANE_TEST_BLOCK", "4k", "1 to 65536"),
    ("KORDANE_TEST_BLOCK", "-1", "1 to 65536"),
    ("KORDANE_TEST_BLOCK", "", "1 to 65536"),
    ("KORDANE_TEST_EXACT", "yes", "0 or 1"),
    ("KORDANE_TEST_EXACT", "10", "0 or 1"),
    ("KORDANE_TEST_GENERIC", "2", "0 or 1"),
]


def check_switch_values(tally):
    list_bytes = ("Switches\n------\n" + "\n".join(token_lines()) + "\n").encode()
    args = ["+d", "nl"]
    expected = run_kordane(args, list_bytes, stdin=b"")
    saved = dict(os.environ)
    for name, value, values in OUT_OF_RANGE:
        os.environ.pop("KORDANE_TEST_BLOCK", None)
        os.environ[name] = value
        message = "kordane: test switch %s=%s is out of range (%s): not used\n" % (
            name, value, values)
        tally.check("%s=%r" % (name, value), args, expected[0], message, 0,
                    run_kordane(args, list_bytes, stdin=b""), list_bytes)
        os.environ.clear()
        os.environ.update(saved)


def main():
    parse_arguments()
    tally = Tally()
    if has_test_switches():
        check_switch_values(tally)
        os.environ.setdefault("KORDANE_TEST_BLOCK", "65536")
        exact = exact_by_switch
    else:
        exact = exact_on_terminal
    for label, make_lines in GROUPS:
        lines = make_lines()
        for line_end in ("\n", "\r\n"):
            list_bytes = ("Fast path\n------\n" + line_end.join(lines) + line_end).encode()
            listed = 0
            for args in QUERIES:
                reference = exact(args, list_bytes)
                listed += reference[0].count(b"\n")
                tally.check("%s, %r line ends" % (label, line_end), args, *reference,
                            run_kordane(args, list_bytes, stdin=b""), list_bytes)
            tally.expect("%s: the queries list entries" % label, listed > 3 * 8)
    return tally.finish()


if __name__ == "__main__":
    sys.exit(main())
