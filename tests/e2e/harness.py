"""Runs the built kordane the way a user does: in a fresh directory holding
a small kordane.txt, with an explicit standard input and a timeout, and
compares both streams and the status byte for byte.

Every test script takes the binary's path first, then optionally
--runner "CMD ARGS" (words put before the binary, such as wine or valgrind)
and --crlf (every line end of both streams is expected as CR LF)."""

import argparse
import difflib
import os
import shlex
import subprocess
import sys
import tempfile

TIMEOUT_SECONDS = 60


class Options:
    binary = None
    runner = []
    crlf = False


def parse_arguments(argv=None):
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--runner", default="")
    parser.add_argument("--crlf", action="store_true")
    parsed = parser.parse_args(argv)
    Options.binary = os.path.abspath(parsed.binary)
    Options.runner = shlex.split(parsed.runner)
    Options.crlf = parsed.crlf
    return Options


def command_line(args):
    return Options.runner + [Options.binary] + list(args)


def run_kordane(args, list_bytes=None, stdin=b"", setup=None, timeout=TIMEOUT_SECONDS):
    """Runs kordane with args in a fresh directory. list_bytes is written as
    kordane.txt unless it is None; setup(directory) may prepare the
    directory otherwise. Gives (stdout, stderr, status)."""
    with tempfile.TemporaryDirectory() as directory:
        if list_bytes is not None:
            with open(os.path.join(directory, "kordane.txt"), "wb") as list_file:
                list_file.write(list_bytes)
        if setup is not None:
            setup(directory)
        done = subprocess.run(command_line(args), cwd=directory, input=stdin,
                              capture_output=True, timeout=timeout)
        return done.stdout, done.stderr, done.returncode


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
    """Counts cases and prints one report line for each failure."""

    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, label, args, expected_out, expected_err, expected_status, actual,
              list_bytes=None):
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
            return True
        self.failed += 1
        print("FAIL %s\n  reproduce: cd DIR && %s </dev/null" %
              (label, " ".join(shlex.quote(word) for word in command_line(args))))
        if list_bytes is not None:
            print("  kordane.txt: %r" % list_bytes[:400])
        for problem in problems:
            sys.stdout.write(problem)
        return False

    def finish(self):
        print("%d passed, %d failed" % (self.passed, self.failed))
        return 0 if self.failed == 0 else 1
