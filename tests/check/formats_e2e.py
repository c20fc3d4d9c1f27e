"""kordane-check's output formats end to end: for a table of lists and
options, the json, sarif and github output carries the same findings as the
text, with columns in characters where the format counts so; the fixes that
json and sarif carry, applied to the list, give what --fix writes; and
--statistics, a lone --explain, --stdin-filename and the colour of the text.

Usage: formats_e2e.py CHECK_BINARY
       formats_e2e.py CHECK_BINARY --sarif-into DIRECTORY
The second form only writes the SARIF log of each list of the table into
DIRECTORY, for a validator to read."""

import argparse
import base64
import json
import os
import pty
import re
import subprocess
import sys
import tempfile
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from harness import Options, Tally  # noqa: E402

TIMEOUT_SECONDS = 60
SOURCE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def entry(name, marks, rest, width=39):
    """An entry line without its line end: the ten column characters from
    position `width` on, two apart, and rest behind them."""
    return name.ljust(width) + " ".join(marks) + " " + rest


HEADER = "Preamble\n------ separator\n"
AMBER = entry("Amber", "x.........", "512 B")
SHORT = "Quill".ljust(39) + "x   x   x"


def listed(*lines, end="\n"):
    return (HEADER.replace("\n", end) + "".join(line + end for line in lines)).encode("latin-1")


with open(os.path.join(SOURCE_DIR, "examples", "faulty.txt"), "rb") as sample:
    FAULTY = sample.read()

# Lists whose findings show what a format must get right: line ends of CR
# LF in a replacement, a CR that ends a line (the pieces joined by the file's
# line end), a UTF-8 letter before a column (characters against bytes), a
# byte that is no UTF-8 (a replacement in base64), the first finding of a
# run held until an entry decides its [*], more held findings than memory
# keeps, a Ctrl-Z behind a mended line, and a name that a URI and a
# workflow command must escape.
LISTS = [
    ("faulty.txt", FAULTY),
    ("crlf.txt", listed(AMBER, entry("Stray", "x.........", "1,024 P").replace("x", "\rx", 1),
                        entry("Extra", "x.........", "512 B") + "\r", "", AMBER, "", AMBER,
                        end="\r\n")),
    ("pieces.txt", listed(AMBER + "\r" + entry("Joined", "x.........", "1,024 B"), AMBER)),
    ("pieces-crlf.txt", listed(AMBER + "\r" + entry("Joined", "x.........", "1,024 B"), AMBER,
                               end="\r\n")),
    ("utf8.txt", (HEADER + entry("Holliné", "x.........", "1,024 P") + "\n" +
                  entry("Zoë", "x.........", "Unknwn P") + "\n").encode("utf-8")),
    ("latin1.txt", listed(entry("Holline\xe9", "x.........", "1,024 P"))),
    ("held-first.txt", listed(AMBER, "", AMBER, "", SHORT, AMBER)),
    ("held-long.txt", listed(AMBER, "", AMBER, "", *([SHORT] * 1500), AMBER)),
    ("ctrl-z.txt", listed(AMBER, entry("Glued", "x.........", "1,024 P") + "\r\x1ajunk")),
    ("a,b:100%.txt", listed(AMBER, entry("Percent", "x.........", "10% P"), SHORT)),
]

# Behind an empty line, --fix holds fewer lines than the check holds
# findings, so here the check marks [*] where --fix leaves the line: the
# formats still agree with the text, and the run is left out of the fixes.
HELD_400 = ("held-400.txt", listed(AMBER, "", AMBER, "", *([SHORT] * 400), AMBER))

OPTIONS = [[], ["--severity=error"], ["--ignore=odd-mark,empty-line-stop"],
           ["--select=empty-line-stop,stray-cr,short-line"]]


def run(args, files=None, stdin=b"", keep=None):
    """Runs the check in a fresh directory holding files (name to bytes);
    gives (stdout, stderr, status), and the bytes of the file `keep` after
    the run as a fourth item when it is named."""
    with tempfile.TemporaryDirectory() as directory:
        for name, data in (files or {}).items():
            with open(os.path.join(directory, name), "wb") as out:
                out.write(data)
        done = subprocess.run([Options.binary] + args, cwd=directory, input=stdin,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=TIMEOUT_SECONDS)
        if keep is None:
            return done.stdout, done.stderr, done.returncode
        with open(os.path.join(directory, keep), "rb") as kept:
            return done.stdout, done.stderr, done.returncode, kept.read()


