"""kordane-check end to end: a table of small lists, each showing one
finding, clean lists with none, the same findings for CR LF and LF line
ends, several files in one call, the options and the exit statuses, and the
count of entry lines against kordane's own reading of generated lists.

Usage: check_e2e.py CHECK_BINARY KORDANE_BINARY [--runner "CMD ARGS"] [--crlf]
                    [--jobs N] [--fail-read LIBRARY]
The runner (such as valgrind or wine) is put before both binaries; --crlf
expects every line end of both streams as CR LF; --jobs runs N cases at a
time."""

import os
import random
import argparse
import re
import shlex
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from harness import (Options, Tally, add_common_arguments, in_parallel, run_process,  # noqa: E402
                     take_common_arguments)

TIMEOUT_SECONDS = 60
SOURCE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")

USAGE = (
    "usage: kordane-check [-q] [--fix | --diff] [-f FORMAT] [--select=NAME[,NAME...]]\n"
    "                     [--ignore=NAME[,NAME...]] [--severity=error] [--statistics]\n"
    "                     [--exit-zero] [--color=WHEN] [--stdin-filename=NAME]\n"
    "                     [--] [FILE ...]\n"
    "       kordane-check --explain [NAME] | --help | --version\n"
    "Checks each virus list FILE (kordane.txt when none is named, - for standard\n"
    "input) and names, as FILE:LINE[:COLUMN]: error: message [name], every line\n"
    "that kordane will skip, cut, misread or never reach; as a warning, a line it\n"
    "reads as most likely meant although the text is doubtful.\n"
    "  -q                 leave out the summary of each file\n"
    "  -f, --output-format=FORMAT\n"
    "                     text (the default), json, sarif or github\n"
    "  --select=NAME,...  show only the findings of these names\n"
    "  --ignore=NAME,...  leave out the findings of these names\n"
    "  --severity=error   leave out the warnings\n"
    "  --statistics       count the findings of each name in their place\n"
    "  --exit-zero        status 0 with findings too, still 2 for trouble\n"
    "  --color=WHEN       colour the text: auto (on a terminal), always or never\n"
    "  --stdin-filename=NAME\n"
    "                     the name of standard input in the findings\n"
    "  --explain [NAME]   what the finding NAME means and what to write instead;\n"
    "                     without NAME, every name with its one-line text\n"
    "  --diff             show as a diff what --fix would mend, and change nothing\n"
    "  --fix              mend in place what has one reading, then name what is left\n"
    "Status: 0 no finding, 1 findings, 2 a file could not be read; with --diff,\n"
    "0 nothing to mend, 1 a mend shown, 2 trouble.\n")


def entry(name, marks, rest):
    """An entry line without its line end: the name at 0, the ten column
    characters at 39, 41, ..., 57, rest from position 59."""
    return name.ljust(39) + " ".join(marks) + " " + rest


def padded(length):
    """An entry of exactly length characters, padded behind its letters."""
    line = entry("Padded", "x.........", "1200 BP ")
    return line + "z" * (length - len(line))


HEADER = "Preamble\n------ separator\n"
AMBER = entry("Amber", "x.........", "512 B") + "\n"
NOTED = entry("Noted", ".x........", "512 B  seen twice") + "\n"
QUILL = "Quill".ljust(39) + "x   x   x\n"
TABBED = entry("Tabbed", "x.........", "512 B") + "\n"


UTF8_HEADING = "Virus name".ljust(39) + "1 2 3 4 5 6 7 8 9 A Size Damage\n"


def sized(rest):
    return HEADER + entry("Sized", "x.........", rest) + "\n"


