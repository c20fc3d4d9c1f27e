"""A stop that lands in the instant the usage screen's pause reads the
terminal's settings, before it has taken the terminal: a library loaded
ahead of the C library sends kordane SIGTSTP just before its first read of
the settings. kordane runs on a pseudo-terminal as the session leader,
where the stop itself is discarded but its handler runs. The pause must
still end with one key and give back the settings it found, not the key
mode that the handler had set meanwhile.

Usage: pause_race_test.py BINARY LIBRARY"""

import fcntl
import os
import subprocess
import sys
import tempfile
import termios
import time

from harness import Tally, command_line, parse_arguments
from terminal_test import WAIT_SECONDS, Screen, finish
from texts import PROMPT


def main():
    library = os.path.abspath(sys.argv.pop())
    parse_arguments()
    checks = Tally()
    label = "a stop just before the settings are read"
    with tempfile.TemporaryDirectory() as directory:
        with open(os.path.join(directory, "kordane.txt"), "wb") as list_file:
            list_file.write(b"------\n")
        screen = Screen()
        try:
            slave = screen.slave
            process = subprocess.Popen(
                command_line(["-h"]), cwd=directory, stdin=slave, stdout=slave, stderr=slave,
                env=dict(os.environ, LD_PRELOAD=library), start_new_session=True,
                preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
            # The handler of the stop shows the prompt once more.
            deadline = time.monotonic() + WAIT_SECONDS
            while (bytes(screen.output).count(PROMPT.encode()) < 2
                   and time.monotonic() < deadline and process.poll() is None):
                time.sleep(0.01)
            checks.expect(label + ": the stop reaches the pause, which shows the prompt again",
                          bytes(screen.output).count(PROMPT.encode()) == 2,
                          "output %r" % bytes(screen.output)[-200:])
            os.write(screen.master, b"k")
            status = finish(process)
            checks.expect(label + ": one key ends the pause", status == 1, "status %r" % status)
            after = termios.tcgetattr(slave)
            checks.expect(label + ": the settings after equal those before",
                          after == screen.before,
                          "before %r\n  after  %r" % (screen.before, after))
        finally:
            screen.close()
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
