"""The example runs of kordane-check that README.md and its manual show,
run as shown on a copy of examples/faulty.txt: each command's standard
output and standard error together must be the text the document gives
below it, so that a change of the program's output or counts shows in
the documents too.

Usage: doc_examples.py CHECK_BINARY"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from harness import Tally  # noqa: E402

TIMEOUT_SECONDS = 60
SOURCE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def readme_runs():
    """The commands and outputs of the README's kordane-check section, from
    its indented blocks."""
    with open(os.path.join(SOURCE_DIR, "README.md"), encoding="utf-8") as readme:
        text = readme.read()
    section = text[text.index("\n## kordane-check\n"):]
    section = section[:section.index("\n## ", 1)]
    lines = [line[4:] for line in section.split("\n") if line.startswith("    ") or line == ""]
    return parse_runs(lines, "../build/default/kordane-check")


def manual_runs():
    """The commands and outputs of the manual's example for Unix."""
    with open(os.path.join(SOURCE_DIR, "man", "kordane-check.1"), encoding="utf-8") as page:
        text = page.read()
    at = text.index("$ kordane-check --diff faulty.txt")
    block = text[text.rindex('.\\" Unix only:', 0, at):text.index('.\\" Unix only ends.', at)]
    block = block[block.index(".Bd -literal"):block.index(".Ed")]
    lines = [line.replace("\\&", "").replace("\\e", "\\") for line in block.split("\n")[1:]]
    return parse_runs(lines, "kordane-check")


def parse_runs(lines, program):
    """(command, expected output) pairs: a line beginning with "$ " is a
    command, the lines up to the next one its output. Building is left to
    the build."""
    runs = []
    for line in lines:
        if line.startswith("$ "):
            runs.append([line[2:], []])
        elif runs:
            runs[-1][1].append(line)
    kept = []
    for command, output in runs:
        if command.startswith("cmake "):
            continue
        while output and output[-1] == "":
            output.pop()
        command = command.replace("cd examples && ", "").replace(program, "\"$CHECK\"")
        kept.append((command, "".join(line + "\n" for line in output)))
    return kept


def run_document(tally, check, label, runs):
    """Runs the commands in one shell, as a reader types them, each output
    ended by a NUL; the status of each stays for the next."""
    script = "".join("{ %s\n} 2>&1; status=$?; printf '\\0'; (exit $status)\n" % command
                     for command, _ in runs)
    with tempfile.TemporaryDirectory() as directory:
        shutil.copy(os.path.join(SOURCE_DIR, "examples", "faulty.txt"), directory)
        done = subprocess.run(["bash", "-c", script], cwd=directory, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, env=dict(os.environ, CHECK=check),
                              timeout=TIMEOUT_SECONDS)
    outputs = done.stdout.decode("latin-1").split("\0")
    for index, (command, expected) in enumerate(runs):
        got = outputs[index] if index < len(outputs) else ""
        tally.expect("%s: %s" % (label, command), got == expected,
                     "expected:\n%s\ngot:\n%s" % (expected, got))


def main():
    check = os.path.abspath(sys.argv[1])
    tally = Tally()
    run_document(tally, check, "README", readme_runs())
    run_document(tally, check, "manual", manual_runs())
    return tally.finish()


if __name__ == "__main__":
    sys.exit(main())
