"""The program's main behaviour end to end: the missing list, the usage
screen, the report with its option echo, records, total and legend, the end
rule of the list, the text conversion of the list, and a report that cannot
be written. Each case runs the built binary in a fresh directory.

Usage: run_e2e.py BINARY [--runner "CMD ARGS"] [--crlf] [--jobs N]"""

import os
import sys

from harness import Tally, in_parallel, parse_arguments, run_kordane, run_kordane_on_terminal
from texts import (BANNER, CANNOT_READ, CANNOT_WRITE, CHARACTERISTIC_ROWS, DAMAGE_ROWS, MISSING,
                   PROMPT, USAGE, USAGE_ERR, USAGE_HEAD, USAGE_TAIL, flag_line, report,
                   size_line, total, usage_screen)

# Entry lines: the name at 0, characteristic k at 37 + 2k, the size token
# and damage letters from 59.
def entry(name, columns, rest):
    return name.ljust(39) + "".join(c + " " for c in columns) + rest + "\n"


def record(name, marks, size_cell, letters=""):
    return name.ljust(26) + "  " + "".join(m + " " for m in marks) + size_cell + letters + "\n"


PREAMBLE = "Virus table, invented for the tests\n-----\nfive hyphens do not end this\n"
HEADER = PREAMBLE + "------ separator line\n"

AMBER = entry("Amber Moth", ".x.xx.....", "  512  B")
CINDER = entry("Cinder.1800", ".x..x.x...", "  1800 PD")
HERON = entry("Quiet Heron", ".?.......x", "  999  Overlays")
SLATE = entry("Slate Wolf", "..x.......", "  Overwrites F")
TERN = entry("Tern", "x.....x..?", "  spawn")

AMBER_RECORD = record("Amber Moth", ".2.45.....", "    512   ", " B")
CINDER_RECORD = record("Cinder.1800", ".2..5.7...", "   1800   ", " D P")
HERON_RECORD = record("Quiet Heron", ".?.......A", "    999   ", " O")
SLATE_RECORD = record("Slate Wolf", "..3.......", "Overwrites", " F")
TERN_RECORD = record("Tern", "1.....7..?", " Spawning ")

SAMPLE = HEADER + AMBER + CINDER + HERON + SLATE + TERN
SAMPLE_BYTES = SAMPLE.encode("latin-1")

SLT1000_2 = size_line("<", "1000") + flag_line("+", CHARACTERISTIC_ROWS[1])
FLAG_2 = flag_line("+", CHARACTERISTIC_ROWS[1])


def list_of(*lines):
    return (HEADER + "".join(lines)).encode("latin-1")


def missing_list_cases(tally):
    """No list, or a directory in its place: the banner, the two messages,
    status 1, and the command line is never looked at."""
    make_directory = lambda directory: os.mkdir(os.path.join(directory, "kordane.txt"))
    for label, args, setup in [
        ("missing list, no words", [], None),
        ("missing list, selection", ["-slt1000", "+2"], None),
        ("missing list, bad word", ["zzz"], None),
        ("directory as list", [], make_directory),
        ("directory as list, selection", ["+2"], make_directory),
    ]:
        tally.check(label, args, BANNER, MISSING, 1, in_parallel(run_kordane, args, setup=setup))


def usage_cases(tally):
    """The usage screen: its text on stdout, the message and the prompt on
    stderr, status 1."""
    out, err = BANNER + USAGE, USAGE_ERR
    tally.check("bare invocation", [], out, err, 1, in_parallel(run_kordane, [], SAMPLE_BYTES),
                SAMPLE_BYTES)
    for label, args, echo, message in [
        ("help", ["+2", "-h"], FLAG_2, ""),
        ("kind 1", ["-slt"], "", "\tInvalid virus size usage: '-slt'\n\n"),
        ("kind 1 lower-cased", ["-sQ5"], "", "\tInvalid virus size usage: '-sq5'\n\n"),
        ("kind 2", ["+bx"], flag_line("+", DAMAGE_ROWS[0]), "\tInvalid option/flag: x\n\n"),
        ("kind 3", ["-so", "100"], "\tmatch all overwriting viruses\n",
         "\tInvalid option: '100'\n\n"),
    ]:
        out, err = usage_screen(echo, message)
        tally.check(label, args, out, err, 1, in_parallel(run_kordane, args, SAMPLE_BYTES),
                    SAMPLE_BYTES)


