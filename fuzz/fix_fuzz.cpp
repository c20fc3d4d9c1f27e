// Fuzzes kordane-check --fix and --diff on a whole list, written to a file
// of its own: the bytes are the list. Properties: the lines whose findings
// are marked [*] are exactly the lines the diff changes, --fix writes what
// the diff shows, and a second --diff of the mended list finds nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <unistd.h>

#include "base/records.h"
#include "check/findings.h"
#include "check/fix_marker.h"
#include "check/list_check.h"
#include "check/list_fix.h"
#include "fuzz_support.h"

static std::string list_path;

static void write_list(const std::uint8_t* data, std::size_t size)
{
    if (list_path.empty()) {
        char directory[] = "/tmp/fix_fuzz.XXXXXX";
        require(mkdtemp(directory) != nullptr, "a directory for the list");
        list_path = std::string(directory) + "/kordane.txt";
    }
    std::FILE* file = std::fopen(list_path.c_str(), "wb");
    require(file != nullptr && std::fwrite(data, 1, size, file) == size && std::fclose(file) == 0,
        "the list is written");
}

static std::string read_list()
{
    std::string text;
    std::FILE* file = std::fopen(list_path.c_str(), "rb");
    require(file != nullptr, "the list reads back");
    char block[4096];
    std::size_t count;
    while ((count = std::fread(block, 1, sizeof block, file)) > 0)
        text.append(block, count);
    std::fclose(file);
    return text;
}

// What standard output took in while `run` ran.
template <typename Run>
static std::string output_of(Run run)
{
    std::size_t start = captured_stdout().length;
    run();
    Captured out = captured_stdout();
    return std::string(out.text + start, out.length - start);
}

static std::set<long> marked_lines(const std::string& findings)
{
    std::set<long> lines;
    for (std::size_t at = 0; at < findings.size();) {
        std::size_t end = findings.find('\n', at);
        std::string line = findings.substr(at, end - at);
        if (line.size() > 4 && line.compare(line.size() - 4, 4, " [*]") == 0)
            lines.insert(std::strtol(line.c_str() + line.find(':') + 1, nullptr, 10));
        at = end + 1;
    }
    return lines;
}

// The old lines a unified diff removes or changes.
static std::set<long> changed_lines(const std::string& diff)
{
    std::set<long> lines;
    long old_line = 0;
    bool in_hunk = false;  // past the two lines that name the file
    for (std::size_t at = 0; at < diff.size();) {
        std::size_t end = diff.find('\n', at);
        if (diff.compare(at, 3, "@@ ") == 0) {
            in_hunk = true;
            old_line = std::strtol(diff.c_str() + at + 4, nullptr, 10);
        } else if (in_hunk && diff[at] == ' ') {
            ++old_line;
        } else if (in_hunk && diff[at] == '-') {
            lines.insert(old_line++);
        }
        at = end + 1;
    }
    return lines;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    selection = default_selection;
    mark_mended_findings(fix_would_mend, settle_empty_line_stop, mended_judged_line);
    capture_output();
    write_list(data, size);
    const char* path = list_path.c_str();
    std::string findings = output_of([&] { check_list(path); });
    int status = 0;
    std::string diff = output_of([&] { status = fix_list(path, fix_show_diff, allowed_mends()); });
    require(status == (diff.empty() ? 0 : 1), "--diff says whether it shows a mend");
    require(marked_lines(findings) == changed_lines(diff),
        "the lines marked [*] are the lines --fix changes");
    std::string before = read_list();
    output_of([&] { fix_list(path, fix_in_place, allowed_mends()); });
    require(diff.empty() == (read_list() == before), "--fix changes the list when --diff shows");
    std::string again = output_of([&] { status = fix_list(path, fix_show_diff, allowed_mends()); });
    require(status == 0 && again.empty(), "a second --fix changes nothing");
    release_output();
    return 0;
}