def stored_lines(data):
    """The stored lines, each with its line feed."""
    return re.findall(rb"[^\n]*\n|[^\n]+$", data)


def character_column(data, line, column):
    """The column in characters where the bytes before it are UTF-8."""
    prefix = stored_lines(data)[line - 1][:column - 1]
    try:
        return len(prefix.decode("utf-8")) + 1
    except UnicodeDecodeError:
        return column


TEXT_FINDING = re.compile(r"^(\d+)(?::(\d+))?: (error|warning): (.*) \[([a-z0-9-]+)\]( \[\*\])?$")


def text_findings(name, out):
    """(line, column, severity, name, message, fixable) of each text line."""
    findings = []
    for text in out.decode("latin-1").splitlines():
        assert text.startswith(name + ":"), text
        found = TEXT_FINDING.match(text[len(name) + 1:])
        assert found, text
        line, column, severity, message, kind, mark = found.groups()
        findings.append((int(line), int(column) if column else None, severity, kind, message,
                         mark is not None))
    return findings


def json_findings(name, out):
    findings = []
    for finding in json.loads(out.decode("utf-8")):
        assert finding["file"] == name, finding
        assert (finding["fix"] is not None) == finding["fixable"], finding
        findings.append((finding["line"], finding["column"], finding["severity"],
                         finding["name"], finding["message"], finding["fixable"]))
    return findings


def sarif_results(out):
    log = json.loads(out.decode("utf-8"))
    run_log = log["runs"][0]
    assert log["version"] == "2.1.0" and run_log["columnKind"] == "unicodeCodePoints"
    rules = [rule["id"] for rule in run_log["tool"]["driver"]["rules"]]
    for result in run_log["results"]:
        assert rules[result["ruleIndex"]] == result["ruleId"], result
    return run_log["results"]


def sarif_findings(name, out):
    findings = []
    for result in sarif_results(out):
        location = result["locations"][0]["physicalLocation"]
        assert urllib.parse.unquote(location["artifactLocation"]["uri"]) == name, location
        region = location["region"]
        findings.append((region["startLine"], region.get("startColumn"), result["level"],
                         result["ruleId"], result["message"]["text"], "fixes" in result))
    return findings


def unescape_command(text, escapes):
    for escaped, plain in escapes:
        text = text.replace(escaped, plain)
    return text


MESSAGE_ESCAPES = [("%0D", "\r"), ("%0A", "\n"), ("%25", "%")]
PROPERTY_ESCAPES = [("%3A", ":"), ("%2C", ",")] + MESSAGE_ESCAPES
COMMAND = re.compile(r"^::(error|warning) ([^:]*)::(.*)$")


def github_findings(name, out):
    findings = []
    for text in out.decode("latin-1").splitlines():
        found = COMMAND.match(text)
        assert found, text
        severity, properties, message = found.groups()
        values = dict(part.split("=", 1) for part in properties.split(","))
        assert unescape_command(values["file"], PROPERTY_ESCAPES) == name, text
        findings.append((int(values["line"]), int(values["col"]) if "col" in values else None,
                         severity, unescape_command(values["title"], PROPERTY_ESCAPES),
                         unescape_command(message, MESSAGE_ESCAPES), None))
    return findings


def in_characters(data, findings):
    return [(line, character_column(data, line, column) if column else None, *rest)
            for line, column, *rest in findings]


def without_fixable(findings):
    return [finding[:5] + (None,) for finding in findings]


FORMATS = [
    # format, its reader, whether it counts characters, whether it tells [*]
    ("json", json_findings, False, True),
    ("sarif", sarif_findings, True, True),
    ("github", github_findings, True, False),
]