def terminal_case(tally, options):
    """At a terminal the prompt stands at the start of the 25th line, after
    row 9; the key is not shown, and the terminal gets its modes back."""
    if options.crlf:
        print("skipped: the terminal case runs on POSIX builds only")
        return
    transcript, note, status = run_kordane_on_terminal([], SAMPLE_BYTES)
    expected = BANNER + USAGE_HEAD + PROMPT + "\n" + USAGE_TAIL
    assert (BANNER + USAGE_HEAD).count("\n") == 24
    tally.check("usage at a terminal", [], expected.replace("\n", "\r\n"), "", 1,
                (transcript, note, status), SAMPLE_BYTES)


def report_cases(tally):
    """Selections on the sample list: records, total and legend."""
    everything = [AMBER_RECORD, CINDER_RECORD, HERON_RECORD]
    for label, args, echo, records in [
        ("typical run", ["-slt1000", "+2"], SLT1000_2, [AMBER_RECORD, HERON_RECORD]),
        ("one match", ["-so"], "\tmatch all overwriting viruses\n", [SLATE_RECORD]),
        ("unknown meets absent", ["-2", "+a"],
         flag_line("-", CHARACTERISTIC_ROWS[1]) + flag_line("+", CHARACTERISTIC_ROWS[9]),
         [HERON_RECORD, TERN_RECORD]),
        ("damage letters", ["+DO"], flag_line("+", DAMAGE_ROWS[2]) + flag_line("+", DAMAGE_ROWS[5]),
         [CINDER_RECORD, HERON_RECORD]),
        ("three matches", ["+2"], FLAG_2, everything),
        ("nothing matches", ["-sgt1000000"], size_line(">", "1000000"), []),
        ("no criterion", ["+"], "", []),
        ("legend switch alone", ["nol"], "", []),
    ]:
        legend = "nol" not in args
        tally.check(label, args, report(echo, records, len(records), legend), "", 0,
                    in_parallel(run_kordane, args, SAMPLE_BYTES), SAMPLE_BYTES)
    args = ["nl", "+2"]
    tally.check("legend off", args, report(FLAG_2, everything, 3, legend=False), "", 0,
                in_parallel(run_kordane, args, SAMPLE_BYTES), SAMPLE_BYTES)


def end_rule_cases(tally):
    """Under +2, AMBER and CINDER are printed, SLATE and TERN are not. The
    list ends at the second empty line since the last printed record."""
    long_entry = entry("Long Line", ".........", "")[:-1]
    for label, list_bytes, records in [
        ("one empty line", list_of(AMBER, "\n", CINDER), [AMBER_RECORD, CINDER_RECORD]),
        ("two empty lines", list_of(AMBER, "\n", "\n", CINDER), [AMBER_RECORD]),
        ("printed record between", list_of("\n", AMBER, "\n", CINDER),
         [AMBER_RECORD, CINDER_RECORD]),
        ("unprinted entries between", list_of(AMBER, "\n", SLATE, TERN, "\n", CINDER),
         [AMBER_RECORD]),
        ("unprinted entries first", list_of(SLATE, "\n", TERN, "\n", AMBER), []),
        ("empty lines right after the separator", list_of("\n", "\n", AMBER), []),
        ("lines of blanks", list_of(AMBER, "   \n", "\t\n", "   \n", CINDER),
         [AMBER_RECORD, CINDER_RECORD]),
        ("1023-character line", list_of(AMBER, long_entry.ljust(1023) + "\n", "\n", CINDER),
         [AMBER_RECORD]),
        ("1022-character line", list_of(AMBER, long_entry.ljust(1022) + "\n", "\n", CINDER),
         [AMBER_RECORD, CINDER_RECORD]),
        ("no separator", PREAMBLE.encode() + AMBER.encode(), []),
        ("separator last", HEADER.encode(), []),
    ]:
        tally.check(label, ["+2"], report(FLAG_2, records, len(records)), "", 0,
                    in_parallel(run_kordane, ["+2"], list_bytes), list_bytes)


