// The messages of kordane-check's own about a file, kept in one table so
// that their wording and the manual's list of them stay one; the reasons
// the system gives go through print_file_error.
#include "check/file_troubles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "check/findings.h"

enum TroubleDetail { detail_none, detail_count, detail_error };

struct TroubleText {
    const char* format;
    TroubleDetail detail;
};

static const TroubleText trouble_texts[] = {
    {"kordane-check: '%s' is no regular file: not checked\n", detail_none},
    {"kordane-check: '%s' changed while it was being mended: left as the other writer left it\n",
        detail_none},
    {"kordane-check: '%s' has %lld names, which a mend would part: not mended\n", detail_count},
    {"kordane-check: the extended attributes of '%s' cannot be kept in a new file: not mended\n",
        detail_none},
    {"kordane-check: cannot make a temporary file in '%s': %s\n", detail_error},
    {"kordane-check: cannot write a temporary file in '%s': %s\n", detail_error},
};
static_assert(sizeof trouble_texts / sizeof trouble_texts[0] == file_trouble_count,
    "one message for each trouble");

void say_file_trouble(FileTrouble trouble, const char* name, long long detail)
{
    // Behind the findings even when both streams share one pipe.
    std::fflush(stdout);
    const TroubleText& text = trouble_texts[trouble];
    if (text.detail == detail_count)
        std::fprintf(stderr, text.format, name, detail);
    else if (text.detail == detail_error)
        std::fprintf(stderr, text.format, name, std::strerror(static_cast<int>(detail)));
    else
        std::fprintf(stderr, text.format, name);
}

void say_open_failed(const char* name, int error_number)
{
    if (error_number == EINVAL)
        say_file_trouble(trouble_not_regular, name, 0);
    else
        print_file_error(name, "open", error_number);
}
