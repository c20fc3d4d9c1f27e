// POSIX terminals: termios for the key read, isatty for detection, and an
// open that refuses anything but a regular file without blocking on a FIFO.
#include "platform/platform.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

static struct termios saved_terminal;
static const int restoring_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

bool is_terminal(std::FILE* stream)
{
    return isatty(fileno(stream)) == 1;
}

std::FILE* open_regular_file(const char* name)
{
    // O_NONBLOCK keeps a FIFO without a writer from holding the open; a
    // regular file ignores it.
    int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "rb");
    if (file == nullptr)
        close(fd);
    return file;
}

static void restore_terminal()
{
    // Discards what is left of a key that came as several bytes (an arrow
    // key), so that the shell does not read it as typed.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_terminal);
}

static void restore_and_end(int signal_number)
{
    restore_terminal();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

static void read_one_byte()
{
    char key;
    while (read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
    }
}

void wait_for_key()
{
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_terminal) != 0) {
        read_one_byte();
        return;
    }
    for (int signal_number : restoring_signals)
        std::signal(signal_number, restore_and_end);
    struct termios raw = saved_terminal;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    read_one_byte();
    restore_terminal();
    for (int signal_number : restoring_signals)
        std::signal(signal_number, SIG_DFL);
}
