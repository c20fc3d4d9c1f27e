// The table of finding kinds against the manual: the list of findings in
// man/kordane-check.1 holds every kind, in the table's order, with its
// severity and the table's texts, so that --explain and the manual agree.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "check/finding_kinds.h"

namespace {

struct ManualEntry {
    std::string heading;  // ".It Sy name Pq severity"
    std::string text;     // its lines joined by blanks
};

std::vector<ManualEntry> manual_findings()
{
    std::ifstream manual(KORDANE_CHECK_MANUAL);
    std::vector<ManualEntry> entries;
    std::string line;
    bool in_list = false;
    while (std::getline(manual, line)) {
        if (line == ".Ss Findings")
            in_list = true;
        else if (in_list && line == ".El")
            break;
        else if (in_list && line.rfind(".It ", 0) == 0)
            entries.push_back({line, ""});
        else if (in_list && !entries.empty())
            entries.back().text += (entries.back().text.empty() ? "" : " ") + line;
    }
    return entries;
}

TEST(FindingKinds, TheManualListsEveryKindAsTheTableHasIt)
{
    std::vector<ManualEntry> entries = manual_findings();
    ASSERT_EQ(static_cast<std::size_t>(finding_kind_count), entries.size());
    for (std::size_t kind = 0; kind < entries.size(); ++kind) {
        const FindingKindEntry& entry = finding_kinds[kind];
        std::ostringstream text;
        text << entry.summary << ". For example: " << entry.example
             << ". Instead: " << entry.instead << ".";
        EXPECT_EQ(std::string(".It Sy ") + entry.name + " Pq " + severity_name(entry.severity),
            entries[kind].heading);
        EXPECT_EQ(text.str(), entries[kind].text) << entry.name;
    }
}

TEST(FindingKinds, NamesAreLowerCaseWordsJoinedByHyphensAndFoundByName)
{
    std::set<std::string> seen;
    for (const FindingKindEntry& entry : finding_kinds) {
        std::string name = entry.name;
        EXPECT_TRUE(seen.insert(name).second) << name;
        for (char c : name)
            EXPECT_TRUE(std::islower(static_cast<unsigned char>(c)) || std::isdigit(c) || c == '-')
                << name;
        EXPECT_NE('-', name.front());
        EXPECT_NE('-', name.back());
        EXPECT_EQ(&entry, find_finding_kind(name.c_str(), name.size()));
    }
    EXPECT_EQ(nullptr, find_finding_kind("marks", 5));
    EXPECT_EQ(nullptr, find_finding_kind("marks-shifted-", 14));
}

// The names agreed with --fix, which mends these and only these.
TEST(FindingKinds, TheKindsThatFixMends)
{
    const std::set<std::string> mended = {"tab-before-marks", "tab-read-as-meant",
        "utf8-before-marks", "marks-shifted", "size-at-58", "size-digit-groups", "damage-glued",
        "damage-lower-case", "cr-line-end", "stray-cr", "extra-cr", "empty-line-stop",
        "short-line"};
    for (const FindingKindEntry& entry : finding_kinds)
        EXPECT_EQ(mended.count(entry.name) == 1, entry.mended_by_fix) << entry.name;
    EXPECT_NE(nullptr, find_finding_kind("mark-in-gap", 11));
    EXPECT_NE(nullptr, find_finding_kind("list-end-early", 14));
}

}  // namespace
