"""Hostile input for kordane: huge, empty, binary and broken list files,
list files that are no regular file, and command lines of odd, long and
many words. Every case must end with its defined output and status, and the
200 MB lists must leave the program's peak resident memory under 4 MB.

Usage: hostile_test.py BINARY [--runner "CMD ARGS"] [--crlf] [--jobs N] [--quick]
--quick leaves the 200 MB lists out, for slow runners such as valgrind;
--jobs runs N cases at a time, the big lists one after another beside them. The
memory bound is not asserted under a runner or in a sanitizer build, whose
own bookkeeping is what would be measured."""

import ctypes
import os
import random
import subprocess
import sys
import tempfile
import time

from harness import Tally, command_line, in_parallel, parse_arguments, run_kordane
import texts
from texts import BANNER, USAGE, USAGE_ERR

BIG_SIZE = 200 * 1024 * 1024
PEAK_LIMIT_KB = 4 * 1024
NOT_REGULAR_TIMEOUT = 10

ECHO_PLUS_1 = "\t+1 - Virus Uses STEALTH Techniques - true\n"


def report(echo, records, matches, legend=False):
    return texts.report(echo, [records], matches, legend)


def entry(name, marks, rest):
    """An entry line without its line end: marks holds the ten column
    characters, rest what stands from position 59."""
    return name.ljust(26) + " " * 13 + " ".join(marks) + " " + rest


def record(name, shown, size_cell, damage=""):
    return name.ljust(26) + "  " + "".join(mark + " " for mark in shown) + size_cell + damage + "\n"


def piece(name, length):
    """An entry of exactly length characters, padded behind its damage letters."""
    line = entry(name, "x.........", "1200 BP ")
    return line + "z" * (length - len(line))


def long_record(name):
    return record(name, "1.........", "   1200   ", " B P")


AFTER = entry("After", "x.........", "300") + "\n"
AFTER_RECORD = record("After", "1.........", "    300   ")


# ---------------------------------------------------------------- memory

def became_subreaper():
    """Orphans of our children come to us, so that the program can be
    started by a small shell: a child forked by this interpreter would carry
    the interpreter's memory into its peak across the exec."""
    try:
        return ctypes.CDLL(None, use_errno=True).prctl(36, 1, 0, 0, 0) == 0
    except (OSError, AttributeError):
        return False


def reap(pid, timeout):
    deadline = time.monotonic() + timeout
    while True:
        done, status, usage = os.wait4(pid, os.WNOHANG)
        if done:
            return os.waitstatus_to_exitcode(status), usage.ru_maxrss
        if time.monotonic() > deadline:
            os.kill(pid, 9)
            _, status, usage = os.wait4(pid, 0)
            return os.waitstatus_to_exitcode(status), usage.ru_maxrss
        time.sleep(0.01)


def run_measured(args, setup, timeout=60):
    """Like run_kordane, with the program's peak resident memory in KB."""
    with tempfile.TemporaryDirectory() as directory:
        setup(directory)
        out_path = os.path.join(directory, "..", os.path.basename(directory) + ".out")
        err_path = out_path[:-4] + ".err"
        script = 'out=$1 err=$2; shift 2; "$@" </dev/null >"$out" 2>"$err" & echo $!'
        started = subprocess.run(["/bin/sh", "-c", script, "sh", out_path, err_path]
                                 + command_line(args), cwd=directory, stdin=subprocess.DEVNULL,
                                 capture_output=True, check=True, timeout=timeout)
        status, peak = reap(int(started.stdout), timeout)
        try:
            with open(out_path, "rb") as out, open(err_path, "rb") as err:
                return (out.read(), err.read(), status), peak
        finally:
            os.remove(out_path)
            os.remove(err_path)


# ---------------------------------------------------------------- big lists

