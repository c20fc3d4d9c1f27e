"""kordane-check under the faults of a shared machine: other writers that
change the list while --fix mends it, a directory on its path swapped for
a link, hard links, another user's run on a group's list, extended
attributes, signals, a reader that goes away, closed standard descriptors
and files that are no list. Each case runs in a directory of its own with
a temporary directory of its own, and checks the list's bytes afterwards,
that nothing is left beside it or among the temporary files, the status
and the message.

Another writer acts while the mend is stopped part way: the case waits
until the program's offset in the list, as /proc/PID/fdinfo shows it, has
passed a quarter of the list, stops it with SIGSTOP, acts, and continues
it. The cases that need another user or a mount run as root and are
skipped with a message elsewhere.

Usage: fault_e2e.py CHECK_BINARY KORDANE_BINARY"""

import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from harness import Options, Tally  # noqa: E402

TIMEOUT_SECONDS = 120
IS_ROOT = os.geteuid() == 0
HEADER = b"Preamble\n------ separator\n"


def entry(number, size):
    return ("Entry%07d" % number).ljust(39).encode() + b"x . . . . . . . . . " + size + b" P\n"


def big_list(size_word, count=400000):
    """A list of about 30 MB whose every entry --fix mends (or, with a plain
    size, none): large enough to be caught part way."""
    return HEADER + b"".join(entry(number, size_word) for number in range(count))


FAULTY = big_list(b"1,024")
MENDED = big_list(b"1024")
# Another writer's list: the same size as the faulty one, other bytes.
OTHER = FAULTY.replace(b"Entry", b"Other")
SMALL_FAULTY = HEADER + entry(1, b"1,024")
SMALL_MENDED = HEADER + entry(1, b"1024")
CHANGED = "kordane-check: 'kordane.txt' changed while it was being mended: left as the other " \
    "writer left it\n"


class Case:
    """A fresh directory holding the list, and a fresh TMPDIR."""

    def __init__(self, data=FAULTY, name="kordane.txt"):
        self.root = tempfile.mkdtemp(prefix="kordane-fault-")
        os.chmod(self.root, 0o755)
        self.directory = os.path.join(self.root, "list")
        self.temporary = os.path.join(self.root, "tmp")
        os.mkdir(self.directory)
        os.mkdir(self.temporary)
        self.path = os.path.join(self.directory, name)
        if data is not None:
            with open(self.path, "wb") as out:
                out.write(data)

    def environment(self, **extra):
        environment = dict(os.environ, TMPDIR=self.temporary, LC_ALL="C")
        environment.update(extra)
        return environment

    def start(self, words, stdin=subprocess.DEVNULL, **options):
        return subprocess.Popen(words, cwd=self.directory, stdin=stdin, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, env=self.environment(), **options)

    def run(self, words, stdin=subprocess.DEVNULL, **options):
        done = subprocess.run(words, cwd=self.directory, stdin=stdin, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, env=self.environment(),
                              timeout=TIMEOUT_SECONDS, **options)
        return done.stdout, done.stderr, done.returncode

    def bytes(self, path=None):
        with open(path or self.path, "rb") as kept:
            return kept.read()

    def left_over(self, expected=("kordane.txt",)):
        """What stands beside the list, or among the temporary files, that
        should not."""
        extra = sorted(set(os.listdir(self.directory)) - set(expected))
        return extra + sorted(os.listdir(self.temporary))

    def close(self):
        shutil.rmtree(self.root, ignore_errors=True)


def list_offset(pid, path):
    """The furthest offset of the program's descriptors open on `path`."""
    furthest = -1
    try:
        descriptors = os.listdir("/proc/%d/fd" % pid)
    except FileNotFoundError:
        return None
    for fd in descriptors:
        try:
            if os.readlink("/proc/%d/fd/%s" % (pid, fd)) != path:
                continue
            with open("/proc/%d/fdinfo/%s" % (pid, fd)) as info:
                furthest = max(furthest, int(info.readline().split()[1]))
        except (FileNotFoundError, ProcessLookupError):
            return None
    return furthest


