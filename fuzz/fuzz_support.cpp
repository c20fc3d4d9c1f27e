// glibc lets stdout and stderr be reassigned, so the program's own printing
// procedures write into memory without knowing it.
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

static std::FILE* real_stdout;
static std::FILE* real_stderr;
static char* stdout_text;
static std::size_t stdout_length;
static char* stderr_text;
static std::size_t stderr_length;

void capture_output()
{
    static bool input_closed = false;
    if (!input_closed) {
        int null_input = open("/dev/null", O_RDONLY);
        dup2(null_input, STDIN_FILENO);
        close(null_input);
        input_closed = true;
    }
    real_stdout = stdout;
    real_stderr = stderr;
    stdout = open_memstream(&stdout_text, &stdout_length);
    stderr = open_memstream(&stderr_text, &stderr_length);
    require(stdout != nullptr && stderr != nullptr, "memory streams open");
}

Captured captured_stdout()
{
    std::fflush(stdout);
    return Captured{stdout_text, stdout_length};
}

void release_output()
{
    std::fclose(stdout);
    std::fclose(stderr);
    stdout = real_stdout;
    stderr = real_stderr;
    std::free(stdout_text);
    std::free(stderr_text);
    stdout_text = nullptr;
    stderr_text = nullptr;
}

void require(bool holds, const char* property)
{
    if (holds)
        return;
    std::fprintf(real_stderr != nullptr ? real_stderr : stderr, "property broken: %s\n", property);
    std::abort();
}
