// Fuzzes the command line: the input, split at its NUL bytes, gives the
// words after the program's name. Every input must end in one of the two
// defined outcomes: parse_options returns with a sound selection and the
// echo closed by the separator line, or the usage screen ends the run with
// status 1 after its last line.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/records.h"
#include "control/options.h"
#include "fuzz_support.h"

static const char usage_last_line[] =
    "\t     that are less than 1000 bytes and use self-encryption\n";
static const char separator_line[] =
    "-------------------------------------------------------------------------\n";

static bool ends_with(const Captured& out, const char* tail)
{
    std::size_t length = std::strlen(tail);
    return out.length >= length && std::memcmp(out.text + out.length - length, tail, length) == 0;
}

static bool starts_with(const Captured& out, const char* head)
{
    std::size_t length = std::strlen(head);
    return out.length >= length && std::memcmp(out.text, head, length) == 0;
}

static void check_selection()
{
    require(selection.size_mode != size_mode_at_most && selection.size_mode != size_mode_at_least,
        "size_mode is never 2 or 4 after parsing");
    require(selection.size_mode >= size_mode_companion &&
            selection.size_mode <= size_mode_greater && selection.size_mode != -3,
        "size_mode is a size mode");
    for (CharacteristicFilter filter : selection.characteristic_filter)
        require(filter <= filter_any, "a filter is absent, present or any");
    require(selection.required_damage <= 63 && selection.excluded_damage <= 63,
        "the masks hold damage letters only");
    require(selection.show_legend <= 1, "the legend is on or off");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The words are changed in place (size codes are lower-cased), so they
    // live in a copy with a terminator behind the last.
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    std::vector<char*> words{const_cast<char*>("kordane")};
    if (size > 0) {
        words.push_back(text.data());
        for (std::size_t at = 0; at < size; ++at) {
            if (text[at] == '\0')
                words.push_back(&text[at + 1]);
        }
    }
    int count = static_cast<int>(words.size());
    words.push_back(nullptr);

    selection = default_selection;
    capture_output();
    bool returned = false;
    try {
        parse_options(count, words.data());
        returned = true;
    } catch (const RunEnded& ended) {
        require(ended.status == 1, "the usage screen ends with status 1");
    }
    check_selection();
    Captured out = captured_stdout();
    if (returned)
        require(starts_with(out, "Program options:\n") && ends_with(out, separator_line),
            "an accepted command line echoes between the heading and the separator line");
    else
        require(ends_with(out, usage_last_line), "the usage screen is written whole");
    release_output();
    return 0;
}
