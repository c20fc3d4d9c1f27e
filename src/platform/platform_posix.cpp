// POSIX terminals: termios for the key read, isatty for detection and
// TIOCGWINSZ for the size, an open that refuses anything but a regular file
// without blocking on a FIFO, fstat to tell whether standard output is the
// file being read, and mkstemp, fsync and rename to rewrite a file whole.
// During the key read every signal that ends or stops the process gives the
// terminal back first; a stopped process takes it again when it goes on.
#include "platform/platform.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

static struct termios saved_terminal;
// Set while the terminal may be in key mode, so that no handler writes back
// settings that were not saved from it.
static volatile std::sig_atomic_t terminal_taken = 0;
static const char* pause_prompt = "";
static std::size_t pause_prompt_length = 0;
static const int restoring_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
static const int stopping_signals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

bool is_terminal(std::FILE* stream)
{
    return isatty(fileno(stream)) == 1;
}

bool terminal_takes_colour(std::FILE* stream)
{
    return is_terminal(stream);
}

bool terminal_size(int* rows, int* columns)
{
    struct winsize size = {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
        return false;
    *rows = size.ws_row;
    *columns = size.ws_col;
    return true;
}

// A terminal outlives the program that runs in it.
void hold_lone_console()
{
}

std::FILE* open_regular_file(const char* name)
{
    // O_NONBLOCK keeps a FIFO without a writer from holding the open; a
    // regular file ignores it.
    int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat status { };
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        int reason = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        close(fd);
        errno = reason;
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "rb");
    if (file == nullptr)
        close(fd);
    return file;
}

bool is_standard_output(std::FILE* file)
{
    struct stat output;
    struct stat opened;
    return fstat(STDOUT_FILENO, &output) == 0 && S_ISREG(output.st_mode) &&
        fstat(fileno(file), &opened) == 0 && output.st_dev == opened.st_dev &&
        output.st_ino == opened.st_ino;
}

