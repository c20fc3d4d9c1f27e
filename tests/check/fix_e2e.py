"""kordane-check --fix and --diff end to end: a table of small lists before
and after, one for each mend and for each fault that must be left alone, in
LF and CR LF forms; each --diff compared with what diff -u prints for the
same two texts, each --fix run twice (the second changes nothing); the
diff's hunks at the edges where diff -u joins them; and the safe rewrite:
a write that fails part way, the file's mode, a symbolic link, a clean
file left untouched, standard input, and --ignore.

Usage: fix_e2e.py CHECK_BINARY"""

import os
import random
import stat
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from harness import Tally  # noqa: E402

TIMEOUT_SECONDS = 60
SOURCE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def entry(name, marks, rest, width=39):
    """An entry line without its line end: the name padded to `width`, the
    ten column characters two apart, then rest."""
    return name.ljust(width) + " ".join(marks) + " " + rest


HEADER = "Preamble\n------ separator\n"
AMBER = entry("Amber", "x.........", "512 B")
BRACKEN = entry("Bracken", ".x........", "880 PO")
# The reader takes 1023 characters at a time: the line feed behind these
# arrives alone, as an empty line.
LONG_1023 = entry("Longish", "x.........", "512 P ").ljust(1023, "z")


def listed(*lines):
    return HEADER + "".join(line + "\n" for line in lines)


def crlf(text):
    return text.replace("\n", "\r\n")


TWO_READINGS = "Ivelbrook\t" + " " * 33 + "x       x       770 PO"
TAB_HEADING = "Viruses of the list\t" + " " * 19 + "1 2 3 4 5 6 7 8 9 A\n"