def stop_part_way(process, path, size):
    """Stops the program once it has read a quarter of the list; False when
    it ended first or had read it all."""
    while process.poll() is None:
        offset = list_offset(process.pid, path)
        if offset is not None and offset >= size // 4:
            os.kill(process.pid, signal.SIGSTOP)
            os.waitid(os.P_PID, process.pid, os.WSTOPPED | os.WNOWAIT)
            return list_offset(process.pid, path) < size
    return False


def mend_while(tally, check, label, act, expect=OTHER, keep=("kordane.txt",)):
    """Runs --fix on the big list, stops it part way, calls act(case) and
    lets it go on; then the list is `expect`, nothing but `keep` stands
    beside it, and the mend was refused as changed meanwhile."""
    case = Case()
    try:
        process = case.start([check, "--fix", "-q", "kordane.txt"])
        caught = stop_part_way(process, os.path.realpath(case.path), len(FAULTY))
        if caught:
            act(case)
        os.kill(process.pid, signal.SIGCONT)
        out, err = process.communicate(timeout=TIMEOUT_SECONDS)
        if not tally.expect(label + ": caught part way", caught):
            return
        tally.check(label, ["--fix"], "", CHANGED, 2, (out[:200], err, process.returncode))
        wanted = expect
        tally.expect(label + ": the list afterwards", case.bytes() == wanted,
                     "%d bytes" % len(case.bytes()))
        tally.expect(label + ": nothing left", case.left_over(keep) == [],
                     repr(case.left_over(keep)))
    finally:
        case.close()


def write_over(case, data, mode):
    with open(case.path, mode) as out:
        out.write(data)


def save_by_rename(case):
    """An editor's safe save: a new file beside the list renamed over it."""
    with open(case.path + ".new", "wb") as out:
        out.write(OTHER)
    os.rename(case.path + ".new", case.path)


