// The entry loop's fast path against the byte-exact path: generated lists,
// hostile ones among them, run through list_entries and through the reader,
// matcher and record line alone, must print the same bytes and count the
// same matches. The test build's switches repeat every comparison at
// several block sizes and on the generic vector code; other builds compare
// at their own block size and vector code.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/records.h"
#include "control/run.h"
#include "list/matcher.h"
#include "list/virus_list.h"
#include "report/record_line.h"
#include "scan/block_lines.h"
#include "support/captured_stdout.h"

namespace {

class ListFile {
public:
    explicit ListFile(const std::string& bytes)
    {
        char path[] = "/tmp/kordane_fast_XXXXXX";
        int fd = mkstemp(path);
        EXPECT_EQ(static_cast<ssize_t>(bytes.size()), write(fd, bytes.data(), bytes.size()));
        close(fd);
        path_ = path;
    }
    ~ListFile()
    {
        std::remove(path_.c_str());
    }
    ListStream* open() const
    {
        ListStream* list = attach_virus_list(std::fopen(path_.c_str(), "rb"));
        skip_list_header(list);
        return list;
    }

private:
    std::string path_;
};

// The entry loop on the byte-exact path alone.
std::int64_t list_exactly(ListStream* list)
{
    std::int64_t matches = 0;
    int empty_lines = 0;
    while (read_list_line(list)) {
        if (line_buffer[0] == '\n' && ++empty_lines == 2)
            break;
        if (match_record(line_buffer, line_length) > 0) {
            print_record_line();
            ++matches;
            empty_lines = 0;
        }
    }
    write_record_lines();
    return matches;
}

struct Outcome {
    std::string text;
    std::int64_t matches;
};

template <typename Loop>
Outcome run_loop(const ListFile& file, Loop loop)
{
    Outcome outcome{};
    outcome.text = captured_stdout([&] {
        ListStream* list = file.open();
        outcome.matches = loop(list);
        close_virus_list(list);
    });
    return outcome;
}

// Every way the build offers: the block sizes and vector codes of the test
// switches, or the build's own alone.
struct Way {
    const char* block;
    const char* generic;
};

std::vector<Way> ways()
{
#ifdef KORDANE_TEST_SWITCHES
    std::vector<Way> all;
    for (const char* block : {"23", "64", "100", "128", "1000", "4096", "65536"}) {
        all.push_back({block, "0"});
        all.push_back({block, "1"});
    }
    return all;
#else
    return {{nullptr, nullptr}};
#endif
}

void take_way(const Way& way)
{
    if (way.block != nullptr) {
        setenv("KORDANE_TEST_BLOCK", way.block, 1);
        setenv("KORDANE_TEST_GENERIC", way.generic, 1);
    }
}

std::string describe(const std::string& bytes, const Way& way)
{
    std::string text = "block " + std::string(way.block ? way.block : "built") + ", generic " +
        (way.generic ? way.generic : "built") + ", list:\n";
    for (char byte : bytes.substr(0, 3000)) {
        auto c = static_cast<unsigned char>(byte);
        if (c >= 32 && c < 127) {
            text += static_cast<char>(c);
        } else {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02X", c);
            text += code;
            if (c == '\n')
                text += '\n';
        }
    }
    return text;
}

// Compares the two loops on one list for the selection in force.
void expect_same_listing(const std::string& bytes)
{
    ListFile file(bytes);
    hold_record_lines(true);
    for (const Way& way : ways()) {
        take_way(way);
        // Asked for, the generic code is what runs, on any processor.
        if (way.generic != nullptr && way.generic[0] == '1') {
            ASSERT_EQ(LineScan::generic, chosen_line_scan());
        }
        Outcome exact = run_loop(file, list_exactly);
        Outcome fast = run_loop(file, list_entries);
        ASSERT_EQ(exact.text, fast.text) << describe(bytes, way);
        ASSERT_EQ(exact.matches, fast.matches) << describe(bytes, way);
    }
    hold_record_lines(false);
    unsetenv("KORDANE_TEST_BLOCK");
    unsetenv("KORDANE_TEST_GENERIC");
}

// Entry lines of every shape the rules tell apart, and the bytes that send a
// line to the reader.
class ListMaker {
public:
    explicit ListMaker(unsigned seed) : random_(seed)
    {
    }

