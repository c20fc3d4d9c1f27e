"""Long listings and the bytes of an entry line that the way through the list
reads or leaves: record lines gathered in 64 KiB blocks, the widest of them
at every place near a block's end, compared whole on a pipe and on a file;
and position 58, which no rule reads. The block cases run twice: as the
program chooses, and with KORDANE_TEST_EXACT=1, which a build with the test
switches obeys by taking the byte-exact path for every line, so that both
ways of laying a record line out meet the block's end.

Usage: listing_test.py BINARY [--runner "CMD ARGS"] [--crlf]"""

import os
import sys
import tempfile

from harness import Tally, parse_arguments, run_kordane
import texts

BLOCK = 65536
ECHO_A = "\t-A - Infects Fixed Disk Partition Table (MBR) - false\n"
ECHO_B = "\t+B - Corrupts or overwrites the boot sector - true\n"


def entry(name, size_from_58):
    """An entry line with every column absent; size_from_58 stands from
    position 58 on."""
    return (name.ljust(26) + " " * 13 + ". " * 9 + ".") + size_from_58 + "\r\n"


def record(name, size_cell, letters=""):
    return name.ljust(26) + "  " + ". " * 10 + size_cell + letters + "\n"


# Record lines of 59 and 60 bytes fill a block up to any place; the widest
# line, a wrapped size of eleven characters and all six letters, is 75.
NARROW = (entry("Narrow", " 1"), record("Narrow", "      1   "))
WIDE = (entry("Wide", " 12345678"), record("Wide", "12345678   "))
WIDEST = (entry("Widest", " 2147483648 BPDFLO"),
          record("Widest", "-2147483648   ", " B D F L O P"))
AFTER = (entry("After", " 2"), record("After", "      2   "))
assert len(NARROW[1]) == 59 and len(WIDE[1]) == 60 and len(WIDEST[1]) == 75


def filler(length):
    """Entries whose record lines take exactly `length` bytes."""
    wide = 0
    while (length - 60 * wide) % 59 != 0:
        wide += 1
    narrow = (length - 60 * wide) // 59
    return [WIDE] * wide + [NARROW] * narrow


def listing(pairs):
    list_bytes = ("Listing\r\n------\r\n" + "".join(line for line, _ in pairs)).encode()
    expected = texts.report(ECHO_A, [shown for _, shown in pairs], len(pairs), legend=False)
    return list_bytes, expected


def check_block_edges(tally, way):
    # The widest line begins at each of the last 80 bytes of the first
    # block, and of the second, so that the line after a full block shows too.
    for block in (0, 1):
        for back in range(1, 81):
            pairs = filler(BLOCK * (block + 1) - back) + [WIDEST] + [AFTER] * 3
            list_bytes, expected = listing(pairs)
            label = "widest line %d bytes before the end of block %d%s" % (back, block + 1, way)
            args = ["-a", "nl"]
            tally.check(label + " on a pipe", args, expected, "", 0,
                        run_kordane(args, list_bytes), list_bytes[:200])
            with tempfile.TemporaryFile() as output:
                out, err, status = run_kordane(args, list_bytes, stdout=output)
                output.seek(0)
                tally.check(label + " on a file", args, expected, "", 0,
                            (output.read(), err, status), list_bytes[:200])


# From position 58: what stands there is passed over, the size is read from 59.
POSITION_58_CASES = [
    ("95", ["-seq5", "nl"], "\t+s - Match virus size = 5 bytes\n", "      5   "),
    ("B 300", ["-seq300", "nl"], "\t+s - Match virus size = 300 bytes\n", "    300   "),
    ("B 300", ["+b", "nl"], ECHO_B, None),
    ("x 77 B", ["+b", "nl"], ECHO_B, "     77   "),
]


def check_position_58(tally):
    for from_58, args, echo, size_cell in POSITION_58_CASES:
        list_bytes = ("List\n------\n" + entry("Fifty-Eight", from_58)).encode()
        letters = " B" if "B" in args[0].upper() else ""
        records = [] if size_cell is None else [record("Fifty-Eight", size_cell, letters)]
        expected = texts.report(echo, records, len(records), legend=False)
        tally.check("%r from position 58" % from_58, args, expected, "", 0,
                    run_kordane(args, list_bytes), list_bytes)


def main():
    parse_arguments()
    tally = Tally()
    check_position_58(tally)
    check_block_edges(tally, "")
    os.environ["KORDANE_TEST_EXACT"] = "1"
    check_block_edges(tally, ", byte-exact path")
    del os.environ["KORDANE_TEST_EXACT"]
    return tally.finish()


if __name__ == "__main__":
    sys.exit(main())
