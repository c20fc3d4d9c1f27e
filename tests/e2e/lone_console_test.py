"""The Windows programs' wait before a console window of their own closes,
under wine: started directly on a pseudo-terminal, a program is alone on
its console, as after a double click, and must ask for a key after its
output and end at the key; started by `cmd /c` it shares the console and
must end at once, as it must when standard input is no console.

Usage: lone_console_test.py KORDANE_EXE KORDANE_CHECK_EXE [--runner wine]"""

import argparse
import os
import pty
import re
import shlex
import subprocess
import sys
import tempfile
import time

from harness import Tally, read_terminal

PROMPT = b"Press any key to close this window."
WAIT_SECONDS = 60
STILL_WAITING_SECONDS = 0.5
LIST = b"Preamble\n------\n"


def visible_text(shown):
    """What wine's console shows, without its escape sequences and CRs; it
    moves the cursor over blanks, so they are left out as well."""
    return re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]|[\r ]", b"", shown)


def run_on_console(words, off_console):
    """Runs words with the three standard streams on a pseudo-terminal, but
    for the one that off_console names ("stdin" on the null device, "stderr"
    on a pipe). Types a key once the prompt stands, if it does.
    Gives (what was shown before the key, whether the program still waited
    then, the status)."""
    deadline = time.monotonic() + WAIT_SECONDS
    with tempfile.TemporaryDirectory() as directory:
        with open(os.path.join(directory, "kordane.txt"), "wb") as list_file:
            list_file.write(LIST)
        master, slave = pty.openpty()
        stdin = subprocess.DEVNULL if off_console == "stdin" else slave
        stderr = subprocess.PIPE if off_console == "stderr" else slave
        process = subprocess.Popen(words, cwd=directory, stdin=stdin, stdout=slave, stderr=stderr,
                                   start_new_session=True)
        os.close(slave)
        try:
            shown = read_terminal(master, lambda data: PROMPT in data, deadline)
            waiting = False
            if PROMPT in shown:
                time.sleep(STILL_WAITING_SECONDS)
                waiting = process.poll() is None
                os.write(master, b"q")
            read_terminal(master, lambda data: False, deadline)
            status = process.wait(timeout=max(1, deadline - time.monotonic()))
            if process.stderr is not None:
                shown += process.stderr.read()
                process.stderr.close()
            return shown, waiting, status
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
            os.close(master)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("kordane")
    parser.add_argument("check")
    parser.add_argument("--runner", default="wine")
    parsed = parser.parse_args()
    runner = shlex.split(parsed.runner)
    kordane = os.path.abspath(parsed.kordane)
    check = os.path.abspath(parsed.check)
    tally = Tally()
    # (label, words, the stream off the console, the text ahead of the
    # prompt or None for no prompt, status)
    cases = [
        ("kordane alone on its console", runner + [kordane, "--version"], None,
         b"kordane 1.2.1", 0),
        ("kordane's report, alone on its console", runner + [kordane, "nl"], None,
         b"Total of 0 matches found", 0),
        ("kordane-check alone on its console", runner + [check], None, b"kordane.txt", 0),
        ("kordane from cmd: no wait", runner + ["cmd", "/c", kordane, "--version"], None,
         None, 0),
        ("kordane-check from cmd: no wait", runner + ["cmd", "/c", check], None, None, 0),
        ("kordane alone, stdin no console: no wait", runner + [kordane, "--version"], "stdin",
         None, 0),
        ("kordane alone, stderr a pipe: no prompt unseen", runner + [kordane, "--version"],
         "stderr", None, 0),
    ]
    for label, words, off_console, before, status in cases:
        try:
            shown, waiting, actual_status = run_on_console(words, off_console)
            # Now and then, on a busy machine, wine starts a program that
            # shows nothing and ends with status 1; a fault of the program's
            # own shows again on a second run.
            if not shown and actual_status != status:
                print("note: wine showed nothing with status %d for %s; ran it once more"
                      % (actual_status, label))
                shown, waiting, actual_status = run_on_console(words, off_console)
        except subprocess.TimeoutExpired:
            tally.expect(label, False, "still waiting after %d s" % WAIT_SECONDS)
            continue
        if before is None:
            tally.expect(label, visible_text(PROMPT) not in visible_text(shown)
                         and actual_status == status,
                         "status %d, shown %r" % (actual_status, shown))
        else:
            text = visible_text(shown)
            prompt_at = text.find(visible_text(PROMPT))
            tally.expect(label, prompt_at != -1 and visible_text(before) in text[:prompt_at]
                         and waiting
                         and actual_status == status,
                         "waiting %s, status %d, shown %r" % (waiting, actual_status, shown))
    return tally.finish()


if __name__ == "__main__":
    sys.exit(main())