def other_writer_cases(tally, check):
    mend_while(tally, check, "dd conv=notrunc writes another list over it", lambda case:
               subprocess.run(["dd", "if=/dev/stdin", "of=" + case.path, "conv=notrunc",
                               "status=none"], input=OTHER, check=True))
    mend_while(tally, check, "cp writes another list into it",
               lambda case: write_over(case, OTHER[:len(OTHER) // 2], "wb"),
               expect=OTHER[:len(OTHER) // 2])
    mend_while(tally, check, "an editor saves by write and rename", save_by_rename)
    mend_while(tally, check, "a line appended", lambda case: write_over(case, entry(9, b"512"), "ab"),
               expect=FAULTY + entry(9, b"512"))
    # A second --fix that ends first wins, and the first one leaves its work.
    mend_while(tally, check, "a second --fix done meanwhile",
               lambda case: subprocess.run([check, "--fix", "-q", case.path],
                                           stdout=subprocess.DEVNULL, env=case.environment(),
                                           timeout=TIMEOUT_SECONDS), expect=MENDED)
    mend_while(tally, check, "a hard link made", lambda case: os.link(case.path, case.path + ".2"),
               expect=FAULTY, keep=("kordane.txt", "kordane.txt.2"))


def swap_directory(case):
    """The list's directory renamed away and a link to another in its place."""
    os.rename(case.directory, case.directory + ".old")
    os.symlink(os.path.join(case.root, "victim"), case.directory)


def link_cases(tally, check):
    # The rename goes into the directory the list was found in, whatever
    # stands under its name by then; the file the link leads to keeps its
    # bytes, and the findings left are those of the list mended.
    case = Case()
    try:
        os.mkdir(os.path.join(case.root, "victim"))
        with open(os.path.join(case.root, "victim", "kordane.txt"), "wb") as out:
            out.write(SMALL_FAULTY)
        process = subprocess.Popen([check, "--fix", os.path.join("list", "kordane.txt")],
                                   cwd=case.root, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, env=case.environment())
        caught = stop_part_way(process, case.path, len(FAULTY))
        if caught:
            swap_directory(case)
        os.kill(process.pid, signal.SIGCONT)
        out, err = process.communicate(timeout=TIMEOUT_SECONDS)
        if tally.expect("the directory swapped for a link: caught part way", caught):
            tally.check("the directory swapped for a link", ["--fix"], "",
                        "list/kordane.txt: 400000 entry lines read, 400000 lines mended, 0 findings left\n", 0,
                        (out, err, process.returncode))
            tally.expect("the directory swapped for a link: the file it leads to stays",
                         case.bytes(os.path.join(case.root, "victim", "kordane.txt")) ==
                         SMALL_FAULTY)
            moved = os.path.join(case.directory + ".old", "kordane.txt")
            tally.expect("the directory swapped for a link: the list is mended where it was",
                         case.bytes(moved) == MENDED)
            tally.expect("the directory swapped for a link: nothing left",
                         sorted(os.listdir(case.directory + ".old")) == ["kordane.txt"] and
                         os.listdir(case.temporary) == [])
    finally:
        case.close()

    # A link named on the command line is followed once, at the start.
    case = Case(SMALL_FAULTY, "real.txt")
    try:
        os.symlink("real.txt", os.path.join(case.directory, "kordane.txt"))
        got = case.run([check, "--fix", "-q"])
        tally.check("a link named is followed", ["--fix", "-q"], "", "", 0, got)
        tally.expect("a link named is followed: its target mended, the link kept",
                     case.bytes(os.path.join(case.directory, "real.txt")) == SMALL_MENDED and
                     os.path.islink(os.path.join(case.directory, "kordane.txt")))
    finally:
        case.close()

    # A list with two names would be parted by a new file under one of them.
    case = Case(SMALL_FAULTY)
    try:
        os.link(case.path, os.path.join(case.directory, "b.txt"))
        got = case.run([check, "--fix", "kordane.txt"])
        tally.check("a list with two names", ["--fix"], "",
                    "kordane-check: 'kordane.txt' has 2 names, which a mend would part: "
                    "not mended\n", 2, got)
        tally.expect("a list with two names: both keep their bytes and their link",
                     case.bytes() == SMALL_FAULTY and os.stat(case.path).st_nlink == 2 and
                     case.left_over(("kordane.txt", "b.txt")) == [])
        got = case.run([check, "--diff", "kordane.txt"])
        tally.expect("a list with two names: --diff still shows the mend", got[2] == 1)
    finally:
        case.close()


def run_as_nobody(case, words, groups):
    return case.run(["setpriv", "--reuid=nobody", "--regid=nogroup", "--groups=" + groups,
                     "--"] + words)


def owner_cases(tally, check):
    if not IS_ROOT:
        print("skipped: the cases of another user's run need root (setpriv)")
        return
    # A member of the list's group mends it: the group keeps it, and the
    # new file is the member's own, as an editor's save leaves it.
    case = Case(SMALL_FAULTY)
    try:
        os.chmod(case.directory, 0o777)
        os.chmod(case.temporary, 0o777)
        os.chown(case.path, 0, 100)
        os.chmod(case.path, 0o664)
        got = run_as_nobody(case, [check, "--fix", "-q", "kordane.txt"], "users")
        after = os.stat(case.path)
        tally.check("a member of the list's group mends it", ["--fix", "-q"], "", "", 0, got)
        tally.expect("a member of the list's group mends it: group and mode kept",
                     (after.st_uid, after.st_gid, stat.S_IMODE(after.st_mode)) ==
                     (65534, 100, 0o664) and case.bytes() == SMALL_MENDED,
                     "uid %d gid %d mode %o" % (after.st_uid, after.st_gid, after.st_mode))
        # A directory that may be written and passed but not read.
        os.chown(case.path, 65534, 65534)
        os.chmod(case.directory, 0o333)
        write_over(case, SMALL_FAULTY, "wb")
        got = run_as_nobody(case, [check, "--fix", "-q", case.path], "users")
        os.chmod(case.directory, 0o777)
        tally.check("a directory that cannot be read", ["--fix", "-q"], "", "", 0, got)
        tally.expect("a directory that cannot be read: the list mended, nothing left",
                     case.bytes() == SMALL_MENDED and case.left_over() == [])
        # One who may not write the list does not replace it, though he may
        # write the directory.
        os.chmod(case.path, 0o644)
        os.chown(case.path, 0, 0)
        write_over(case, SMALL_FAULTY, "wb")
        got = run_as_nobody(case, [check, "--fix", "-q", "kordane.txt"], "users")
        tally.check("one who may not write the list", ["--fix", "-q"], "",
                    "kordane-check: cannot write 'kordane.txt': Permission denied\n", 2, got)
        tally.expect("one who may not write the list: it stays",
                     case.bytes() == SMALL_FAULTY and case.left_over() == [])
        # An attribute that only root may set cannot be kept by another
        # user's new file: the list is not replaced without it.
        os.chmod(case.path, 0o666)
        os.setxattr(case.path, "security.kordane", b"kept")
        got = run_as_nobody(case, [check, "--fix", "-q", "kordane.txt"], "users")
        tally.check("an attribute the user cannot give", ["--fix", "-q"], "",
                    "kordane-check: the extended attributes of 'kordane.txt' cannot be kept in a "
                    "new file: not mended\n", 2, got)
        tally.expect("an attribute the user cannot give: the list stays with it",
                     case.bytes() == SMALL_FAULTY and case.left_over() == [] and
                     os.getxattr(case.path, "security.kordane") == b"kept")
    finally:
        case.close()


def attribute_cases(tally, check):
    case = Case(SMALL_FAULTY)
    try:
        try:
            os.setxattr(case.path, "user.kordane.note", b"kept")
        except OSError as error:
            print("skipped: extended attributes: %s" % error)
            return
        acl = shutil.which("setfacl")
        if acl:
            subprocess.run([acl, "-m", "u:nobody:rw", case.path], check=True)
        before = {name: os.getxattr(case.path, name) for name in os.listxattr(case.path)}
        got = case.run([check, "--fix", "-q", "kordane.txt"])
        after = {name: os.getxattr(case.path, name) for name in os.listxattr(case.path)}
        tally.check("a list with extended attributes", ["--fix", "-q"], "", "", 0, got)
        tally.expect("a list with extended attributes: each kept" +
                     (", its ACL among them" if acl else " (no setfacl: no ACL tried)"),
                     after == before and case.bytes() == SMALL_MENDED and case.left_over() == [],
                     repr(before) + " became " + repr(after))
        # A default ACL of the directory gives the new file none of its own.
        if acl:
            write_over(case, SMALL_FAULTY, "wb")
            for name in os.listxattr(case.path):
                os.removexattr(case.path, name)
            subprocess.run([acl, "-d", "-m", "u:nobody:rwx", case.directory], check=True)
            os.chmod(case.path, 0o640)
            case.run([check, "--fix", "-q", "kordane.txt"])
            tally.expect("a directory's default ACL stays off the mended list",
                         os.listxattr(case.path) == [] and
                         stat.S_IMODE(os.stat(case.path).st_mode) == 0o640,
                         "%r, mode %o" % (os.listxattr(case.path), os.stat(case.path).st_mode))
    finally:
        case.close()


def signal_cases(tally, check):
    """A signal while the mended file is written: the list stays and nothing
    is left, with a file that has no name yet and, where /proc is hidden,
    with one that has."""
    hidden = IS_ROOT and shutil.which("unshare")
    if not hidden:
        print("skipped: a mended file with a name of its own needs root (unshare)")
    # No handler runs on SIGKILL: only a file with no name leaves nothing.
    for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGKILL):
        for named in ([False, True] if hidden and number != signal.SIGKILL else [False]):
            label = "%s during --fix%s" % (signal.Signals(number).name,
                                           ", /proc hidden" if named else "")
            case = Case()
            try:
                words = [check, "--fix", "-q", "kordane.txt"]
                if named:
                    words = ["unshare", "--mount", "--propagation", "private", "sh", "-c",
                             'mount -t tmpfs none /proc && exec "$@"', "sh"] + words
                process = case.start(words)
                caught = stop_part_way(process, case.path, len(FAULTY))
                beside = sorted(os.listdir(case.directory))
                os.kill(process.pid, number)
                os.kill(process.pid, signal.SIGCONT)
                process.communicate(timeout=TIMEOUT_SECONDS)
                if not tally.expect(label + ": caught part way", caught):
                    continue
                tally.expect(label + ": the new file %s while written" %
                             ("has a name" if named else "has none"),
                             (len(beside) == 2) == named, repr(beside))
                tally.expect(label + ": ends by the signal, list whole, nothing left",
                             process.returncode == -number and case.bytes() == FAULTY and
                             case.left_over() == [],
                             "status %d, left %r" % (process.returncode, case.left_over()))
            finally:
                case.close()


def spool_cases(tally, check):
    """Standard input's spool goes at once: a reader that goes away leaves
    nothing, and where SIGPIPE is ignored the lost output is an error."""
    for words in ([], ["--diff"], ["--fix"]):
        for ignored in (False, True):
            label = "%s - into a pipe closed at once%s" % (" ".join(["kordane-check"] + words),
                                                           ", SIGPIPE ignored" if ignored else "")
            case = Case()
            try:
                with open(case.path, "rb") as stdin:
                    process = subprocess.Popen(
                        [check] + words + ["-q", "-"], cwd=case.directory, stdin=stdin,
                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=case.environment(),
                        restore_signals=not ignored)
                process.stdout.close()
                err = process.stderr.read()
                process.wait(timeout=TIMEOUT_SECONDS)
                expected = {"": "kordane-check: cannot write the findings\n",
                            "--diff": "kordane-check: cannot write the findings\n",
                            "--fix": "kordane-check: cannot write '-': Broken pipe\n"
                                     "kordane-check: cannot write the findings\n"}
                wanted = (2, expected["".join(words)].encode()) if ignored else (-13, b"")
                tally.expect(label, (process.returncode, err) == wanted and
                             case.left_over() == [] and case.bytes() == FAULTY,
                             "status %d, %r, left %r" % (process.returncode, err,
                                                         case.left_over()))
            finally:
                case.close()


def lost_reader_case(tally, check):
    """Where SIGPIPE is ignored, findings that a reader no longer takes end
    the run: the files behind are not checked for no one."""
    case = Case(SMALL_FAULTY)
    try:
        process = subprocess.Popen([check, "kordane.txt", "missing.txt"], cwd=case.directory,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, env=case.environment(),
                                   restore_signals=False)
        process.stdout.close()
        err = process.stderr.read()
        process.wait(timeout=TIMEOUT_SECONDS)
        tally.check("a reader gone before two files, SIGPIPE ignored", ["kordane.txt", "missing.txt"],
                    "", "kordane-check: cannot write the findings\n", 2,
                    (b"", err, process.returncode))
    finally:
        case.close()


def descriptor_cases(tally, check, kordane):
    """A standard descriptor closed at start is taken, so that the list does
    not get it and the refusal says what happened."""
    case = Case(SMALL_FAULTY)
    try:
        for label, words, expected in [
            ("kordane-check with standard output closed", [check, "kordane.txt"],
             (2, "kordane-check: cannot write the findings\n")),
            ("kordane with standard output closed", [kordane, "+1"], (1, "Cannot write report\n")),
        ]:
            done = subprocess.run(["sh", "-c", 'exec "$@" >&-', "sh"] + words, cwd=case.directory,
                                  stdin=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                  env=case.environment(), timeout=TIMEOUT_SECONDS)
            tally.check(label, words[1:], "", expected[1], expected[0],
                        (b"", done.stderr, done.returncode))
        done = subprocess.run(["sh", "-c", 'exec "$@" 0<&-', "sh", check, "-q", "-"],
                              cwd=case.directory, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              env=case.environment(), timeout=TIMEOUT_SECONDS)
        tally.check("kordane-check - with standard input closed", ["-"], "",
                    "kordane-check: cannot read '-': Bad file descriptor\n", 2,
                    (done.stdout, done.stderr, done.returncode))
        tally.expect("closed descriptors: the list stays", case.bytes() == SMALL_FAULTY and
                     case.left_over() == [])
    finally:
        case.close()


def message_cases(tally, check):
    """Files that are no list, and temporary directories that cannot take the
    spool: the message names what and why."""
    no_regular = "kordane-check: '%s' is no regular file: not checked\n"
    case = Case(SMALL_FAULTY)
    try:
        os.mkfifo(os.path.join(case.directory, "fifo"))
        # A hunk larger than the memory it waits in goes to a scratch file.
        with open(os.path.join(case.directory, "hunks.txt"), "wb") as out:
            out.write(big_list(b"1,024", 3000))
        long_directory = "/" + "d" * 4200
        cases = [
            ("a FIFO", ["fifo"], None, {}, no_regular % "fifo"),
            ("a FIFO to --fix", ["--fix", "fifo"], None, {}, no_regular % "fifo"),
            ("/dev/null", ["/dev/null"], None, {}, no_regular % "/dev/null"),
            ("/dev/null to --fix", ["--fix", "/dev/null"], None, {}, no_regular % "/dev/null"),
            ("/dev/stdin from a pipe", ["/dev/stdin"], b"x\n", {}, no_regular % "/dev/stdin"),
            ("/dev/stdin from a pipe to --fix", ["--fix", "/dev/stdin"], b"x\n", {},
             no_regular % "/dev/stdin"),
            ("TMPDIR missing", ["-"], SMALL_FAULTY, {"TMPDIR": "/nonexistent"},
             "kordane-check: cannot make a temporary file in '/nonexistent': "
             "No such file or directory\n"),
            ("TMPDIR missing to --fix", ["--fix", "-"], SMALL_FAULTY, {"TMPDIR": "/nonexistent/x"},
             "kordane-check: cannot make a temporary file in '/nonexistent/x': "
             "No such file or directory\n"),
            ("TMPDIR missing to a long --diff", ["--diff", "hunks.txt"], None,
             {"TMPDIR": "/nonexistent"}, "kordane-check: cannot make a temporary file in "
             "'/nonexistent': No such file or directory\n"),
            ("TMPDIR too long", ["-"], SMALL_FAULTY, {"TMPDIR": long_directory},
             "kordane-check: cannot make a temporary file in '%s': File name too long\n"
             % long_directory),
        ]
        for label, words, stdin, environment, message in cases:
            done = subprocess.run([check, "-q"] + words, cwd=case.directory,
                                  input=stdin, stdin=None if stdin is not None else
                                  subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, timeout=TIMEOUT_SECONDS,
                                  env=case.environment(**environment))
            tally.check(label, words, "", message, 2, (done.stdout, done.stderr, done.returncode))
        tally.expect("messages: nothing changed or left", case.bytes() == SMALL_FAULTY and
                     case.left_over(("kordane.txt", "fifo", "hunks.txt")) == [])
    finally:
        case.close()
    full_temporary_case(tally, check)


def full_temporary_case(tally, check):
    if not IS_ROOT:
        print("skipped: a full TMPDIR needs root (mount)")
        return
    case = Case()
    try:
        full = os.path.join(case.root, "full")
        os.mkdir(full)
        if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "none", full]).returncode:
            print("skipped: a full TMPDIR: no tmpfs could be mounted")
            return
        try:
            with open(case.path, "rb") as stdin:
                done = subprocess.run([check, "-"], cwd=case.directory, stdin=stdin,
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                      env=case.environment(TMPDIR=full), timeout=TIMEOUT_SECONDS)
            tally.check("a full TMPDIR", ["-"], "",
                        "kordane-check: cannot write a temporary file in '%s': "
                        "No space left on device\n" % full, 2,
                        (done.stdout, done.stderr, done.returncode))
            tally.expect("a full TMPDIR: nothing left in it", os.listdir(full) == [])
        finally:
            subprocess.run(["umount", full])
    finally:
        case.close()


def main():
    check = os.path.abspath(sys.argv[1])
    kordane = os.path.abspath(sys.argv[2])
    Options.binary = check
    tally = Tally()
    other_writer_cases(tally, check)
    link_cases(tally, check)
    owner_cases(tally, check)
    attribute_cases(tally, check)
    signal_cases(tally, check)
    spool_cases(tally, check)
    lost_reader_case(tally, check)
    descriptor_cases(tally, check, kordane)
    message_cases(tally, check)
    return tally.finish()


if __name__ == "__main__":
    sys.exit(main())
