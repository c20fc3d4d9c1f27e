"""A list that would eat itself: where standard output is the very file
being read, by any name or link, kordane writes nothing to it, says so and
ends with status 1, the usage screen's runs included; kordane-check passes
the file over with its message and status 2, under --diff and --fix too and
for a standard input read from the list, and goes on with its other files. The list keeps its size and bytes. Another file, a copy of the list,
a pipe and /dev/null get the report as ever.

Usage: own_list_test.py KORDANE KORDANE_CHECK [--runner "CMD ARGS"]"""

import os
import shutil
import subprocess
import sys
import tempfile

from harness import Options, Tally, parse_arguments
from run_e2e import FLAG_2, SAMPLE_BYTES, AMBER_RECORD, CINDER_RECORD, HERON_RECORD
from texts import BANNER, USAGE, USAGE_ERR, report

TIMEOUT_SECONDS = 60
REFUSED = b"Cannot write report into virus list 'kordane.txt'\n"


# An entry whose characteristic A kordane reads as absent.
CAPITAL_X = b"Capital".ljust(39) + b". . . . . . . . . X 12 B\n"
# An entry that --fix mends: its size written in groups of digits.
GROUPED = b"Grouped".ljust(39) + b"x . . . . . . . . . 1 024 B\n"


def check_refused(name):
    return b"kordane-check: '%s' is also the standard output: not checked\n" % name.encode()


# How standard output is opened, in the directory that holds kordane.txt:
# the file it names (None for a pipe), its mode, and what to arrange first.
def appended(name):
    return lambda directory: open(os.path.join(directory, name), "ab")


def read_and_written(name):
    return lambda directory: os.fdopen(os.open(os.path.join(directory, name), os.O_RDWR), "r+b")


def emptied(name):
    return lambda directory: open(os.path.join(directory, name), "wb")


def link_to_list(directory):
    os.symlink("kordane.txt", os.path.join(directory, "out.txt"))


def list_as_link(directory):
    os.rename(os.path.join(directory, "kordane.txt"), os.path.join(directory, "out.txt"))
    os.symlink("out.txt", os.path.join(directory, "kordane.txt"))


def hard_link(directory):
    os.link(os.path.join(directory, "kordane.txt"), os.path.join(directory, "out.txt"))


def copy_of_list(directory):
    shutil.copy(os.path.join(directory, "kordane.txt"), os.path.join(directory, "out.txt"))


def null_device(directory):
    return open(os.devnull, "wb")


# label, what to arrange, how stdout is opened, whether stdout is the list.
OUTPUTS = [
    (">> kordane.txt", None, appended("kordane.txt"), True),
    ("1<> kordane.txt", None, read_and_written("kordane.txt"), True),
    ("> kordane.txt, which the shell empties first", None, emptied("kordane.txt"), True),
    (">> out.txt, a symbolic link to kordane.txt", link_to_list, appended("out.txt"), True),
    (">> out.txt, to which kordane.txt is a link", list_as_link, appended("out.txt"), True),
    ("1<> out.txt, a hard link to kordane.txt", hard_link, read_and_written("out.txt"), True),
    ("> out.txt, another file", None, emptied("out.txt"), False),
    (">> out.txt, a copy of kordane.txt", copy_of_list, appended("out.txt"), False),
    ("a pipe", None, None, False),
    ("/dev/null", None, null_device, False),
]


def run_into(binary, args, files, arrange, open_output, input_name=None):
    """Runs binary in a fresh directory holding files, standard output opened
    by open_output (a pipe when None), standard input read from the file
    input_name (/dev/null when None). Gives (what the output received, stderr,
    status, the bytes of every file afterwards)."""
    with tempfile.TemporaryDirectory() as directory:
        for name, data in files.items():
            with open(os.path.join(directory, name), "wb") as out:
                out.write(data)
        if arrange is not None:
            arrange(directory)
        output = subprocess.PIPE if open_output is None else open_output(directory)
        path = getattr(output, "name", None)
        before = b""
        if isinstance(path, str) and os.path.isfile(path):
            with open(path, "rb") as stored:
                before = stored.read()
        source = (subprocess.DEVNULL if input_name is None
                  else open(os.path.join(directory, input_name), "rb"))
        try:
            done = subprocess.run(Options.runner + [binary] + args, cwd=directory,
                                  stdin=source, stdout=output,
                                  stderr=subprocess.PIPE, timeout=TIMEOUT_SECONDS)
        finally:
            if output is not subprocess.PIPE:
                output.close()
            if source is not subprocess.DEVNULL:
                source.close()
        received = done.stdout or b""
        if isinstance(path, str) and os.path.isfile(path):
            with open(path, "rb") as stored:
                received = stored.read()[len(before):]
        after = {}
        for name in files:
            with open(os.path.join(directory, name), "rb") as stored:
                after[name] = stored.read()
        return received, done.stderr, done.returncode, after


def open_output_empties(label):
    return "empties" in label