def write_big_list(path, head, tail):
    block = b"a" * (1024 * 1024)
    with open(path, "wb") as big:
        big.write(head)
        for _ in range(BIG_SIZE // len(block)):
            big.write(block)
        big.write(tail)


def linked_list(path):
    def setup(directory):
        os.link(path, os.path.join(directory, "kordane.txt"))
    return setup


def check_big_lists(tally, measure, scratch):
    # One 200 MB file on disk at a time, for machines with little room.
    path = os.path.join(scratch, "big")
    cases = [
        ("200 MB without a line feed after the separator", b"------\n", b"",
         report(ECHO_PLUS_1, "", 0)),
        # 200 MB of preamble in pieces of 1023, then the separator and one entry.
        ("200 MB without a line feed before the separator", b"", b"\n------\n" + AFTER.encode(),
         report(ECHO_PLUS_1, AFTER_RECORD, 1)),
    ]
    for label, head, tail, expected in cases:
        write_big_list(path, head, tail)
        args = ["+1", "nl"]
        if not measure:
            tally.check(label, args, expected, "", 0, run_kordane(args, setup=linked_list(path)))
            os.remove(path)
            continue
        actual, peak = run_measured(args, linked_list(path))
        os.remove(path)
        tally.check(label, args, expected, "", 0, actual)
        if peak < PEAK_LIMIT_KB:
            tally.passed += 1
        else:
            tally.failed += 1
            print("FAIL %s\n  peak resident memory %d KB, limit %d KB" %
                  (label, peak, PEAK_LIMIT_KB))


# ---------------------------------------------------------------- odd lists

def random_lists():
    """A seeded run of random bytes as a whole file, and the same bytes as
    entry lines behind a separator with no Ctrl-Z, CR or empty line, so that
    all of them are read."""
    raw = random.Random(20240601).randbytes(2 * 1024 * 1024)
    before_end = raw.split(b"\x1a")[0].replace(b"\r", b"")
    assert not any(line.startswith(b"------") for line in before_end.split(b"\n"))
    body = raw.replace(b"\x1a", b"").replace(b"\r", b"")
    while b"\n\n" in body:
        body = body.replace(b"\n\n", b"\n")
    return raw, b"------\n" + body.lstrip(b"\n")


def check_odd_lists(tally):
    raw, random_entries = random_lists()
    entry_1022 = piece("Long1022", 1022) + "\n"
    cases = [
        # label, args, list, expected stdout
        ("1,000,000 empty lines after the separator", ["+1", "nl"],
         "------\n" + AFTER + "\n" * 1000000 + AFTER,
         report(ECHO_PLUS_1, AFTER_RECORD, 1)),
        ("a file of NUL bytes", ["+1", "nl"], "\0" * 100000, report(ECHO_PLUS_1, "", 0)),
        ("NUL bytes behind the separator are no entries", ["-1", "nl"],
         "------\n" + "\0" * 100000 + "\n" + "\0" * 5000,
         report("\t-1 - Virus Uses STEALTH Techniques - false\n", "", 0)),
        ("random binary as the whole file", ["+1", "nl"], raw, report(ECHO_PLUS_1, "", 0)),
        ("random binary as entry lines", ["+b", "-b", "nl"], random_entries,
         report("\t+B - Corrupts or overwrites the boot sector - true\n"
                "\t-B - Corrupts or overwrites the boot sector - false\n", "", 0)),
        ("a line of 1022 characters arrives whole", ["+1", "nl"],
         "------\n" + entry_1022 + "\n" + AFTER,
         report(ECHO_PLUS_1, long_record("Long1022") + AFTER_RECORD, 2)),
        ("a line of 1023 characters is followed by an empty line", ["+1", "nl"],
         "------\n" + piece("Long1023", 1023) + "\n\n" + AFTER,
         report(ECHO_PLUS_1, long_record("Long1023"), 1)),
        ("a line of 1024 characters leaves a short piece", ["+1", "nl"],
         "------\n" + piece("Long1024", 1024) + "\n\n" + AFTER,
         report(ECHO_PLUS_1, long_record("Long1024") + AFTER_RECORD, 2)),
        ("a line of 2100 characters arrives as 1023, 1023 and 54", ["+1", "nl"],
         "------\n" + piece("Head2100", 1023) + piece("Middle2100", 1023) + "z" * 54 + "\n\n"
         + AFTER,
         report(ECHO_PLUS_1, long_record("Head2100") + long_record("Middle2100")
                + AFTER_RECORD, 3)),
        ("a Ctrl-Z as the first byte", ["+1", "nl"], "\x1a------\n" + AFTER,
         report(ECHO_PLUS_1, "", 0)),
        ("a separator line with nothing behind it", ["+1", "nl"], "preamble\n------",
         report(ECHO_PLUS_1, "", 0)),
    ]
    for label, args, text, expected in cases:
        data = text if isinstance(text, bytes) else text.encode("latin-1")
        tally.check(label, args, expected, "", 0, in_parallel(run_kordane, args, data), data)


def check_not_regular(tally):
    name = "kordane.txt"
    cases = [
        ("a directory", lambda directory: os.mkdir(os.path.join(directory, name))),
        ("a dangling symbolic link",
         lambda directory: os.symlink("nowhere.txt", os.path.join(directory, name))),
        ("a FIFO with no writer", lambda directory: os.mkfifo(os.path.join(directory, name))),
    ]
    for label, setup in cases:
        args = ["+1", "-slt", "bad"]
        try:
            actual = run_kordane(args, setup=setup, timeout=NOT_REGULAR_TIMEOUT)
        except subprocess.TimeoutExpired:
            actual = (b"", b"timed out\n", -1)
        tally.check("kordane.txt is " + label, args, BANNER, texts.MISSING, 1, actual)


# ---------------------------------------------------------------- bad words

def invalid_size(word):
    return "\tInvalid virus size usage: '%s'\n\n" % word


def invalid_flag(character):
    return "\tInvalid option/flag: %s\n\n" % character


def invalid_option(word):
    return "\tInvalid option: '%s'\n\n" % word


def size_echo(operator, digits):
    """The size line of a number of digits, or None when the number, taken
    modulo 2^32 as a signed value, is below 0."""
    value = 0
    for digit in digits:
        value = (value * 10 + int(digit)) % 2**32
    if value >= 2**31:
        return None
    return "\t+s - Match virus size %s %d bytes\n" % (operator, value)


def word_cases(length):
    """(words, echo, message): message None for a report, else the usage
    screen follows the echo with that message (empty for none)."""
    cases = []
    if length == 0:
        return [([""], "", invalid_option(""))]
    cases.append((["+" + "b" * (length - 1)],
                  "\t+B - Corrupts or overwrites the boot sector - true\n" * (length - 1), None))
    cases.append((["-" + "2" * (length - 1)],
                  "\t-2 - Virus Uses Self-Encryption - false\n" * (length - 1), None))
    cases.append((["q" * length], "", invalid_option("q" * length)))
    cases.append((["\xff" * length], "", invalid_option("\xff" * length)))
    if length >= 2:
        cases.append((["+" + "\xe9" * (length - 1)], "", invalid_flag("\xe9")))
        word = "-s" + "\xc1" * (length - 2)
        cases.append(([word], "", invalid_size(word)))
    if length >= 3:
        cases.append((["nol" + "X" * (length - 3)], "", None))
    if length == 4:
        cases.append((["-sGE"], "", invalid_size("-sge")))
    if length > 4:
        word = "-sGE" + "7" * (length - 4)
        echo = size_echo(">=", word[4:])
        if echo is None:
            cases.append(([word], "", invalid_size(word.lower())))
        else:
            cases.append(([word], echo, None))
    return cases


def fixed_word_cases():
    many = ["+1", "-b", "-sle", "5", "nol"] * 20000
    many_echo = ("\t+1 - Virus Uses STEALTH Techniques - true\n"
                 "\t-B - Corrupts or overwrites the boot sector - false\n"
                 "\t+s - Match virus size <= 5 bytes\n") * 20000
    return [
        (["+", "-"], "", None),
        (["-"], "", None),
        (["nl", ""], "", invalid_option("")),
        (["+b", "", "+2"], "\t+B - Corrupts or overwrites the boot sector - true\n",
         invalid_option("")),
        (["-slt", ""], "\t+s - Match virus size < 0 bytes\n", None),
        (["-slt", "+"], "\t+s - Match virus size < 0 bytes\n", None),
        (["+", "-", "+s"], "", invalid_size("+s")),
        (many, many_echo, None),
        (["+"] * 99999 + ["bad"], "", invalid_option("bad")),
    ]


def check_bad_words(tally):
    cases = fixed_word_cases()
    # 14 characters give -sGE and ten digits, which wrap past 2^31.
    for length in (0, 1, 2, 3, 4, 5, 14, 10000):
        cases.extend(word_cases(length))
    for words, echo, message in cases:
        if message is None:
            legend = not any(word == "nl" or word.startswith("nol") for word in words)
            expected_out = report(echo, "", 0, legend)
            expected_err, status = "", 0
        else:
            expected_out = BANNER + "Program options:\n" + echo + USAGE
            expected_err, status = message + USAGE_ERR, 1
        args = [os.fsdecode(word.encode("latin-1")) for word in words]
        label = "words %r" % (words if len(words) < 6 else words[:3] + ["..."])
        if len(label) > 120:
            label = label[:117] + "..."
        tally.check(label, args, expected_out, expected_err, status,
                    in_parallel(run_kordane, args, b"------\n"))


def main():
    sys.stdout.reconfigure(errors="backslashreplace")
    quick = "--quick" in sys.argv
    options = parse_arguments([word for word in sys.argv[1:] if word != "--quick"])
    with open(options.binary, "rb") as binary:
        sanitized = b"__asan_init" in binary.read()
    measure = not options.runner and not sanitized and became_subreaper()
    tally = Tally()
    check_odd_lists(tally)
    check_not_regular(tally)
    check_bad_words(tally)
    if not quick:
        with tempfile.TemporaryDirectory() as scratch:
            check_big_lists(tally, measure, scratch)
    return tally.finish()


if __name__ == "__main__":
    sys.exit(main())