# Each mend: the list before and after. The mends apply in a fixed order,
# each to the result of the ones before it.
MENDS = [
    ("tab before the marks",
     listed("Ivelbrook\t" + " " * 23 + "x . x . . . . . . . 770 PO", AMBER),
     listed("Ivelbrook" + " " * 30 + "x . x . . . . . . . 770 PO", AMBER)),
    # Only tabs 4 wide put the marks into their columns, where kordane
    # reads them already: the tab becomes one blank.
    ("a tab shown as one column", listed(entry("Amb\ter", "x.........", "512 B")),
     listed(entry("Amb er", "x.........", "512 B"))),
    # Tabs 4 and 8 wide both put the marks into columns; a heading whose
    # own tab stands over column 1 only when 4 wide decides.
    ("two tab readings under a heading with a tab",
     TAB_HEADING + "------\n" + TWO_READINGS + "\n",
     TAB_HEADING + "------\n" + "Ivelbrook" + " " * 36 + "x       x       770 PO\n"),
    # Both widths put the marks into the same columns; the tab behind
    # column 9 moves only the size, which kordane reads either way.
    ("a tab behind the marks that both widths read alike",
     listed("Amberwick" + " " * 34 + "x       x   x\t1712 P"),
     listed("Amberwick" + " " * 34 + "x       x   x        1712 P")),
    ("two tabs", listed("Brackenfold\t\t" + " " * 15 + "x . x . . . . . . . 770 PO"),
     listed("Brackenfold" + " " * 28 + "x . x . . . . . . . 770 PO")),
    ("UTF-8 letter before the marks",
     listed("Hollin\xc3\xa9".ljust(40) + "    x       x       512 P"),
     listed("Hollin\xc3\xa9".ljust(39) + "    x       x       512 P")),
    ("two UTF-8 letters", listed("\xc3\x84ngstr\xc3\xb6m".ljust(41) + "x . . . . . . . . . 512 P"),
     listed("\xc3\x84ngstr\xc3\xb6m".ljust(39) + "x . . . . . . . . . 512 P")),
    ("all ten marks a blank right", listed(entry("Dorrowick", "x.x.......", "1200 PD", 40)),
     listed(entry("Dorrowick", "x.x.......", "1200 PD"))),
    ("all ten marks two left", listed(entry("Dorrowick", "x.x.......", "1200 PD", 37)),
     listed(entry("Dorrowick", "x.x.......", "1200 PD"))),
    # Only the marks move: what kordane reads as the size behind column A's
    # mark stays where it reads it.
    ("all ten marks a blank right, the size glued to column A",
     listed("Dorrowick".ljust(40) + "x . x . . . . . . .1200 PD"),
     listed(entry("Dorrowick", "x.x.......", "1200 PD"))),
    ("a one-character size glued to column A", listed("Dorrowick".ljust(40) + "x x x x x x x x x x.0"),
     listed("Dorrowick".ljust(39) + "x x x x x x x x x x .0")),
    ("a hyphen of column A before the size", listed("Dorrowick".ljust(40) + "- - - - x - - - - -1 pQ"),
     listed("Dorrowick".ljust(39) + "- - - - x - - - - - 1 pQ")),
    ("a UTF-8 letter before marks glued to the size",
     listed("Hollin\xc3\xa9".ljust(40) + "x . x . . . . . . .100 P"),
     listed("Hollin\xc3\xa9".ljust(39) + "x . x . . . . . . . 100 P")),
    ("all ten marks seven right", listed("Dorrowick".ljust(46) + "x . x . . . . . . . 100 P"),
     listed(entry("Dorrowick", "x.x.......", "100 P"))),
    ("size at 58", listed("Hartswood".ljust(39) + "    x   x          1712 PO"),
     listed("Hartswood".ljust(39) + "    x   x           1712 PO")),
    ("size with a comma", listed(entry("Corvinel", "x.x.......", "1,024 PD")),
     listed(entry("Corvinel", "x.x.......", "1024 PD"))),
    ("size with a point", listed(entry("Corvinel", "x.x.......", "1.024")),
     listed(entry("Corvinel", "x.x.......", "1024"))),
    ("size with a blank", listed(entry("Dunmerrow", "x.........", "1 024 PD")),
     listed(entry("Dunmerrow", "x.........", "1024 PD"))),
    ("size in three groups", listed(entry("Dunmerrow", "x.........", "12,345,678 B")),
     listed(entry("Dunmerrow", "x.........", "12345678 B"))),
    ("size in groups with damage letters glued", listed(entry("Corvinel", "x.x.......", "1,024DD")),
     listed(entry("Corvinel", "x.x.......", "1024 DD"))),
    ("letters glued to a size", listed(entry("Gluey", "x.........", "1200BP")),
     listed(entry("Gluey", "x.........", "1200 BP"))),
    ("letters glued to a size word", listed(entry("Ilvermoor", "....x.....", "SpawnsO")),
     listed(entry("Ilvermoor", "....x.....", "Spawns O"))),
    ("glued and small", listed(entry("Gluey", "x.........", "1200Bp")),
     listed(entry("Gluey", "x.........", "1200 BP"))),
    ("small damage letter beside a capital", listed(entry("Pindlemoss", "..x.......", "900 Pd")),
     listed(entry("Pindlemoss", "..x.......", "900 PD"))),
    ("small letter first", listed(entry("Pindlemoss", "..x.......", "900 dF  seen")),
     listed(entry("Pindlemoss", "..x.......", "900 DF  seen"))),
    ("a lone small damage letter", listed(entry("Gorsevane", "..x.......", "640 p  seen by d")),
     listed(entry("Gorsevane", "..x.......", "640 P  seen by d"))),
    ("second empty line", listed(AMBER, "", BRACKEN, "", AMBER),
     listed(AMBER, "", BRACKEN, " ", AMBER)),
    ("every stop after the first", listed(AMBER, "", BRACKEN, "", AMBER, "", BRACKEN),
     listed(AMBER, "", BRACKEN, " ", AMBER, " ", BRACKEN)),
    ("the empty piece behind a line of 1023",
     listed(AMBER, "", BRACKEN, LONG_1023, AMBER), listed(AMBER, "", BRACKEN, LONG_1023 + " ", AMBER)),
    ("a short line's tabs and glued letters",
     listed("Vorhalbelbel\t\t\t       - x - x x - - - - ?  5846P"),
     listed("Vorhalbelbel" + " " * 27 + "- x - x x - - - - ?  5846 P")),
    ("a stop held beyond 64 lines", listed(AMBER, "", BRACKEN, "", *["a note"] * 70 + [AMBER]),
     listed(AMBER, "", BRACKEN, " ", *["a note"] * 70 + [AMBER])),
    ("a stop with more than 64 KiB of findings behind it",
     listed(AMBER, "", BRACKEN, "", *[entry("Quill", "x.x.x", "")[:49]] * 1000 + [AMBER]),
     listed(AMBER, "", BRACKEN, " ", *[entry("Quill", "x.x.x", "")[:49]] * 1000 + [AMBER])),
    ("several mends on one line", listed("Mixed\t" + " " * 31 + "x . . . . . . . . . 1,024Bp"),
     listed("Mixed" + " " * 34 + "x . . . . . . . . . 1024 BP")),
    # The edges of each mend.
    ("fourteen UTF-8 letters", listed(("\xc3\xa9" * 14).ljust(53) + "x . x . . . . . . . 100 P"),
     listed(("\xc3\xa9" * 14).ljust(39) + "x . x . . . . . . . 100 P")),
    ("a letter glued to a size word one letter off", listed(entry("Vari", "x.........", "VariezP")),
     listed(entry("Vari", "x.........", "Variez P"))),
    ("an entry of 1021 characters", listed(entry("Long", "x.........", "1,024 P ").ljust(1021, "z"), AMBER),
     listed(entry("Long", "x.........", "1024 P ").ljust(1020, "z"), AMBER)),
    ("an entry of 1022 characters", listed(entry("Long", "x.........", "1,024 P ").ljust(1022, "z"), AMBER),
     listed(entry("Long", "x.........", "1024 P ").ljust(1021, "z"), AMBER)),
]

BLANKS_57 = " " * 57
SEVENTEEN = [entry("E%d" % number, "x.........", "")[:58] for number in range(17)]

