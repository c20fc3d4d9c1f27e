"""Names from a list cannot drive the terminal: on a terminal, every byte of
a printed name from 00h to 1Fh and 7Fh stands as "?", one for one, so the
columns stay in place, and so do the C1 controls: a byte from 80h to 9Fh
that is no part of a well-formed UTF-8 character, and both bytes of the
UTF-8 forms of U+0080 to U+009F. Every other byte of 80h and above stands as
it is. To a pipe or a file every byte is written as stored.

Usage: names_test.py BINARY [--runner "CMD ARGS"]"""

import os
import pty
import subprocess
import sys
import tempfile
import time

from harness import Tally, parse_arguments, command_line, read_terminal, run_kordane
from texts import report, size_line

# Each name is 26 bytes, controls at the first and the last place included,
# beside what a terminal shows of it.
NAMES = [
    (b"\x1b]0;owned\x07\x1b[2J".ljust(26), b"?]0;owned??[2J".ljust(26)),
    (b"Back\x08\x08space\x0bVT\x01\x1f".ljust(25) + b"\x1b",
     b"Back??space?VT??".ljust(25) + b"?"),
    (b"Del\x7fete\ttab".ljust(26), b"Del?ete?tab".ljust(26)),
    (b"Caf\xe9 \xc3\xa9t\xc3\xa9 \xff\x80\x9b".ljust(26),
     b"Caf\xe9 \xc3\xa9t\xc3\xa9 \xff??".ljust(26)),
    (b"N\xc2\x9b31mRED\x9b32m\xc2\x85".ljust(26), b"N??31mRED?32m??".ljust(26)),
    (b"\xe2\x80\x9bquote\xe2\x80\x99 \xc2\xa0 \xc2\x80".ljust(25) + b"\x9b",
     b"\xe2\x80\x9bquote\xe2\x80\x99 \xc2\xa0 ??".ljust(25) + b"?"),
    (b"\x9f\xc2".rjust(26), b"?\xc2".rjust(26)),
    # Three- and four-byte letters stand whole; a C1 byte behind one does not.
    (b"Dev\xe0\xa4\x85na Full\xef\xbc\x81wide".ljust(26),
     b"Dev\xe0\xa4\x85na Full\xef\xbc\x81wide".ljust(26)),
    (b"Sign\xe0\xa4\x85\x85\xf0\x9f\x98\x80".ljust(26), b"Sign\xe0\xa4\x85?\xf0\x9f\x98\x80".ljust(26)),
    (b"Plain Name".ljust(26), b"Plain Name".ljust(26)),
]
LIST = b"Preamble\n------\n" + b"".join(
    name.ljust(39) + b". x . . . . . . . . " + b"  640  B\n" for name, _ in NAMES)


def expected_report(on_terminal):
    records = [((shown if on_terminal else name) + b"  . 2 . . . . . . . .     640    B\n")
               .decode("latin-1") for name, shown in NAMES]
    return report(size_line(">", 0), records, len(NAMES), legend=False).encode("latin-1")


def run_on_terminal(args, list_bytes, timeout=30):
    """stdout and stderr on one pseudo-terminal, stdin on /dev/null; gives
    what the terminal received and the status."""
    with tempfile.TemporaryDirectory() as directory:
        with open(os.path.join(directory, "kordane.txt"), "wb") as list_file:
            list_file.write(list_bytes)
        master, slave = pty.openpty()
        with open(os.devnull, "rb") as null:
            process = subprocess.Popen(command_line(args), cwd=directory, stdin=null,
                                       stdout=slave, stderr=slave, start_new_session=True)
        os.close(slave)
        try:
            transcript = read_terminal(master, lambda data: False, time.monotonic() + timeout)
            return transcript, process.wait(timeout=timeout)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
            os.close(master)


def main():
    parse_arguments()
    tally = Tally()
    args = ["-sgt0", "nl"]

    transcript, status = run_on_terminal(args, LIST)
    # The terminal shows each line end as CR LF.
    tally.check("names on a terminal", args,
                expected_report(True).replace(b"\n", b"\r\n"), b"", 0,
                (transcript, b"", status), LIST)
    records = transcript.split(b"-" * 73 + b"\r\n", 1)[-1]
    shown = records.replace(b"\r\n", b"")
    stray = sorted({byte for byte in shown if byte < 0x20 or byte == 0x7F} |
                   {code for code in map(ord, shown.decode("utf-8", "surrogateescape"))
                    if 0x80 <= code <= 0x9F or 0xDC80 <= code <= 0xDC9F})
    if stray:
        tally.failed += 1
        print("FAIL controls reached the terminal: %r" % stray)

    tally.check("names to a pipe", args, expected_report(False), b"", 0,
                run_kordane(args, LIST, stdin=b""), LIST)
    with tempfile.TemporaryFile() as report_file:
        _, err, status = run_kordane(args, LIST, stdin=b"", stdout=report_file)
        report_file.seek(0)
        tally.check("names to a file", args, expected_report(False), b"", 0,
                    (report_file.read(), err, status), LIST)
    return tally.finish()


if __name__ == "__main__":
    sys.exit(main())