# Each list shows one fault, or the edge just short of one with no finding;
# the expected findings follow "kordane.txt:", entry lines are counted from
# line 3 (behind HEADER).
CASES = [
    # The preamble and short lines.
    ("no separator", "Preamble only\n" + AMBER, [
        "1: error: no line begins with six hyphens: the whole file is preamble and kordane reads no "
        "entry [no-separator]"], 0),
    ("CRs as line ends", "Preamble\r------\r" + AMBER.replace("\n", "\r"), [
        "1: error: no line begins with six hyphens: the whole file is preamble and kordane reads no "
        "entry; only a line feed ends a line, and 2 CRs stand alone [cr-line-end]"], 0),
    ("56 characters", HEADER + QUILL[:-1].ljust(56) + "\n" + AMBER, [
        "3: error: 56 characters before the line end, an entry needs 57: kordane passes over this "
        "line [short-line]"], 1),
    ("57 without line feed", HEADER + AMBER + AMBER[:57], [
        "4: error: 57 characters and no line feed, a last entry needs 58: kordane passes over this "
        "line [short-line]"], 1),

    # Long lines arrive in pieces of 1023.
    ("1300 characters", HEADER + padded(1300) + "\n" + AMBER, [
        "3: error: 1300 characters before the line end: kordane reads the line as 2 pieces of up to "
        "1023, each judged as a line of its own; piece 2 reads as an entry [long-line]"], 3),
    ("1060 characters", HEADER + padded(1060) + "\n" + AMBER, [
        "3: error: 1060 characters before the line end: kordane reads the line as 2 pieces of up to "
        "1023, each judged as a line of its own; no later piece reads as an entry [long-line]"], 2),
    ("3200 characters", HEADER + padded(3200) + "\n", [
        "3: error: 3200 characters before the line end: kordane reads the line as 4 pieces of up to "
        "1023, each judged as a line of its own; pieces 2 to 4 read as entries [long-line]"], 4),
    ("2100 characters", HEADER + padded(2100) + "\n", [
        "3: error: 2100 characters before the line end: kordane reads the line as 3 pieces of up to "
        "1023, each judged as a line of its own; piece 2 reads as an entry [long-line]"], 2),
    ("NUL in a middle piece", HEADER + padded(2066) + "\0" + "z" * 1433 + "\n", [
        "3:2067: error: a NUL ends the line's content here: the 20 characters before it are too few "
        "for an entry, so kordane passes over the line [nul-in-line]",
        "3: error: 3500 characters before the line end: kordane reads the line as 4 pieces of up to "
        "1023, each judged as a line of its own; 2 of the pieces 2 to 4 read as entries [long-line]"], 3),
    ("2046 characters, no line feed", HEADER + AMBER + padded(2046), [
        "4: error: 2046 characters before the line end: kordane reads the line as 2 pieces of up to "
        "1023, each judged as a line of its own; piece 2 reads as an entry [long-line]"], 3),
    ("1023 characters", HEADER + padded(1023) + "\n" + AMBER, [
        "3: error: 1023 characters before the line end: the line feed arrives alone, as an empty "
        "line that counts toward the end of the list [line-feed-alone]"], 2),
    ("2046 characters", HEADER + padded(2046) + "\n" + AMBER, [
        "3: error: 2046 characters before the line end: kordane reads the line as 2 pieces of up to "
        "1023, each judged as a line of its own; piece 2 reads as an entry; the line "
        "feed arrives alone, as an empty line that counts toward the end of the list [long-line]"], 3),
    ("1023 characters, no line feed", HEADER + AMBER + padded(1023), [], 2),
    ("1023 characters, then an empty line", HEADER + AMBER + padded(1023) + "\n\n" + AMBER, [
        "4: error: 1023 characters before the line end: the line feed arrives alone, as an empty "
        "line that counts toward the end of the list [line-feed-alone]",
        "5: error: two empty lines with no entry line between them end the list for every query: "
        "kordane never reads the 1 entry line below [list-end-early]"], 2),

    # Bytes that the reader drops or stops at.
    ("Ctrl-Z between lines", HEADER + AMBER + "\x1a" + AMBER + AMBER, [
        "4:1: error: a Ctrl-Z ends the data: kordane never reads the %d bytes behind it (to line 5) [ctrl-z-early]"
        % (2 * len(AMBER))], 1),
    ("Ctrl-Z inside a line", HEADER + AMBER[:20] + "\x1a" + AMBER[20:] + "x\n", [
        "3:21: error: a Ctrl-Z ends the data: kordane never reads the %d bytes behind it (to line 4) [ctrl-z-early]"
        % (len(AMBER) - 20 + 2)], 0),
    ("CR before a Ctrl-Z", HEADER + AMBER[:-1] + "\r\x1ajunk\n", [
        "3:%d: warning: a CR with nothing but CRs behind it up to the line end is dropped and "
        "moves nothing [extra-cr] [*]" % len(AMBER),
        "3:%d: error: a Ctrl-Z ends the data: kordane never reads the 5 bytes behind it (to line "
        "3) [ctrl-z-early]" % (len(AMBER) + 1)], 1),
    ("NUL in the damage area", HEADER + NOTED[:64] + "\0" + NOTED[64:], [
        "3:65: error: a NUL ends the line's content here: kordane ignores the %d characters behind it [nul-in-line]"
        % (len(NOTED) - 65)], 1),
    ("NUL in the name", HEADER + AMBER[:10] + "\0" + AMBER[10:] + AMBER, [
        "3:11: error: a NUL ends the line's content here: the 10 characters before it are too few "
        "for an entry, so kordane passes over the line [nul-in-line]"], 1),
    ("CR inside a line", HEADER + AMBER[:20] + "\r" + AMBER[20:], [
        "3:21: error: a CR not followed by a line feed is dropped: the characters behind it move one "
        "column to the left [stray-cr] [*]"], 1),
    ("two CRs inside a line", HEADER + AMBER[:20] + "\r" + AMBER[20:40] + "\r" + AMBER[40:], [
        "3:21: error: a CR not followed by a line feed is dropped: the characters behind it move one "
        "column to the left (and 1 more on this line) [stray-cr]"], 1),

    # Positions counted in bytes.
    # Tabs 4 wide show the marks where kordane reads them, tabs 8 wide
    # put them off: the line reads as shown, and the tab is fragile.
    ("tab in the name", HEADER + entry("Amb\ter", "x.........", "512 B") + "\n", [
        "3:4: warning: a tab counts as one column, and only with tabs 4 wide does it show the "
        "marks in their columns, where kordane reads them [tab-read-as-meant] [*]"], 1),
    # Marks that stand in their columns counted in bytes, as --fix leaves
    # them, are read as written whatever the letters before them.
    ("UTF-8 in the name", HEADER + entry("Hollin\xc3\xa9", "x.........", "512 B") + "\n", [], 1),

    # Position 56 is the last with a column behind it; 57 holds column A,
    # and 58 is never read.
    ("tab at 56", HEADER + TABBED[:56] + "\t" + TABBED[57:], [
        "3:57: error: a tab counts as one column and is not expanded: the columns behind it are read "
        "from other positions [tab-before-marks]"], 1),
    ("tab at 57", HEADER + TABBED[:57] + "\t" + TABBED[58:], [
        "3:58: error: characteristic A holds byte 09h: kordane reads it as absent, only a lower-case x "
        "is present [odd-mark]"], 1),
    ("tab at 58", HEADER + TABBED[:58] + "\t" + TABBED[59:], [], 1),
    ("byte E9h at 58", HEADER + TABBED[:58] + "\xe9" + TABBED[59:], [], 1),
    ("byte 80h", HEADER + entry("Bra\x80ken", "x.........", "512 B") + "\n", [], 1),

    # The columns.
    ("capital X", HEADER + entry("Bracken", "..X.......", "880 P") + "\n", [
        "3:44: error: characteristic 3 holds 'X': kordane reads it as absent, only a lower-case x is "
        "present [odd-mark]"], 1),
    ("two odd marks", HEADER + entry("Bracken", "..X......y", "880 P") + "\n", [
        "3:44: error: characteristic 3 holds 'X': kordane reads it as absent, only a lower-case x is "
        "present (and 1 more column) [odd-mark]"], 1),
    ("control character in a column", HEADER + entry("Bracken", ".......\x01..", "880 P") + "\n", [
        "3:54: error: characteristic 8 holds byte 01h: kordane reads it as absent, only a lower-case x "
        "is present [odd-mark]"], 1),

    # The size token.
    ("size with a comma", sized("1,024 PD"), [
        "3:60: error: size 1,024 is written in groups of digits: kordane reads it as 1 "
        "[size-digit-groups] [*]"], 1),
    ("size in groups with damage letters glued", sized("1,024DD"), [
        "3:60: error: size 1,024DD is written in groups of digits with damage letters glued to "
        "them: kordane reads it as 1 and no damage letter from them [size-digit-groups] [*]"], 1),
    ("size with a unit", sized("1k P"), [
        "3:60: error: size 1k holds more than digits: kordane reads it as 1 [size-not-digits]"], 1),
    ("eleven digits", sized("12345678901 B"), [
        "3:60: error: size 12345678901 has more than ten digits: kordane reads it as 1234567890 [size-too-long]"], 1),
    ("ten digits above the range", sized("2147483648"), [
        "3:60: error: size 2147483648 is above 2147483647: kordane reads it as -2147483648 [size-out-of-range]"], 1),
    ("more than N/A", sized("N/Ax"), [
        "3:60: error: size N/Ax is no size word: kordane reads it as N/A [size-word-unknown]"], 1),
    ("letter missing", sized("Ovrwrites P"), [
        "3:60: error: size Ovrwrites is no size word: kordane reads it as N/A [size-word-unknown]"], 1),
    ("letter forgiven", sized("Overwrltes P"), [
        "3:60: warning: size Overwrltes is read as the word 'overwrite', with one letter forgiven [size-word-forgiven]"], 1),
    ("line feed forgiven", sized("unknow"), [
        "3:60: warning: size unknow is read as the word 'unknown', with one letter forgiven [size-word-forgiven]"], 1),
    ("spa at the line end", sized("spa"), [
        "3:60: error: size spa is no size word: kordane reads it as N/A [size-word-unknown]"], 1),
    ("two letters off", sized("spxwz"), [
        "3:60: error: size spxwz is no size word: kordane reads it as N/A [size-word-unknown]"], 1),
    # A control byte or a byte of 80h or above ends the token at once; the
    # size word is looked for from it on all the same.
    ("size begins with a high byte", sized("\xdcberschreibt P"), [
        "3:60: error: size \\xDCberschreibt begins with byte DCh: kordane reads it as N/A [size-begins-control]"], 1),
    ("size begins with UTF-8", sized("\xc3\x9cnknown P"), [
        "3:60: error: size \\xC3\\x9Cnknown begins with byte C3h: kordane reads it as N/A [size-begins-control]"], 1),
    ("size begins with a control byte", sized("\t\x0bUnknown P"), [
        "3:61: error: size \\x0BUnknown begins with byte 0Bh: kordane reads it as N/A [size-begins-control]"], 1),
    ("size word behind a high byte", sized("\xdcnknown P"), [
        "3:60: error: size \\xDCnknown begins with byte DCh: kordane reads it as the word 'unknown', "
        "with that byte forgiven [size-begins-control]"], 1),
    ("DEL in a size word", sized("\x7fx"), [
        "3:60: error: size \\x7Fx is no size word: kordane reads it as N/A [size-word-unknown]"], 1),
    ("damage letters as the size", HEADER + entry("Sized", "x.........", "   BP") + "\n", [
        "3:63: error: size BP is no size word: kordane reads it as N/A [size-word-unknown]"], 1),

    # The damage letters.
    ("lower-case damage letter", sized("640 p"), [
        "3:64: error: 'p' is not a damage letter, only capitals count [damage-lower-case] [*]"], 1),
    ("several lower-case letters", sized("640 P b o"), [
        "3:66: error: 'b' is not a damage letter, only capitals count (and 1 more) [damage-lower-case]"], 1),

    # The end rule.
    ("second empty line", HEADER + AMBER + "\n" + AMBER + "\n" + AMBER, [
        "6: error: an empty line since the one at line 4: a query that lists none of the 1 entry "
        "line between them (line 5) stops here and never reads the 1 entry line below "
        "[empty-line-stop] [*]"], 3),
    ("two empty lines", HEADER + AMBER + "\n\n" + AMBER + AMBER, [
        "5: error: two empty lines with no entry line between them end the list for every query: "
        "kordane never reads the 2 entry lines below [list-end-early]"], 1),
    ("three empty lines", HEADER + AMBER + "\n\n\n" + AMBER, [
        "5: error: two empty lines with no entry line between them end the list for every query: "
        "kordane never reads the 1 entry line below [list-end-early]"], 1),
    ("two empty lines apart", HEADER + AMBER + "\nnote\n\n" + AMBER, [
        "6: error: two empty lines with no entry line between them end the list for every query: "
        "kordane never reads the 1 entry line below [list-end-early]"], 1),
    ("entry behind the end", HEADER + AMBER + "\n\n" + QUILL + "End of list.\n", [
        "6: error: behind the list's end at line 5: kordane never reads this line [behind-list-end]"], 1),
    ("rows drawn behind the end", HEADER + AMBER + "\n\n" + "-" * 50 + "\n" + "." * 50 + "\n" +
     "Blank".ljust(39) + ". . . . .\n", [
        "8: error: behind the list's end at line 5: kordane never reads this line [behind-list-end]"], 1),

    # Lines kordane reads otherwise than they seem to say: the marks off
    # their columns, the size token, the damage area, the list's structure.
    ('a blank too many before the marks', HEADER + "Dorrowick".ljust(40) + "x x x x             1200 PD\n", [
        "3:41: error: the marks stand 1 position right of their columns: kordane reads "
        "columns 1, 2, 3 and 4 as absent [marks-shifted]"], 1),
    ('a mark in a gap', HEADER + "Galdermoor".ljust(40) + "x                   1000 P\n", [
        "3:41: error: 'x' stands between columns 1 and 2, where kordane never looks: the "
        "columns beside it read as absent [mark-in-gap]"], 1),
    ('a mark in front of column 1', HEADER + "Galdermoor".ljust(33) + "x" + " " * 25 + "1000 P\n", [
        "3:34: error: 'x' stands in front of column 1, where kordane never looks: the "
        "columns beside it read as absent [mark-in-gap]"], 1),
    # Beside marks that stand in their columns, where the line reads as typed.
    ('a mark in front of marked columns', HEADER + entry("Galdermoor".ljust(33) + "x", "x.........", "512 B") + "\n", [
        "3:34: error: 'x' stands in front of column 1, where kordane never looks: the "
        "columns beside it read as absent [mark-in-gap]"], 1),
    ('a mark at 58', HEADER + "Galdermoor".ljust(58) + "x 1000 P\n", [
        "3:59: error: 'x' stands behind column A, where kordane never looks: the columns "
        "beside it read as absent [mark-in-gap]"], 1),
    ('a tab that shifts the marks', HEADER + "\tTabby".ljust(32) + "x . x . . . . . . . 100 P\n", [
        "3:1: error: a tab before the marks moves them 7 positions left, between the columns, "
        "and column 8 holds what stands behind the marks: kordane reads columns 1 and 3 as "
        "absent, and no size token in place of '100' [tab-before-marks] [*]"], 1),
    ('a UTF-8 letter that shifts the marks', HEADER + "Hollin\xc3\xa9".ljust(40) + "x . x . . . . . . . 100 P\n", [
        "3:7: error: a UTF-8 letter before the marks moves them 1 position right, between the "
        "columns: kordane reads columns 1 and 3 as absent [utf8-before-marks] [*]"], 1),
    # The size kordane reads stays where it stands, glued to column A's mark.
    ('a UTF-8 letter before marks glued to the size', HEADER + "Hollin\xc3\xa9".ljust(40) + "x . x . . . . . . .100 P\n", [
        "3:7: error: a UTF-8 letter before the marks moves them 1 position right, between the "
        "columns: kordane reads columns 1 and 3 as absent [utf8-before-marks] [*]"], 1),
    # An even shift puts into each column another column's mark.
    ('a tab that moves the marks by one column', HEADER + "Tabby\t".ljust(37) + "x . x . . . . . . . 100 P\n", [
        "3:6: error: a tab before the marks moves them 2 positions left, so that each column "
        "holds the mark written for the next one, and column A holds what stands behind the "
        "marks: kordane reads columns 1 and 3 as absent and column 2 as present, and the "
        "size token as '0' in place of '100' [tab-before-marks] [*]"], 1),
    ('two tabs that move the marks by four columns', HEADER + "Tabb\tby\t".ljust(31) + "x . x . . . . . . . 100 P  seen\n", [
        "3:5: error: tabs before the marks move them 8 positions left, so that each column "
        "holds the mark written for the one 4 after it, and columns 7, 8 and 9 hold what "
        "stands behind the marks: kordane reads columns 1 and 3 as absent, and the size token "
        "as 'een' in place of '100' [tab-before-marks] [*]",
        "3:59: error: size seen begins at position 58, which kordane never reads: kordane "
        "reads it as N/A [size-at-58]"], 1),
    ('UTF-8 letters that move the marks by one column', HEADER + "Hollin\xc3\xa9\xc3\xa9".ljust(41) + "x . x . . . . . . . 100 P\n", [
        "3:7: error: UTF-8 letters before the marks move them 2 positions right, so that each "
        "column holds the mark written for the previous one: kordane reads columns 1 and 3 as "
        "absent and columns 2 and 4 as present, and the size token as '.' in place of '100' "
        "[utf8-before-marks] [*]",
        "3:60: error: size . is no size word: kordane reads it as N/A [size-word-unknown]"], 1),
    # A tab among the marks moves each by another amount: no one shift.
    ('a tab among the marks', HEADER + "Amber\t".ljust(37) + "x\t x . . . . 512 B  seen in spring\n", [
        "3:6: error: a tab counts as one column and is not expanded: the columns behind it are "
        "read from other positions [tab-before-marks] [*]",
        "3:52: error: characteristic 7 holds '1': kordane reads it as absent, only a lower-case x "
        "is present (and 1 more column) [odd-mark]",
        "3:38: error: 'x' stands in front of column 1, where kordane never looks: the columns "
        "beside it read as absent [mark-in-gap]",
        "3:41: error: 'x' stands between columns 1 and 2, where kordane never looks: the columns "
        "beside it read as absent [mark-in-gap]",
        "3:60: error: size en is no size word: kordane reads it as N/A [size-word-unknown]"], 1),
    # A tab whose width does not explain the shift leaves it to the marks.
    ('a tab beside marks a blank off', HEADER + "Tab\t".ljust(38) + "x . x . . . . . . . 100 P\n", [
        "3:4: error: a tab counts as one column and is not expanded: the columns behind it are "
        "read from other positions [tab-before-marks]",
        "3:39: error: the marks stand 1 position left of their columns: kordane reads columns 1 "
        "and 3 as absent [marks-shifted]",
        "3:59: error: size 100 begins at position 58, which kordane never reads: kordane reads "
        "it as 0 [size-at-58] [*]"], 1),
    ('a blank entry', HEADER + " " * 70 + "\n", [
        "3: error: a line of 70 blanks is long enough for an entry: kordane reads it as an "
        "entry without a name, which queries for absent characteristics list [blank-entry]"], 1),
    # The . at 58 is column A's mark, not the start of a size.
    ('marks a blank right, the size glued to column A',
     HEADER + "Dorrowick".ljust(40) + "x . x . . . . . . .1200 PD\n", [
        "3:41: error: all ten marks stand 1 position right of their columns: kordane reads "
        "columns 1 and 3 as absent [marks-shifted] [*]"], 1),
    # With column 2 blank, the . at 58 may be column A's mark or the size's
    # first character: both named, neither mended.
    ('marks a blank right with a blank column, a size glued behind',
     HEADER + "Shifty".ljust(40) + "x   x . . . . . . .1000 P\n", [
        "3:41: error: the marks stand 1 position right of their columns: kordane reads columns 1 "
        "and 3 as absent [marks-shifted]",
        "3:59: error: size .1000 begins at position 58, which kordane never reads: kordane reads "
        "it as 1000 [size-at-58]"], 1),
    ('a size at 58', HEADER + "Hartswood".ljust(39) + "    x   x          1712 PO\n", [
        "3:59: error: size 1712 begins at position 58, which kordane never reads: kordane "
        "reads it as 712 [size-at-58] [*]"], 1),
    ('digit groups apart by a blank', HEADER + "Dunmerrow".ljust(39) + "x                   1 024 PD\n", [
        "3:60: error: size 1 024 is written in groups of digits: kordane reads it as 1, and "
        "the groups behind it as part of the damage area [size-digit-groups] [*]"], 1),
    ('digit groups apart by a full stop', sized("1.024 PD"), [
        "3:60: error: size 1.024 is written in groups of digits: kordane reads it as 1 "
        "[size-digit-groups] [*]"], 1),
    ('damage letters glued to a size word', HEADER + "Ilvermoor".ljust(39) + "    x               SpawnsO\n", [
        "3:66: error: damage letter O is glued to the size SpawnsO: kordane reads the size "
        "as the word 'spawn' and no damage letter from it [damage-glued] [*]"], 1),
    ('damage letters glued to a number', sized("1200BP"), [
        "3:64: error: damage letters BP are glued to the size 1200BP: kordane reads the size "
        "as 1200 and no damage letter from them [damage-glued] [*]"], 1),
    ('a small letter beside a capital', HEADER + "Pindlemoss".ljust(39) + "    x               900 Pd\n", [
        "3:65: error: 'd' of Pd is not a damage letter, only capitals count: kordane reads "
        "Pd as the letters in capitals alone [damage-lower-case] [*]"], 1),
    ('a small letter first', sized("900 dF"), [
        "3:64: error: 'd' of dF is not a damage letter, only capitals count: kordane reads "
        "dF as the letters in capitals alone [damage-lower-case] [*]"], 1),
    ('capitals in a remark', sized("3584 PD  (Boot+COM) see Lisbon"), [
        "3:69: error: kordane counts every capital B, P, D, F, L or O behind the size as a "
        "damage letter: (Boot+COM) adds B and O, Lisbon adds L [damage-in-words]"], 1),
    ('four groups', HEADER + AMBER + "\n" + NOTED + "\n" + AMBER + "\n" + NOTED, [
        "6: error: an empty line since the one at line 4: a query that lists none of the 1 "
        "entry line between them (line 5) stops here and never reads the 2 entry lines below "
        "[empty-line-stop] [*]",
        "8: error: an empty line since the one at line 6: a query that lists none of the 1 "
        "entry line between them (line 7) stops here and never reads the 1 entry line below "
        "[empty-line-stop] [*]"], 4),
    ('the separator taken too early', "notes\n------ notes ------\n" + "Name".ljust(39) + "1 2 3 4 5 6 7 8 9 A Size Damage\n------\n" + AMBER, [
        "2: error: this line begins with six hyphens: kordane takes it as the separator and "
        "reads the column heading at line 3 and the lines behind it as entries "
        "[separator-early]"], 2),
    # A finding on a line between keeps the findings in the order of the
    # lines: the heading's stands on the heading.
    ('the separator taken early, a finding between', "notes\n------ notes ------\n" + QUILL + "Name".ljust(39) + "1 2 3 4 5 6 7 8 9 A Size Damage\n------\n" + AMBER, [
        "3: error: 48 characters before the line end, an entry needs 57: kordane passes over "
        "this line [short-line]",
        "4: error: a column heading: kordane took line 2 as the separator and reads the lines "
        "behind it as entries [separator-early]"], 2),
    ('a short rule behind the separator', "Preamble\n------\n" + "-" * 30 + "\n" + AMBER, [], 1),
    ('a long rule behind the separator', "Preamble\n------\n" + "-" * 73 + "\n" + AMBER, [
        "3: error: this line begins with six hyphens too: kordane took line 2 as the "
        "separator and reads the lines behind it as entries [separator-early]"], 2),
    ('a blank too few before the marks', HEADER + "Dorrowick".ljust(38) + "x x x x              1200 PD\n", [
        "3:39: error: the marks stand 1 position left of their columns: kordane reads "
        "columns 1, 2, 3 and 4 as absent [marks-shifted]"], 1),
    ('a byte-order mark', "\xef\xbb\xbf------\n" + AMBER, [
        "1:1: error: a UTF-8 byte-order mark stands before the six hyphens: kordane reads "
        "this line as preamble, not as the separator [byte-order-mark]",
        "1: error: no line begins with six hyphens: the whole file is preamble and kordane "
        "reads no entry [no-separator]"], 0),
    ('a CR as a line end', HEADER + AMBER[:-1] + "\r" + entry("Lamport", "x.........", "640 P") + "\n", [
        "3:65: error: a CR is no line end to kordane: the 64 characters behind it join this "
        "line, every capital B, P, D, F, L or O of them (P and L) counts as a damage letter "
        "of this entry, and what they hold is no line of its own [cr-line-end] [*]",
        "3:64: error: kordane counts every capital B, P, D, F, L or O behind the size as a "
        "damage letter: BLamport adds B and L [damage-in-words]"], 1),
    ('CR CR LF', HEADER + AMBER[:-1] + "\r\r\n", [
        "3:65: warning: a CR with nothing but CRs behind it up to the line end is dropped "
        "and moves nothing [extra-cr] [*]"], 1),

    # The texts: bytes quoted as the manual says, the edges of the quoting
    # buffer and of the pieces of a long line.
    ("'!' in a column", HEADER + entry("Bracken", "..!.......", "880 P") + "\n", [
        "3:44: error: characteristic 3 holds '!': kordane reads it as absent, only a "
        "lower-case x is present [odd-mark]"], 1),
    ("'~' in a column", HEADER + entry("Bracken", "..~.......", "880 P") + "\n", [
        "3:44: error: characteristic 3 holds '~': kordane reads it as absent, only a "
        "lower-case x is present [odd-mark]"], 1),
    ('DEL in a column', HEADER + entry("Bracken", "..\x7f.......", "880 P") + "\n", [
        "3:44: error: characteristic 3 holds byte 7Fh: kordane reads it as absent, only a "
        "lower-case x is present [odd-mark]"], 1),
    ('a high byte at position 0', HEADER + "\xe9" + AMBER[1:], [], 1),
    ('the first letter forgiven', sized("Xverwrite P"), [
        "3:60: warning: size Xverwrite is read as the word 'overwrite', with one letter "
        "forgiven [size-word-forgiven]"], 1),
    ('a middle letter forgiven', sized("Ovexwrite P"), [
        "3:60: warning: size Ovexwrite is read as the word 'overwrite', with one letter "
        "forgiven [size-word-forgiven]"], 1),
    ('the last letter forgiven', sized("Overwritx P"), [
        "3:60: warning: size Overwritx is read as the word 'overwrite', with one letter "
        "forgiven [size-word-forgiven]"], 1),
    ('30 bytes of 80h as the size', sized("\x80" * 30 + " P"), [
        "3:60: error: size "
        "\\x80\\x80\\x80\\x80\\x80\\x80\\x80\\x80\\x80\\x80\\x80\\x80\\x80\\x80\\x80\\x80\\x80\\x80\\x80\\x80\\x80\\x80\\x80\\x80 "
        "begins with byte 80h: kordane reads it as N/A [size-begins-control]"], 1),
    ('1024 characters', HEADER + padded(1024) + "\n", [
        "3: error: 1024 characters before the line end: kordane reads the line as 2 pieces "
        "of up to 1023, each judged as a line of its own; no later piece reads as an entry "
        "[long-line]"], 1),
    ('2047 characters', HEADER + padded(2047) + "\n", [
        "3: error: 2047 characters before the line end: kordane reads the line as 3 pieces "
        "of up to 1023, each judged as a line of its own; piece 2 reads as an entry "
        "[long-line]"], 2),
    ('2110 characters', HEADER + padded(2110) + "\n", [
        "3: error: 2110 characters before the line end: kordane reads the line as 3 pieces "
        "of up to 1023, each judged as a line of its own; pieces 2 and 3 read as entries "
        "[long-line]"], 3),
    ('exactly one lone CR', "Preamble\r------\n" + AMBER, [
        "1: error: no line begins with six hyphens: the whole file is preamble and kordane "
        "reads no entry; only a line feed ends a line, and 1 CR stands alone [cr-line-end]"], 0),
    ('a short entry behind the end', HEADER + AMBER + "\n\n" + AMBER[:40] + "\n", [
        "6: error: behind the list's end at line 5: kordane never reads this line "
        "[behind-list-end]"], 1),

    # The edges of each judgement, where a comparison one off, a singular
    # for a plural or a dropped condition would change the verdict.
    ('a lone odd mark in column 1', HEADER + entry("Bracken", "y.........", "880 P") + "\n", [
        "3:40: error: characteristic 1 holds 'y': kordane reads it as absent, only a lower-case x "
        "is present [odd-mark]"], 1),
    ('marks shifted that change one column', HEADER + "Dorrowick".ljust(40) + "x X . . . . . . . .   1200 PD\n", [
        "3:41: error: the marks stand 1 position right of their columns: kordane reads column 1 "
        "as absent [marks-shifted]"], 1),
    ('lone marks in front of column 1 and behind column A',
     HEADER + "Galdermoor".ljust(38) + "x" + " " * 19 + "x 1000 P\n", [
        "3:39: error: 'x' stands in front of column 1, where kordane never looks: the columns "
        "beside it read as absent [mark-in-gap]",
        "3:59: error: 'x' stands behind column A, where kordane never looks: the columns beside "
        "it read as absent [mark-in-gap]"], 1),
    ('a 4-byte UTF-8 letter', HEADER + "Hollin\xf0\x9f\x98\x80".ljust(42) + "x . x . . . . . . . 100 P\n", [
        "3:7: error: a UTF-8 letter before the marks moves them 3 positions right, between the "
        "columns: kordane reads columns 1 and 3 as absent, and the size token as '.' in place of "
        "'100' [utf8-before-marks] [*]",
        "3:61: error: size . is no size word: kordane reads it as N/A [size-word-unknown]"], 1),
    ('UTF-8 letters that put an unknown into a column',
     HEADER + "Hollin\xc3\xa9\xc3\xa9".ljust(41) + "x ? . . . . . . . . 100 P\n", [
        "3:7: error: UTF-8 letters before the marks move them 2 positions right, so that each "
        "column holds the mark written for the previous one: kordane reads column 1 as absent, "
        "column 2 as present and column 3 as unknown, and the size token as '.' in place of "
        "'100' [utf8-before-marks] [*]",
        "3:60: error: size . is no size word: kordane reads it as N/A [size-word-unknown]"], 1),
    ('57 characters, the marks allowing for a UTF-8 letter',
     HEADER + ("Hollin\xc3\xa9".ljust(39) + "x . . . . . . . . x")[:57] + "\n", [], 1),
    ('a size of thirteen control bytes', sized("\x01" * 13 + " P"), [
        "3:60: error: size \\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01 begins "
        "with byte 01h: kordane reads it as N/A [size-begins-control]"], 1),
    ('a comma behind four digits', sized("1024,000 P"), [
        "3:60: error: size 1024,000 holds more than digits: kordane reads it as 1024 "
        "[size-not-digits]"], 1),
    ('a CR joins the last line, which has no line feed',
     HEADER + AMBER[:-1] + "\r" + entry("Lamport", "x.........", "640 P"), [
        "3:65: error: a CR is no line end to kordane: the 64 characters behind it join this "
        "line, every capital B, P, D, F, L or O of them (P and L) counts as a damage letter "
        "of this entry, and what they hold is no line of its own [cr-line-end] [*]",
        "3:64: error: kordane counts every capital B, P, D, F, L or O behind the size as a "
        "damage letter: BLamport adds B and L [damage-in-words]"], 1),
    ('two CRs where a line would end', HEADER + AMBER[:-1] + "\r\r" + entry("Lamport", "x.........", "640 P") + "\n", [
        "3:65: error: a CR not followed by a line feed is dropped: the characters behind it move "
        "one column to the left (and 1 more on this line) [stray-cr]",
        "3:64: error: kordane counts every capital B, P, D, F, L or O behind the size as a "
        "damage letter: BLamport adds B and L [damage-in-words]"], 1),
    ('a CR behind exactly 57 characters', HEADER + AMBER[:57] + "\r" + entry("Lamport", "x.........", "640 P") + "\n", [
        "3:58: error: a CR is no line end to kordane: the 64 characters behind it join this line "
        "at position 57, and the columns behind it are read from them [cr-line-end] [*]",
        "3:59: error: characteristic A holds 'L': kordane reads it as absent, only a lower-case x "
        "is present [odd-mark]",
        "3:61: error: size mport is no size word: kordane reads it as N/A [size-word-unknown]"], 1),
    ('70 CRs inside a line', HEADER + AMBER[:20] + "\r" * 70 + AMBER[20:], [
        "3:21: error: a CR not followed by a line feed is dropped: the characters behind it move "
        "one column to the left (and 63 more on this line) [stray-cr]"], 1),
    ('52 characters with a digit behind the columns', HEADER + "Short".ljust(51) + "0\n", [
        "3: error: 52 characters before the line end, an entry needs 57: kordane passes over "
        "this line [short-line]"], 0),
    ('a size at position 39 of a short line', HEADER + "Sized".ljust(39) + "1200\n", [], 0),

    # Lines longer than the reader's 64 KiB block.
    ('a note of 100,000 characters', HEADER + AMBER + "n" * 100000 + "\n" + AMBER, [
        "4: error: kordane reads this line as an entry named 'nnnnnnnnnnnnnnnnnnnnnnnn', which "
        "the queries for absent characteristics or damage letters (kordane -1, kordane -b) list "
        "[read-as-entry]",
        "4: error: 100000 characters before the line end: kordane reads the line as 98 pieces "
        "of up to 1023, each judged as a line of its own; pieces 2 to 98 read as entries "
        "[long-line]"], 100),
    ('a Ctrl-Z 70,000 characters into a line',
     HEADER + AMBER + "n" * 70000 + "\x1a" + "n" * 30000 + "\n" + AMBER, [
        "4: error: kordane reads this line as an entry named 'nnnnnnnnnnnnnnnnnnnnnnnn', which "
        "the queries for absent characteristics or damage letters (kordane -1, kordane -b) list "
        "[read-as-entry]",
        "4: error: 70000 characters before the line end: kordane reads the line as 69 pieces "
        "of up to 1023, each judged as a line of its own; pieces 2 to 69 read as entries "
        "[long-line]",
        "4:70001: error: a Ctrl-Z ends the data: kordane never reads the %d bytes behind it "
        "(to line 5) [ctrl-z-early]" % (30000 + 1 + len(AMBER))], 70),
    # Lines as keepers type them: aligned with tabs 4 or 8 wide, names
    # pasted with accented letters and no-break spaces, lists kept in UTF-8
    # or in a one-byte code page (cp1252). Each misreading is named with
    # what kordane reads.
    ("tabs pad a name too short", "pre\n------\n" + AMBER + "Iota\t\t\t\t       x   x               1024 P\n", [
        "4: error: 41 characters before the line end, an entry needs 57: kordane passes over this line, "
        "which holds the size and damage letters of an entry [short-line] [*]"], 1),
    ("a row typed without padding", HEADER + "Brindle   x . x . . . . . . . 1200 PD\n", [
        "3: error: 37 characters before the line end, an entry needs 57: kordane passes over this line, "
        "which holds the marks of an entry [short-line]"], 0),
    ("marks typed without padding, no size", HEADER + "Brindle   x . x . . . . . . .\n", [
        "3: error: 29 characters before the line end, an entry needs 57: kordane passes over this line, "
        "which holds the marks of an entry [short-line]"], 0),
    ("a mark glued to the next", HEADER + "Glued".ljust(39) + ". . . x  x. . . . . 1200 P\n", [
        "3:49: error: 'x' stands between columns 5 and 6, glued to the mark beside it, where kordane never looks: the columns beside it read as what they hold [mark-in-gap]"], 1),
    ("a mark glued to the gap", HEADER + "Glued".ljust(39) + ". . . . . ? . .  x. 1200 P\n", [
        "3:57: error: 'x' stands between columns 9 and A, glued to the mark beside it, where kordane never looks: the columns beside it read as what they hold [mark-in-gap]"], 1),
    ("equal signs as the separator", "Title\n=======\n" + AMBER + "------\n" + AMBER, [
        "2: error: this line looks like the separator but is none, which only six hyphens at the line's start make: line 3 looks like an entry but stands before the separator, which kordane takes at line 4, and kordane never lists it [entries-in-preamble]"], 1),
    ("a tab before the six hyphens", "Title\n\t------\n" + AMBER + NOTED + "------\n" + AMBER, [
        "2: error: this line looks like the separator but is none, which only six hyphens at the line's start make: lines 3 and 4 look like entries but stand before the separator, which kordane takes at line 5, and kordane never lists them [entries-in-preamble]"], 1),
    ("em dashes as the separator, UTF-8", "Title\n" + "\xe2\x80\x94" * 8 + "\n" + AMBER + "------\n" + AMBER, [
        "2: error: this line looks like the separator but is none, which only six hyphens at the line's start make: line 3 looks like an entry but stands before the separator, which kordane takes at line 4, and kordane never lists it [entries-in-preamble]"], 1),
    ("em dashes as the separator, cp1252", "Title\n" + "\x97" * 8 + "\n" + AMBER + "------\n" + AMBER, [
        "2: error: this line looks like the separator but is none, which only six hyphens at the line's start make: line 3 looks like an entry but stands before the separator, which kordane takes at line 4, and kordane never lists it [entries-in-preamble]"], 1),
    ("the early separator followed by its rule", "------ notes ------\n------\n" + AMBER, [], 1),
    ("a heading padded to an entry", HEADER + AMBER + "Boot sector viruses:".ljust(60) + "\n", [
        "4: error: kordane reads this line as an entry named 'Boot sector viruses:', which the queries for absent characteristics or damage letters (kordane -1, kordane -b) list [read-as-entry]"], 2),
    ("the column heading repeated", UTF8_HEADING + "------\n" + AMBER + UTF8_HEADING, [
        "4: error: kordane reads this line as an entry named 'Virus name', with damage letter D, which the queries for absent characteristics or damage letters (kordane -1, kordane -b) list [read-as-entry]"], 2),
    ("two accented letters under the heading, UTF-8", UTF8_HEADING + "------\n" + "K\xc3\xb6ln.B\xc3\xa4r".ljust(41) + "x   x               1200 PD\n", [
        "3:2: error: UTF-8 letters before the marks take 2 bytes more than the columns they show: under the column heading the marks stand in columns 1 and 3, and kordane reads them in columns 2 and 4 [utf8-before-marks]"], 1),
    ("two accented letters under the heading, cp1252", UTF8_HEADING + "------\n" + "K\xf6ln.B\xe4r".ljust(39) + "x   x               1200 PD\n", [], 1),
    ("a remark word of damage letters", sized("512 P  seen by Bob"), [
        "3:75: error: kordane counts every capital B, P, D, F, L or O behind the size as a damage letter: Bob adds B [damage-in-words]"], 1),
    ("full-width damage letters", sized("1200 \xef\xbc\xb0\xef\xbc\xa4"), [
        "3:65: error: \\xEF\\xBC\\xB0\\xEF\\xBC\\xA4 holds letters that look like the damage letters P and D but are other letters: kordane counts none of them [damage-lookalike]"], 1),
    ("a Cyrillic Er for P", sized("1200 \xd0\xa0D"), [
        "3:65: error: \\xD0\\xA0D holds letters that look like the damage letter P but are other letters: kordane counts only D [damage-lookalike]"], 1),
    ("digits apart by a no-break space, UTF-8", sized("9\xc2\xa0355 P"), [
        "3:60: error: size 9\\xC2\\xA0355 is written in groups of digits apart by no-break spaces: kordane reads it as 9 [size-digit-groups]"], 1),
    ("three digits apart by a no-break space", sized("128\xc2\xa0000 PD"), [
        "3:60: error: size 128\\xC2\\xA0000 is written in groups of digits apart by no-break spaces: kordane reads it as 128 [size-digit-groups]"], 1),
    ("three digits and a group apart by a blank", sized("640 000 PD"), [
        "3:60: error: size 640 000 is written in groups of digits: kordane reads it as 640, "
        "and the groups behind it as part of the damage area [size-digit-groups] [*]"], 1),
    ("digits apart by a narrow no-break space", sized("9\xe2\x80\xaf355 P"), [
        "3:60: error: size 9\\xE2\\x80\\xAF355 is written in groups of digits apart by no-break spaces: kordane reads it as 9 [size-digit-groups]"], 1),
    ("digits apart by a no-break space, cp1252", sized("9\xa0355 P"), [
        "3:60: error: size 9\\xA0355 is written in groups of digits apart by no-break spaces: kordane reads it as 9 [size-digit-groups]"], 1),
    ("damage letters behind a size word's full stop", sized("Varies.PLO"), [
        "3:67: error: damage letters PLO are glued to the size Varies.PLO: kordane reads the size as the word 'varies' and no damage letter from them [damage-glued]"], 1),
    ("damage letters behind a number's full stop", sized("1200.PLO"), [
        "3:65: error: damage letters PLO are glued to the size 1200.PLO: kordane reads the size as 1200 and no damage letter from them [damage-glued]"], 1),
    ("a name the report cuts", HEADER + entry("Quillmarsh.1800.variant_ABCD", "x.........", "1800 P") + "\n" +
     entry("Quillmarsh.1800.variant_ABXY", "x.........", "1800 P") + "\n", [
        "3: warning: the name 'Quillmarsh.1800.variant_ABCD' is longer than 26 characters: kordane's report shows it as 'Quillmarsh.1800.variant_AB' [name-cut]",
        "4: error: kordane's report shows this entry's name as 'Quillmarsh.1800.variant_AB', as it shows the entry at line 3 [names-alike]"], 2),
    ("a name the report cuts behind a blank", HEADER + entry("Abcdefghijklmnopqrstuvwxyz extra", "x.........", "1800 P") + "\n", [
        "3: warning: the name 'Abcdefghijklmnopqrstuvwxyz extra' is longer than 26 characters: kordane's report shows it as 'Abcdefghijklmnopqrstuvwxyz' [name-cut]"], 1),
    ("line ends all lone CRs", "------\r" + AMBER.replace("\n", "\r") + entry("Bad", "x.x.......", "200 PD").ljust(1100) + "\r", [
        "1: error: every line end of the file is a lone CR, as an old Macintosh editor writes them: kordane reads the file as one line of 1170 characters, which begins with the separator, in pieces of up to 1023; 1 piece behind it reads as an entry [cr-line-end]"], 1),
    ("two tab readings", HEADER + "Ivelbrook\t" + " " * 33 + "x       x       770 PO\n", [
        "3:10: error: a tab before the marks reads two ways: with tabs 4 wide the marks stand in columns 4 and 8, with tabs 8 wide in columns 6 and A, and kordane reads them in columns 3 and 7 [tab-before-marks]"], 1),
    ("two tab readings where kordane reads no mark", HEADER + "Quillmarsh.1800.variant_ABCD\t\t   x   x               1200 PD\n", [
        "3: warning: the name 'Quillmarsh.1800.variant_ABCD' is longer than 26 characters: kordane's report shows it as 'Quillmarsh.1800.variant_AB' [name-cut]",
        "3:29: error: a tab before the marks reads two ways: with tabs 4 wide the marks stand in columns 1 and 3, with tabs 8 wide in columns 3 and 5, and kordane reads them in no column [tab-before-marks]",
        "3:54: error: characteristic 8 holds '1': kordane reads it as absent, only a lower-case x is present (and 1 more column) [odd-mark]",
        "3:59: error: size PD begins at position 58, which kordane never reads: kordane reads it as N/A [size-at-58]"], 1),
    ("a tab behind the marks that both widths read alike", HEADER + "Amberwick" + " " * 34 + "x       x   x\t1712 P\n", [
        "3:57: error: a tab counts as one column and is not expanded: the columns behind it are read from other positions [tab-before-marks] [*]",
        "3:58: error: characteristic A holds '1': kordane reads it as absent, only a lower-case x is present [odd-mark]"], 1),
    # Read as meant: bytes of a one-byte code page, absent marks as keepers
    # write them, damage letters apart by commas, full stops or no-break
    # spaces, and sizes with text that says nothing more.
    ("a letter of a one-byte code page", HEADER + entry("Pe\xf1a", "x.........", "512 B") + "\n", [], 1),
    ("absent marks as underscores", HEADER + entry("Under", "x_x_______", "512 B") + "\n", [], 1),
    ("absent marks as cp1252 middle dots and en dashes", HEADER + entry("Dotted", "x\xb7x\x96\xb7\xb7\xb7\xb7\xb7\xb7", "512 B") + "\n", [], 1),
    ("damage letters apart by commas and full stops", sized("1200 P,D B.L PDF."), [], 1),
    ("damage letters behind a no-break space, UTF-8", sized("1200\xc2\xa0PD"), [], 1),
    ("damage letters behind a no-break space, cp1252", sized("1200\xa0PD"), [], 1),
    ("a suffix that says nothing", sized("1200b P"), [
        "3:60: warning: size 1200b is read as 1200: kordane passes over the b behind the digits [size-as-meant]"], 1),
    ("a question mark behind the size", sized("6325? P"), [
        "3:60: warning: size 6325? is read as 6325: kordane passes over the ? behind the digits [size-as-meant]"], 1),
    ("a hyphen for N/A", sized("- P"), [
        "3:60: warning: size - is read as N/A, as the hyphen most likely means [size-as-meant]"], 1),
]