# Mends of CRs, which differ between the two forms of line end.
CR_MENDS = [
    ("CRs between lines of blanks", listed((BLANKS_57 + "\rx\r") * 4 + BLANKS_57 + "\r" + " " * 56 + "x"),
     listed(BLANKS_57, *["x" + BLANKS_57] * 4 + [" " * 56 + "x"])),
    ("seventeen entries joined by CRs", listed("\r".join(SEVENTEEN)), listed(*SEVENTEEN)),
    # Faults that meet on one line are mended in one run.
    ("a CR and a tab", listed("Ivel\rbrook\t" + " " * 23 + "x . x . . . . . . . 770 PO"),
     listed("Ivelbrook" + " " * 30 + "x . x . . . . . . . 770 PO")),
    ("a CR and a size in groups", listed(AMBER + "\r" + entry("Corvinel", "x.x.......", "1,024 PD")),
     listed(AMBER, entry("Corvinel", "x.x.......", "1024 PD"))),
    ("CR as a line end", listed(AMBER + "\r" + BRACKEN), listed(AMBER, BRACKEN)),
    ("faults behind an early end, which stays",
     listed(AMBER, "", "", entry("Late", "x.........", "1,024 Pd"), AMBER[:20] + "\r" + AMBER[20:]),
     listed(AMBER, "", "", entry("Late", "x.........", "1024 PD"), AMBER)),
    ("CR as a line end, CR LF file", crlf(HEADER) + AMBER + "\r" + BRACKEN + "\r\n",
     crlf(listed(AMBER, BRACKEN))),
    ("CR inside the name", listed(AMBER[:20] + "\r" + AMBER[20:]), listed(AMBER)),
    ("CR CR LF", crlf(HEADER) + AMBER + "\r\r\n", crlf(listed(AMBER))),
    ("CR behind the damage letters", listed(AMBER + "\r  "), listed(AMBER + "  ")),
    ("the line a Ctrl-Z ends", listed(AMBER) + entry("Corvinel", "x.x.......", "1,024 PD") + "\x1ajunk\n",
     listed(AMBER) + entry("Corvinel", "x.x.......", "1024 PD") + "\x1ajunk\n"),
    # The file's own line end, counted from its first byte: three CR LF
    # against one line feed once the CR is split.
    ("a split CR in a file that begins with an empty line",
     "\r\nPreamble\r\n------\n" + AMBER + "\r" + BRACKEN + "\r\n",
     "\r\nPreamble\r\n------\n" + AMBER + "\r\n" + BRACKEN + "\r\n"),
    ("CR line end and a small letter behind it",
     listed(AMBER + "\r" + entry("Pindlemoss", "..x.......", "900 Pd")),
     listed(AMBER, entry("Pindlemoss", "..x.......", "900 PD"))),
]

# Faults with more than one reading, and lines kordane never reads: named,
# never mended.
LEFT_ALONE = [
    ("a word in small damage letters only", listed(entry("Gorsevane", "..x.......", "640 pd"))),
    ("a remark in small letters", listed(entry("Oldham", "..x.......", "640 P old pod"))),
    ("a mark in a gap", listed("Galdermoor".ljust(40) + "x                   1000 P")),
    ("marks in their columns and a size like a mark",
     listed("Marked".ljust(39) + "  . . . . . . . . . ? P")),
    ("marks shifted with blank columns", listed("Shifty".ljust(40) + "x   x               1000 P")),
    # Eight right puts the marks into columns 5 to A, where kordane reads
    # them as written; nine is beyond the widest shift looked for.
    ("all ten marks eight right", listed("Dorrowick".ljust(47) + "x . x . . . . . . . 100 P")),
    ("all ten marks nine right", listed("Dorrowick".ljust(48) + "x . x . . . . . . . 100 P")),
    # Column 2 blank leaves a second reading of the marks, and of the . at 58.
    ("marks shifted with blank columns before a glued size",
     listed("Shifty".ljust(40) + "x   x . . . . . . .1000 P")),
    ("capital X", listed(entry("Brackenfold", "..X.......", "880 PO"))),
    ("a tab in the last gap", listed(AMBER[:56] + "\t" + AMBER[57:])),
    # Tabs 4 and 8 wide both put the marks into columns, and nothing
    # decides between them: the keeper mends it.
    ("two tab readings", listed(TWO_READINGS)),
    # Two readings and kordane's bytes show neither: no field is mended,
    # the damage letters at 58 included.
    ("two tab readings with the damage letters at 58",
     listed("Quillmarsh.1800.variant_ABCD\t\t   x   x               1200 PD")),
    ("two tab readings under a heading without a tab",
     "Virus name".ljust(39) + "1 2 3 4 5 6 7 8 9 A\n------\n" + TWO_READINGS + "\n"),
    ("a tab that puts the marks off by eight",
     listed("Mixed\t" + " " * 25 + "x . . . . . . . . . 512 B")),
    ("four digits behind the blank", listed(entry("Sized", "x.........", "1 0245 P"))),
    ("two digits behind the comma", listed(entry("Sized", "x.........", "1,02 P"))),
    ("mixed separators", listed(entry("Sized", "x.........", "1,024.000 P"))),
    ("a size word in capitals", listed(entry("Varied", "x.........", "VARIED"))),
    ("a unit behind the size", listed(entry("Sized", "x.........", "1200bytes"))),
    ("a CR before a note", listed(AMBER + "\rseen twice")),
    ("a CR before a short line", listed(AMBER + "\r" + "Short")),
    ("two empty lines together", listed(AMBER, "", BRACKEN, "", "", AMBER)),
    ("a stop with the list's end behind it", listed(AMBER, "", BRACKEN, "", "Heading", "", AMBER)),
    ("the first empty line", listed(AMBER, "", BRACKEN)),
    ("an empty line with no entry behind", listed(AMBER, "", BRACKEN, "", "End of list.")),
    ("a short line's tabs behind the list's end",
     listed(AMBER, "", "", "Brackenfold\t\t" + " " * 15 + "x . x . . . . . . . 770 PO")),
    ("faults in the preamble", "Corvinel" + " " * 31 + "x . . . . . . . . . 1,024 PD\n------\n"),
    ("a NUL in the line", listed(entry("Nully", "x.........", "1,024 P\0x"))),
    ("a long line", listed(entry("Longish", "x.........", "1,024 P " + "z" * 1000))),
    ("faults behind a Ctrl-Z", listed(AMBER) + "\x1a" + entry("Late", "x.........", "1,024") + "\n"),
    ("a letter among the digits", listed(entry("Sized", "x.........", "1,a24 P"))),
    ("a CR among the damage letters", listed(entry("Sized", "x.........", "512 P \rO"))),
    ("a size at 58 that begins with a mark, letters glued",
     listed("Hartswood".ljust(39) + "    x   x          ?1712P")),
    ("an entry of 1023 characters", listed(entry("Long", "x.........", "1,024 P ").ljust(1023, "z"), AMBER)),
    ("an entry of 1024 characters", listed(entry("Long", "x.........", "1,024 P ").ljust(1024, "z"), AMBER)),
    ("a short line's tabs behind a stop, before a Ctrl-Z",
     "List\n------\nAmberwick" + " " * 34 + "x       x       1712 P\n\nBrackenfold" + " " * 32 +
     "x       x       880 PO\n\nRusklebeck" + " " * 39 + "\t x   \x1a tail\n"),
    # Making it an entry would move the stop of the queries before it.
    ("a short line's tabs behind an empty line",
     listed(AMBER, "", BRACKEN, "", "Brackenfold\t\t" + " " * 15 + "x . x . . . . . . . 770 PO")),
    # A mark of column A moved to 58 by a UTF-8 letter is no size at 58.
    ("a mark at 58", "------\nJu\xc3\xb6torqui" + " " * 30 + "? X X . . . X X . . Unknown PFL\n"),
    ("tabs that put a mark at 58",
     listed("Varnholt             1 024                     \t x \t  x ")),
    # Read as one entry that nobody meant, named as such: its CRs, each of
    # which would make the text beside the next one an entry, stay.
    ("CRs between letters and blanks",
     listed("\r" + "\r".join(letter + "\r" + BLANKS_57 for letter in " ABCD")[2:])),
    # Stored bytes past the mends' 8 KiB, though kordane keeps only a few.
    ("a line of 8 KiB of CRs", listed("note" + "\r" * 8190)),
    ("an entry with more CRs than the check keeps", listed(AMBER + "\r" * 70)),
]


