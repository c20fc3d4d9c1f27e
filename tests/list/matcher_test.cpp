// The record matcher: how an entry line is read into `virus` and scored
// against `selection`. Each case starts from a marked record, so that what
// the matcher leaves alone (after a short line, the size of a word) shows in
// the record it leaves behind. The record means something only after a
// positive score, and only then is it compared. Most cases that show how a
// field is read select on a column the line holds no x in, which it meets.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/records.h"
#include "list/matcher.h"

namespace {

// An entry line: the name at 0, column k at 37 + 2k (each column followed by
// a blank), then `rest` from position 59. Fewer columns end the line sooner.
std::string entry(const char* columns, const char* rest, const char* name = "Sample")
{
    std::string line = name;
    line.resize(39, ' ');
    for (const char* c = columns; *c != '\0'; ++c) {
        line += *c;
        line += ' ';
    }
    return line + rest;
}

constexpr const char* no_marks = "..........";

constexpr CharacteristicMark untouched_mark = 7;
constexpr SizeKind untouched_kind = 99;
constexpr std::int32_t untouched_size = 777;
constexpr DamageMask untouched_damage = 0x8000;

void mark_record()
{
    std::memcpy(virus.name, "untouched", 10);
    std::memset(virus.marks, untouched_mark, sizeof virus.marks);
    virus.size_kind = untouched_kind;
    virus.size = untouched_size;
    virus.damage = untouched_damage;
}

// The marks as x (present), ? (unknown), . (absent) or # (left as it was),
// then the size kind, the size and the damage mask.
std::string describe_record()
{
    std::string text;
    for (CharacteristicMark mark : virus.marks)
        text += mark == mark_present ? 'x'
            : mark == mark_unknown   ? '?'
            : mark == mark_absent    ? '.'
                                     : '#';
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, " %d %ld %u", virus.size_kind,
        static_cast<long>(virus.size), static_cast<unsigned>(virus.damage));
    return text + numbers;
}

// The filters as ten characters 0 (absent), 1 (present), 2 (any).
void set_selection(const char* filters, DamageMask required, DamageMask excluded, SizeMode mode,
    std::int32_t limit)
{
    selection = default_selection;
    for (int column = 0; column < characteristic_count; ++column)
        selection.characteristic_filter[column] =
            static_cast<CharacteristicFilter>(filters[column] - '0');
    selection.required_damage = required;
    selection.excluded_damage = excluded;
    selection.size_mode = mode;
    selection.size_limit = limit;
}

constexpr const char* any = "2222222222";
constexpr DamageMask B = damage_b, P = damage_p, D = damage_d, F = damage_f, L = damage_l,
                     O = damage_o;

struct MatchCase {
    std::string line;
    const char* filters;
    DamageMask required;
    DamageMask excluded;
    SizeMode mode;
    std::int32_t limit;
    int score;
    const char* record;  // describe_record() after the call, where it has a meaning
};

