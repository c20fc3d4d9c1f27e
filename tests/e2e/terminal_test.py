"""The terminal around the usage screen's pause: kordane runs on a
pseudo-terminal, as the session leader with the terminal as its own, and
must wait for one key without Enter and without echo, leave nothing of a
key of several bytes unread, and give the terminal back with the settings
it found, whether the pause ends with a key, Ctrl-C, SIGTERM or SIGHUP. When
the terminal is closed during the pause it must end, not hang.

Usage: terminal_test.py BINARY [--runner "CMD ARGS"]"""

import fcntl
import os
import pty
import select
import signal
import subprocess
import sys
import tempfile
import termios
import threading
import time

from harness import command_line, parse_arguments
from texts import BANNER, CHARACTERISTIC_ROWS, USAGE

WAIT_SECONDS = 20
STILL_WAITING_SECONDS = 0.3
LAST_ROW = "\t%s\n" % CHARACTERISTIC_ROWS[-1]
SCREEN = (BANNER + USAGE.replace(LAST_ROW, "press any key to continue\n" + LAST_ROW)).replace(
    "\n", "\r\n").encode("latin-1")


class Terminal:
    """A pseudo-terminal with kordane paused on it; the master side is read
    all the time, so that the program never waits to write."""

    def __init__(self, directory):
        self.master, self.slave = pty.openpty()
        self.before = termios.tcgetattr(self.slave)
        self.output = bytearray()
        self.stopping = threading.Event()
        self.reader = threading.Thread(target=self.read_master)
        self.reader.start()
        slave = self.slave
        self.process = subprocess.Popen(
            command_line([]), cwd=directory, stdin=slave, stdout=slave, stderr=slave,
            start_new_session=True,
            preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))

    def read_master(self):
        while not self.stopping.is_set():
            try:
                ready, _, _ = select.select([self.master], [], [], 0.05)
                if ready:
                    self.output += os.read(self.master, 65536)
            except OSError:
                return

    def raw(self):
        return not termios.tcgetattr(self.slave)[3] & termios.ICANON

    def wait_for_pause(self):
        """True once the program has put the terminal in its key mode."""
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline and self.process.poll() is None:
            if self.raw():
                return True
            time.sleep(0.01)
        return False

    def status(self):
        try:
            return self.process.wait(WAIT_SECONDS)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return "still running"

    def unread_input(self):
        return int.from_bytes(fcntl.ioctl(self.slave, termios.FIONREAD, b"\0\0\0\0"), "little")

    def close(self):
        self.stopping.set()
        self.reader.join()
        for fd in (self.master, self.slave):
            try:
                os.close(fd)
            except OSError:
                pass


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def expect(self, label, holds, detail=""):
        if holds:
            self.passed += 1
        else:
            self.failed += 1
            print("FAIL %s%s" % (label, "\n  " + detail if detail else ""))


def end_with_key(terminal, key):
    os.write(terminal.master, key)


def end_with_signal(number):
    return lambda terminal: terminal.process.send_signal(number)


def close_master(terminal):
    os.close(terminal.master)


# label, how the pause is ended, the statuses that may follow, whether the
# terminal can still be asked for its settings afterwards.
CASES = [
    ("a letter key", lambda terminal: end_with_key(terminal, b"k"), (1,), True),
    ("an arrow key", lambda terminal: end_with_key(terminal, b"\x1b[A"), (1,), True),
    ("Ctrl-C typed", lambda terminal: end_with_key(terminal, b"\x03"), (-signal.SIGINT,), True),
    ("SIGTERM", end_with_signal(signal.SIGTERM), (-signal.SIGTERM,), True),
    ("SIGHUP", end_with_signal(signal.SIGHUP), (-signal.SIGHUP,), True),
    # The hang-up reaches the program as SIGHUP, or as a failed read and
    # then a report that cannot be written.
    ("the terminal closed", close_master, (-signal.SIGHUP, 1), False),
]


def run_case(checks, label, end_pause, statuses, settings_readable):
    with tempfile.TemporaryDirectory() as directory:
        with open(os.path.join(directory, "kordane.txt"), "wb") as list_file:
            list_file.write(b"------\n")
        terminal = Terminal(directory)
        try:
            paused = terminal.wait_for_pause()
            checks.expect(label + ": the pause puts the terminal in key mode", paused)
            if not paused:
                terminal.process.kill()
                return
            time.sleep(STILL_WAITING_SECONDS)
            checks.expect(label + ": the program waits for the key",
                          terminal.process.poll() is None)
            end_pause(terminal)
            status = terminal.status()
            checks.expect(label + ": the program ends", status in statuses,
                          "status %r, expected one of %r" % (status, statuses))
            if settings_readable:
                after = termios.tcgetattr(terminal.slave)
                checks.expect(label + ": the terminal settings are restored",
                              after == terminal.before,
                              "before %r\n  after  %r" % (terminal.before, after))
                checks.expect(label + ": nothing is left unread",
                              terminal.unread_input() == 0,
                              "%d bytes unread" % terminal.unread_input())
            if statuses == (1,):
                time.sleep(0.1)
                checks.expect(label + ": the screen is shown whole and the key is not echoed",
                              bytes(terminal.output) == SCREEN,
                              "output %r" % bytes(terminal.output)[-300:])
        finally:
            terminal.close()


def main():
    parse_arguments()
    checks = Checks()
    for case in CASES:
        run_case(checks, *case)
    print("%d passed, %d failed" % (checks.passed, checks.failed))
    return 0 if checks.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
