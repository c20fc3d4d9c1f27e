"""The usage screen's pause under real job-control shells, interactive, on a
pseudo-terminal of 24 lines. A stop by Ctrl-Z, again after each fg, or by
kill gives the terminal back as the shell found it; after fg one key
without Enter still ends the pause, and the prompt is shown again. Behind a pipe to a file or to
a pager there is no pause, and no run leaves the terminal's settings changed.

Usage: job_control_test.py BINARY [--runner "CMD ARGS"]"""

import fcntl
import os
import pty
import shlex
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time

import harness
from texts import BANNER, OPTIONS, PROMPT, USAGE, USAGE_HEAD, USAGE_TAIL

WAIT_SECONDS = 30
SHELL_PROMPT = b"job-control-test$ "
PROMPT_BYTES = PROMPT.encode()


def terminal_bytes(text):
    return text.replace("\n", "\r\n").encode("latin-1")


# bash puts its own settings back when a job stops and takes on those a job
# leaves when it exits; dash does neither, so under dash the settings a
# stopped or ended kordane leaves are seen as they are. Line editing is off,
# so that the terminal stays in line mode while the shell reads.
SHELLS = {
    "bash": ["bash", "--norc", "--noprofile", "--noediting", "-i"],
    "dash": ["dash", "-i"],
}


class Shell:
    """An interactive shell with the pseudo-terminal as its controlling
    terminal. A thread reads the master side all the time."""

    def __init__(self, directory, name):
        self.master, slave = pty.openpty()
        # Tall enough for the first screenful, so that the pause stands
        # after the row of characteristic 9.
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 40, 80, 0, 0))
        environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TERM": "vt100",
                       "HOME": directory, "PS1": SHELL_PROMPT.decode(), "HISTFILE": "/dev/null",
                       "LESSHISTFILE": "-", "LC_ALL": "C"}
        self.process = subprocess.Popen(
            SHELLS[name], cwd=directory,
            stdin=slave, stdout=slave, stderr=slave, env=environment, start_new_session=True,
            preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        os.close(slave)
        self.output = bytearray()
        self.lock = threading.Lock()
        self.reader = threading.Thread(target=self.read_master, daemon=True)
        self.reader.start()

    def read_master(self):
        while True:
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                return
            if not chunk:
                return
            with self.lock:
                self.output += chunk

    def mark(self):
        with self.lock:
            return len(self.output)

    def since(self, start):
        with self.lock:
            return bytes(self.output[start:])

    def type(self, data):
        os.write(self.master, data)

    def settings(self):
        return termios.tcgetattr(self.master)

    def key_mode(self):
        return not self.settings()[3] & termios.ICANON

    def job(self):
        """The process group the shell gave the terminal to, or None while
        the shell holds it itself."""
        group = os.tcgetpgrp(self.master)
        return None if group == self.process.pid else group

    def close(self):
        self.process.kill()
        self.process.wait()
        os.close(self.master)
        self.reader.join(WAIT_SECONDS)


def wait_until(condition):
    deadline = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.01)
    return False


def process_status(pid, field):
    """A field of /proc/PID/status, or None once the process is gone."""
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                name, _, value = line.partition(":")
                if name == field:
                    return value.strip()
    except OSError:
        pass
    return None


def stopped(pid):
    state = process_status(pid, "State")
    return state is not None and state.startswith("T")


def kordane_command(args):
    return " ".join(shlex.quote(word) for word in harness.command_line(args))


def start_pause(tally, shell, label):
    """Types kordane -h and waits until it pauses in key mode. Gives its
    process id, or None when it did not pause."""
    start = shell.mark()
    shell.type(kordane_command(["-h"]).encode() + b"\n")
    paused = wait_until(lambda: PROMPT_BYTES in shell.since(start) and shell.key_mode()
                        and shell.job() is not None)
    tally.expect(label + ": the pause puts the terminal in key mode", paused,
                 "output %r" % shell.since(start)[-200:])
    if not paused:
        return None
    screen = shell.since(start)
    shown = screen[screen.index(b"\n") + 1:]
    tally.expect(label + ": the first screenful stands above the prompt",
                 shown == terminal_bytes(BANNER + OPTIONS + USAGE_HEAD + PROMPT),
                 "shown %r" % shown)
    return shell.job()


def stop_from_keyboard(shell, pid):
    shell.type(b"\x1a")


def stop_by_kill(shell, pid):
    os.kill(pid, signal.SIGTSTP)


def leave_stopped(tally, shell, pid, label):
    pass


def continue_by_kill(tally, shell, pid, label):
    """SIGCONT leaves the job in the background: it must go on, leave the
    terminal alone there, and be stopped again by its read. That it ran
    shows as one more time it gave up the processor."""
    switches = process_status(pid, "voluntary_ctxt_switches")
    start = shell.mark()
    os.kill(pid, signal.SIGCONT)
    tally.expect(label + ": continued in the background, it stops again to read",
                 wait_until(lambda: stopped(pid) and process_status(
                     pid, "voluntary_ctxt_switches") != switches),
                 "state %s" % process_status(pid, "State"))
    # What the job wrote stands ahead of the answer to a command typed now.
    asked = shell.mark()
    shell.type(b"jobs\n")
    wait_until(lambda: SHELL_PROMPT in shell.since(asked))
    tally.expect(label + ": in the background it neither takes the terminal nor prompts",
                 shell.job() is None and not shell.key_mode()
                 and PROMPT_BYTES not in shell.since(start), "output %r" % shell.since(start))