const MatchCase match_cases[] = {
    // Fewer than 58 characters, the line feed counted: no entry, record untouched.
    {entry("xxxxxxxx", " \n"), any, 0, 0, 0, 0, -1, "########## 99 777 32768"},
    {"", any, 0, 0, 0, 0, -1, "########## 99 777 32768"},
    {"\n", "1111111111", 0, 0, 0, 0, -1, "########## 99 777 32768"},
    // 58 characters: the line feed is column A, and the size token is empty.
    {entry("xxxxxxxxx", "\n"), "2222222220", 0, 0, 0, 0, 1, "xxxxxxxxx. -3 777 0"},
    {entry("xxxxxxxxx", "x"), "2222222221", 0, 0, 0, 0, 1, "xxxxxxxxxx -3 777 0"},

    // With no criterion in force every entry scores 0; a listed entry is
    // read in full, unknown marks included.
    {entry("x?x?x?x?x?", " 1200 BP\n"), any, 0, 0, 0, 0, 0, nullptr},
    {entry("x?x?x?x?x?", " 1200 BP\n"), "2022222222", 0, 0, 0, 0, 1, "x?x?x?x?x? 0 1200 3"},

    // Only a lower-case x is present; "?" meets either filter and counts.
    {entry("xX?.-xXx?x", " 1\n"), "1111111111", 0, 0, 0, 0, 0, nullptr},
    {entry("xX?.-xxx?x", " 1\n"), "1010011111", 0, 0, 0, 0, 10, "x.?..xxx?x 0 1 0"},
    {entry("?.........", " 1\n"), "1222222222", 0, 0, 0, 0, 1, "?......... 0 1 0"},
    {entry("?.........", " 1\n"), "0222222222", 0, 0, 0, 0, 1, "?......... 0 1 0"},
    {entry("?.........", " 1\n"), any, 0, 0, 1, 5, 1, "?......... 0 1 0"},

    // A failed criterion rejects the entry, whatever the later ones say.
    {entry("x.xxxxxxxx", " 1200 B\n"), "1122222222", 0, 0, 0, 0, 0, nullptr},
    {entry("..........", " 1200 B\n"), any, 0, 0, 1, 1000, 0, nullptr},

    // Size words: one differing character is tolerated, case folds on the
    // line's side only.
    {entry(no_marks, " Overwrites\n"), "0222222222", 0, 0, 0, 0, 1, ".......... -1 777 0"},
    {entry(no_marks, " Overwrote\n"), "0222222222", 0, 0, 0, 0, 1, ".......... -1 777 0"},
    {entry(no_marks, " overwriting\n"), "0222222222", 0, 0, 0, 0, 1, ".......... -1 777 0"},
    {entry(no_marks, " Varies\n"), "0222222222", 0, 0, 0, 0, 1, ".......... -2 777 0"},
    {entry(no_marks, " varied\n"), "0222222222", 0, 0, 0, 0, 1, ".......... -2 777 0"},
    {entry(no_marks, " Unknown\n"), "0222222222", 0, 0, 0, 0, 1, ".......... -6 777 0"},
    {entry(no_marks, " spawns\n"), "0222222222", 0, 0, 0, 0, 1, ".......... -4 777 0"},
    {entry(no_marks, " Spawning\n"), "0222222222", 0, 0, 0, 0, 1, ".......... -4 777 0"},
    {entry(no_marks, " spawning\n"), "0222222222", 0, 0, 0, 0, 1, ".......... -4 777 0"},
    {entry(no_marks, "\tCompanion\n"), "0222222222", 0, 0, 0, 0, 1, ".......... -5 777 0"},
    {entry(no_marks, " compaxion\n"), "0222222222", 0, 0, 0, 0, 1, ".......... -5 777 0"},
    {entry(no_marks, " COMPANION\n"), "0222222222", 0, 0, 0, 0, 1, ".......... -5 777 0"},
    // The line feed can be the one difference, and ends a word too short.
    {entry(no_marks, " unknow\n"), "0222222222", 0, 0, 0, 0, 1, ".......... -6 777 0"},
    {entry(no_marks, " unknow"), "0222222222", 0, 0, 0, 0, 1, ".......... -3 777 0"},
    {entry(no_marks, " compa\n"), "0222222222", 0, 0, 0, 0, 1, ".......... -3 777 0"},
    {entry(no_marks, " spa\n"), "0222222222", 0, 0, 0, 0, 1, ".......... -3 777 0"},
    // A second difference ends the compare short of the word.
    {entry(no_marks, " spxwz\n"), "0222222222", 0, 0, 0, 0, 1, ".......... -3 777 0"},
    // Neither digits nor a word: not applicable.
    {entry(no_marks, " variable\n"), "0222222222", 0, 0, 0, 0, 1, ".......... -3 777 0"},
    {entry(no_marks, " N/A\n"), "0222222222", 0, 0, 0, 0, 1, ".......... -3 777 0"},
    {entry(no_marks, " ?\n"), "0222222222", 0, 0, 0, 0, 1, ".......... -3 777 0"},
    {entry(no_marks, " +1200\n"), "0222222222", 0, 0, 0, 0, 1, ".......... -3 777 0"},
    {entry(no_marks, " \n"), "0222222222", 0, 0, 0, 0, 1, ".......... -3 777 0"},

    // At most ten digits, modulo 2^32, read as signed; the rest of the
    // token is passed over.
    {entry(no_marks, " 2147483647\n"), "0222222222", 0, 0, 0, 0, 1, ".......... 0 2147483647 0"},
    {entry(no_marks, " 2147483648\n"), "0222222222", 0, 0, 0, 0, 1, ".......... 0 -2147483648 0"},
    {entry(no_marks, " 4294967296\n"), "0222222222", 0, 0, 0, 0, 1, ".......... 0 0 0"},
    {entry(no_marks, " 9999999999\n"), "0222222222", 0, 0, 0, 0, 1, ".......... 0 1410065407 0"},
    {entry(no_marks, " 0000000120\n"), "0222222222", 0, 0, 0, 0, 1, ".......... 0 120 0"},
    {entry(no_marks, " 1234567890123 BO\n"), "0222222222", 0, 0, 0, 0, 1,
        ".......... 0 1234567890 33"},
    {entry(no_marks, "1200\n"), "0222222222", 0, 0, 0, 0, 1, ".......... 0 1200 0"},

    // Letters glued to the token belong to it; a blank, a control character
    // or a high byte ends it.
    {entry(no_marks, " 1200BP\n"), "0222222222", 0, 0, 0, 0, 1, ".......... 0 1200 0"},
    {entry(no_marks, "     BP\n"), "0222222222", 0, 0, 0, 0, 1, ".......... -3 777 0"},
    {entry(no_marks,
         " 1200\xE9"
         "BP\n"),
        "0222222222", 0, 0, 0, 0, 1, ".......... 0 1200 3"},
    {entry(no_marks, " 1200\x01P\n"), "0222222222", 0, 0, 0, 0, 1, ".......... 0 1200 2"},
    {entry(no_marks, " Spawn\tD\n"), "0222222222", 0, 0, 0, 0, 1, ".......... -4 777 4"},

    // Damage letters anywhere in the rest of the line, in capitals only.
    {entry(no_marks, " 10 see Boot, Pages\n"), "0222222222", 0, 0, 0, 0, 1, ".......... 0 10 3"},
    {entry(no_marks, " 10 OLFDPB\n"), "0222222222", 0, 0, 0, 0, 1, ".......... 0 10 63"},
    {entry(no_marks, " 10 bpdflo\n"), "0222222222", 0, 0, 0, 0, 1, ".......... 0 10 0"},
    {entry(no_marks, " 10 BBB"), "0222222222", 0, 0, 0, 0, 1, ".......... 0 10 1"},

    // Required letters: any one of them; excluded letters: none of them.
    {entry(no_marks, " 10 P\n"), any, B | P, 0, 0, 0, 1, ".......... 0 10 2"},
    {entry(no_marks, " 10 D\n"), any, B | P, 0, 0, 0, 0, nullptr},
    {entry(no_marks, " 10 BD\n"), any, 0, B, 0, 0, 0, nullptr},
    {entry(no_marks, " 10 D\n"), any, 0, B, 0, 0, 1, ".......... 0 10 4"},
    {entry(no_marks, " 10\n"), any, 0, F | L | O, 0, 0, 1, ".......... 0 10 0"},
    {entry(no_marks, " 10 B\n"), any, B, B, 0, 0, 0, nullptr},
    {entry(no_marks, " 10\n"), any, B, B, 0, 0, 0, nullptr},
    {entry(no_marks, " 10 P\n"), any, P, D, 0, 0, 2, ".......... 0 10 2"},

    // Comparisons need a numeric size; kind-only modes need their word.
    {entry(no_marks, " 999\n"), any, 0, 0, 1, 1000, 1, ".......... 0 999 0"},
    {entry(no_marks, " 1000\n"), any, 0, 0, 1, 1000, 0, nullptr},
    {entry(no_marks, " 1000\n"), any, 0, 0, 3, 1000, 1, ".......... 0 1000 0"},
    {entry(no_marks, " 1001\n"), any, 0, 0, 3, 1000, 0, nullptr},
    {entry(no_marks, " 1001\n"), any, 0, 0, 5, 1000, 1, ".......... 0 1001 0"},
    {entry(no_marks, " 1000\n"), any, 0, 0, 5, 1000, 0, nullptr},
    {entry(no_marks, " 0\n"), any, 0, 0, 5, -1, 1, ".......... 0 0 0"},
    {entry(no_marks, " 2147483648\n"), any, 0, 0, 5, -1, 0, nullptr},
    {entry(no_marks, " Overwrites\n"), any, 0, 0, 1, 1000, 0, nullptr},
    {entry(no_marks, " Varies\n"), any, 0, 0, 3, 777, 0, nullptr},
    {entry(no_marks, " N/A\n"), any, 0, 0, 5, 0, 0, nullptr},
    {entry(no_marks, " Overwrites\n"), any, 0, 0, -1, 0, 1, ".......... -1 777 0"},
    {entry(no_marks, " Varies\n"), any, 0, 0, -2, 0, 1, ".......... -2 777 0"},
    {entry(no_marks, " Spawning\n"), any, 0, 0, -4, 0, 1, ".......... -4 777 0"},
    {entry(no_marks, " Companion\n"), any, 0, 0, -5, 0, 1, ".......... -5 777 0"},
    {entry(no_marks, " Companion\n"), any, 0, 0, -4, 0, 0, nullptr},
    {entry(no_marks, " 1200\n"), any, 0, 0, -1, 0, 0, nullptr},
    {entry(no_marks, " N/A\n"), any, 0, 0, -2, 0, 0, nullptr},
    // At most 2147483647 is stored as less than the lowest limit, and admits
    // every numeric size, the wrapped one included, but no word.
    {entry(no_marks, " 2147483647\n"), any, 0, 0, 1, INT32_MIN, 1, ".......... 0 2147483647 0"},
    {entry(no_marks, " 2147483648\n"), any, 0, 0, 1, INT32_MIN, 1, ".......... 0 -2147483648 0"},
    {entry(no_marks, " Unknown\n"), any, 0, 0, 1, INT32_MIN, 0, nullptr},

    // The score counts every criterion in force.
    {entry("xxxxxxxxxx", " 10 B\n"), "1111111111", B, P, 5, 9, 13, "xxxxxxxxxx 0 10 1"},
};