def run(binary, args, files, stdin=b""):
    """Runs binary with args in a fresh directory holding files. Gives
    (stdout, stderr, status, files afterwards)."""
    with tempfile.TemporaryDirectory() as directory:
        for name, data in files.items():
            with open(os.path.join(directory, name), "wb") as out:
                out.write(data)
        done = subprocess.run([binary] + args, cwd=directory, input=stdin, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=TIMEOUT_SECONDS)
        after = {}
        for name in os.listdir(directory):
            with open(os.path.join(directory, name), "rb") as kept:
                after[name] = kept.read()
        return done.stdout, done.stderr, done.returncode, after


def real_diff(before, after):
    """What diff -u prints for the two texts, under the name kordane.txt."""
    with tempfile.TemporaryDirectory() as directory:
        paths = []
        for name, data in (("before", before), ("after", after)):
            paths.append(os.path.join(directory, name))
            with open(paths[-1], "wb") as out:
                out.write(data)
        done = subprocess.run(["diff", "-u", "--label", "kordane.txt", "--label", "kordane.txt"] +
                              paths, stdout=subprocess.PIPE, timeout=TIMEOUT_SECONDS)
        return done.stdout


# The mends whose result still holds a finding that --fix does not mend.
LEFT_WITH_FINDINGS = {"the empty piece behind a line of 1023", "a lone small damage letter",
                      "a stop with more than 64 KiB of findings behind it",
                      "a letter glued to a size word one letter off", "fourteen UTF-8 letters",
                      "a one-character size glued to column A"}


def mend_case(tally, check, label, before, after, left_clean=False):
    """--diff shows what diff -u shows and changes nothing; --fix writes the
    mended text, and when left_clean names nothing more; a second --fix and
    --diff find nothing more."""
    before, after = before.encode("latin-1"), after.encode("latin-1")
    changed = before != after
    out, err, status, files = run(check, ["--diff"], {"kordane.txt": before})
    tally.check(label + ": --diff", ["--diff"], real_diff(before, after), "", 1 if changed else 0,
                (out, err, status), before)
    tally.expect(label + ": --diff changes nothing", files == {"kordane.txt": before})
    out, err, status, files = run(check, ["--fix", "-q"], {"kordane.txt": before})
    tally.expect(label + ": --fix", files == {"kordane.txt": after} and status in (0, 1),
                 "status %d, files %r" % (status, files))
    if left_clean:
        tally.check(label + ": --fix leaves no finding", ["--fix", "-q"], "", "", 0,
                    (out, err, status), before)
    out, err, status, again = run(check, ["--diff"], {"kordane.txt": files.get("kordane.txt", b"")})
    tally.expect(label + ": a second --diff finds nothing", (out, status) == (b"", 0),
                 "status %d, diff %r" % (status, out))


