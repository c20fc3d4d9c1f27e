// The list reader: how bytes become lines (CRs dropped, the first Ctrl-Z
// ends the data, pieces of 1023 characters), how the preamble is passed over,
// and a read error. The smallblock build runs the same cases with 23-byte
// blocks, so the generated inputs below put every kind of byte on a block edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "list/virus_list.h"

namespace {

using Lines = std::vector<std::string>;

// A temporary file holding the given bytes, opened "rb" for the reader.
class ListFile {
public:
    explicit ListFile(const std::string& bytes)
    {
        char path[] = "/tmp/kordane_list_XXXXXX";
        int fd = mkstemp(path);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(static_cast<ssize_t>(bytes.size()), write(fd, bytes.data(), bytes.size()));
        close(fd);
        path_ = path;
        list_ = attach_virus_list(std::fopen(path, "rb"));
    }
    ~ListFile()
    {
        close_virus_list(list_);
        std::remove(path_.c_str());
    }
    ListStream* list() const
    {
        return list_;
    }

private:
    std::string path_;
    ListStream* list_;
};

// Every line the reader delivers, as far as its content goes (up to a NUL);
// a few reads past the end check that the end stays reached.
Lines read_all(ListStream* list)
{
    Lines lines;
    while (read_list_line(list))
        lines.push_back(line_buffer);
    for (int again = 0; again < 3; ++again)
        EXPECT_FALSE(read_list_line(list));
    return lines;
}

std::string repeat(char c, std::size_t count)
{
    return std::string(count, c);
}

// Written from the rules alone, byte by byte: CRs dropped, the first Ctrl-Z
// ends the data, a line ends after its line feed or at 1023 characters.
struct ModelLine {
    std::string text;  // the characters before the terminator, NULs included
    int length;        // up to the first NUL
};

std::vector<ModelLine> model_lines(const std::string& bytes)
{
    std::vector<ModelLine> lines;
    std::string line;
    auto deliver = [&] {
        std::size_t nul = line.find('\0');
        lines.push_back({line, static_cast<int>(nul == std::string::npos ? line.size() : nul)});
        line.clear();
    };
    for (char c : bytes) {
        if (c == 0x1A)
            break;
        if (c == '\r')
            continue;
        line += c;
        if (c == '\n' || line.size() == static_cast<std::size_t>(line_piece_length))
            deliver();
    }
    if (!line.empty())
        deliver();
    return lines;
}

// The lines of the model as far as their content goes (up to a NUL).
Lines reference_lines(const std::string& bytes)
{
    Lines lines;
    for (const ModelLine& line : model_lines(bytes))
        lines.push_back(line.text.substr(0, static_cast<std::size_t>(line.length)));
    return lines;
}

struct ReaderCase {
    std::string bytes;
    Lines lines;
};

const std::string a1022 = repeat('a', 1022);
const std::string a1023 = repeat('a', 1023);

const ReaderCase reader_cases[] = {
    // A line feed ends a line and stays in it; CR LF reads as LF.
    {"one\ntwo\n", {"one\n", "two\n"}},
    {"one\r\ntwo\r\n", {"one\n", "two\n"}},
    {"\n\r\n\n", {"\n", "\n", "\n"}},

    // Every CR is dropped, wherever it stands.
    {"ab\rcd\n", {"abcd\n"}},
    {"\r\r\rab\r\r\n\r", {"ab\n"}},
    {"\r\r\r", {}},

    // A last line without a line feed is delivered without one.
    {"one\ntwo", {"one\n", "two"}},
    {"", {}},

    // The first Ctrl-Z ends the data: a line cut by it has no line feed,
    // and nothing behind it is read.
    {"one\ntw\x1Ao\nthree\n", {"one\n", "tw"}},
    {"one\n\x1A", {"one\n"}},
    {"one\r\n\x1A\r\n\x1A", {"one\n"}},
    {"\x1Aone\n", {}},

    // A NUL is delivered with its line and ends its content; the line goes
    // on to its line feed.
    {std::string("ab\0cd\nnext\n", 11), {"ab", "next\n"}},
    {std::string("\0\n", 2), {""}},

    // Up to 1022 characters and the line feed arrive whole; longer lines
    // arrive in pieces of 1023, the last holding the rest.
    {a1022 + "\n", {a1022 + "\n"}},
    {a1023 + "\n", {a1023, "\n"}},
    {repeat('a', 1024) + "\n", {a1023, "a\n"}},
    {repeat('a', 2100) + "\n", {a1023, a1023, repeat('a', 54) + "\n"}},
    {a1023 + "\nnext\n", {a1023, "\n", "next\n"}},
    {a1023, {a1023}},

    // Dropped CRs take no room in a piece.
    {repeat('a', 1022) + "\r\r\r\n", {a1022 + "\n"}},
    {repeat('\r', 2000) + a1022 + "\r\n", {a1022 + "\n"}},
    {a1023 + "\r\n", {a1023, "\n"}},
};

TEST(ReadListLine, DeliversLines)
{
    for (const ReaderCase& c : reader_cases) {
        ListFile file(c.bytes);
        EXPECT_EQ(c.lines, read_all(file.list())) << "input: " << testing::PrintToString(c.bytes);
        EXPECT_FALSE(list_read_failed(file.list()));
    }
}

// With small blocks, lines of every length from 1 to 30 put their CR, their
// LF and the next line's start at every offset of a block.
TEST(ReadListLine, LinesOfEveryLengthAcrossBlocks)
{
    for (std::size_t length = 1; length <= 30; ++length) {
        std::string bytes;
        for (int line = 0; line < 9; ++line)
            bytes += repeat(static_cast<char>('a' + line), length) + "\r\n";
        for (const std::string& input :
            {bytes, bytes + "\x1A", bytes.substr(0, bytes.size() - 1)}) {
            ListFile file(input);
            EXPECT_EQ(reference_lines(input), read_all(file.list()))
                << "input: " << testing::PrintToString(input);
        }
    }
}

// A Ctrl-Z at every offset of a list, on and beside the block edges.
TEST(ReadListLine, CtrlZAtEveryOffset)
{
    const std::string list = "ab\r\ncdefg\r\nh\r\n\r\nijklmnopq\n";
    for (std::size_t at = 0; at <= list.size(); ++at) {
        std::string input = list;
        input.insert(at, "\x1A");
        ListFile file(input);
        EXPECT_EQ(reference_lines(input), read_all(file.list()))
            << "input: " << testing::PrintToString(input);
    }
}

// Lines around the 1023-character piece, with CRs before and after the cut,
// so that a piece ends on every offset of a block.
TEST(ReadListLine, PiecesAcrossBlocks)
{
    for (std::size_t length = 1015; length <= 1032; ++length) {
        for (std::size_t cr_at :
            {std::size_t{0}, std::size_t{500}, std::size_t{1022}, std::size_t{1023}, length}) {
            std::string input = repeat('a', length) + "\r\nb\n";
            input.insert(std::min(cr_at, length), "\r");
            ListFile file(input);
            EXPECT_EQ(reference_lines(input), read_all(file.list()))
                << "length " << length << ", CR at " << cr_at;
        }
    }
}

// Bytes drawn from a small alphabet rich in CRs and LFs, from a fixed seed,
// against the reference splitter.
TEST(ReadListLine, MixedBytesAgreeWithReference)
{
    const char alphabet[] = {'a', 'b', '\r', '\n', '\r', '\0', '\t', '\xE9'};
    unsigned seed = 12345u;
    for (int round = 0; round < 200; ++round) {
        std::string input;
        seed = seed * 1103515245u + 12345u;
        std::size_t size = (seed >> 8) % 2600u;
        for (std::size_t i = 0; i < size; ++i) {
            seed = seed * 1103515245u + 12345u;
            // Long runs of one letter now and then, so that pieces of 1023 occur.
            if ((seed >> 16) % 64u == 0)
                input += repeat('c', (seed >> 4) % 1100u);
            else
                input += alphabet[(seed >> 16) % sizeof alphabet];
        }
        if (round % 4 == 0)
            input.insert(input.size() / 2, "\x1A");
        ListFile file(input);
        EXPECT_EQ(reference_lines(input), read_all(file.list())) << "round " << round;
    }
}

TEST(ReadListLine, ReadErrorEndsTheData)
{
    char directory[] = "/tmp/kordane_dir_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(directory));
    std::FILE* stream = std::fopen(directory, "rb");
    ASSERT_NE(nullptr, stream);
    ListStream* list = attach_virus_list(stream);
    EXPECT_FALSE(read_list_line(list));
    EXPECT_TRUE(list_read_failed(list));
    EXPECT_FALSE(read_list_line(list));
    close_virus_list(list);
    rmdir(directory);
}

struct HeaderCase {
    std::string bytes;
    Lines entries;  // what the reader delivers after the preamble
};

const HeaderCase header_cases[] = {
    // The first line that begins with six hyphens ends the preamble.
    {"preamble\n------\nentry\n", {"entry\n"}},
    {"------\r\nentry\r\n", {"entry\n"}},
    {"text\n-------and more\nentry\n", {"entry\n"}},
    {"-----\nentry\n------\nlast\n", {"last\n"}},
    {"------\n------\nentry\n", {"------\n", "entry\n"}},

    // Five hyphens do not, nor six with a NUL among them.
    {"-----\nentry\n", {}},
    {std::string("---\0---\nentry\n", 14), {}},

    // No separator, or a separator as the last line: no entries.
    {"preamble\nentry\n", {}},
    {"preamble\n------\n", {}},
    {"preamble\n------", {}},
    {"", {}},
};

TEST(SkipListHeader, StopsAfterSeparator)
{
    for (const HeaderCase& c : header_cases) {
        ListFile file(c.bytes);
        skip_list_header(file.list());
        EXPECT_EQ(c.entries, read_all(file.list())) << "input: " << testing::PrintToString(c.bytes);
    }
}

// The reader against the model on large inputs: every line in full, the
// bytes behind a NUL included, and the length of its content.
// Lines of 0 to 2100 characters, so that some come in pieces, over an
// alphabet rich in the bytes the reader treats apart.
std::string random_list(unsigned seed, std::size_t size)
{
    std::mt19937 random(seed);
    const std::string alphabet =
        std::string("abcxyz ?.-\t\r\r\r\x01\x0d\x0e\x7f\x80\xff", 20) + '\0';
    std::string bytes;
    while (bytes.size() < size) {
        std::size_t length = random() % 4 == 0 ? random() % 2100 : random() % 90;
        for (std::size_t index = 0; index < length; ++index)
            bytes += alphabet[random() % alphabet.size()];
        bytes += random() % 3 == 0 ? "\n" : "\r\n";
    }
    return bytes;
}

void expect_reader_agrees(const std::string& bytes)
{
    std::FILE* file = std::tmpfile();
    ASSERT_NE(nullptr, file);
    ASSERT_EQ(bytes.size(), std::fwrite(bytes.data(), 1, bytes.size(), file));
    std::rewind(file);
    ListStream* list = attach_virus_list(file);
    std::vector<ModelLine> expected = model_lines(bytes);
    std::size_t count = 0;
    while (read_list_line(list)) {
        ASSERT_LT(count, expected.size()) << "more lines than the model";
        const ModelLine& want = expected[count];
        ASSERT_EQ(want.text, std::string(line_buffer, want.text.size())) << "line " << count;
        ASSERT_EQ('\0', line_buffer[want.text.size()]) << "line " << count;
        ASSERT_EQ(want.length, line_length) << "line " << count;
        ++count;
    }
    EXPECT_EQ(expected.size(), count);
    EXPECT_FALSE(read_list_line(list)) << "the end of the data is final";
    close_virus_list(list);
}

TEST(BlockEdges, RandomListsReadAsByteByByte)
{
    for (unsigned seed = 1; seed <= 4; ++seed)
        expect_reader_agrees(random_list(seed, 300000));
}

TEST(BlockEdges, CtrlZEndsTheDataAroundABlockEdge)
{
    std::string bytes = random_list(7, 70000);
    for (std::size_t offset = 65530; offset < 65546; ++offset) {
        std::string cut = bytes;
        cut[offset] = 0x1A;
        expect_reader_agrees(cut);
    }
}

TEST(BlockEdges, EntryLinesWithCrLfReadWhole)
{
    std::string entry(68, 'n');
    entry[30] = '\0';
    std::string bytes;
    for (std::size_t index = 0; index < 3000; ++index)
        bytes += entry.substr(0, 58 + index % 11) + "\r\n";
    expect_reader_agrees(bytes);
}

}  // namespace
