"""kordane-check's directives end to end: a table of small lists with
directives in the preamble, among the entries and behind the list's end,
each with the findings left; kordane's own report on lists with and
without their directives, which must not differ; and --fix and --diff,
which leave a silenced kind unmended on the lines a directive covers.

Usage: directive_e2e.py CHECK_BINARY KORDANE_BINARY"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from harness import Options, Tally, run_process  # noqa: E402

TIMEOUT_SECONDS = 60


def entry(name, marks, rest):
    """An entry line: the name at 0, the ten column characters at 39, 41,
    ..., 57, rest from position 59."""
    return name.ljust(39) + " ".join(marks) + " " + rest


HEADER = ["Preamble", "------ separator"]
AMBER = entry("Amber", "x.........", "512 B")
ODD = entry("Odd", "X.........", "512 B")
GROUPED = entry("Grouped", "x.........", "1,024 B")
FORGIVEN = entry("Forgiven", ".x........", "Overwrltes P")
QUILL = "Quill".ljust(39) + "x   x   x"


def listed(*lines):
    return "\n".join(lines) + "\n"


def disable(names):
    return "kordane-check: disable=" + names


ODD_AT = "error: characteristic 1 holds 'X': kordane reads it as absent, only a lower-case x " \
         "is present [odd-mark]"
GROUPED_AT = "error: size 1,024 is written in groups of digits: kordane reads it as 1 " \
             "[size-digit-groups] [*]"
FORGIVEN_AT = "warning: size Overwrltes is read as the word 'overwrite', with one letter " \
              "forgiven [size-word-forgiven]"


def unused(line, names, where):
    return "%d: warning: no finding of %s stands %s for the directive to silence " \
           "[unused-directive]" % (line, names, where)


# (label, list, options, findings behind "kordane.txt:", entry lines)
CASES = [
    # In the preamble: the kinds are silent in the whole file, and only the
    # names that silenced nothing are named, at the file's end.
    ("preamble", listed("Preamble", disable("odd-mark"), "------", ODD, AMBER, ODD), [],
     [], 3),
    ("preamble, one name unused", listed(
        disable("short-line,odd-mark,size-at-58"), "------", ODD, AMBER),
     [], [unused(1, "short-line or size-at-58", "in the file")], 2),
    ("preamble, a fault above it", listed(
        "\xef\xbb\xbf------", disable("byte-order-mark"), "------", AMBER), [], [], 1),
    ("no separator, no directive", listed(disable("no-separator"), AMBER), [],
     ["1: error: no line begins with six hyphens: the whole file is preamble and kordane reads "
      "no entry [no-separator]"], 0),
    # The faults of the preamble's directives keep the order of the lines
    # with what is said of the preamble at the separator.
    ("a fault above an entry in the preamble", listed(
        "Preamble", disable("odd-marks"), AMBER, "------", AMBER), [],
     ["2:24: error: 'odd-marks' is no finding name: the directive silences nothing by it "
      "[directive-unknown-name]",
      "3: error: line 3 looks like an entry but stands before the separator, which kordane "
      "takes at line 4: kordane never lists it [entries-in-preamble]"], 1),
    ("a fault below an entry in the preamble", listed(
        "Preamble", AMBER, disable("odd-marks"), "------", AMBER), [],
     ["2: error: line 2 looks like an entry but stands before the separator, which kordane "
      "takes at line 4: kordane never lists it [entries-in-preamble]",
      "3:24: error: 'odd-marks' is no finding name: the directive silences nothing by it "
      "[directive-unknown-name]"], 1),
    ("preamble, two directives", listed(disable("odd-mark"), disable("odd-mark"), "------", ODD),
     [], [unused(2, "odd-mark", "in the file")], 1),
    # Among the entries: only the line behind it, or behind a run of them.
    ("the line behind", listed(*HEADER, disable("odd-mark"), ODD, ODD), [],
     ["5:40: " + ODD_AT], 2),
    ("not the line after next", listed(*HEADER, disable("odd-mark"), AMBER, ODD), [],
     [unused(3, "odd-mark", "on line 4"), "5:40: " + ODD_AT], 2),
    ("a run of directives", listed(
        *HEADER, disable("odd-mark"), disable("size-digit-groups"),
        entry("Both", "X.........", "1,024 B"), GROUPED), [],
     ["6:60: " + GROUPED_AT], 2),
    ("a run, one directive unused", listed(
        *HEADER, disable("odd-mark"), disable("size-at-58"), ODD), [],
     [unused(4, "size-at-58", "on line 5")], 1),
    ("an empty line that stops queries", listed(
        *HEADER, AMBER, "", AMBER, disable("empty-line-stop"), "", AMBER), [], [], 3),
    ("on the last line, nothing to cover", listed(*HEADER, AMBER, disable("odd-mark")), [],
     [unused(4, "odd-mark", "on line 5")], 1),
    ("behind the list's end", listed(
        *HEADER, AMBER, "", "", disable("behind-list-end"), QUILL), [], [], 1),
    # The options leave the directives' use alone.
    ("--ignore of a used kind", listed(*HEADER, disable("odd-mark"), ODD), ["--ignore=odd-mark"],
     [], 1),
    ("--severity=error and a warning", listed(*HEADER, disable("size-word-forgiven"), FORGIVEN),
     ["--severity=error"], [], 1),
    ("unused-directive silenced", listed(
        disable("unused-directive"), "------", disable("odd-mark"), AMBER), [], [], 1),
    # Faults of the directive itself.
    ("an unknown name", listed(*HEADER, disable("odd-marks,odd-mark"), ODD), [],
     ["3:24: error: 'odd-marks' is no finding name: the directive silences nothing by it "
      "[directive-unknown-name]"], 1),
    ("an empty name", listed(*HEADER, disable("odd-mark,"), ODD), [],
     ["3:32: error: '' is no finding name: the directive silences nothing by it "
      "[directive-unknown-name]"], 1),
    ("no disable=", listed(*HEADER, "kordane-check: disable odd-mark", ODD), [],
     ["3: error: a line that begins with kordane-check: is read as a directive, and this one "
      "is not of the form kordane-check: disable=NAME[,NAME...] [directive-malformed]",
      "4:40: " + ODD_AT], 1),
    ("blanks around the names", listed(*HEADER, "kordane-check:  disable=odd-mark \t", ODD), [],
     [], 1),
    ("56 characters", listed(*HEADER, disable("odd-mark").ljust(56), ODD), [], [], 1),
    ("57 characters: an entry to kordane", listed(*HEADER, disable("odd-mark").ljust(57), ODD),
     [], ["3: error: 57 characters before the line end: kordane reads this directive as an entry, "
          "and it silences nothing; a directive needs fewer than 57 [directive-too-long]",
          "4:40: " + ODD_AT], 2),
    ("57 characters in the preamble", listed(disable("odd-mark").ljust(57), "------", ODD), [],
     [], 1),
]


def run(binary, args, files, stdin=b""):
    with tempfile.TemporaryDirectory() as directory:
        for name, data in files.items():
            with open(os.path.join(directory, name), "wb") as out:
                out.write(data)
        done = run_process([binary] + args, cwd=directory, input=stdin, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=TIMEOUT_SECONDS)
        return done.stdout, done.stderr, done.returncode


def summary(entries, findings, mendable=0):
    mended = ", %d can be mended with --fix" % mendable if mendable else ""
    return "kordane.txt: %d entry line%s read, %d finding%s%s\n" % (
        entries, "" if entries == 1 else "s", findings, "" if findings == 1 else "s", mended)


def finding_cases(tally, check):
    for label, text, args, findings, entries in CASES:
        for suffix, form in [("", text), (", CR LF", text.replace("\n", "\r\n"))]:
            data = form.encode("latin-1")
            out = "".join("kordane.txt:" + finding + "\n" for finding in findings)
            err = summary(entries, len(findings), sum(f.endswith(" [*]") for f in findings))
            tally.check(label + suffix, args, out, err, 1 if findings else 0,
                        run(check, args, {"kordane.txt": data}), data)


# Lists with directives wherever a keeper may put one; each query's report
# must be the same with the directive lines taken out.
SAME_READING = [
    ("preamble", listed(disable("odd-mark"), *HEADER, AMBER, ODD)),
    ("between entries", listed(*HEADER, AMBER, disable("odd-mark"), ODD)),
    ("above an empty line", listed(*HEADER, AMBER, "", ODD, disable("empty-line-stop"), "",
                                   FORGIVEN, "", AMBER)),
    ("between two empty lines", listed(*HEADER, AMBER, "", disable("list-end-early"), "", ODD)),
    ("behind the end", listed(*HEADER, AMBER, "", "", disable("behind-list-end"), QUILL)),
    ("56 characters", listed(*HEADER, ODD, disable("odd-mark").ljust(56), ODD)),
    ("CR LF", listed(*HEADER, AMBER, disable("odd-mark"), ODD).replace("\n", "\r\n")),
]
QUERIES = [["+1"], ["-1"], ["+2"], ["-2"], ["+b"], ["-b", "nl"], ["-slt1000"], ["-sge0", "-p"]]


def without_directives(text):
    return "".join(line for line in text.splitlines(True) if not line.startswith("kordane-check:"))


def same_reading_cases(tally, kordane, check):
    for label, text in SAME_READING:
        data, bare = text.encode("latin-1"), without_directives(text).encode("latin-1")
        for query in QUERIES:
            expected = run(kordane, query, {"kordane.txt": bare})
            tally.check("kordane %s, %s" % (" ".join(query), label), query, *expected,
                        run(kordane, query, {"kordane.txt": data}), data)
        out, _, _ = run(check, [], {"kordane.txt": data})
        tally.expect("no directive is at fault or unused, " + label,
                     b"directive" not in out, out.decode("latin-1"))
    # The edge the check names: a directive of 57 characters is an entry.
    long_one = listed(*HEADER, AMBER, disable("odd-mark").ljust(57), ODD).encode("latin-1")
    tally.expect("kordane lists a directive of 57 characters",
                 b"kordane-check" in run(kordane, ["-2", "nl"], {"kordane.txt": long_one})[0])


def fix_cases(tally, check):
    # Covered lines stay as they are; the others are mended.
    text = listed(*HEADER, AMBER, "", GROUPED, disable("size-digit-groups"), GROUPED,
                  disable("empty-line-stop"), "", AMBER, "", GROUPED)
    mended = listed(*HEADER, AMBER, "", GROUPED.replace("1,024", "1024"),
                    disable("size-digit-groups"), GROUPED, disable("empty-line-stop"), "", AMBER,
                    " ", GROUPED.replace("1,024", "1024"))
    data = text.encode("latin-1")
    out, err, status = run(check, ["--fix", "-"], {}, data)
    tally.check("--fix leaves the covered lines", ["--fix", "-"], mended, "", 0, (out, b"", status),
                data)
    # The same list in the preamble's hands: nothing of those kinds is mended.
    whole = listed(disable("size-digit-groups,empty-line-stop"), *HEADER[1:], AMBER, "", GROUPED,
                   "", AMBER, "", GROUPED).encode("latin-1")
    tally.check("--diff, kinds silenced in the preamble", ["--diff"], "", "", 0,
                run(check, ["--diff"], {"kordane.txt": whole}), whole)
    # The marker counts what --fix mends: the two lines not covered.
    _, err, _ = run(check, [], {"kordane.txt": data})
    tally.expect("the summary counts only the mends --fix makes",
                 err.endswith(b", 3 findings, 3 can be mended with --fix\n"), err.decode())
    # Unmended, the tab leaves the size at 58, which --fix then mends alone:
    # the marker asks the mends with the directive's kinds left out. The tab
    # stands at 5, where both widths read it alike.
    tabbed = "Tabby\t" + " " * 31 + "x . . . . . . . . .  1024 B"
    data = listed(*HEADER, disable("tab-before-marks"), tabbed).encode("latin-1")
    tally.check("a silenced mend changes the marker of another", [],
                "kordane.txt:4:59: error: size 1024 begins at position 58, which kordane never "
                "reads: kordane reads it as 24 [size-at-58] [*]\n", summary(1, 1, 1), 1,
                run(check, [], {"kordane.txt": data}), data)
    out, _, _ = run(check, ["--fix", "-"], {}, data)
    tally.expect("--fix mends the size alone", out == data.replace(b"  1024", b"   1024"),
                 repr(out))
    # Behind an early end, where --fix mends as well.
    data = listed(*HEADER, AMBER, "", "", disable("size-digit-groups"), GROUPED, GROUPED).encode(
        "latin-1")
    out, _, _ = run(check, ["--fix", "-"], {}, data)
    tally.expect("behind an early end, only the line not covered is mended",
                 out == data[:data.rindex(b"1,024")] + data[data.rindex(b"1,024"):].replace(
                     b"1,024", b"1024"), repr(out))
    # A directive line is the keeper's own: never mended, its CR neither.
    data = (listed(*HEADER, AMBER) + disable("odd-mark") + "\r").encode("latin-1")
    tally.check("a directive line is left as it stands", ["--diff"], "", "", 0,
                run(check, ["--diff"], {"kordane.txt": data}), data)
    # A directive that kordane reads as an entry silences no mend either.
    data = listed(*HEADER, disable("size-digit-groups").ljust(57), GROUPED).encode("latin-1")
    out, _, _ = run(check, ["--fix", "-"], {}, data)
    tally.expect("a directive of 57 characters leaves the mend", out == data.replace(
        b"1,024", b"1024"), repr(out))


def main():
    check, kordane = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    Options.binary = check
    tally = Tally()
    finding_cases(tally, check)
    same_reading_cases(tally, kordane, check)
    fix_cases(tally, check)
    return tally.finish()


if __name__ == "__main__":
    sys.exit(main())