def table_cases(tally, check):
    for label, before, after in MENDS:
        clean = label not in LEFT_WITH_FINDINGS
        mend_case(tally, check, label, before, after, clean)
        mend_case(tally, check, label + ", CR LF", crlf(before), crlf(after), clean)
    for label, before, after in CR_MENDS:
        mend_case(tally, check, label, before, after)
    for label, text in LEFT_ALONE:
        mend_case(tally, check, label, text, text)
        if "\r" not in text and "\x1a" not in text:
            mend_case(tally, check, label + ", CR LF", crlf(text), crlf(text))


def hunk_cases(tally, check):
    """Changes at distances where diff -u joins hunks or keeps them apart,
    at the file's start and end, and on a last line without a line feed."""
    good = entry("Good", "x.........", "512 B")
    bad = entry("Bad", "x.........", "1,024 B")
    fixed = entry("Bad", "x.........", "1024 B")
    for label, gaps, last_feed in [
        ("changes six lines apart", [0, 6, 20], True),
        ("changes seven lines apart", [0, 7, 20], True),
        ("changes in a row", [3, 0, 0, 5], True),
        ("a change on the last line", [4, 9], False),
        ("a change on the first entry and the last", [0, 30], True),
    ]:
        before, after = [], []
        for gap in gaps:
            before += [good] * gap + [bad]
            after += [good] * gap + [fixed]
        before_text = listed(*before)
        after_text = listed(*after)
        if not last_feed:
            before_text, after_text = before_text[:-1], after_text[:-1]
        mend_case(tally, check, label, before_text, after_text)
    noted = entry("Noted", "x.........", "512 B " + "n" * 400)
    mend_case(tally, check, "a long line as context", listed(good, noted, bad, noted),
              listed(good, noted, fixed, noted))
    mend_case(tally, check, "a hunk larger than the memory it waits in", listed(*[bad] * 1500),
              listed(*[fixed] * 1500))
    # The new lines of one run of changes wait in 64 KiB, then in a scratch
    # file: 978 of 67 bytes fill the memory to 65,526, and 977 more and one
    # of 78 put 65,537 bytes into the file, read back as 65,536 and 1.
    run = [bad] * 1955 + [entry("Bad", "x.........", "1,024 B " + "z" * 11)]
    mend_case(tally, check, "65,537 bytes of new lines in the scratch file", listed(*run),
              listed(*[line.replace("1,024", "1024") for line in run]))


def held_stop_case(tally, check):
    """A stop waits, with the lines behind it, in 64 KiB until an entry shows
    that the list goes on: the empty line and notes whose CRs kordane drops
    fill it to the last byte, and the stop is still mended."""
    notes = ["Note" + "\r" * 4091] * 15 + ["Note" + "\r" * 4090]
    assert 1 + sum(len(note) + 1 for note in notes) == 65536
    before = listed(AMBER, "", BRACKEN, "", *notes, AMBER).encode("latin-1")
    after = listed(AMBER, "", BRACKEN, " ", *notes, AMBER).encode("latin-1")
    _, _, status, files = run(check, ["--fix", "-q"], {"kordane.txt": before})
    tally.expect("a stop with 64 KiB held behind it: --fix", files == {"kordane.txt": after},
                 "status %d" % status)


def examples_case(tally, check):
    """The sample list the manual shows: --diff as diff -u shows the mends,
    then --fix makes them and names what is left."""
    with open(os.path.join(SOURCE_DIR, "examples", "faulty.txt"), "rb") as sample:
        data = sample.read()
    out, err, status, files = run(check, ["--fix", "-q", "faulty.txt"], {"faulty.txt": data})
    mended = files["faulty.txt"]
    tally.expect("faulty.txt: --fix leaves findings", status == 1 and b"[*]" not in out)
    out, err, status, _ = run(check, ["--diff", "faulty.txt"], {"faulty.txt": data})
    expected = real_diff(data, mended).replace(b"kordane.txt", b"faulty.txt")
    tally.check("faulty.txt: --diff", ["--diff", "faulty.txt"], expected, "", 1,
                (out, err, status))
    tally.expect("faulty.txt: the Ctrl-Z and what follows it stay",
                 mended.endswith(data[data.index(b"\x1a"):]))


def failing_write_case(tally, check):
    """A file-size limit stops the write part way: the list stays as it was,
    no new file is left beside it, and the status is 2."""
    lines = [entry("Bad%d" % number, "x.........", "1,024 B") for number in range(200)]
    data = listed(*lines).encode("latin-1")
    with tempfile.TemporaryDirectory() as directory:
        path = os.path.join(directory, "kordane.txt")
        with open(path, "wb") as out:
            out.write(data)
        done = subprocess.run(["bash", "-c", 'ulimit -f 4 && exec "$0" --fix kordane.txt', check],
                              cwd=directory, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=TIMEOUT_SECONDS)
        with open(path, "rb") as kept:
            left = kept.read()
        tally.check("a write past the file-size limit", ["--fix"], "",
                    "kordane-check: cannot write 'kordane.txt': File too large\n", 2,
                    (done.stdout, done.stderr, done.returncode))
        tally.expect("the list stays byte for byte", left == data)
        tally.expect("no new file stays beside it", os.listdir(directory) == ["kordane.txt"],
                     repr(os.listdir(directory)))


