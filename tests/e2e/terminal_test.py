"""The terminal around the usage screen's pause: kordane runs on a
pseudo-terminal, as the session leader with the terminal as its own, and
must wait for one key without Enter and without echo, leave nothing of a
key of several bytes unread, and give the terminal back with the settings
it found, whether the pause ends with a key, Ctrl-C, SIGTERM or SIGHUP. When
the terminal is closed during the pause it must end, not hang. With the
standard streams on different kinds of files: a terminal on standard input
is left alone when standard output is a pipe; with standard output a
terminal, a standard input that cannot be read ends the pause; and a report
that a terminal will not take ends with its message.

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

from harness import Tally, command_line, parse_arguments
from texts import BANNER, CANNOT_WRITE, CHARACTERISTIC_ROWS, OPTIONS, PROMPT, USAGE, USAGE_ERR

WAIT_SECONDS = 20
STILL_WAITING_SECONDS = 0.3
LAST_ROW = "\t%s\n" % CHARACTERISTIC_ROWS[-1]
SCREEN = (BANNER + USAGE.replace(LAST_ROW, "press any key to continue\n" + LAST_ROW)).replace(
    "\n", "\r\n").encode("latin-1")


class Screen:
    """A pseudo-terminal whose master side is read all the time, so that the
    program never waits to write."""

    def __init__(self):
        self.master, self.slave = pty.openpty()
        self.before = termios.tcgetattr(self.slave)
        self.output = bytearray()
        self.stopping = threading.Event()
        self.reader = threading.Thread(target=self.read_master)
        self.reader.start()

    def read_master(self):
        """Once asked to stop, reads on until the terminal has been idle a
        moment, so that all an ended program wrote is in the output."""
        while True:
            try:
                ready, _, _ = select.select([self.master], [], [], 0.05)
                if ready:
                    self.output += os.read(self.master, 65536)
                elif self.stopping.is_set():
                    return
            except OSError:
                return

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


class Terminal(Screen):
    """kordane paused on a Screen that is its controlling terminal."""

    def __init__(self, directory):
        super().__init__()
        slave = self.slave
        self.process = subprocess.Popen(
            command_line([]), cwd=directory, stdin=slave, stdout=slave, stderr=slave,
            start_new_session=True,
            preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))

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
        return finish(self.process)


def finish(process):
    """Waits for the program; one that still waits is killed."""
    try:
        return process.wait(WAIT_SECONDS)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        return "still running"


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


def list_directory(list_bytes):
    directory = tempfile.TemporaryDirectory()
    with open(os.path.join(directory.name, "kordane.txt"), "wb") as list_file:
        list_file.write(list_bytes)
    return directory


def check_terminal_input_alone(checks):
    """Standard input a terminal holding typed-ahead text, the output on
    pipes: no pause, so the terminal keeps its settings and its input, which
    taking it in key mode would have flushed or read."""
    label = "a terminal on stdin, pipes for output"
    with list_directory(b"------\n") as directory:
        screen = Screen()
        try:
            os.write(screen.master, b"ab\n")
            # The terminal takes typed input in on its own time.
            deadline = time.monotonic() + WAIT_SECONDS
            while screen.unread_input() < 3 and time.monotonic() < deadline:
                time.sleep(0.01)
            process = subprocess.Popen(command_line(["-h"]), cwd=directory, stdin=screen.slave,
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                       start_new_session=True)
            out, err = process.communicate(timeout=WAIT_SECONDS)
            checks.expect(label + ": no pause, the whole usage screen",
                          (out, err, process.returncode) == (
                              (BANNER + OPTIONS + USAGE).encode(), USAGE_ERR.encode(), 1),
                          "%r %r %r" % (out[-100:], err, process.returncode))
            checks.expect(label + ": the settings and the typed-ahead input are left",
                          termios.tcgetattr(screen.slave) == screen.before
                          and screen.unread_input() == 3,
                          "%d bytes unread" % screen.unread_input())
        finally:
            screen.close()


def run_on_terminal_output(stdin):
    """Runs kordane -h with standard output a Screen and stderr a pipe.
    Gives what the terminal showed, stderr and the status."""
    with list_directory(b"------\n") as directory:
        screen = Screen()
        try:
            process = subprocess.Popen(command_line(["-h"]), cwd=directory, stdin=stdin,
                                       stdout=screen.slave, stderr=subprocess.PIPE)
            status = finish(process)
            err = process.stderr.read()
            process.stderr.close()
        finally:
            screen.close()
        return bytes(screen.output), err, status


def check_unreadable_input(checks):
    """Standard output a terminal, so the pause takes place, and standard
    input a directory, which cannot be read, for good: the pause ends at
    once with the whole screen."""
    screen = (BANNER + OPTIONS + USAGE).replace("\n", "\r\n").encode()
    root = os.open("/", os.O_RDONLY)
    try:
        result = run_on_terminal_output(root)
    finally:
        os.close(root)
    checks.expect("stdin a directory: a failed read ends the pause",
                  result == (screen, (PROMPT + "\n").encode(), 1), "%r" % (result,))


def check_report_refused(checks):
    """A terminal, set non-blocking, that nobody reads refuses the report
    once its buffer is full: the run ends with the message, status 1."""
    entry = b"Filler".ljust(39) + b"x . . . . . . . . . 512 BP\n"
    with list_directory(b"------\n" + entry * 50000) as directory:
        master, slave = pty.openpty()
        try:
            os.set_blocking(slave, False)
            process = subprocess.Popen(command_line(["+1", "nl"]), cwd=directory,
                                       stdin=subprocess.DEVNULL, stdout=slave,
                                       stderr=subprocess.PIPE)
            status = finish(process)
            err = process.stderr.read()
            process.stderr.close()
        finally:
            os.close(master)
            os.close(slave)
    checks.expect("a terminal that takes no more: Cannot write report, status 1",
                  (err, status) == (CANNOT_WRITE.encode(), 1), "%r %r" % (err, status))


def main():
    parse_arguments()
    checks = Tally()
    for case in CASES:
        run_case(checks, *case)
    check_terminal_input_alone(checks)
    check_unreadable_input(checks)
    check_report_refused(checks)
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