def same_findings_cases(tally):
    """Each format against the text, list by list and option by option: the
    same findings in the same order, the same summary and status."""
    runs = [(name, data, []) for name, data in LISTS + [HELD_400]] + \
        [("faulty.txt", FAULTY, options) for options in OPTIONS[1:]]
    for name, data, options in runs:
        files = {name: data}
        out, err, status = run(options + [name], files)
        text = text_findings(name, out)
        for form, reader, characters, marks in FORMATS:
            label = "%s %s %s" % (form, name, " ".join(options))
            form_out, form_err, form_status = run(options + ["-f", form, name], files)
            try:
                found = reader(name, form_out)
            except (AssertionError, ValueError, KeyError) as fault:
                tally.expect(label, False, "unreadable output: %r\n%s" % (fault, form_out[:600]))
                continue
            expected = in_characters(data, text) if characters else text
            expected = expected if marks else without_fixable(expected)
            tally.expect(label, (found, form_err, form_status) == (expected, err, status),
                         "findings %r\nexpected %r\nstderr %r, status %d" % (
                             found[:4], expected[:4], form_err, form_status))


def apply_json_fixes(data, out):
    """The stored lines replaced as the fixes say: a line with its line
    feed, or the line's bytes before a Ctrl-Z."""
    lines = stored_lines(data)
    for finding in json.loads(out.decode("utf-8")):
        fix = finding["fix"]
        if fix is None:
            continue
        replacement = fix["replacement"].encode("utf-8") if "replacement" in fix else \
            base64.b64decode(fix["replacement_base64"])
        line = lines[fix["line"] - 1]
        kept = line[line.index(b"\x1a"):] if b"\x1a" in line else b""
        lines[fix["line"] - 1] = replacement + kept
    return b"".join(lines)


def apply_sarif_fixes(data, out):
    replacements = {}
    for result in sarif_results(out):
        for fix in result.get("fixes", []):
            for change in fix["artifactChanges"]:
                for replacement in change["replacements"]:
                    region = replacement["deletedRegion"]
                    content = replacement["insertedContent"]
                    text = content["text"].encode("utf-8") if "text" in content else \
                        base64.b64decode(content["binary"])
                    replacements[region["byteOffset"]] = (region["byteLength"], text)
    for offset in sorted(replacements, reverse=True):
        length, text = replacements[offset]
        data = data[:offset] + text + data[offset + length:]
    return data


def fix_cases(tally):
    """The fixes of json and sarif, applied to the list, give what --fix
    writes: the mended text, its line ends, and no line left out."""
    for name, data in LISTS:
        mended = run(["--fix", "-q", name], {name: data}, keep=name)[3]
        for form, apply in [("json", apply_json_fixes), ("sarif", apply_sarif_fixes)]:
            out = run(["-f", form, name], {name: data})[0]
            try:
                applied = apply(data, out)
            except (ValueError, KeyError) as fault:
                applied = repr(fault).encode()
            tally.expect("%s fixes of %s give --fix's list" % (form, name), applied == mended,
                         "applied %r\n  --fix  %r" % (applied[-300:], mended[-300:]))


def escaping_cases(tally):
    name, data = LISTS[-1]
    for form, expected in [
        ("github", "::warning file=a%2Cb%3A100%25.txt,line=4,col=60,title=size-as-meant::size 10%25 "),
        ("sarif", '"uri": "a,b%3A100%25.txt"'),
        ("json", '{"file": "a,b:100%.txt", "line": 4, "column": 60,'),
    ]:
        out = run(["-f", form, name], {name: data})[0].decode("utf-8")
        tally.expect("%s escapes %s" % (form, name), expected in out, out[:800])
    # A name that is no UTF-8: each byte its own character in JSON, %HH in
    # a URI, and as it is in a workflow command, which the runner takes so.
    name = os.fsdecode(b"caf\xe9.txt")
    for form, expected in [("json", b'"file": "caf\\u00e9.txt"'), ("sarif", b'"uri": "caf%E9.txt"'),
                           ("github", b"::error file=caf\xe9.txt,line=4,title=short-line::")]:
        out = run(["-f", form, name], {name: listed(AMBER, SHORT)})[0]
        tally.expect("%s names caf\\xe9.txt" % form, expected in out, repr(out[:800]))


