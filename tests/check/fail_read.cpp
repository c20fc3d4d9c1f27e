// Loaded ahead of the C library into kordane-check by check_e2e.py. Once
// the reads of files (standard input aside) have delivered the number of
// bytes in KORDANE_FAIL_READ_AFTER, every later read fails as a failing disk
// does, with EIO: the stream's descriptor is pointed at /proc/self/mem,
// whose first page is never mapped.
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

using byte_reader = std::size_t (*)(void*, std::size_t, std::size_t, std::FILE*);

static const byte_reader read_bytes = reinterpret_cast<byte_reader>(dlsym(RTLD_NEXT, "fread"));
static long long delivered = 0;

static long long read_limit()
{
    const char* value = std::getenv("KORDANE_FAIL_READ_AFTER");
    return value == nullptr ? -1 : std::atoll(value);
}

static std::size_t limited_read(void* buffer, std::size_t size, std::size_t count, std::FILE* file)
{
    static const long long limit = read_limit();
    if (limit < 0 || file == stdin || size == 0)
        return read_bytes(buffer, size, count, file);
    auto room = static_cast<std::size_t>(limit - delivered) / size;
    if (delivered >= limit || room == 0) {
        int memory = open("/proc/self/mem", O_RDONLY);
        dup2(memory, fileno(file));
        close(memory);
        return read_bytes(buffer, size, count, file);
    }
    std::size_t got = read_bytes(buffer, size, count < room ? count : room, file);
    delivered += static_cast<long long>(got * size);
    return got;
}

extern "C" std::size_t fread(void* buffer, std::size_t size, std::size_t count, std::FILE* file)
{
    return limited_read(buffer, size, count, file);
}

// The name the fortified headers of a release build give fread.
extern "C" std::size_t __fread_chk(
    void* buffer, std::size_t, std::size_t size, std::size_t count, std::FILE* file)
{
    return limited_read(buffer, size, count, file);
}