# Lines that kordane reads as meant, the edges of each rule among them.
CLEAN = (
    "Preamble\n-----\nfive hyphens do not end it\n------\n" +
    entry("Edge of 57", "x........", "")[:57] + "\n" +
    padded(1022) + "\n" +
    entry("Words", "x?.- x....", "Overwrites P") + "\n" +
    entry("Sizes", "x.........", "2147483647 Overlays, PO") + "\n" +
    entry("Zeros", "x.........", "0000000120 BPDFLO") + "\n" +
    "\n" +
    entry("N/A", "..........", "N/A") + "\n" +
    entry("Kinds", "?.........", "Spawning Companion Varies") + "\n" +
    entry("Lower", "x.........", "Companion") + "\n" +
    entry("Unsized", "x.........", "  ") + "\n" +
    entry("Wordy", "x.........", "640 P boot sector and top of file") + "\n" +
    TABBED[:59] + "\t" + TABBED[59:] +
    "\n\nEnd of list: kept by hand, last changed in the winter\n\x1a")
CLEAN_ENTRIES = 11
LAST_58 = HEADER + AMBER + entry("Last", "x.........", "")[:58]

FAULTY_FINDINGS = """\
faulty.txt:7:44: error: characteristic 3 holds 'X': kordane reads it as absent, only a lower-case x is present [odd-mark]
faulty.txt:8:60: error: size 1,024 is written in groups of digits: kordane reads it as 1 [size-digit-groups] [*]
faulty.txt:9:60: warning: size Overwrltes is read as the word 'overwrite', with one letter forgiven [size-word-forgiven]
faulty.txt:10:60: error: size 4294967296 is above 2147483647: kordane reads it as 0 [size-out-of-range]
faulty.txt:11:60: error: size Unknwn is no size word: kordane reads it as N/A [size-word-unknown]
faulty.txt:12:64: error: 'p' is not a damage letter, only capitals count [damage-lower-case] [*]
faulty.txt:13:7: error: a UTF-8 letter before the marks moves them 1 position right, between the columns: kordane reads columns 3 and 7 as absent [utf8-before-marks] [*]
faulty.txt:14:10: error: a tab before the marks reads two ways: with tabs 4 wide the marks stand in columns 4 and 8, with tabs 8 wide in columns 6 and A, and kordane reads them in columns 3 and 7 [tab-before-marks]
faulty.txt:15:49: error: a CR not followed by a line feed is dropped: the characters behind it move one column to the left [stray-cr] [*]
faulty.txt:15:53: error: characteristic 7 holds '3': kordane reads it as absent, only a lower-case x is present (and 1 more column) [odd-mark]
faulty.txt:16: error: 56 characters before the line end, an entry needs 57: kordane passes over this line [short-line]
faulty.txt:19: error: an empty line since the one at line 17: a query that lists none of the 1 entry line between them (line 18) stops here and never reads the 4 entry lines below [empty-line-stop] [*]
faulty.txt:21: error: an empty line since the one at line 19: a query that lists none of the 1 entry line between them (line 20) stops here and never reads the 3 entry lines below [empty-line-stop]
faulty.txt:22: error: two empty lines with no entry line between them end the list for every query: kordane never reads the 3 entry lines below [list-end-early]
faulty.txt:24: error: 1334 characters before the line end: kordane reads the line as 2 pieces of up to 1023, each judged as a line of its own; piece 2 reads as an entry [long-line]
faulty.txt:27: error: behind the list's end at line 26: kordane never reads this line [behind-list-end]
faulty.txt:29:1: error: a Ctrl-Z ends the data: kordane never reads the 24 bytes behind it (to line 29) [ctrl-z-early]
"""