STATISTICS = """\
2  empty-line-stop     [*] An empty line among the entries at which every query that lists none of the entries since the empty line before stops
2  odd-mark                A column holds a character other than x, ?, a blank, a dot, a hyphen or an underscore: kordane reads it as absent
1  short-line              A line that looks like an entry is too short: kordane passes over it
1  long-line               A line of more than 1022 characters is read as pieces of 1023, each judged as a line of its own
1  ctrl-z-early            A Ctrl-Z ends the data: kordane never reads what stands behind it
1  stray-cr            [*] A CR not followed by a line feed is dropped: the characters behind it move one position to the left
1  list-end-early          Two empty lines with no entry line between them end the list for every query, though entries follow
1  behind-list-end         A line that looks like an entry stands behind the list's end, where kordane never reads
1  tab-before-marks        A tab in front of the marks counts as one position and is not expanded: the marks behind it are read from other positions
1  utf8-before-marks   [*] A letter of several UTF-8 bytes, or another byte of 80h or above, in front of the marks counts as one position for each byte: the marks move right
1  size-digit-groups   [*] A size written in groups of digits is read as its first group
1  size-out-of-range       A size of ten digits above 2147483647 wraps around
1  size-word-unknown       A size token that is no size word: kordane reads it as N/A
1  size-word-forgiven      A size word read with one letter forgiven
1  damage-lower-case   [*] A lower-case letter among the damage letters, where only capitals count
"""


def manual_kinds():
    """(name, one-line text) of each finding in the manual, in its order."""
    with open(os.path.join(SOURCE_DIR, "man", "kordane-check.1")) as manual:
        page = manual.read()
    listing = page[page.index(".Ss Findings"):]
    listing = listing[:listing.index("\n.El")]
    kinds = []
    for block in listing.split("\n.It Sy ")[1:]:
        heading, text = block.split("\n", 1)
        text = " ".join(text.split("\n"))
        kinds.append((heading.split()[0], text[:text.index(". For example: ")]))
    return kinds


def counting_cases(tally):
    """--statistics over all the files of a run, the most frequent kind
    first and ties in the table's order, whatever the format; a lone
    --explain lists the manual's names and lines."""
    files = {"faulty.txt": FAULTY, "short.txt": listed(SHORT, SHORT, AMBER)}
    summary = "faulty.txt: 12 entry lines read, 17 findings, 5 can be mended with --fix\n"
    tally.check("--statistics", ["--statistics", "faulty.txt"], STATISTICS, summary, 1,
                run(["--statistics", "faulty.txt"], files))
    short_line = "1  short-line              A line that looks like an entry is too short: " \
        "kordane passes over it\n"
    both = short_line.replace("1", "3", 1) + STATISTICS.replace(short_line, "")
    args = ["--statistics", "-q", "-f", "json", "faulty.txt", "short.txt"]
    tally.check("--statistics of two files", args, both, "", 1, run(args, files))
    tally.check("--statistics with no finding", ["--statistics", "-q"], "", "", 0,
                run(["--statistics", "-q", "clean.txt"], {"clean.txt": listed(AMBER)}))
    kinds = manual_kinds()
    width = max(len(kind) for kind, _ in kinds)
    listing = "".join("%-*s  %s\n" % (width, kind, text) for kind, text in kinds)
    tally.check("--explain alone", ["--explain"], listing, "", 0, run(["--explain"]))


def stdin_name_cases(tally):
    """--stdin-filename names standard input as the file of that name is
    named, in every format, in the summary and in the findings that --fix
    leaves, which go to standard error."""
    files = {"named.txt": FAULTY}
    for form in ["text", "json", "sarif", "github"]:
        out, err, status = run(["-f", form, "named.txt"], files)
        args = ["-f", form, "--stdin-filename=named.txt", "-"]
        tally.check("--stdin-filename, " + form, args, out.decode("latin-1"),
                    err.decode("latin-1"), status, run(args, stdin=FAULTY))
    mended = run(["--fix", "-q", "named.txt"], files, keep="named.txt")[3]
    out, err, status = run(["named.txt"], {"named.txt": mended})
    # The summary after --fix counts the lines mended, those diff -u changes.
    changed = len([line for line in run(["--diff", "named.txt"], files)[0].split(b"\n")[2:]
                   if line.startswith(b"-")])
    err = err.replace(b" findings\n", b" findings left\n").replace(
        b"entry lines read, ", b"entry lines read, %d lines mended, " % changed)
    args = ["--fix", "--stdin-filename", "named.txt", "-"]
    tally.check("--fix --stdin-filename", args, mended.decode("latin-1"),
                (out + err).decode("latin-1"), status, run(args, stdin=FAULTY))
    # A document goes whole to standard error, where these findings go.
    out, _, status = run(["-q", "-f", "json", "named.txt"], {"named.txt": mended})
    args = ["-q", "--fix", "-f", "json", "--stdin-filename=named.txt", "-"]
    tally.check("--fix -f json --stdin-filename", args, mended.decode("latin-1"),
                out.decode("latin-1"), status, run(args, stdin=FAULTY))