def rewrite_cases(tally, check):
    bad = listed(entry("Corvinel", "x.x.......", "1,024 PD")).encode("latin-1")
    good = listed(entry("Corvinel", "x.x.......", "1024 PD")).encode("latin-1")
    with tempfile.TemporaryDirectory() as directory:
        target = os.path.join(directory, "real.txt")
        link = os.path.join(directory, "kordane.txt")
        with open(target, "wb") as out:
            out.write(bad)
        os.chmod(target, 0o640)
        os.symlink("real.txt", link)
        done = subprocess.run([check, "--fix"], cwd=directory, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=TIMEOUT_SECONDS)
        tally.check("--fix through a symbolic link", ["--fix"], "",
                    "kordane.txt: 1 entry line read, 1 line mended, 0 findings left\n", 0,
                    (done.stdout, done.stderr, done.returncode))
        with open(target, "rb") as kept:
            tally.expect("the link's target is mended", kept.read() == good)
        tally.expect("the link stays a link", os.path.islink(link))
        tally.expect("the mode stays", stat.S_IMODE(os.stat(target).st_mode) == 0o640)
        before = os.stat(target)
        subprocess.run([check, "--fix", "-q", "real.txt"], cwd=directory, stdin=subprocess.DEVNULL,
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=TIMEOUT_SECONDS)
        after = os.stat(target)
        tally.expect("a file with nothing to mend is not rewritten",
                     (before.st_ino, before.st_mtime_ns) == (after.st_ino, after.st_mtime_ns))
    left = listed(entry("Corvinel", "x.x.......", "1,024 PD"), entry("Capital", "X.........", "512"))
    with tempfile.TemporaryDirectory() as directory:
        with open(os.path.join(directory, "kordane.txt"), "wb") as out:
            out.write(left.encode("latin-1"))
        done = subprocess.run(["bash", "-c", 'exec "$0" --fix /dev/stdin <kordane.txt', check],
                              cwd=directory, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=TIMEOUT_SECONDS)
        tally.check("--fix /dev/stdin names what is left in the mended file", ["--fix", "/dev/stdin"],
                    "/dev/stdin:4:40: error: characteristic 1 holds 'X': kordane reads it as absent, "
                    "only a lower-case x is present [odd-mark]\n",
                    "/dev/stdin: 2 entry lines read, 1 line mended, 1 finding left\n", 1,
                    (done.stdout, done.stderr, done.returncode))


def option_cases(tally, check):
    bad = listed(entry("Corvinel", "x.x.......", "1,024 Pd")).encode("latin-1")
    comma = ("kordane.txt:3:60: error: size 1,024 is written in groups of digits: kordane reads "
             "it as 1 [size-digit-groups]")
    small = ("kordane.txt:3:67: error: 'd' of Pd is not a damage letter, only capitals count: "
             "kordane reads Pd as the letters in capitals alone [damage-lower-case]")
    for label, args, stdin, out, err, status, after in [
        ("findings marked for --fix", [], b"", comma + " [*]\n" + small + " [*]\n",
         "kordane.txt: 1 entry line read, 2 findings, 2 can be mended with --fix\n", 1, bad),
        ("--ignore keeps a mend from being made", ["--fix", "--ignore=size-digit-groups"], b"",
         "", "kordane.txt: 1 entry line read, 1 line mended, 0 findings left\n", 0,
         listed(entry("Corvinel", "x.x.......", "1,024 PD")).encode("latin-1")),
        ("--select keeps the others' mends from being made",
         ["--fix", "--select=size-digit-groups"], b"", "",
         "kordane.txt: 1 entry line read, 1 line mended, 0 findings left\n", 0,
         listed(entry("Corvinel", "x.x.......", "1024 Pd")).encode("latin-1")),
        ("the findings --fix leaves", ["--fix", "--ignore=damage-lower-case"], b"",
         "", "kordane.txt: 1 entry line read, 1 line mended, 0 findings left\n", 0,
         listed(entry("Corvinel", "x.x.......", "1024 Pd")).encode("latin-1")),
        ("--diff with --fix only shows", ["--fix", "--diff"], b"",
         real_diff(bad, listed(entry("Corvinel", "x.x.......", "1024 PD")).encode("latin-1")),
         "", 1, bad),
        ("standard input mended to standard output", ["--fix", "-"], bad,
         listed(entry("Corvinel", "x.x.......", "1024 PD")),
         "-: 1 entry line read, 1 line mended, 0 findings left\n", 0, bad),
        ("standard input as a diff", ["--diff", "-"], bad,
         real_diff(bad, listed(entry("Corvinel", "x.x.......", "1024 PD")).encode("latin-1"))
         .replace(b"kordane.txt", b"-"), "", 1, bad),
        ("the summary counts the lines mended and the findings left",
         ["--fix", "kordane.txt", "kordane.txt"], b"", "",
         "kordane.txt: 1 entry line read, 1 line mended, 0 findings left\n"
         "kordane.txt: 1 entry line read, 0 lines mended, 0 findings left\n", 0,
         listed(entry("Corvinel", "x.x.......", "1024 PD")).encode("latin-1")),
        ("a missing file", ["--fix", "missing.txt"], b"", "",
         "kordane-check: cannot open 'missing.txt': No such file or directory\n", 2, bad),
    ]:
        got = run(check, args, {"kordane.txt": bad}, stdin)
        tally.check(label, args, out, err, status, got[:3], bad)
        tally.expect(label + ": the file afterwards", got[3]["kordane.txt"] == after,
                     repr(got[3]["kordane.txt"]))
    extra = crlf(listed(AMBER + "\r")).encode("latin-1")
    got = run(check, ["--fix", "--severity=error"], {"kordane.txt": extra})
    tally.check("--severity=error leaves a warning's kind unmended", ["--fix", "--severity=error"],
                "", "kordane.txt: 1 entry line read, 0 lines mended, 0 findings left\n", 0, got[:3],
                extra)
    tally.expect("--severity=error: the file afterwards", got[3]["kordane.txt"] == extra)
    # A token at 58 is named only as such: its glued letters wait until it
    # has moved, which the size-at-58 mend left out never does.
    at_58 = listed("Hartswood".ljust(39) + "    x   x          1712PO").encode("latin-1")
    got = run(check, ["--fix", "--ignore=size-at-58"], {"kordane.txt": at_58})
    tally.check("--ignore=size-at-58 leaves the glued letters of that token", ["--fix", "--ignore=size-at-58"],
                "", "kordane.txt: 1 entry line read, 0 lines mended, 0 findings left\n", 0, got[:3],
                at_58)
    tally.expect("--ignore=size-at-58: the file afterwards", got[3]["kordane.txt"] == at_58)
    crs = (HEADER + AMBER + "\rseen twice\n" + AMBER[:20] + "\r" + AMBER[20:] + "\n").encode("latin-1")
    out, err, status, _ = run(check, ["-q"], {"kordane.txt": crs})
    marked = [line for line in out.splitlines() if line.endswith(b"[*]")]
    tally.expect("a CR left with more than one reading is not marked",
                 len(marked) == 1 and marked[0].startswith(b"kordane.txt:4:21:"), repr(out))


