// The list reader against a model that takes one byte at a time. The reader
// judges sixteen bytes at a time and refills a block when it runs dry, so
// CRs, NULs, line feeds, Ctrl-Z and the 1023-character cut each meet every
// offset in a chunk and the edges of several blocks, in whatever block size
// the build chose.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "list/virus_list.h"

namespace {

struct ModelLine {
    std::string text;  // the characters before the terminator, NULs included
    int length;        // up to the first NUL
};

// The rules of a line, one byte at a time: every CR dropped, the first
// Ctrl-Z ends the data, a line feed ends a line, 1023 characters a piece.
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

TEST(BlockEdges, CtrlZEndsTheDataAtEveryOffsetOfAWord)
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
