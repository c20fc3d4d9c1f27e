"""The platform layer seen from outside: how the key read of the usage screen
ends for each kind of standard input, and that the list is read as bytes
whatever the platform's text conversion would do. Runs the built binary,
optionally under a runner (wine); --crlf expects CR LF line ends on both
streams.

    python3 console_e2e.py BINARY [--runner CMD] [--crlf]"""

import os
import pty
import select
import subprocess
import sys
import tempfile
import time

import harness
from texts import BANNER, MISSING, PROMPT, SEPARATOR, USAGE, USAGE_ERR

# Long enough for wine to start; a pause that should not happen lasts longer.
PAUSE_SECONDS = 20


def run_with_stdin(args, list_bytes, stdin_file):
    """Runs kordane with an open file as its standard input."""
    with tempfile.TemporaryDirectory() as directory:
        with open(os.path.join(directory, "kordane.txt"), "wb") as list_file:
            list_file.write(list_bytes)
        done = subprocess.run(harness.command_line(args), cwd=directory, stdin=stdin_file,
                              capture_output=True, timeout=harness.TIMEOUT_SECONDS)
        return done.stdout, done.stderr, done.returncode


def run_with_terminal_error(args, list_bytes, stdin_file):
    """Runs kordane with standard error on a pseudo-terminal, so that a
    console exists although standard input is no console. Gives stdout,
    the status and what reached the terminal."""
    with tempfile.TemporaryDirectory() as directory:
        with open(os.path.join(directory, "kordane.txt"), "wb") as list_file:
            list_file.write(list_bytes)
        master, slave = pty.openpty()
        try:
            done = subprocess.run(harness.command_line(args), cwd=directory, stdin=stdin_file,
                                  stdout=subprocess.PIPE, stderr=slave,
                                  timeout=PAUSE_SECONDS, start_new_session=True)
            os.set_blocking(master, False)
            shown = b""
            while select.select([master], [], [], 0.2)[0]:
                try:
                    shown += os.read(master, 4096)
                except OSError:
                    break
        except subprocess.TimeoutExpired:
            return b"", "still waiting for a key after %d s" % PAUSE_SECONDS, b""
        finally:
            os.close(slave)
            os.close(master)
        return done.stdout, done.returncode, shown


def run_with_terminal_input(args, list_bytes):
    """Runs kordane with a pseudo-terminal as standard input, pipes for the
    output and no key typed. Gives the three results, or a complaint on
    stderr when the program was still waiting."""
    with tempfile.TemporaryDirectory() as directory:
        with open(os.path.join(directory, "kordane.txt"), "wb") as list_file:
            list_file.write(list_bytes)
        master, slave = pty.openpty()
        try:
            done = subprocess.run(harness.command_line(args), cwd=directory, stdin=slave,
                                  capture_output=True, timeout=PAUSE_SECONDS,
                                  start_new_session=True)
        except subprocess.TimeoutExpired:
            return b"", b"still waiting for a key after %d s" % PAUSE_SECONDS, -1
        finally:
            os.close(slave)
            os.close(master)
        return done.stdout, done.stderr, done.returncode


def run_with_terminal_output(args, list_bytes, stdin_file):
    """Runs kordane with standard output on a pseudo-terminal, so that the
    pause takes place, and standard error on a pipe. Gives stderr and the
    status; the screen is read but not compared, as wine draws it with
    sequences of its own."""
    with tempfile.TemporaryDirectory() as directory:
        with open(os.path.join(directory, "kordane.txt"), "wb") as list_file:
            list_file.write(list_bytes)
        master, slave = pty.openpty()
        process = subprocess.Popen(harness.command_line(args), cwd=directory, stdin=stdin_file,
                                   stdout=slave, stderr=subprocess.PIPE, start_new_session=True)
        os.close(slave)
        deadline = time.monotonic() + PAUSE_SECONDS
        try:
            # The reading stops when the program closes the terminal, which
            # may be a moment before its end can be seen.
            harness.read_terminal(master, lambda data: process.poll() is not None, deadline)
            try:
                status = process.wait(max(1, deadline - time.monotonic()))
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
                return b"still waiting for a key after %d s" % PAUSE_SECONDS, -1
            return process.stderr.read(), status
        finally:
            process.stderr.close()
            os.close(master)