def random_line(rng):
    """An entry line with some of the faults --fix mends or must leave, or a
    heading, an empty line or a line of blanks."""
    kind = rng.random()
    if kind < 0.12:
        return ""
    if kind < 0.17:
        return rng.choice(["Heading", "   ", "-- notes --"])
    name = rng.choice(["Amber", "Hollin\xc3\xa9", "Ivel\tbrook", "Cor\rvinel", "Brackenfold"])
    marks = "".join(rng.choice("x.?- ") for _ in range(10))
    size = rng.choice(["512", "1,024", "1 024", "1.024", "1200BP", "SpawnsO", "Unknown", "?", "12,34"])
    damage = rng.choice(["", "P", "Pd", "dF", "old", "B\r", "PO  seen twice"])
    width = 39 + rng.choice([0, 0, 0, 1, -1, 2])
    line = entry(name, marks, size + " " + damage, max(width, len(name) + 1))
    if rng.random() < 0.1:
        line = line[:rng.randrange(len(line))] + "\r" + line[rng.randrange(len(line)):]
    return line


def apply_diff(before, diff):
    """The text a unified diff makes of `before`, each context and removed
    line checked against it; None when the diff does not fit. (diff -u may
    pair equal lines otherwise, so random cases are checked this way.)"""
    def split(text):
        """Lines at line feeds only: a CR stays inside its line."""
        pieces = text.split(b"\n")
        return [piece + b"\n" for piece in pieces[:-1]] + ([pieces[-1]] if pieces[-1] else [])

    old = split(before)
    lines = split(diff)
    if not lines:
        return before
    if lines[0] != b"--- kordane.txt\n" or lines[1] != b"+++ kordane.txt\n":
        return None
    result, at, index = [], 0, 2

    def unmark(line, next_line):
        """A line of the diff as it stood, its line feed dropped where diff
        notes that it had none."""
        text = line[1:]
        return text[:-1] if next_line == b"\\ No newline at end of file\n" else text

    while index < len(lines):
        start = int(lines[index].split(b" ")[1][1:].split(b",")[0])
        result += old[at:start - 1]
        at = start - 1
        index += 1
        while index < len(lines) and not lines[index].startswith(b"@@"):
            line = lines[index]
            following = lines[index + 1] if index + 1 < len(lines) else b""
            if line.startswith(b"\\"):
                pass
            elif line[:1] in (b" ", b"-"):
                if at >= len(old) or old[at] != unmark(line, following):
                    return None
                if line[:1] == b" ":
                    result.append(old[at])
                at += 1
            elif line[:1] == b"+":
                result.append(unmark(line, following))
            else:
                return None
            index += 1
    return b"".join(result + old[at:])


def removed_lines(diff):
    """The numbers of the old lines a unified diff removes or changes."""
    removed, line = set(), 0
    # The two lines that name the file stand before the first hunk.
    for text in diff.split(b"\n")[2:]:
        if text.startswith(b"@@"):
            line = int(text.split(b" ")[1][1:].split(b",")[0])
        elif text.startswith(b"-"):
            removed.add(line)
            line += 1
        elif text.startswith(b" "):
            line += 1
    return removed