TEST(MatchRecord, ReadsAndScoresEntries)
{
    for (const MatchCase& c : match_cases) {
        set_selection(c.filters, c.required, c.excluded, c.mode, c.limit);
        mark_record();
        int score = match_record(c.line.c_str());
        EXPECT_EQ(c.score, score) << "line: " << testing::PrintToString(c.line);
        if (c.record != nullptr) {
            EXPECT_EQ(c.record, describe_record()) << "line: " << testing::PrintToString(c.line);
        }
    }
    selection = default_selection;
}

TEST(MatchRecord, NameIsTheFirst26CharactersAsTheyStand)
{
    selection = default_selection;
    selection.characteristic_filter[0] = filter_absent;
    mark_record();
    std::string line = entry(no_marks, " 1\n", "Tab\tand  blanks 890123456789");
    EXPECT_EQ(1, match_record(line.c_str()));
    selection = default_selection;
    EXPECT_STREQ("Tab\tand  blanks 8901234567", virus.name);
}

struct KeywordCase {
    const char* text;
    const char* keyword;
    int n;
    int result;
};

const KeywordCase keyword_cases[] = {
    // All but at most one of the first n characters agree.
    {"spawn", "spawn", 5, 1},
    {"spXwn", "spawn", 5, 1},
    {"sXXwn", "spawn", 5, 0},
    {"SPAWN", "spawn", 5, 1},
    // The keyword is never folded.
    {"spawn", "SPAWN", 5, 0},
    // A text or keyword shorter than n never agrees.
    {"spaw", "spawn", 5, 0},
    {"spawn", "spaw", 5, 0},
    {"", "spawn", 0, 1},
    {"spaw\n", "spawn", 5, 1},
};

TEST(KeywordMatches, ToleratesOneDifference)
{
    for (const KeywordCase& c : keyword_cases)
        EXPECT_EQ(c.result, keyword_matches(c.text, c.keyword, c.n))
            << c.text << " / " << c.keyword << " / " << c.n;
}

}  // namespace
