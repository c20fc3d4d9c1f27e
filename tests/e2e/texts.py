"""The program's own texts, as they stand, and the pieces of a report and
of the usage screen built from them: shared by the end-to-end scripts."""

BANNER = "KORDANE V1.2.1\n\n"
OPTIONS = "Program options:\n"
SEPARATOR = "-" * 73 + "\n"
MISSING = ("Cannot file virus list 'kordane.txt'\n"
           "Please copy this file into the appropriate directory.\n")
PROMPT = "press any key to continue"
CANNOT_WRITE = "Cannot write report\n"
CANNOT_READ = "Cannot read virus list 'kordane.txt'\n"

DAMAGE_ROWS = [
    "B - Corrupts or overwrites the boot sector",
    "P - Corrupts program or overlay files",
    "D - Corrupts data files",
    "F - Formats or overwrites all/part of disk",
    "L - Directly or indirectly corrupts file linkage",
    "O - Affects system run-time operation",
]
CHARACTERISTIC_ROWS = [
    "1 - Virus Uses STEALTH Techniques",
    "2 - Virus Uses Self-Encryption",
    "3 - Virus Installs Self in Memory",
    "4 - Infects COMMAND.COM",
    "5 - Infects COM files",
    "6 - Infects EXE Files",
    "7 - Infects Overlay Files",
    "8 - Infects Floppy Diskette Boot",
    "9 - Infects Fixed Disk Boot Sector",
    "A - Infects Fixed Disk Partition Table (MBR)",
]


def rows(texts):
    return "".join("\t%s\n" % text for text in texts)


LEGEND = ("\n" + SEPARATOR + "Legend:\n" + rows(DAMAGE_ROWS) + "\n" +
          rows(CHARACTERISTIC_ROWS))

USAGE_HEAD = ("Usage:\n\tkordane [+|- BPDFLO123456789A] [-s<Size_code> [Size]] [nl]\n\n"
              "          '+' for the characterisic to be true\n"
              "          '-' for the characterisic to be false\n\n"
              "Options:\n" + rows(DAMAGE_ROWS) + rows(CHARACTERISTIC_ROWS[:9]))
USAGE_TAIL = (rows(CHARACTERISTIC_ROWS[9:]) +
              "\nSize codes:\n"
              "\t-s<code><size>, where code = logical operator { lt, le, eq, ge, gt }\n"
              "\t\t\t      size = comparison length\n"
              "\t-so = show only overwriting viruses\n"
              "\t-sv = show only varied length viruses\n"
              "\t-ss = show only spawning viruses\n"
              "\nParameters:\n\tnl = do not display an option legend\n\n"
              "\n\nFor example: type 'kordane -slt1000 +2' to display viruses\n"
              "\t     that are less than 1000 bytes and use self-encryption\n")
USAGE = USAGE_HEAD + USAGE_TAIL
# Off a terminal nobody waits at the pause, so no prompt is written.
USAGE_ERR = ""


def size_line(operator, number):
    return "\t+s - Match virus size %s %s bytes\n" % (operator, number)


def flag_line(sign, row):
    return "\t%s%s - %s\n" % (sign, row, "true" if sign == "+" else "false")


def total(matches):
    return "\nTotal of %d match%s found\n" % (matches, "" if matches == 1 else "es")


def report(echo, records, matches, legend=True):
    return BANNER + OPTIONS + echo + SEPARATOR + "".join(records) + total(matches) + (
        LEGEND if legend else "")


def usage_screen(echo, message):
    """stdout and stderr of a usage screen reached after the option echo."""
    return BANNER + OPTIONS + echo + USAGE, message + USAGE_ERR
