"""The habits around the report, as one table: --help and --version as the
only word, answered before the list is looked for; the usage screen's pause
on terminals of a given size, where every row written ahead of it counts,
standard error's and wrapped lines' included; no prompt where standard
output is no terminal; and standard output written out before standard
error, so that one pipe for both holds them in the order of the screen.

Usage: habits_test.py BINARY [--runner "CMD ARGS"] [--crlf]"""

import fcntl
import os
import pty
import struct
import subprocess
import sys
import tempfile
import termios
import time

import harness
from harness import Tally, command_line, parse_arguments, read_terminal
from texts import BANNER, MISSING, OPTIONS, PROMPT, USAGE, flag_line

LIST = b"Preamble\n------\n"
HELP = BANNER + USAGE
LONG_WORD = "z" * 200


def message(text):
    return "\t%s\n\n" % text


def run_on_pipes(args, list_bytes):
    return harness.run_kordane(args, list_bytes, stdin=b"")


def run_merged(args, list_bytes):
    """Both streams on one pipe, as `2>&1 | cat` has them."""
    with tempfile.TemporaryDirectory() as directory:
        harness.prepare_directory(directory, list_bytes, None)
        done = subprocess.run(command_line(args), cwd=directory, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              timeout=harness.TIMEOUT_SECONDS)
        return done.stdout, b"", done.returncode


def run_on_terminal(args, list_bytes, rows, columns):
    """All three streams on a pseudo-terminal of the given size; a key is
    typed once the prompt stands and echo is off. Gives what the terminal
    showed (line ends as CR LF), nothing for stderr, and the status."""
    deadline = time.monotonic() + harness.TIMEOUT_SECONDS
    prompt = PROMPT.encode()
    with tempfile.TemporaryDirectory() as directory:
        harness.prepare_directory(directory, list_bytes, None)
        master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        process = subprocess.Popen(command_line(args), cwd=directory, stdin=slave, stdout=slave,
                                   stderr=slave, start_new_session=True)
        os.close(slave)
        try:
            shown = read_terminal(master, lambda data: prompt in data, deadline)
            if prompt in shown:
                while (termios.tcgetattr(master)[3] & termios.ECHO and
                       time.monotonic() < deadline and process.poll() is None):
                    time.sleep(0.01)
                os.write(master, b"q")
            shown += read_terminal(master, lambda data: False, deadline)
            status = process.wait(timeout=max(1, deadline - time.monotonic()))
            return shown, b"", status
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
            os.close(master)


def paused_after(screen, lines):
    """The screen's text with the prompt and its line end after as many
    lines, as a terminal shows it."""
    kept = screen.splitlines(keepends=True)
    text = "".join(kept[:lines]) + PROMPT + "\n" + "".join(kept[lines:])
    return text.replace("\n", "\r\n")


BARE = BANNER + USAGE
BAD_FLAG = BANNER + OPTIONS + message("Invalid option/flag: x") + USAGE
BAD_LONG = BANNER + OPTIONS + message("Invalid option: '%s'" % LONG_WORD) + USAGE
# Where the pause stands on a terminal tall enough: after the banner, the
# seven lines of the usage head and the legend rows 1 to 15.
USUAL = 2 + 7 + 15