def run(binary, args, files=None, setup=None, stdin=b"", environment=None, stdout=None):
    """Runs binary with args in a fresh directory holding files (name to
    bytes), with stdin as its standard input and environment added to its
    own. stdout, when given, is an open file that receives standard output
    instead of a pipe. Gives (stdout, stderr, status)."""
    with tempfile.TemporaryDirectory() as directory:
        for name, data in (files or {}).items():
            with open(os.path.join(directory, name), "wb") as out:
                out.write(data)
        if setup is not None:
            setup(directory)
        done = run_process(Options.runner + [binary] + args, cwd=directory, input=stdin,
                           stdout=stdout or subprocess.PIPE, stderr=subprocess.PIPE,
                           env=dict(os.environ, **(environment or {})),
                           timeout=TIMEOUT_SECONDS)
        return done.stdout or b"", done.stderr, done.returncode


def as_written(data):
    """Output of an earlier run as the tables write it, with line feeds."""
    return data.replace(b"\r\n", b"\n") if Options.crlf else data


def summary(name, entries, findings, mendable=0):
    mended = ", %d can be mended with --fix" % mendable if mendable else ""
    return "%s: %d entry line%s read, %d finding%s%s\n" % (
        name, entries, "" if entries == 1 else "s", findings, "" if findings == 1 else "s", mended)


