// glibc lets stdout and stderr be reassigned, so the program's own printing
// procedures write into memory without knowing it.
#include "fuzz_support.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "base/records.h"

// State shared by the capture: capture_output saves the real streams here and opens memory streams
// over the two buffers, and release_output undoes both, so the calls must come in pairs.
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
    // A memory stream updates its pointer and length only on a flush or close. Later output may
    // move the buffer, so earlier results go stale.
    std::fflush(stdout);
    return Captured{stdout_text, stdout_length};
}

void release_output()
{
    // Closing comes before freeing because the close still writes to the buffer, which is then the
    // caller's to free.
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
    // While capturing, stderr is memory that abort would lose; before the first capture
    // real_stderr is still null.
    std::fprintf(real_stderr != nullptr ? real_stderr : stderr, "property broken: %s\n", property);
    std::abort();
}

// Modes 2 and 4 are left out because they live only during option parsing.
constexpr SizeMode size_modes[] = {-5, -4, -2, -1, 0, 1, 3, 5};

static std::uint32_t little_endian(const std::uint8_t* bytes, int count)
{
    std::uint32_t value = 0;
    for (int at = count - 1; at >= 0; --at)
        value = value << 8 | bytes[at];
    return value;
}

void choose_selection(const std::uint8_t* header)
{
    selection = default_selection;
    selection.required_damage = header[0] & 63u;
    selection.excluded_damage = header[1] & 63u;
    std::uint32_t filters = little_endian(header + 2, 3);
    // Two bits a column, with 3 wrapping to 0: a first byte of 0x1B gives columns 0 to 3 absent,
    // any, present, absent.
    for (int column = 0; column < characteristic_count; ++column)
        selection.characteristic_filter[column] =
            static_cast<CharacteristicFilter>((filters >> (2 * column) & 3u) % 3u);
    selection.size_mode = size_modes[header[5] % 8u];
    // The limit spans the full signed range: four 0xFF bytes give -1.
    selection.size_limit = static_cast<std::int32_t>(little_endian(header + 6, 4));
}