# (label, words, list, how to run, stdout, stderr, status). How: "pipes",
# "merged" (one pipe for both), or (rows, columns) of a terminal, whose
# stdout is the transcript and stderr empty.
CASES = [
    # --help and --version alone are answered wherever the program runs.
    ("--help without a list", ["--help"], None, "pipes", HELP, "", 0),
    ("--help beside a list", ["--help"], LIST, "pipes", HELP, "", 0),
    ("--help on a terminal: no pause", ["--help"], None, (24, 80),
     HELP.replace("\n", "\r\n"), "", 0),
    ("--version without a list", ["--version"], None, "pipes", "kordane 1.2.1\n", "", 0),
    ("--version beside a list", ["--version"], LIST, "pipes", "kordane 1.2.1\n", "", 0),
    # Anything else still needs the list first, -h included.
    ("-h without a list", ["-h"], None, "pipes", BANNER, MISSING, 1),
    ("--help with a second word, no list", ["--help", "nl"], None, "pipes", BANNER, MISSING, 1),
    ("--version with a second word", ["--version", "nl"], LIST, "pipes",
     BANNER + OPTIONS + USAGE, message("Invalid option/flag: -"), 1),

    # Off a terminal the pause does not wait, so no prompt is written.
    ("-h to pipes: no prompt", ["-h"], LIST, "pipes", BANNER + OPTIONS + USAGE, "", 1),
    ("+x to pipes: the message alone", ["+x"], LIST, "pipes",
     BANNER + OPTIONS + USAGE, message("Invalid option/flag: x"), 1),

    # One pipe for both streams: the order of the screen.
    ("+x, both streams on one pipe", ["+x"], LIST, "merged", BAD_FLAG, "", 1),
    ("+b+x, both streams on one pipe: the echo ahead of the message", ["+bx"], LIST, "merged",
     BANNER + OPTIONS + flag_line("+", "B - Corrupts or overwrites the boot sector") +
     message("Invalid option/flag: x") + USAGE, "", 1),
    ("no list, both streams on one pipe", [], None, "merged", BANNER + MISSING, "", 1),

    # The pause moves up to keep the top line in view, and only then.
    ("bare, 80x25: room for the usual pause", [], LIST, (25, 80),
     paused_after(BARE, USUAL), "", 1),
    ("bare, 80x24: one row short", [], LIST, (24, 80), paused_after(BARE, 23), "", 1),
    ("+x, 80x24: the message stays on the screen", ["+x"], LIST, (24, 80),
     paused_after(BAD_FLAG, 23), "", 1),
    ("+x, 80x50: the usual pause", ["+x"], LIST, (50, 80),
     paused_after(BAD_FLAG, 5 + 7 + 15), "", 1),
    # The message of 226 columns takes three rows.
    ("a long word, 80x24: its message counts its rows", [LONG_WORD], LIST, (24, 80),
     paused_after(BAD_LONG, 21), "", 1),
    # At 40 columns the syntax line, the two sign lines and the rows of B,
    # P, F, L and O take two rows each (the tab counts eight columns); at 45
    # the lines of P and O, exactly as wide, take one.
    ("bare, 40x24: wrapped lines", [], LIST, (24, 40), paused_after(BARE, 2 + 7 + 6), "", 1),
    ("bare, 45x24: lines as wide as the terminal", [], LIST, (24, 45),
     paused_after(BARE, 2 + 7 + 8), "", 1),
    ("bare, 80x3: no room below the banner", [], LIST, (3, 80), paused_after(BARE, 2), "", 1),
    # Narrower than a tab stop, a tab ends at the terminal's edge.
    ("bare, 12x46: lines wrapped many times", [], LIST, (46, 12), paused_after(BARE, 14), "", 1),
    ("a long word, 10x66: its message takes 23 rows", [LONG_WORD], LIST, (66, 10),
     paused_after(BAD_LONG, 14), "", 1),
    # A size without rows or columns is no size; one row leaves no room.
    ("bare, 10x0: the usual pause", [], LIST, (0, 10), paused_after(BARE, USUAL), "", 1),
    ("bare, 0x10: the usual pause", [], LIST, (10, 0), paused_after(BARE, USUAL), "", 1),
    ("bare, 24x1: no room below the banner", [], LIST, (1, 24), paused_after(BARE, 2), "", 1),
]


def main():
    options = parse_arguments()
    tally = Tally()
    if options.crlf:
        print("skipped: the terminal cases run on POSIX builds only")
    for label, words, list_bytes, how, out, err, status in CASES:
        if options.crlf and how not in ("pipes", "merged"):
            continue
        if how == "pipes":
            result = run_on_pipes(words, list_bytes)
        elif how == "merged":
            result = run_merged(words, list_bytes)
        else:
            result = run_on_terminal(words, list_bytes, *how)
        tally.check(label, words, out, err, status, result, list_bytes)
    return tally.finish()


if __name__ == "__main__":
    sys.exit(main())