def stop_and_bring_back(tally, shell, pid, label, stop, between, before):
    """Stops the paused job, checks what it left while stopped, and brings it
    back with fg. Tells whether it is paused again in key mode."""
    start = shell.mark()
    stop(shell, pid)
    held = wait_until(lambda: stopped(pid) and shell.job() is None
                      and SHELL_PROMPT in shell.since(start))
    tally.expect(label + ": the job stops and the shell takes the terminal back", held,
                 "state %s, output %r" % (process_status(pid, "State"), shell.since(start)))
    if not held:
        return False
    tally.expect(label + ": the stopped job left the settings it found",
                 shell.settings() == before, "before %r\n  after  %r" % (
                     before, shell.settings()))
    between(tally, shell, pid, label)
    start = shell.mark()
    shell.type(b"fg\n")
    resumed = wait_until(lambda: PROMPT_BYTES in shell.since(start) and shell.key_mode()
                         and shell.job() == pid)
    tally.expect(label + ": after fg the prompt is shown again in key mode", resumed,
                 "output %r" % shell.since(start))
    return resumed


# label, how the job is stopped, what happens between the stop and fg, and
# how many times. A second stop must find the pause as ready for it as the
# first did.
JOB_CASES = [
    ("Ctrl-Z and fg, twice", stop_from_keyboard, leave_stopped, 2),
    ("SIGTSTP by kill, SIGCONT, then fg", stop_by_kill, continue_by_kill, 1),
]


def run_job_case(tally, directory, shell_name, label, stop, between, rounds):
    label = shell_name + ", " + label
    shell = Shell(directory, shell_name)
    try:
        if not wait_until(lambda: SHELL_PROMPT in shell.since(0)):
            tally.expect(label + ": the shell starts", False, "output %r" % shell.since(0))
            return
        before = shell.settings()
        pid = start_pause(tally, shell, label)
        if pid is None:
            return
        for round_number in range(1, rounds + 1):
            round_label = label if rounds == 1 else "%s, round %d" % (label, round_number)
            if not stop_and_bring_back(tally, shell, pid, round_label, stop, between, before):
                return
        start = shell.mark()
        shell.type(b"k")
        ended = wait_until(lambda: SHELL_PROMPT in shell.since(start))
        tally.expect(label + ": one key without Enter ends the pause, unechoed",
                     ended and shell.since(start) == terminal_bytes("\n" + USAGE_TAIL)
                     + SHELL_PROMPT, "output %r" % shell.since(start))
        check_status(tally, shell, label, "$?", b"1")
        expect_settings_restored(tally, shell, label, before)
    finally:
        shell.close()


def expect_settings_restored(tally, shell, label, before):
    after = shell.settings()
    tally.expect(label + ": the settings after equal those before", after == before,
                 "before %r\n  after  %r" % (before, after))


def check_status(tally, shell, label, expression, expected):
    start = shell.mark()
    shell.type(b'echo "status ' + expression.encode() + b'."\n')
    line = b"status " + expected + b".\r\n"
    tally.expect(label + ": the status is " + expected.decode(),
                 wait_until(lambda: line in shell.since(start)),
                 "output %r" % shell.since(start))


def run_pipe_cases(tally, directory):
    """Behind a pipe the pause does not wait: to a file, the whole usage text
    arrives and the terminal shows only the prompt; to less, after q the
    terminal is as before, although both would have changed its modes."""
    shell = Shell(directory, "bash")
    try:
        if not wait_until(lambda: SHELL_PROMPT in shell.since(0)):
            tally.expect("pipes: bash starts", False, "output %r" % shell.since(0))
            return
        before = shell.settings()
        label = "kordane -h | cat > file"
        start = shell.mark()
        shell.type(kordane_command(["-h"]).encode() + b" | cat > usage.txt\n")
        ended = wait_until(lambda: SHELL_PROMPT in shell.since(start))
        shown = shell.since(start)
        shown = shown[shown.index(b"\n") + 1:] if ended else shown
        tally.expect(label + ": ends without a key, and without a prompt",
                     shown == SHELL_PROMPT, "output %r" % shown)
        check_status(tally, shell, label, "${PIPESTATUS[*]}", b"1 0")
        with open(os.path.join(directory, "usage.txt"), "rb") as usage:
            written = usage.read()
        tally.expect(label + ": the whole usage text arrives",
                     written == (BANNER + OPTIONS + USAGE).encode(), "file %r" % written)
        tally.expect(label + ": the settings are untouched", shell.settings() == before)

        label = "kordane -h | less"
        start = shell.mark()
        shell.type(kordane_command(["-h"]).encode() + b" | less\n")
        paging = wait_until(lambda: b"Options:" in shell.since(start) and shell.key_mode()
                            and b"\n:" in shell.since(start))
        tally.expect(label + ": less shows the first page, and no prompt stands in it",
                     paging and PROMPT_BYTES not in shell.since(start),
                     "output %r" % shell.since(start))
        if not paging:
            return
        start = shell.mark()
        shell.type(b"q")
        tally.expect(label + ": q ends less at once",
                     wait_until(lambda: SHELL_PROMPT in shell.since(start)),
                     "output %r" % shell.since(start))
        check_status(tally, shell, label, "${PIPESTATUS[*]}", b"1 0")
        expect_settings_restored(tally, shell, label + ": after q", before)
    finally:
        shell.close()


def main():
    harness.parse_arguments()
    tally = harness.Tally()
    with tempfile.TemporaryDirectory() as directory:
        with open(os.path.join(directory, "kordane.txt"), "wb") as list_file:
            list_file.write(b"------\n")
        for shell_name in SHELLS:
            for case in JOB_CASES:
                run_job_case(tally, directory, shell_name, *case)
        run_pipe_cases(tally, directory)
    return tally.finish()


if __name__ == "__main__":
    sys.exit(main())
