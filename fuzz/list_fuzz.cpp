// Fuzzes the list path: the bytes after a 10-byte selection header are the
// virus list, read through the block reader, the preamble, the end rule,
// the matcher and the record line. A plain byte-at-a-time model of the
// reading rules checks every line the reader delivers, and the entry loop is
// run once here with the score and each record line checked, byte by byte,
// and then as list_entries on its fast path, which must print the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/records.h"
#include "control/run.h"
#include "fuzz_support.h"
#include "list/matcher.h"
#include "list/virus_list.h"
#include "report/record_line.h"

constexpr int widest_record_line = 70;

struct FastWay {
    const char* block;  // bytes a read asks for; null for the build's own
    const char* generic;
};
constexpr FastWay fast_ways[] = {{nullptr, "0"}, {"97", "1"}, {"4096", "0"}};

// The reading rules byte by byte: CRs dropped, the first Ctrl-Z ends the
// data, a line ends after its line feed or at 1023 characters.
struct ModelList {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t next;
    bool ended;
    char line[line_buffer_size];
    std::size_t length;
};

static bool read_model_line(ModelList* model)
{
    model->length = 0;
    while (!model->ended && model->length < static_cast<std::size_t>(line_piece_length)) {
        if (model->next == model->size) {
            model->ended = true;
            break;
        }
        char c = static_cast<char>(model->data[model->next++]);
        if (c == 0x1A) {
            model->ended = true;
            break;
        }
        if (c == '\r')
            continue;
        model->line[model->length++] = c;
        if (c == '\n')
            break;
    }
    model->line[model->length] = '\0';
    return model->length > 0;
}

static bool read_both(ListStream* list, ModelList* model)
{
    bool delivered = read_list_line(list);
    require(std::memchr(line_buffer, '\0', line_buffer_size) != nullptr,
        "line_buffer is terminated within its 1024 bytes");
    bool expected = read_model_line(model);
    require(delivered == expected, "the reader ends the data where the rules do");
    require(!delivered ||
            (line_buffer[model->length] == '\0' &&
                std::memcmp(line_buffer, model->line, model->length) == 0),
        "the reader delivers the line the rules give");
    return delivered;
}

static int criteria_in_force()
{
    int count = 0;
    for (CharacteristicFilter filter : selection.characteristic_filter)
        count += filter != filter_any;
    count += selection.size_mode != size_mode_none;
    count += selection.required_damage != 0;
    count += selection.excluded_damage != 0;
    return count;
}

static void check_score(int score)
{
    bool short_line = std::strlen(line_buffer) < static_cast<std::size_t>(entry_min_length);
    require((score == -1) == short_line, "-1 exactly for a line shorter than 58");
    int criteria = criteria_in_force();
    require(score == -1 || score == 0 || (criteria > 0 && score == criteria),
        "a score is -1, 0 or the number of criteria in force");
}

static void check_record_line(std::size_t start)
{
    Captured out = captured_stdout();
    const char* text = out.text + start;
    std::size_t length = out.length - start;
    require(
        length > 0 && text[length - 1] == '\n' && std::memchr(text, '\n', length - 1) == nullptr,
        "one record line with one line end");
    bool size_fits =
        virus.size_kind != size_numeric || (virus.size >= -999999 && virus.size <= 9999999);
    require(!size_fits || length - 1 <= widest_record_line,
        "a record line is at most 70 characters while its size fits");
    require(length > name_length && std::memcmp(text, line_buffer, name_length) == 0,
        "a record line begins with the 26 name characters of its line");
}

// The entry loop with its end rule, every read and score checked.
static int list_checked(ListStream* list, ModelList* model)
{
    int matches = 0;
    int empty_lines = 0;
    while (read_both(list, model)) {
        if (line_buffer[0] == '\n' && ++empty_lines == 2)
            return matches;
        std::size_t start = captured_stdout().length;
        int score = match_record(line_buffer);
        check_score(score);
        if (score > 0) {
            print_record_line();
            check_record_line(start);
            ++matches;
            empty_lines = 0;
        }
    }
    require(!read_list_line(list), "the end of the data is final");
    return matches;
}

static std::FILE* open_bytes(const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    require(file != nullptr, "a memory stream opens");
    return file;
}

static void skip_header_checked(ListStream* list, ModelList* model)
{
    while (read_both(list, model)) {
        if (std::strncmp(line_buffer, "------", 6) == 0)
            return;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size <= header_length)
        return 0;
    choose_selection(data);
    const std::uint8_t* list_bytes = data + header_length;
    std::size_t list_size = size - header_length;
    virus = VirusRecord{};
    capture_output();

    static ModelList model;
    model = ModelList{list_bytes, list_size, 0, false, {}, 0};
    ListStream* list = attach_virus_list(open_bytes(list_bytes, list_size));
    skip_header_checked(list, &model);
    int matches = list_checked(list, &model);
    require(!list_read_failed(list), "a memory stream never fails");
    close_virus_list(list);
    std::size_t first_length = captured_stdout().length;

    // list_entries with its lines held takes the fast path where it can: at
    // the build's block size, at two others and on both vector codes it
    // must print what the byte-exact loop printed.
    hold_record_lines(true);
    for (const FastWay& way : fast_ways) {
        if (way.block == nullptr)
            unsetenv("KORDANE_TEST_BLOCK");
        else
            setenv("KORDANE_TEST_BLOCK", way.block, 1);
        setenv("KORDANE_TEST_GENERIC", way.generic, 1);
        list = attach_virus_list(open_bytes(list_bytes, list_size));
        skip_list_header(list);
        std::size_t start = captured_stdout().length;
        require(list_entries(list) == matches, "list_entries counts what the checked loop counts");
        close_virus_list(list);
        Captured out = captured_stdout();
        require(out.length == start + first_length &&
                std::memcmp(out.text, out.text + start, first_length) == 0,
            "list_entries prints what the checked loop prints");
    }
    hold_record_lines(false);

    release_output();
    return 0;
}