def crlf(text):
    return text.replace("\n", "\r\n")


def finding_cases(tally, check):
    """Each faulty list in both line-end forms; a Ctrl-Z case counts the
    bytes behind it, which the CRs change, so it runs with line feeds only."""
    for label, text, findings, entries in CASES:
        forms = [("", text)] if "\x1a" in text else [("", text), (", CR LF", crlf(text))]
        out = "".join("kordane.txt:" + finding + "\n" for finding in findings)
        err = summary("kordane.txt", entries, len(findings),
                      sum(finding.endswith(" [*]") for finding in findings))
        for suffix, form in forms:
            data = form.encode("latin-1")
            tally.check(label + suffix, [], out, err, 1 if findings else 0,
                        in_parallel(run, check, [], {"kordane.txt": data}), data)


def clean_cases(tally, check):
    for label, text, entries in [("clean list", CLEAN, CLEAN_ENTRIES),
                                 ("clean list, CR LF", crlf(CLEAN), CLEAN_ENTRIES),
                                 ("last line of 58", LAST_58, 2)]:
        data = text.encode("latin-1")
        tally.check(label, [], "", summary("kordane.txt", entries, 0), 0,
                    in_parallel(run, check, [], {"kordane.txt": data}), data)
    for name, out, err, status in [
        ("kordane.txt", "", summary("kordane.txt", 50, 0), 0),
        ("faulty.txt", FAULTY_FINDINGS, summary("faulty.txt", 12, 17, 5), 1),
    ]:
        with open(os.path.join(SOURCE_DIR, "examples", name), "rb") as sample:
            data = sample.read()
        tally.check("examples/" + name, [name], out, err, status,
                    in_parallel(run, check, [name], {name: data}))