def check_key_read(tally):
    expected_out = BANNER + USAGE
    list_bytes = b"Preamble\n------\n"

    # With the output on pipes nobody reads the first screenful, so there is
    # no pause, whatever standard input is.
    with open(os.devnull, "rb") as null_device:
        tally.check("stdin the null device ends the pause", [], expected_out, USAGE_ERR, 1,
                    run_with_stdin([], list_bytes, null_device))
    with open(os.devnull, "rb") as null_device:
        out, status, shown = run_with_terminal_error([], list_bytes, null_device)
    tally.check("stdin the null device, stderr a terminal", [], expected_out, "", 1,
                (out, b"", status) if isinstance(status, int) else (out, status.encode(), -1))
    # Standard output decides: a prompt on the terminal for a pause that
    # does not take place would tell the user something false.
    tally.expect("stdin the null device, stderr a terminal: no prompt on it", shown == b"",
                 "shown %r" % shown)
    tally.check("stdin a pipe, output on pipes", ["-h"],
                BANNER + "Program options:\n" + USAGE, USAGE_ERR, 1,
                harness.run_kordane(["-h"], list_bytes, stdin=b"x"))
    # Standard output is written out ahead of standard error, so that one
    # pipe for both streams holds them in the order of the screen.
    with tempfile.TemporaryDirectory() as directory:
        with open(os.path.join(directory, "kordane.txt"), "wb") as list_file:
            list_file.write(list_bytes)
        done = subprocess.run(harness.command_line([]), cwd=directory, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              timeout=harness.TIMEOUT_SECONDS)
    tally.check("stdout and stderr on one pipe: the screen in order, no prompt", [],
                BANNER + USAGE, "", 1,
                (done.stdout, b"", done.returncode))

    # A terminal on standard input, but the output goes to pipes, where
    # nobody reads the first screenful: no pause, and the same bytes.
    tally.check("a terminal on stdin, pipes for output: no pause", [], expected_out, USAGE_ERR,
                1, run_with_terminal_input([], list_bytes))

    # Standard output a terminal: the pause takes place, and standard input
    # decides how it ends. The null device is a character device, which
    # _isatty takes for a console; the pause must still end at once on its
    # end of input. From a pipe exactly one byte is taken.
    expected = (harness.expected_bytes(PROMPT + "\n"), 1)
    with open(os.devnull, "rb") as null_device:
        result = run_with_terminal_output(["-h"], list_bytes, null_device)
    tally.expect("stdin the null device, stdout a terminal: the pause ends", result == expected,
                 "stderr and status %r" % (result,))
    reading, writing = os.pipe()
    try:
        os.write(writing, b"ab")
        os.close(writing)
        result = run_with_terminal_output(["-h"], list_bytes, reading)
        os.set_blocking(reading, False)
        left = os.read(reading, 16)
    finally:
        os.close(reading)
    tally.expect("stdin a pipe holding ab, stdout a terminal: the pause takes one byte",
                 result == expected and left == b"b",
                 "left %r, stderr and status %r" % (left, result))


def entry(name, columns, rest):
    """An entry line: name in 26 columns (a CR in it takes none), 13 unread,
    ten marks from 39, the size token from 59."""
    return name.ljust(26 + name.count("\r")) + " " * 13 + " ".join(columns) + " " + rest


def check_list_bytes(tally):
    # CR LF line ends, a lone CR inside a name, bytes above 7Fh and a Ctrl-Z
    # in the middle: the report is what the same list gives with bare line
    # feeds, the CRs dropped and nothing behind the Ctrl-Z read.
    lines = [
        "Preamble of a list\r\n",
        "------ list separator\r\n",
        entry("Alpha", "x . . . . . . . . .".split(), "512 BP") + "\r\n",
        entry("Be\rta \xe9t\xe9", "x x ? . . . . . . x".split(), "1200 D") + "\r\n",
        entry("Gamma", ". . . . . . . . . .".split(), "77 F") + "\r\n",
        "\x1a",
        entry("Delta", "x . . . . . . . . .".split(), "10 O") + "\r\n",
    ]
    list_bytes = "".join(lines).encode("latin-1")
    expected = (BANNER + "Program options:\n"
                "\t+1 - Virus Uses STEALTH Techniques - true\n" + SEPARATOR
                + "Alpha".ljust(26) + "  1 . . . . . . . . .     512    B P\n"
                + "Beta \xe9t\xe9".ljust(26) + "  1 2 ? . . . . . . A    1200    D\n"
                "\nTotal of 2 matches found\n")
    tally.check("CR LF, a lone CR, high bytes and a Ctrl-Z", ["+1", "nl"], expected, "", 0,
                harness.run_kordane(["+1", "nl"], list_bytes), list_bytes)


NOT_A_LIST = [
    ("a directory named kordane.txt is no list", lambda path: os.mkdir(path)),
    ("a device named kordane.txt is no list", lambda path: os.symlink(os.devnull, path)),
]


def check_not_a_list(tally):
    for label, make in NOT_A_LIST:
        tally.check(label, ["+1"], BANNER, MISSING, 1,
                    harness.run_kordane(["+1"], setup=lambda directory: make(
                        os.path.join(directory, "kordane.txt"))))


def main():
    harness.parse_arguments()
    tally = harness.Tally()
    check_key_read(tally)
    check_list_bytes(tally)
    check_not_a_list(tally)
    return tally.finish()


if __name__ == "__main__":
    sys.exit(main())
