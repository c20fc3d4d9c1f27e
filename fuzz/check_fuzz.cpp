// Fuzzes kordane-check's judging of a list: the bytes after a 10-byte
// selection header are the list. Properties: a finding names a line of the
// file, in the order of the file (but for a directive that silenced
// nothing, named once what it covers is judged), and its message is printable characters
// that end in a word (no byte of the list reaches the screen raw); the
// status says whether there are findings; no query of kordane lists more
// entries than the check says a query can reach; and a list without CRs
// gives the same findings when every line feed is made a CR LF.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/records.h"
#include "check/list_check.h"
#include "control/run.h"
#include "fuzz_support.h"
#include "list/virus_list.h"

static std::FILE* open_bytes(const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    require(file != nullptr, "a memory stream opens");
    return file;
}

// Runs the check on the bytes and gives the findings it printed.
static std::vector<char> check_bytes(const std::uint8_t* data, std::size_t size)
{
    std::size_t start = captured_stdout().length;
    std::FILE* list_file = open_bytes(data, size);
    std::FILE* stored_bytes = open_bytes(data, size);
    selection = default_selection;
    int status = check_list_streams(list_file, stored_bytes, "F");
    std::fclose(list_file);
    std::fclose(stored_bytes);
    Captured out = captured_stdout();
    require(status == (out.length > start ? 1 : 0), "status 1 exactly when there are findings");
    return std::vector<char>(out.text + start, out.text + out.length);
}

static std::int64_t read_number(const char** at)
{
    std::int64_t value = 0;
    require(**at >= '1' && **at <= '9', "a line or column number from 1");
    for (; **at >= '0' && **at <= '9'; ++*at)
        value = value * 10 + (**at - '0');
    return value;
}

static bool names_unused_directive(const char* line_end)
{
    constexpr char name[] = " [unused-directive]";
    return std::memcmp(line_end - (sizeof name - 1), name, sizeof name - 1) == 0;
}

static void check_findings(const std::vector<char>& findings, std::int64_t lines)
{
    std::int64_t previous = 1;
    const char* end = findings.data() + findings.size();
    for (const char* at = findings.data(); at < end;) {
        require(end - at > 2 && std::memcmp(at, "F:", 2) == 0, "a finding names its file");
        at += 2;
        const void* line_end = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
        require(line_end != nullptr, "a finding ends with a line feed");
        std::int64_t line = read_number(&at);
        bool unused = names_unused_directive(static_cast<const char*>(line_end));
        require((line >= previous || unused) && line <= lines,
            "findings name lines of the file in order");
        previous = unused ? previous : line;
        if (*at == ':' && at[1] != ' ') {
            ++at;
            read_number(&at);
        }
        require(*at == ':' && at[1] == ' ', "a number is followed by ': '");
        const char* message = at + 2;
        require(message < line_end && static_cast<const char*>(line_end)[-1] != ' ',
            "a finding has a message that ends in a word");
        for (; message < line_end; ++message)
            require(*message >= ' ' && *message < 0x7F, "a message holds printable characters");
        at = static_cast<const char*>(line_end) + 1;
    }
}

static std::int64_t kordane_matches(
    const std::uint8_t* header, const std::uint8_t* data, std::size_t size)
{
    choose_selection(header);
    ListStream* list = attach_virus_list(open_bytes(data, size));
    skip_list_header(list);
    std::int64_t matches = list_entries(list);
    close_virus_list(list);
    return matches;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size <= header_length)
        return 0;
    const std::uint8_t* list_bytes = data + header_length;
    std::size_t list_size = size - header_length;
    capture_output();

    std::vector<char> findings = check_bytes(list_bytes, list_size);
    std::int64_t lines = 1;
    for (std::size_t at = 0; at < list_size; ++at)
        lines += list_bytes[at] == '\n';
    check_findings(findings, lines);
    std::int64_t reachable = entry_lines_read();
    require(kordane_matches(data, list_bytes, list_size) <= reachable,
        "no query lists more entries than the check says a query can reach");

    if (std::memchr(list_bytes, '\r', list_size) == nullptr) {
        std::vector<std::uint8_t> crlf;
        for (std::size_t at = 0; at < list_size; ++at) {
            if (list_bytes[at] == '\n')
                crlf.push_back('\r');
            crlf.push_back(list_bytes[at]);
        }
        // The bytes behind a Ctrl-Z are counted as stored.
        std::vector<char> again = check_bytes(crlf.data(), crlf.size());
        bool ctrl_z = std::memchr(list_bytes, 0x1A, list_size) != nullptr;
        require(ctrl_z || again == findings, "CR LF and LF line ends give the same findings");
        require(entry_lines_read() == reachable, "CR LF and LF line ends read the same entries");
    }
    release_output();
    return 0;
}
