"""Names from a list cannot drive the terminal: on a terminal, every byte of
a printed name from 00h to 1Fh and 7Fh stands as "?", one for one, so the
columns stay in place; bytes of 80h and above stand as they are. To a pipe
or a file every byte is written as stored.

Usage: names_test.py BINARY [--runner "CMD ARGS"]"""

import os
import pty
import subprocess
import sys
import tempfile
import time

from harness import Tally, parse_arguments, command_line, read_terminal, run_kordane
from texts import report, size_line

# Each name is 26 bytes, controls at the first and the last place included.
NAMES = [
    b"\x1b]0;owned\x07\x1b[2J".ljust(26),
    b"Back\x08\x08space\x0bVT\x01\x1f".ljust(25) + b"\x1b",
    b"Del\x7fete\ttab".ljust(26),
    b"Caf\xe9 \xc3\xa9t\xc3\xa9 \xff\x80\x9b".ljust(26),
    b"Plain Name".ljust(26),
]
LIST = b"Preamble\n------\n" + b"".join(
    name.ljust(39) + b". x . . . . . . . . " + b"  640  B\n" for name in NAMES)


def masked(name):
    return bytes(0x3F if byte < 0x20 or byte == 0x7F else byte for byte in name)


def expected_report(show_name):
    records = [(show_name(name) + b"  . 2 . . . . . . . .     640    B\n").decode("latin-1")
               for name in NAMES]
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
                expected_report(masked).replace(b"\n", b"\r\n"), b"", 0,
                (transcript, b"", status), LIST)
    records = transcript.split(b"-" * 73 + b"\r\n", 1)[-1]
    stray = sorted({byte for byte in records.replace(b"\r\n", b"") if byte < 0x20 or byte == 0x7F})
    if stray:
        tally.failed += 1
        print("FAIL control bytes reached the terminal: %r" % stray)

    tally.check("names to a pipe", args, expected_report(lambda name: name), b"", 0,
                run_kordane(args, LIST, stdin=b""), LIST)
    with tempfile.TemporaryFile() as report_file:
        _, err, status = run_kordane(args, LIST, stdin=b"", stdout=report_file)
        report_file.seek(0)
        tally.check("names to a file", args, expected_report(lambda name: name), b"", 0,
                    (report_file.read(), err, status), LIST)
    return tally.finish()


if __name__ == "__main__":
    sys.exit(main())