def expect_list_kept(tally, label, files, after, emptied_first):
    for name, data in files.items():
        kept = b"" if emptied_first and name == "kordane.txt" else data
        tally.expect(label + ": " + name + " keeps its size and bytes", after[name] == kept,
                     "%d bytes, expected %d" % (len(after[name]), len(kept)))


def kordane_cases(tally, kordane):
    listed = report(FLAG_2, [AMBER_RECORD, CINDER_RECORD, HERON_RECORD], 3)
    files = {"kordane.txt": SAMPLE_BYTES}
    for args, out_expected, err_expected, status_expected in [
        (["+2"], listed, "", 0),
        ([], BANNER + USAGE, USAGE_ERR, 1),
    ]:
        for label, arrange, open_output, is_list in OUTPUTS:
            label = "kordane %s %s" % (" ".join(args) or "(usage screen)", label)
            actual = run_into(kordane, args, files, arrange, open_output)
            if is_list:
                tally.check(label, args, b"", REFUSED, 1, actual[:3])
            else:
                received = "" if open_output is null_device else out_expected
                tally.check(label, args, received, err_expected, status_expected, actual[:3])
            expect_list_kept(tally, label, files, actual[3], open_output_empties(label))


def check_cases(tally, check):
    # Both with a finding, so that where the findings go shows.
    files = {"kordane.txt": SAMPLE_BYTES + CAPITAL_X, "other.txt": SAMPLE_BYTES + CAPITAL_X * 2}
    alone = {name: run_into(check, [name], files, None, None)[:3] for name in files}
    tally.expect("kordane-check finds the capital X", all(out for out, _, _ in alone.values()))
    for args in [[], ["kordane.txt"], ["out.txt"]]:
        for label, arrange, open_output, is_list in OUTPUTS:
            named = args[0] if args else "kordane.txt"
            if named == "out.txt" and arrange not in (link_to_list, list_as_link, hard_link):
                continue
            label = "kordane-check %s %s" % (" ".join(args), label)
            actual = run_into(check, args, files, arrange, open_output)
            if is_list:
                tally.check(label, args, b"", check_refused(named), 2, actual[:3])
            else:
                out, err, status = alone["kordane.txt"]
                received = b"" if open_output is null_device else out
                tally.check(label, args, received, err, status, actual[:3])
            expect_list_kept(tally, label, files, actual[3], open_output_empties(label))
    # --diff and --fix would write a diff or a mended list into it.
    mendable = {"kordane.txt": SAMPLE_BYTES + GROUPED}
    for args in [["--diff"], ["--fix"], ["--diff", "kordane.txt"], ["--fix", "kordane.txt"]]:
        for label, arrange, open_output, is_list in OUTPUTS:
            if not is_list:
                continue
            label = "kordane-check %s %s" % (" ".join(args), label)
            actual = run_into(check, args, mendable, arrange, open_output)
            tally.check(label, args, b"", check_refused("kordane.txt"), 2, actual[:3])
            expect_list_kept(tally, label, mendable, actual[3], open_output_empties(label))
    # Standard input read from the list itself.
    for args in [["-"], ["--diff", "-"], ["--fix", "-"]]:
        label = "kordane-check %s < kordane.txt >> kordane.txt" % " ".join(args)
        actual = run_into(check, args, mendable, None, appended("kordane.txt"), "kordane.txt")
        tally.check(label, args, b"", check_refused("-"), 2, actual[:3])
        expect_list_kept(tally, label, mendable, actual[3], False)
    label = "kordane-check --fix - < kordane.txt > out.txt"
    out, err, status, after = run_into(check, ["--fix", "-"], mendable, None, emptied("out.txt"),
                                       "kordane.txt")
    mended = SAMPLE_BYTES + GROUPED.replace(b"1 024", b"1024")
    tally.expect(label + ": writes the mended list", status != 2 and out == mended,
                 "status %d, %r" % (status, out[-80:]))
    # The other files are checked as if alone, their findings going where
    # standard output goes.
    for args in [["kordane.txt", "other.txt"], ["other.txt", "kordane.txt"]]:
        label = "kordane-check %s >> kordane.txt" % " ".join(args)
        out, err, status, after = run_into(check, args, files, None, appended("kordane.txt"))
        other_out, other_err, _ = alone["other.txt"]
        expected_err = (check_refused("kordane.txt") + other_err if args[0] == "kordane.txt"
                        else other_err + check_refused("kordane.txt"))
        tally.check(label, args, other_out, expected_err, 2, (out, err, status))
        tally.expect(label + ": kordane.txt gains the other file's findings alone",
                     after["kordane.txt"] == files["kordane.txt"] + other_out)


def main():
    kordane, check = sys.argv[1], sys.argv[2]
    parse_arguments([kordane] + sys.argv[3:])
    tally = Tally()
    kordane_cases(tally, Options.binary)
    check_cases(tally, os.path.abspath(check))
    return tally.finish()


if __name__ == "__main__":
    sys.exit(main())