def held_findings_case(tally, check):
    """The findings behind a stop wait in 64 KiB until its answer is known:
    filled to the last byte, the stop still gets its [*]."""
    short = "Short".ljust(51) + "0\n"
    stop = ("kordane.txt:6: error: an empty line since the one at line 4: a query that lists none "
            "of the 1 entry line between them (line 5) stops here and never reads the 1 entry "
            "line below [empty-line-stop] [*]\n")

    def short_finding(line):
        return ("kordane.txt:%d: error: 52 characters before the line end, an entry needs 57: "
                "kordane passes over this line [short-line]\n" % line)

    # Notes first, so that enough of the short lines' numbers have one digit
    # more for the held text (and the line end of the stop's own) to fill
    # 65,536 bytes exactly.
    for notes in range(1000):
        count, held = 0, 1
        while held < 65536:
            held += len(short_finding(7 + notes + count))
            count += 1
        if held == 65536:
            break
    text = HEADER + AMBER + "\n" + NOTED + "\n" + "Heading\n" * notes + short * count + AMBER
    findings = stop + "".join(short_finding(7 + notes + number) for number in range(count))
    data = text.encode("latin-1")
    tally.check("a stop behind which 64 KiB of findings wait", [], findings,
                summary("kordane.txt", 3, count + 1, 1), 1,
                in_parallel(run, check, [], {"kordane.txt": data}), data)