static void take_terminal()
{
    // A process in the background may not change the terminal: it is stopped
    // when it reads, and takes the terminal once it is brought back. A
    // terminal that is no controlling terminal has no owner to ask.
    pid_t owner = tcgetpgrp(STDIN_FILENO);
    if ((owner != -1 && owner != getpgrp()) || tcgetattr(STDIN_FILENO, &saved_terminal) != 0)
        return;
    // Set ahead of the change, so that a stop in between writes back the
    // settings that are still in force.
    terminal_taken = 1;
    struct termios raw = saved_terminal;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

static void restore_terminal()
{
    if (terminal_taken == 0)
        return;
    // Discards what is left of a key that came as several bytes (an arrow
    // key), so that the shell does not read it as typed.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_terminal);
    terminal_taken = 0;
}

static void add_handled_signals(sigset_t* set)
{
    for (int signal_number : restoring_signals)
        sigaddset(set, signal_number);
    for (int signal_number : stopping_signals)
        sigaddset(set, signal_number);
}

// No handler interrupts another, and none restarts the read: it is simply
// read again.
static void set_handler(int signal_number, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    add_handled_signals(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
}

static void restore_and_end(int signal_number)
{
    restore_terminal();
    set_handler(signal_number, SIG_DFL);
    // Held until the handler returns, then it ends the process.
    std::raise(signal_number);
}

static void stop_and_resume(int signal_number)
{
    int saved_errno = errno;
    restore_terminal();
    set_handler(signal_number, SIG_DFL);
    sigset_t own;
    sigemptyset(&own);
    sigaddset(&own, signal_number);
    // Raised while held, so that it merges with one that came meanwhile:
    // the process stops once, when it is let through.
    std::raise(signal_number);
    sigprocmask(SIG_UNBLOCK, &own, nullptr);
    // Here the process has been continued. The settings may have been
    // changed while it was stopped, so they are saved afresh.
    sigprocmask(SIG_BLOCK, &own, nullptr);
    set_handler(signal_number, stop_and_resume);
    take_terminal();
    // The shell has written its own lines since the prompt, so it is shown
    // again; a process continued in the background shows it only once it is
    // brought back and takes the terminal.
    if (terminal_taken != 0 && write(STDERR_FILENO, pause_prompt, pause_prompt_length) < 0) {
    }
    errno = saved_errno;
}

static void read_one_byte()
{
    char key;
    while (read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
    }
}

static void hold_handled_signals(sigset_t* before)
{
    sigset_t handled;
    sigemptyset(&handled);
    add_handled_signals(&handled);
    sigprocmask(SIG_BLOCK, &handled, before);
}

static void give_back_terminal()
{
    // With the signals held, no stop can take the terminal again between
    // the restore and the return of the default actions.
    sigset_t before;
    hold_handled_signals(&before);
    restore_terminal();
    for (int signal_number : restoring_signals)
        set_handler(signal_number, SIG_DFL);
    for (int signal_number : stopping_signals)
        set_handler(signal_number, SIG_DFL);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

void wait_for_key(const char* prompt)
{
    if (!isatty(STDIN_FILENO)) {
        read_one_byte();
        return;
    }
    pause_prompt = prompt;
    pause_prompt_length = std::strlen(prompt);
    // Held until the terminal is taken: a stop and a resume in between
    // would have the handler take it first, and the settings saved here
    // would then be key mode, written back at the end.
    sigset_t before;
    hold_handled_signals(&before);
    for (int signal_number : restoring_signals)
        set_handler(signal_number, restore_and_end);
    for (int signal_number : stopping_signals)
        set_handler(signal_number, stop_and_resume);
    take_terminal();
    sigprocmask(SIG_SETMASK, &before, nullptr);
    read_one_byte();
    give_back_terminal();
}

bool resolve_file(const char* name, char* target, int room)
{
    char resolved[PATH_MAX];
    if (realpath(name, resolved) == nullptr ||
        std::strlen(resolved) >= static_cast<std::size_t>(room))
        return false;
    std::strcpy(target, resolved);
    return true;
}

// The directory part of a path, with its slash, or "" for a bare name.
static std::size_t directory_length(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash == nullptr ? 0 : static_cast<std::size_t>(slash - path) + 1;
}

// A new file made from the pattern in `name`, which takes its name, opened
// with `mode`; given the owner and mode of `original`, if there is one.
static std::FILE* create_from_pattern(char* name, const struct stat* original, const char* mode)
{
    int fd = mkstemp(name);
    if (fd < 0)
        return nullptr;
    if (original != nullptr && fchown(fd, original->st_uid, original->st_gid) != 0) {
        // Only the owner himself or root may keep the owner; anyone else
        // who may write the list gets it as his own, as an editor does.
    }
    std::FILE* file = original == nullptr || fchmod(fd, original->st_mode & 07777) == 0
        ? fdopen(fd, mode)
        : nullptr;
    if (file == nullptr) {
        close(fd);
        unlink(name);
    }
    return file;
}

std::FILE* create_sibling(const char* target, char* sibling, int room)
{
    static const char pattern[] = ".kordane-check-XXXXXX";
    std::size_t directory = directory_length(target);
    if (directory + sizeof pattern > static_cast<std::size_t>(room))
        return nullptr;
    // A list the keeper may not write is not replaced behind his back.
    struct stat original;
    if (stat(target, &original) != 0 || access(target, W_OK) != 0)
        return nullptr;
    std::memcpy(sibling, target, directory);
    std::memcpy(sibling + directory, pattern, sizeof pattern);
    // A file-size limit reached while writing must fail the write, so that
    // the program can leave the list as it was and say so, not end it.
    std::signal(SIGXFSZ, SIG_IGN);
    return create_from_pattern(sibling, &original, "wb");
}

bool close_to_disk(std::FILE* file)
{
    bool written = std::fflush(file) == 0 && std::ferror(file) == 0 && fsync(fileno(file)) == 0;
    return std::fclose(file) == 0 && written;
}

bool replace_with(const char* sibling, const char* target)
{
    if (std::rename(sibling, target) != 0)
        return false;
    // The rename itself reaches the disk with the directory.
    char directory[PATH_MAX];
    std::size_t length = directory_length(target);
    if (length == 0 || length >= sizeof directory)
        return true;
    std::memcpy(directory, target, length);
    directory[length] = '\0';
    int fd = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
    return true;
}

std::FILE* create_temporary(char* name, int room)
{
    const char* directory = std::getenv("TMPDIR");
    if (directory == nullptr || directory[0] == '\0')
        directory = "/tmp";
    int length =
        std::snprintf(name, static_cast<std::size_t>(room), "%s/kordane-check-XXXXXX", directory);
    if (length < 0 || length >= room)
        return nullptr;
    return create_from_pattern(name, nullptr, "w+b");
}

std::FILE* create_scratch_file()
{
    char name[path_room];
    std::FILE* file = create_temporary(name, path_room);
    if (file != nullptr)
        unlink(name);
    return file;
}

void pass_bytes_as_they_are(std::FILE*)
{
}
