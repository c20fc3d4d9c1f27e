"""Runs the built kordane the way a user does: in a fresh directory holding
a small kordane.txt, with an explicit standard input and a timeout, and
compares both streams and the status byte for byte.

Every test script takes the binary's path first, then optionally
--runner "CMD ARGS" (words put before the binary, such as wine or valgrind)
and --crlf (every line end of both streams is expected as CR LF). A script
that starts its cases with in_parallel takes --jobs N too, and runs N at a
time."""

import argparse
import concurrent.futures
import difflib
import os
import pty
import select
import shlex
import subprocess
import sys
import tempfile
import termios
import time

TIMEOUT_SECONDS = 60


class Options:
    binary = None
    runner = []
    crlf = False
    jobs = 1


def add_common_arguments(parser):
    parser.add_argument("--runner", default="")
    parser.add_argument("--crlf", action="store_true")
    parser.add_argument("--jobs", type=int, default=1, help="cases run at a time")


def take_common_arguments(parsed):
    Options.runner = shlex.split(parsed.runner)
    Options.crlf = parsed.crlf
    Options.jobs = max(1, parsed.jobs)


def parse_arguments(argv=None):
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    add_common_arguments(parser)
    parsed = parser.parse_args(argv)
    Options.binary = os.path.abspath(parsed.binary)
    take_common_arguments(parsed)
    return Options


_pool = None


def in_parallel(function, *args, **options):
    """Starts function(*args, **options) on one of --jobs threads, which
    suits cases that spend their time in a child process, and gives its
    future: Tally.check takes one in place of the three results."""
    global _pool
    if _pool is None:
        _pool = concurrent.futures.ThreadPoolExecutor(max_workers=Options.jobs)
    return _pool.submit(function, *args, **options)


def command_line(args):
    return Options.runner + [Options.binary] + list(args)


def run_process(words, **options):
    """subprocess.run, save that a run under wine that fails with nothing on
    either stream is run once more: now and then, on a busy machine, wine
    starts a program that writes nothing at all and ends with status 1. A
    fault of the program's own shows again on the second run."""
    done = subprocess.run(words, **options)
    if "wine" in os.path.basename(words[0]) and done.returncode != 0 and not done.stdout \
            and not done.stderr:
        print("note: wine gave status %d and no output for %s; ran it once more"
              % (done.returncode, shlex.join(words)))
        done = subprocess.run(words, **options)
    return done


def prepare_directory(directory, list_bytes, setup):
    if list_bytes is not None:
        with open(os.path.join(directory, "kordane.txt"), "wb") as list_file:
            list_file.write(list_bytes)
    if setup is not None:
        setup(directory)


def run_kordane(args, list_bytes=None, stdin=b"", setup=None, timeout=TIMEOUT_SECONDS,
                stdout=None):
    """Runs kordane with args in a fresh directory. list_bytes is written as
    kordane.txt unless it is None; setup(directory) may prepare the
    directory otherwise. stdout, when given, is an open file that receives
    standard output instead of a pipe, and the stdout given back is empty.
    Gives (stdout, stderr, status)."""
    with tempfile.TemporaryDirectory() as directory:
        prepare_directory(directory, list_bytes, setup)
        done = run_process(command_line(args), cwd=directory, input=stdin,
                           stdout=subprocess.PIPE if stdout is None else stdout,
                           stderr=subprocess.PIPE, timeout=timeout)
        return done.stdout or b"", done.stderr, done.returncode


def read_terminal(master, until, deadline):
    """Reads the terminal's output until `until` returns true for it, the
    program closes the terminal, or the deadline passes."""
    data = b""
    while not until(data) and time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 0.1)
        if not ready:
            continue
        try:
            chunk = os.read(master, 4096)
        except OSError:  # every end of the terminal closed
            break
        if not chunk:
            break
        data += chunk
    return data