def file_cases(tally, check):
    """Several files in one call: each checked in turn under its own name,
    the worst status wins, and a file that cannot be opened stops nothing."""
    one = (HEADER + AMBER + QUILL).encode("latin-1")
    clean = (HEADER + AMBER + AMBER).encode("latin-1")
    files = {"one.txt": one, "clean.txt": clean}
    short = "one.txt:4: error: 48 characters before the line end, an entry needs 57: kordane " \
            "passes over this line [short-line]\n"
    make_directory = lambda directory: os.mkdir(os.path.join(directory, "dir.txt"))
    for label, args, out, err, status in [
        ("two clean files", ["clean.txt", "clean.txt"], "",
         2 * summary("clean.txt", 2, 0), 0),
        ("a finding, then a clean file", ["one.txt", "clean.txt"], short,
         summary("one.txt", 1, 1) + summary("clean.txt", 2, 0), 1),
        ("missing and directory among them", ["one.txt", "missing.txt", "clean.txt", "dir.txt"],
         short, summary("one.txt", 1, 1) + "kordane-check: cannot open 'missing.txt': No such file or directory\n" +
         summary("clean.txt", 2, 0) + "kordane-check: cannot open 'dir.txt': Is a directory\n", 2),
    ]:
        tally.check(label, args, out, err, status,
                    in_parallel(run, check, args, files, make_directory))
    tally.check("no kordane.txt", [], "", "kordane-check: cannot open 'kordane.txt': No such file or directory\n", 2,
                run(check, []))


def option_cases(tally, check):
    """The options, wherever they stand before a `--`, and their errors."""
    files = {"kordane.txt": (HEADER + "short entry".ljust(39) + "x\n" + sized("Overwrltes")[
        len(HEADER):]).encode("latin-1"), "-q": (HEADER + AMBER).encode("latin-1")}
    short = ("kordane.txt:3: error: 40 characters before the line end, an entry needs 57: "
             "kordane passes over this line [short-line]\n")
    forgiven = ("kordane.txt:4:60: warning: size Overwrltes is read as the word 'overwrite', "
                "with one letter forgiven [size-word-forgiven]\n")
    both = summary("kordane.txt", 1, 2)
    explained = ("size-word-forgiven (warning)\nA size word read with one letter forgiven.\n"
                 "For example: Overwrltes, read as overwrite.\nInstead: the size word as spelled.\n")
    version = "kordane-check %s\n" % project_version()
    for args, out, err, status in [
        (["-h"], USAGE, "", 0),
        (["kordane.txt", "--help"], USAGE, "", 0),
        (["--version"], version, "", 0),
        ([], short + forgiven, both, 1),
        (["-q"], short + forgiven, "", 1),
        (["kordane.txt", "-q"], short + forgiven, "", 1),
        (["--severity=error"], short, summary("kordane.txt", 1, 1), 1),
        (["--severity", "warning"], short + forgiven, both, 1),
        (["--ignore=short-line"], forgiven, summary("kordane.txt", 1, 1), 1),
        (["--ignore", "size-word-forgiven,short-line"], "", summary("kordane.txt", 1, 0), 0),
        (["--ignore=short-line", "--severity=error"], "", summary("kordane.txt", 1, 0), 0),
        (["--", "-q"], "", summary("-q", 1, 0), 0),
        (["--select=short-line"], short, summary("kordane.txt", 1, 1), 1),
        (["--select", "size-word-forgiven,short-line", "--ignore=short-line"], forgiven,
         summary("kordane.txt", 1, 1), 1),
        (["--select=odd-mark"], "", summary("kordane.txt", 1, 0), 0),
        (["--exit-zero"], short + forgiven, both, 0),
        (["--exit-zero", "kordane.txt", "missing.txt"], short + forgiven, both +
         "kordane-check: cannot open 'missing.txt': No such file or directory\n", 2),
        (["--color=always", "--severity=error"], short.replace(" error:", " \033[1;31merror\033[0m:")
         .replace("[short-line]", "[\033[2mshort-line\033[0m]"), summary("kordane.txt", 1, 1), 1),
        (["--color=always", "--select=size-word-forgiven"], forgiven.replace(
            " warning:", " \033[1;35mwarning\033[0m:").replace(
            "[size-word-forgiven]", "[\033[2msize-word-forgiven\033[0m]"),
         summary("kordane.txt", 1, 1), 1),
        (["--explain", "size-word-forgiven"], explained, "", 0),
        (["--explain=size-word-forgiven", "kordane.txt"], explained, "", 0),
        (["--explain", "shifted"], "", "kordane-check: unknown finding name 'shifted'\n" + USAGE, 2),
        (["--ignore=short-line,"], "", "kordane-check: unknown finding name ''\n" + USAGE, 2),
        (["--select=shifted"], "", "kordane-check: unknown finding name 'shifted'\n" + USAGE, 2),
        (["--exit-zero", "-f", "yaml"], "", "kordane-check: unknown output format 'yaml'\n" + USAGE,
         2),
        (["-fgcc"], "", "kordane-check: unknown output format 'gcc'\n" + USAGE, 2),
        (["--color=sometimes"], "", "kordane-check: unknown color 'sometimes'\n" + USAGE, 2),
        (["--severity=note"], "", "kordane-check: unknown severity 'note'\n" + USAGE, 2),
        (["--ignore"], "", "kordane-check: missing value for '--ignore'\n" + USAGE, 2),
        (["kordane.txt", "-x"], "", "kordane-check: unknown option '-x'\n" + USAGE, 2),
        (["--ignored=short-line"], "",
         "kordane-check: unknown option '--ignored=short-line'\n" + USAGE, 2),
    ]:
        tally.check("options " + " ".join(args), args, out, err, status,
                    in_parallel(run, check, args, files))