OPTIONS = ["--severity=error", "--ignore=extra-cr", "--ignore=stray-cr", "--ignore=cr-line-end",
           "--ignore=tab-before-marks", "--ignore=short-line", "--ignore=empty-line-stop",
           "--ignore=size-at-58,damage-glued", "--ignore=damage-lower-case,size-digit-groups",
           "--ignore=marks-shifted,utf8-before-marks"]


def keeper_line(rng):
    """A line as keepers type them: entries aligned with blanks or tabs,
    names with UTF-8 letters, sizes in groups or glued to their letters,
    small damage letters, CRs, notes, empty lines, headings."""
    kind = rng.random()
    if kind < 0.14:
        return ""
    if kind < 0.2:
        return rng.choice(["Heading", "   ", "-- notes --", "a note", "Boot sector viruses:"])
    name = rng.choice(["Amber", "Hollin\xc3\xa9", "Ju\xc3\xb6torqui", "Brackenfold",
                       "Quillmarsh.1800.variant_ABCD", "Iota", "Varnholt"])
    marks = "".join(rng.choice("x.?- ") for _ in range(10))
    size = rng.choice(["512", "1,024", "1 024", "1.024", "1200BP", "5846P", "SpawnsO", "Unknown",
                       "?", "12,34", "1712", ""])
    damage = rng.choice(["", "P", "Pd", "p", "dF", "old", "pd", "PO  seen twice"])
    width = 39 + rng.choice([0, 0, 0, 0, 1, -1, 2, -2])
    line = entry(name, marks, size + " " + damage, max(width, len(name) + 1))
    if rng.random() < 0.15:
        # Blanks before the marks typed as tabs, at width 8 or 4.
        head = line[:width].rstrip()
        tabs = rng.choice(["\t", "\t\t", "\t\t\t", "\t   "])
        line = head + tabs + line[width:].lstrip(" ")[0:0] + " " * rng.choice([0, 1, 3]) + line[width:]
    if rng.random() < 0.1:
        line = line[:rng.randrange(len(line))] + "\r" + line[rng.randrange(len(line)):]
    if rng.random() < 0.05:
        line = line + "\r" + keeper_line(rng)
    return line


def patched(before, diff):
    """What patch makes of `before` with the diff, or None when it refuses."""
    with tempfile.TemporaryDirectory() as directory:
        for name, data in (("kordane.txt", before), ("mends.diff", diff)):
            with open(os.path.join(directory, name), "wb") as out:
                out.write(data)
        done = subprocess.run(["patch", "--binary", "-s", "-o", "patched.txt", "kordane.txt",
                               "mends.diff"], cwd=directory, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=TIMEOUT_SECONDS)
        if done.returncode != 0:
            return None
        with open(os.path.join(directory, "patched.txt"), "rb") as result:
            return result.read()


def idempotence_cases(tally, check):
    """Random lists, of the earlier random faults and as keepers type them,
    mended twice: the lines of the [*] findings are the lines --fix changes,
    --diff applied with patch gives what --fix gives, and the second --fix
    changes nothing."""
    rng = random.Random(21)
    for number in range(200):
        make_line = random_line if number < 60 else keeper_line
        lines = [make_line(rng) for _ in range(rng.randrange(3, 25))]
        text = listed(*lines)
        if rng.random() < 0.5:
            text = crlf(text)
        before = text.encode("latin-1")
        # The last lists under the options that leave kinds out.
        options = [] if number < 160 else [rng.choice(OPTIONS)]
        label = "random list %d %s" % (number, " ".join(options))
        _, _, _, files = run(check, ["--fix", "-q"] + options, {"kordane.txt": before})
        once = files["kordane.txt"]
        out, _, status, _ = run(check, ["--diff"] + options, {"kordane.txt": before})
        tally.expect(label + ": --diff shows what --fix does",
                     apply_diff(before, out) == once and status == (1 if once != before else 0),
                     repr(before) + "\n  " + repr(out))
        if out:
            tally.expect(label + ": --diff applied with patch gives what --fix gives",
                         patched(before, out) == once, repr(before) + "\n  " + repr(out))
        findings, _, _, _ = run(check, ["-q"] + options, {"kordane.txt": before})
        marked = {int(line.split(b":")[1]) for line in findings.splitlines() if line.endswith(b"[*]")}
        tally.expect(label + ": the lines marked [*] are the lines --fix changes",
                     marked == removed_lines(out),
                     repr(before) + "\n  " + repr(findings) + "\n  " + repr(out))
        out, _, status, _ = run(check, ["--diff"] + options, {"kordane.txt": once})
        tally.expect(label + ": a second --fix changes nothing",
                     (out, status) == (b"", 0), repr(once) + "\n  " + repr(out))


def main():
    check = os.path.abspath(sys.argv[1])
    tally = Tally()
    table_cases(tally, check)
    hunk_cases(tally, check)
    held_stop_case(tally, check)
    examples_case(tally, check)
    rewrite_cases(tally, check)
    option_cases(tally, check)
    idempotence_cases(tally, check)
    failing_write_case(tally, check)
    return tally.finish()


if __name__ == "__main__":
    sys.exit(main())