    std::string list(int entries, bool hostile)
    {
        std::string bytes = "Invented list\r\n" + std::string(pick(80), '#') + "\n------\n";
        for (int entry = 0; entry < entries; ++entry)
            bytes += line(hostile);
        if (hostile && chance(30))
            bytes.insert(bytes.size() - pick(100) % bytes.size(), 1, '\x1A');
        return bytes;
    }

private:
    std::mt19937 random_;

    std::size_t pick(std::size_t below)
    {
        return static_cast<std::size_t>(random_() % below);
    }
    bool chance(int percent)
    {
        return static_cast<int>(pick(100)) < percent;
    }
    template <std::size_t count>
    const char* one_of(const char* const (&choices)[count])
    {
        return choices[pick(count)];
    }

    std::string name()
    {
        static const char* const parts[] = {"Ka", "zo", "Mir", "tel", " ", "-", ".", "\t", "\xE9"};
        std::string text;
        while (text.size() < 26)
            text += one_of(parts);
        return text.substr(0, 26);
    }

    std::string token()
    {
        static const char* const words[] = {"Overwrites", "overwrote", "OVERWRITING", "Varies",
            "varied", "variable", "Unknown", "unknow", "spawns", "Spawning", "spawning",
            "Companion", "compaxion", "compa", "N/A", "?", "+1200", "1200BP", "640\xB0P", "x"};
        static const char* const numbers[] = {"0", "7", "640", "999", "1000", "1001", "9999999",
            "0000000120", "12345678", "123456789", "1234567890123", "2147483647", "2147483648",
            "4294967296", "9999999999", "00", "0999"};
        if (chance(40))
            return one_of(words);
        if (chance(50))
            return one_of(numbers);
        return std::to_string(pick(30000));
    }

    std::string damage()
    {
        static const char* const letters[] = {"B", "P", "D", "F", "L", "O", "b", "x", "BP", "DFLO",
            "BPDFLO", "OOPS", "Boot", "\tL", " Fix", "\x80\x42"};
        std::string text;
        for (std::size_t count = pick(4); count > 0; --count)
            text += std::string(chance(70) ? " " : "") + one_of(letters);
        return text;
    }

    std::string entry()
    {
        static const char marks[] = "x?x.. X";
        std::string text = name() + std::string(13, ' ');
        for (int column = 0; column < 10; ++column) {
            text += marks[pick(sizeof marks - 1)];
            text += ' ';
        }
        // Position 58 is never read; what stands there must not count.
        if (chance(10))
            text.back() = "9B\tx"[pick(4)];
        if (chance(5))
            return text.substr(0, 57 + pick(3));
        text += std::string(pick(4), ' ') + (chance(10) ? "\t" : "") + token() + damage();
        return text;
    }