def project_version():
    with open(os.path.join(SOURCE_DIR, "CMakeLists.txt")) as cmake:
        return re.search(r"VERSION (\d+\.\d+\.\d+)", cmake.read()).group(1)


# Headings and notes among the entries, which kordane passes over as their
# writer meant: no mark in the columns' places and no size behind them.
QUIET_LINES = [
    ("a heading", "Boot sector viruses:"),
    ("hyphens around words", "-- file infectors --"),
    ("56 blanks", " " * 56),
    ("a note", "The entries below came in the spring"),
    ("a rule of equal signs", "=" * 56),
    ("a dotted rule", ". " * 28),
]


def quiet_cases(tally, check):
    for label, line in QUIET_LINES:
        text = HEADER + AMBER + line + "\n" + NOTED
        for suffix, form in [("", text), (", CR LF", crlf(text))]:
            data = form.encode("latin-1")
            tally.check("no finding: " + label + suffix, [], "", summary("kordane.txt", 2, 0), 0,
                        in_parallel(run, check, [], {"kordane.txt": data}), data)


def several_files_cases(tally, check):
    """Each file's findings are those of the file checked alone, whatever
    file came before it: nothing of a Ctrl-Z, an end of the list, a long
    line or a preamble carries over."""
    texts = {
        "ctrl-z.txt": HEADER + AMBER + "\x1a" + AMBER,
        "ended.txt": HEADER + AMBER + "\n\n" + QUILL,
        "preamble.txt": "Preamble only\n",
        "long.txt": HEADER + padded(2110),
        "cr.txt": HEADER + AMBER[:20] + "\r" + AMBER[20:],
        "stops.txt": HEADER + AMBER + "\n" + NOTED + "\n" + AMBER,
        "nul.txt": HEADER + AMBER[:30] + "\0" + AMBER[30:],
    }
    files = {name: text.encode("latin-1") for name, text in texts.items()}
    started = {name: in_parallel(run, check, [name], {name: data}) for name, data in files.items()}
    alone = {name: [as_written(stream) if isinstance(stream, bytes) else stream
                    for stream in done.result()]
             for name, done in started.items()}
    for first in files:
        for second in files:
            out = alone[first][0] + alone[second][0]
            err = alone[first][1] + alone[second][1]
            status = max(alone[first][2], alone[second][2])
            tally.check("%s, then %s" % (first, second), [first, second], out.decode("latin-1"),
                        err.decode("latin-1"), status,
                        in_parallel(run, check, [first, second], files))


def input_cases(tally, check):
    """Standard input for `-`, and the same findings as from the file."""
    data = (HEADER + QUILL + AMBER).encode("latin-1")
    out, err, status = run(check, ["kordane.txt"], {"kordane.txt": data})
    out, err = as_written(out), as_written(err)
    expected = out.decode().replace("kordane.txt:", "-:")
    tally.check("standard input", ["-"], expected, err.decode().replace("kordane.txt:", "-:"),
                status, run(check, ["-"], stdin=data), data)
    tally.check("standard input among files", ["kordane.txt", "-"], out.decode() + expected,
                err.decode() + err.decode().replace("kordane.txt:", "-:"), status,
                run(check, ["kordane.txt", "-"], {"kordane.txt": data}, stdin=data), data)


def failure_cases(tally, check, fail_read):
    """Findings that cannot be written, and reads that fail: status 2, the
    reason, and no finding that the failed read made up."""
    faulty = os.path.join(SOURCE_DIR, "examples", "faulty.txt")
    with open(faulty, "rb") as sample:
        data = sample.read()
    files = {"kordane.txt": data}
    with open(os.devnull if os.name == "nt" else "/dev/full", "wb") as full:
        _, err, status = run(check, [], files, stdout=full)
    # No summary claims findings that were lost.
    tally.check("findings to /dev/full", [], "", "kordane-check: cannot write the findings\n", 2,
                (b"", err, status), data)
    if Options.runner and "wine" in Options.runner[0]:
        return
    failed = "kordane-check: cannot read 'kordane.txt': Input/output error\n"
    link = lambda directory: os.symlink("/proc/self/mem", os.path.join(directory, "kordane.txt"))
    tally.check("a list that cannot be read", [], "", failed, 2, run(check, [], setup=link))
    # Where the spool of standard input cannot be made, the run fails; a
    # runner such as valgrind needs the temporary directory itself.
    if not Options.runner:
        _, err, status = run(check, ["-"], stdin=data, environment={"TMPDIR": "/nonexistent/x"})
        tally.expect("standard input with no temporary directory", status == 2 and err,
                     "status %d, %r" % (status, err))
    if fail_read is None:
        return
    environment = {"LD_PRELOAD": fail_read, "KORDANE_FAIL_READ_AFTER": "0"}
    tally.check("a read that fails during --diff", ["--diff"], "", failed, 2,
                run(check, ["--diff"], files, environment=environment), data)
    whole = run(check, [], files)[0].decode("latin-1").splitlines(keepends=True)
    # Within the first pass, within the reader's second, within the stored bytes.
    for limit in [40, len(data) + 100, 2 * len(data) + 1200]:
        environment = {"LD_PRELOAD": fail_read, "KORDANE_FAIL_READ_AFTER": str(limit)}
        out, err, status = run(check, [], files, environment=environment)
        made_up = [line for line in out.decode("latin-1").splitlines(keepends=True)
                   if line not in whole]
        tally.check("a read that fails after %d bytes" % limit, [], "", failed, 2,
                    ("".join(made_up).encode("latin-1"), err, status), data)


# ------------------------------------------------- agreement with kordane

def generated_list(rng):
    """A list whose entries all have column A as "x" or absent, never "?",
    so that `+a` and `-a` together list each entry kordane reads exactly
    once. It holds at most one empty line and, perhaps, two in a row, so
    that both queries stop at the same place."""
    lines = ["Generated list\n", "------\n"]
    empty_left = 1
    for _ in range(rng.randint(0, 40)):
        kind = rng.random()
        marks = "".join(rng.choice("x. X-") for _ in range(10))
        line = entry("E%d" % len(lines), marks, rng.choice(["512 B", "Overwrites", "1,0 p", ""]))
        if kind < 0.1:
            line = line[:rng.randint(1, 70)]
        elif kind < 0.15:
            line = padded(rng.choice([1100, 1500, 2100, 2500, 3000]))
        elif kind < 0.2:
            at = rng.randint(0, len(line))
            line = line[:at] + rng.choice(["\0", "\r", "\t", "\xe9"]) + line[at:]
        elif kind < 0.25 and empty_left > 0:
            line, empty_left = "", 0
        elif kind < 0.27:
            line = "\n"
        lines.append(line + "\n")
    text = "".join(lines)
    if rng.random() < 0.2:
        at = rng.randint(0, len(text))
        text = text[:at] + "\x1a" + text[at:]
    if rng.random() < 0.5:
        text = text.replace("\n", "\r\n")
    return text.encode("latin-1")


def kordane_matches(kordane, word, data):
    out, _, _ = run(kordane, [word, "nl"], {"kordane.txt": data})
    found = re.search(rb"Total of (\d+) match", out)
    return int(found.group(1))


def entry_lines_counted(check, data):
    """What the check says of the list's entry lines, as the three results."""
    _, err, _ = run(check, [], {"kordane.txt": data})
    counted = re.search(rb"(\d+) entry lines? read", err)
    actual = ("%s entry lines read" % counted.group(1).decode()) if counted else err.decode()
    return actual.encode(), b"", 0


def agreement_cases(tally, check, kordane):
    rng = random.Random(12)
    started = []
    for _ in range(40):
        data = generated_list(rng)
        started.append((data, [in_parallel(kordane_matches, kordane, word, data)
                               for word in ["+a", "-a"]],
                        in_parallel(entry_lines_counted, check, data)))
    for number, (data, matches, counted) in enumerate(started):
        expected = "%d entry lines read" % sum(match.result() for match in matches)
        tally.check("generated list %d" % number, [], expected, "", 0, counted, data)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("check")
    parser.add_argument("kordane")
    add_common_arguments(parser)
    parser.add_argument("--fail-read", help="the library that makes reads fail part way")
    parsed = parser.parse_args()
    check, kordane = os.path.abspath(parsed.check), os.path.abspath(parsed.kordane)
    Options.binary = check
    take_common_arguments(parsed)
    tally = Tally()
    finding_cases(tally, check)
    clean_cases(tally, check)
    quiet_cases(tally, check)
    held_findings_case(tally, check)
    file_cases(tally, check)
    several_files_cases(tally, check)
    input_cases(tally, check)
    failure_cases(tally, check, parsed.fail_read and os.path.abspath(parsed.fail_read))
    option_cases(tally, check)
    agreement_cases(tally, check, kordane)
    return tally.finish()


if __name__ == "__main__":
    sys.exit(main())