def run_kordane_on_terminal(args, list_bytes=None, key=b"q", timeout=TIMEOUT_SECONDS):
    """Runs kordane with all three standard streams on one pseudo-terminal,
    the way a user at a console sees it, and types key once the program has
    shown its prompt and switched echo off. Gives (transcript, note, status):
    the terminal shows line ends as CR LF; note is empty when the terminal
    got its echo and line mode back, a complaint otherwise."""
    prompt = b"press any key to continue"
    deadline = time.monotonic() + timeout
    with tempfile.TemporaryDirectory() as directory:
        prepare_directory(directory, list_bytes, None)
        master, slave = pty.openpty()
        process = subprocess.Popen(command_line(args), cwd=directory, stdin=slave,
                                   stdout=slave, stderr=slave, start_new_session=True)
        os.close(slave)
        try:
            transcript = read_terminal(master, lambda data: prompt in data, deadline)
            # The pty's two ends share one set of modes: wait for raw mode,
            # so that a key typed too early cannot be echoed.
            while (termios.tcgetattr(master)[3] & termios.ECHO and
                   time.monotonic() < deadline and process.poll() is None):
                time.sleep(0.01)
            os.write(master, key)
            transcript += read_terminal(master, lambda data: False, deadline)
            status = process.wait(timeout=max(1, deadline - time.monotonic()))
            modes = termios.tcgetattr(master)[3]
            restored = modes & termios.ECHO and modes & termios.ICANON
            return transcript, b"" if restored else b"terminal left without echo\n", status
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
            os.close(master)


def expected_bytes(text):
    data = text.encode("latin-1") if isinstance(text, str) else text
    return data.replace(b"\n", b"\r\n") if Options.crlf else data


def describe_difference(name, expected, actual):
    lines = difflib.unified_diff(
        expected.decode("latin-1").splitlines(keepends=True),
        actual.decode("latin-1").splitlines(keepends=True),
        "expected " + name, "actual " + name)
    return "".join(repr(line)[1:-1] + "\n" for line in lines)


class Tally:
    """Counts cases and prints one report line for each failure. A check
    whose results are still to come waits in a queue, and the queue is
    judged in the order of the checks, so that the report reads the same
    however many cases ran at a time."""

    def __init__(self):
        self.passed = 0
        self.failed = 0
        self.waiting = []

    def check(self, label, args, expected_out, expected_err, expected_status, actual,
              list_bytes=None):
        if isinstance(actual, concurrent.futures.Future) or self.waiting:
            self.waiting.append((label, args, expected_out, expected_err, expected_status,
                                 actual, list_bytes))
        else:
            self.compare(label, args, expected_out, expected_err, expected_status, actual,
                         list_bytes)

    def judge_waiting(self):
        waiting, self.waiting = self.waiting, []
        for label, args, out, err, status, actual, list_bytes in waiting:
            if isinstance(actual, concurrent.futures.Future):
                actual = actual.result()
            self.compare(label, args, out, err, status, actual, list_bytes)

    def compare(self, label, args, expected_out, expected_err, expected_status, actual,
                list_bytes):
        out, err, status = actual
        problems = []
        if out != expected_bytes(expected_out):
            problems.append(describe_difference("stdout", expected_bytes(expected_out), out))
        if err != expected_bytes(expected_err):
            problems.append(describe_difference("stderr", expected_bytes(expected_err), err))
        if status != expected_status:
            problems.append("status %d, expected %d\n" % (status, expected_status))
        if not problems:
            self.passed += 1
            return
        self.failed += 1
        print("FAIL %s\n  reproduce: cd DIR && %s </dev/null" %
              (label, " ".join(shlex.quote(word) for word in command_line(args))))
        if list_bytes is not None:
            print("  kordane.txt: %r" % list_bytes[:400])
        for problem in problems:
            sys.stdout.write(problem)

    def expect(self, label, holds, detail=""):
        """Counts a check that is not a comparison of the three results."""
        self.judge_waiting()
        if holds:
            self.passed += 1
        else:
            self.failed += 1
            print("FAIL %s%s" % (label, "\n  " + detail if detail else ""))
        return holds

    def finish(self):
        self.judge_waiting()
        print("%d passed, %d failed" % (self.passed, self.failed))
        return 0 if self.failed == 0 else 1