def largest_limit_case(tally):
    """At most 2147483647 admits every numeric size, the wrapped one too,
    and no word size."""
    list_bytes = list_of(
        entry("Zero", "..........", " 0"),
        entry("Widest", "..........", " 2147483647"),
        entry("Wrapped", "..........", " 2147483648 B"),
        entry("Word", "..........", " Varies"),
        entry("None", "..........", " N/A"))
    records = [
        record("Zero", "..........", "      0   "),
        record("Widest", "..........", "2147483647   "),
        record("Wrapped", "..........", "-2147483648   ", " B"),
    ]
    args = ["-sle2147483647"]
    tally.check("largest at-most limit", args,
                report(size_line("<=", "2147483647"), records, 3), "", 0,
                in_parallel(run_kordane, args, list_bytes), list_bytes)


def conversion_cases(tally):
    """CR LF and LF read alike; a Ctrl-Z ends the data."""
    args = ["-slt1000", "+2"]
    expected = report(SLT1000_2, [AMBER_RECORD, HERON_RECORD], 2)
    crlf = SAMPLE_BYTES.replace(b"\n", b"\r\n")
    for label, list_bytes in [
        ("LF list", SAMPLE_BYTES),
        ("CR LF list", crlf),
        ("LF list, Ctrl-Z", SAMPLE_BYTES + b"\x1a"),
        ("CR LF list, Ctrl-Z", crlf + b"\x1a"),
        ("Ctrl-Z, then junk", SAMPLE_BYTES + b"\x1a" + list_of("\n", "\n", AMBER)),
    ]:
        tally.check(label, args, expected, "", 0, in_parallel(run_kordane, args, list_bytes),
                    list_bytes)
    # A line cut by the Ctrl-Z arrives without its line feed.
    cut_record = record("Cinder.1800", ".2..5.7...", "   1800   ")
    for label, list_bytes, records in [
        ("Ctrl-Z between lines", list_of(AMBER, "\x1a", CINDER), [AMBER_RECORD]),
        ("Ctrl-Z cuts an entry", list_of(AMBER, CINDER[:66], "\x1a", CINDER[66:], HERON),
         [AMBER_RECORD, cut_record]),
        ("Ctrl-Z cuts a short line", list_of(AMBER, CINDER[:50], "\x1a", CINDER[50:]),
         [AMBER_RECORD]),
    ]:
        tally.check(label, ["+2"], report(FLAG_2, records, len(records)), "", 0,
                    in_parallel(run_kordane, ["+2"], list_bytes), list_bytes)


def unwritable_report_case(tally):
    if not os.path.exists("/dev/full"):
        print("skipped: no /dev/full to write the report to")
        return
    args = ["-slt1000", "+2"]
    with open("/dev/full", "wb") as full:
        tally.check("report to /dev/full", args, "", CANNOT_WRITE, 1,
                    run_kordane(args, SAMPLE_BYTES, stdout=full), SAMPLE_BYTES)


def unreadable_list_case(tally):
    """A list that opens but cannot be read: the partial report stands, then
    the message, and the status tells the run failed."""
    if not os.path.exists("/proc/self/mem"):
        print("skipped: no /proc/self/mem to fail a read")
        return
    # Reading a process's memory from offset 0 fails at once.
    link_memory = lambda directory: os.symlink("/proc/self/mem",
                                               os.path.join(directory, "kordane.txt"))
    tally.check("read error on the list", ["+2"], report(FLAG_2, [], 0), CANNOT_READ, 1,
                in_parallel(run_kordane, ["+2"], setup=link_memory))


def main():
    options = parse_arguments()
    tally = Tally()
    missing_list_cases(tally)
    usage_cases(tally)
    terminal_case(tally, options)
    report_cases(tally)
    end_rule_cases(tally)
    largest_limit_case(tally)
    conversion_cases(tally)
    unwritable_report_case(tally)
    unreadable_list_case(tally)
    return tally.finish()


if __name__ == "__main__":
    sys.exit(main())