    std::string line(bool hostile)
    {
        std::string text;
        int kind = static_cast<int>(pick(100));
        if (kind < 3)
            text = "";
        else if (kind < 6)
            text = std::string(pick(60), 'x');
        else
            text = entry();
        if (hostile) {
            if (chance(8))
                text.insert(pick(text.size() + 1), 1, '\r');
            if (chance(4))
                text.insert(pick(text.size() + 1), 1, '\0');
            if (chance(4))
                text += std::string(1018 + pick(10), 'L');
            if (chance(2))
                text += std::string(2000 + pick(2000), chance(50) ? 'B' : ' ');
            if (chance(2))
                text = std::string(1 + pick(3), '\r');
        }
        return text + (chance(60) ? "\r\n" : "\n");
    }
};

struct SelectionCase {
    const char* words;
    void (*set)();
};

// The selections of the benchmark and one of each test the plan makes.
const SelectionCase selection_cases[] = {
    {"-slt1000 +2",
        [] {
            selection.size_mode = size_mode_less;
            selection.size_limit = 1000;
            selection.characteristic_filter[1] = filter_present;
        }},
    {"+b", [] { selection.required_damage = damage_b; }},
    {"-sv", [] { selection.size_mode = size_mode_varies; }},
    {"-so", [] { selection.size_mode = size_mode_overwrites; }},
    {"-ss", [] { selection.size_mode = size_mode_spawning; }},
    {"-sc -b",
        [] {
            selection.size_mode = size_mode_companion;
            selection.excluded_damage = damage_b;
        }},
    {"-a", [] { selection.characteristic_filter[9] = filter_absent; }},
    {"-sgt0", [] { selection.size_mode = size_mode_greater; }},
    {"-seq1000",
        [] {
            selection.size_mode = size_mode_equal;
            selection.size_limit = 1000;
        }},
    {"-sle2147483647",
        [] {
            selection.size_mode = size_mode_less;
            selection.size_limit = INT32_MIN;
        }},
    {"-sge-2147483648 +pd -lo",
        [] {
            selection.size_mode = size_mode_greater;
            selection.size_limit = INT32_MAX;
            selection.required_damage = damage_p | damage_d;
            selection.excluded_damage = damage_l | damage_o;
        }},
    {"+1 -3 +9 +a",
        [] {
            selection.characteristic_filter[0] = filter_present;
            selection.characteristic_filter[2] = filter_absent;
            selection.characteristic_filter[8] = filter_present;
            selection.characteristic_filter[9] = filter_present;
        }},
    {"nl", [] {}},
};

class FastPath : public testing::TestWithParam<SelectionCase> {
protected:
    void SetUp() override
    {
        selection = default_selection;
        GetParam().set();
    }
};

INSTANTIATE_TEST_SUITE_P(Selections, FastPath, testing::ValuesIn(selection_cases),
    [](const testing::TestParamInfo<SelectionCase>& param) {
        std::string name;
        for (const char* c = param.param.words; *c != '\0'; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST_P(FastPath, PrintsWhatTheExactPathPrintsOnPlainLists)
{
    ListMaker maker(1);
    for (int round = 0; round < 8; ++round)
        expect_same_listing(maker.list(300, false));
}

TEST_P(FastPath, PrintsWhatTheExactPathPrintsOnHostileLists)
{
    ListMaker maker(2);
    for (int round = 0; round < 40; ++round)
        expect_same_listing(maker.list(60, true));
}

// Every line end, CR LF's two bytes apart included, a CR in mid-line and a
// Ctrl-Z, each on every edge of the block: the same lines behind preambles
// of every length.
TEST_P(FastPath, PrintsWhatTheExactPathPrintsAtEveryBlockEdge)
{
    ListMaker maker(3);
    std::string body = maker.list(4, false);
    body = body.substr(body.find("------\n") + 7);
    std::string stray_cr = body;
    stray_cr.insert(100, 1, '\r');
    std::string ctrl_z = body;
    ctrl_z.insert(170, 1, '\x1A');
    for (const std::string& lines : {body, stray_cr, ctrl_z}) {
        for (std::size_t shift = 0; shift < 130; ++shift)
            expect_same_listing(std::string(shift, '.') + "\n------\n" + lines);
    }
}

// A line of 1022 characters is judged whole; one of 1023 arrives as a piece
// and its line feed as an empty piece, which counts for the end rule: with
// the empty line behind it, the list ends before the last entry.
TEST(FastPathEdges, LongLinesEndTheListWhereTheReaderDoes)
{
    selection = default_selection;
    selection.characteristic_filter[0] = filter_absent;
    const std::string entry = "Listed" + std::string(53, ' ') + "640\n";
    for (std::size_t characters : {1021u, 1022u, 1023u, 1024u}) {
        for (const char* line_end : {"\n", "\r\n"}) {
            std::string long_line =
                "x" + std::string(38, ' ') + "x" + std::string(characters - 40, 'q') + line_end;
            expect_same_listing("------\n" + entry + long_line + "\n" + entry);
        }
    }
}

}  // namespace