def run_on_terminal(args, environment):
    """Standard output on a pseudo-terminal, standard error a pipe; gives
    what the terminal shows, its CR LF line ends made LF again."""
    master, slave = pty.openpty()
    with tempfile.TemporaryDirectory() as directory:
        with open(os.path.join(directory, "faulty.txt"), "wb") as out:
            out.write(FAULTY)
        clean = {key: value for key, value in os.environ.items() if key != "NO_COLOR"}
        process = subprocess.Popen([Options.binary] + args, cwd=directory,
                                   stdin=subprocess.DEVNULL, stdout=slave, stderr=subprocess.PIPE,
                                   env=dict(clean, **environment))
        os.close(slave)
        shown = b""
        while True:
            try:
                chunk = os.read(master, 65536)
            except OSError:
                break
            if not chunk:
                break
            shown += chunk
        process.communicate(timeout=TIMEOUT_SECONDS)
        os.close(master)
        return shown.replace(b"\r\n", b"\n")


def coloured(text):
    text = re.sub(r": (error|warning): ", lambda m: ": \033[%sm%s\033[0m: " % (
        "1;31" if m.group(1) == "error" else "1;35", m.group(1)), text)
    return re.sub(r" \[([a-z0-9-]+)\]( \[\*\])?$", lambda m: " [\033[2m%s\033[0m]%s" % (
        m.group(1), m.group(2) or ""), text, flags=re.M)


def colour_cases(tally):
    """Colour on a terminal unless NO_COLOR (set and not empty) or
    --color=never says otherwise; to a pipe only with --color=always; only
    the text is coloured."""
    plain = run(["faulty.txt"], {"faulty.txt": FAULTY})[0]
    in_colour = coloured(plain.decode("latin-1")).encode("latin-1")
    for label, args, environment, expected in [
        ("terminal", [], {}, in_colour),
        ("terminal, NO_COLOR empty", [], {"NO_COLOR": ""}, in_colour),
        ("terminal, NO_COLOR=1", [], {"NO_COLOR": "1"}, plain),
        ("terminal, --color=never", ["--color=never"], {}, plain),
        ("terminal, NO_COLOR=1 --color=always", ["--color=always"], {"NO_COLOR": "1"}, in_colour),
        ("terminal, -f github", ["-f", "github"], {},
         run(["-f", "github", "faulty.txt"], {"faulty.txt": FAULTY})[0]),
    ]:
        shown = run_on_terminal(args + ["-q", "faulty.txt"], environment)
        tally.expect("colour: " + label, shown == expected, repr(shown[:300]))
    tally.expect("colour: pipe, --color=always",
                 run(["--color=always", "faulty.txt"], {"faulty.txt": FAULTY})[0] == in_colour)


def write_sarif_logs(directory):
    """The log of each list alone, of all of them in one run, and of a run
    with no finding."""
    files = dict(LISTS)
    runs = [(name.replace(",", "_").replace(":", "_").replace("%", "_"), [name])
            for name in files] + [("all", list(files)), ("clean", ["clean.txt"])]
    files["clean.txt"] = listed(AMBER)
    for label, names in runs:
        out = run(["-f", "sarif"] + names, files)[0]
        with open(os.path.join(directory, label + ".sarif"), "wb") as log:
            log.write(out)
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("check")
    parser.add_argument("--sarif-into")
    parsed = parser.parse_args()
    Options.binary = os.path.abspath(parsed.check)
    if parsed.sarif_into:
        return write_sarif_logs(parsed.sarif_into)
    tally = Tally()
    same_findings_cases(tally)
    fix_cases(tally)
    escaping_cases(tally)
    counting_cases(tally)
    stdin_name_cases(tally)
    colour_cases(tally)
    return tally.finish()


if __name__ == "__main__":
    sys.exit(main())
