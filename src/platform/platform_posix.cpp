// POSIX terminals: termios for the key read, isatty for detection and
// TIOCGWINSZ for the size, an open that refuses anything but a regular file
// without blocking on a FIFO, fstat to tell whether standard output is the
// file being read; a list mended through its directory, held open, into a
// new file made with O_TMPFILE (or a name of its own that a signal removes),
// linked and renamed over the list once its name still holds the list as it
// was read; temporary files removed as soon as they are open.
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
#include <sys/xattr.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

// Room for a path, the list's and a new file's beside it.
constexpr int path_room = 4096;

static struct termios saved_terminal;
// Set while the terminal may be in key mode, so that no handler writes back
// settings that were not saved from it.
static volatile std::sig_atomic_t terminal_taken = 0;
static const char* pause_prompt = "";
static std::size_t pause_prompt_length = 0;
static const int restoring_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
static const int stopping_signals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

bool is_path_separator(char c)
{
    return c == '/';
}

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

// The name of a new file that a signal must remove before the program ends,
// and the directory it is in; set only while `new_file_named` is 0.
static volatile std::sig_atomic_t new_file_named = 0;
static int new_file_directory = AT_FDCWD;
static char new_file_name[path_room];
static const int ending_signals[] = {SIGINT, SIGTERM, SIGHUP};

static void remove_new_file_and_end(int signal_number)
{
    // unlinkat is safe in a handler; the name stays until the default
    // action, raised again here, ends the process once the handler returns.
    if (new_file_named != 0)
        unlinkat(new_file_directory, new_file_name, 0);
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

// A signal that is ignored, as under nohup, stays ignored.
static void guard_new_files()
{
    static bool guarded = false;
    if (guarded)
        return;
    guarded = true;
    for (int signal_number : ending_signals) {
        struct sigaction before = {};
        sigaction(signal_number, nullptr, &before);
        if (before.sa_handler != SIG_IGN)
            set_handler(signal_number, remove_new_file_and_end);
    }
}

static void name_new_file(int directory, const char* name)
{
    guard_new_files();
    new_file_named = 0;
    new_file_directory = directory;
    std::snprintf(new_file_name, sizeof new_file_name, "%s", name);
    new_file_named = 1;
}

static void forget_new_file()
{
    new_file_named = 0;
}

// Six characters for a new file's name, different on each call and in each
// process; O_EXCL tells when one is taken all the same.
static void fill_unique_part(char* part)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static unsigned long long counter = 0;
    struct timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    unsigned long long mixed = (static_cast<unsigned long long>(now.tv_nsec) ^
                                   (static_cast<unsigned long long>(getpid()) << 32) ^ ++counter) *
        0x9E3779B97F4A7C15ULL;
    for (int at = 0; at < 6; ++at) {
        part[at] = letters[(mixed >> 40) % (sizeof letters - 1)];
        mixed *= 0x9E3779B97F4A7C15ULL;
        mixed += static_cast<unsigned long long>(at) + counter;
    }
}

// A new file in `directory` whose name, `prefix` and six characters, is put
// in `name`; -1 with errno when none can be made.
static int create_named_file(int directory, const char* prefix, char* name, int flags)
{
    int length = std::snprintf(name, path_room, "%sXXXXXX", prefix);
    if (length < 0 || length >= path_room) {
        errno = ENAMETOOLONG;
        return -1;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        fill_unique_part(name + length - 6);
        int fd = openat(directory, name, flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// The list being mended: its directory, its name there, the first of its
// streams and what that showed when it was opened.
struct ListMend {
    int directory;
    char base[path_room];
    int list;
    struct stat opened;
    int mended;
    bool unnamed;  // made with O_TMPFILE: no name leads to it yet
    char mended_name[path_room];
};
static ListMend mend = {-1, {}, -1, {}, -1, false, {}};
static const char new_file_prefix[] = ".kordane-check-";

static bool same_file(const struct stat& first, const struct stat& second)
{
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

static bool same_time(const struct timespec& first, const struct timespec& second)
{
    return first.tv_sec == second.tv_sec && first.tv_nsec == second.tv_nsec;
}

// What a name leads to now, symbolic links followed, and the path of that
// file with every link resolved.
static ListTrouble find_list(const char* name, struct stat* found, char* target)
{
    *found = {};
    int probe = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (probe < 0)
        return list_system_error;
    bool regular = fstat(probe, found) == 0 && S_ISREG(found->st_mode);
    int error = S_ISDIR(found->st_mode) ? EISDIR : EINVAL;
    close(probe);
    if (!regular) {
        errno = error;
        return error == EISDIR ? list_system_error : list_not_regular;
    }
    char resolved[PATH_MAX];
    if (realpath(name, resolved) == nullptr)
        return list_system_error;
    if (std::strlen(resolved) >= static_cast<std::size_t>(path_room)) {
        errno = ENAMETOOLONG;
        return list_system_error;
    }
    std::strcpy(target, resolved);
    return list_fine;
}

static ListTrouble open_directory_of(char* target)
{
    char* slash = std::strrchr(target, '/');
    std::strcpy(mend.base, slash + 1);
    // The root directory keeps its slash.
    slash[slash == target ? 1 : 0] = '\0';
    mend.directory = open(target, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // A directory one may write and pass but not read still holds the list:
    // a handle to its place serves every call but the flush.
    if (mend.directory < 0 && errno == EACCES)
        mend.directory = open(target, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    return mend.directory < 0 ? list_system_error : list_fine;
}

// The list's name in its directory, opened `count` times, never through a
// link; each stream is the file `found`, else the list counts as changed.
static ListTrouble open_in_directory(const struct stat& found, std::FILE** files, int count)
{
    ListTrouble trouble = list_fine;
    for (int index = 0; index < count && trouble == list_fine; ++index) {
        int fd = openat(mend.directory, mend.base, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat opened;
        if (fd < 0 || fstat(fd, &opened) != 0 || (files[index] = fdopen(fd, "rb")) == nullptr) {
            if (fd >= 0)
                close(fd);
            return list_system_error;
        }
        if (!same_file(opened, found))
            trouble = list_changed;
        // A descriptor of its own, since the caller closes its streams
        // before the rename (Windows cannot rename over an open file).
        if (index == 0) {
            if (mend.list >= 0)
                close(mend.list);
            mend.list = fcntl(fd, F_DUPFD_CLOEXEC, 0);
            mend.opened = opened;
            if (mend.list < 0)
                return list_system_error;
        }
    }
    return trouble;
}

ListTrouble reopen_mended_list(std::FILE** files, int count)
{
    for (int index = 0; index < count; ++index)
        files[index] = nullptr;
    struct stat found;
    if (fstatat(mend.directory, mend.base, &found, AT_SYMLINK_NOFOLLOW) != 0)
        return list_system_error;
    return open_in_directory(found, files, count);
}

ListTrouble open_list_to_mend(const char* name, std::FILE** files, int count)
{
    for (int index = 0; index < count; ++index)
        files[index] = nullptr;
    struct stat found;
    char target[path_room];
    ListTrouble trouble = find_list(name, &found, target);
    if (trouble == list_fine)
        trouble = open_directory_of(target);
    return trouble == list_fine ? open_in_directory(found, files, count) : trouble;
}

long long mended_list_names()
{
    return static_cast<long long>(mend.opened.st_nlink);
}

// The extended attributes of the list, ACLs among them, on the new file,
// and none besides (a default ACL of the directory gives it one of its
// own); false when they cannot be kept.
static bool copy_attributes(int from, int to)
{
    static char names[1 << 16];
    static char new_names[1 << 16];
    static char value[1 << 16];
    ssize_t length = flistxattr(from, names, sizeof names);
    if (length < 0 && errno != ENOTSUP)
        return false;
    for (ssize_t at = 0; at < length; at += static_cast<ssize_t>(std::strlen(names + at)) + 1) {
        ssize_t size = fgetxattr(from, names + at, value, sizeof value);
        if (size < 0 || fsetxattr(to, names + at, value, static_cast<std::size_t>(size), 0) != 0)
            return false;
    }
    ssize_t new_length = flistxattr(to, new_names, sizeof new_names);
    for (ssize_t at = 0; at < new_length;
         at += static_cast<ssize_t>(std::strlen(new_names + at)) + 1) {
        if ((length < 0 || fgetxattr(from, new_names + at, nullptr, 0) < 0) &&
            fremovexattr(to, new_names + at) != 0)
            return false;
    }
    return true;
}

// The list's owner and group where allowed: only its owner or root may
// keep the owner, and a member of its group keeps the group.
static void take_owner(int fd)
{
    if (fchown(fd, mend.opened.st_uid, mend.opened.st_gid) != 0 &&
        fchown(fd, static_cast<uid_t>(-1), mend.opened.st_gid) != 0) {
        // Anyone else who may write the list gets it as his own, as an
        // editor's save gives it.
    }
}

// Where the system allows it, a file with no name, linked only when it
// is whole; elsewhere one with a name of its own, which a signal removes.
static int create_mended_file()
{
    mend.unnamed = access("/proc/self/fd", X_OK) == 0;
    int fd =
        mend.unnamed ? openat(mend.directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600) : -1;
    if (fd >= 0)
        return fd;
    mend.unnamed = false;
    fd = create_named_file(mend.directory, new_file_prefix, mend.mended_name, O_WRONLY);
    if (fd >= 0)
        name_new_file(mend.directory, mend.mended_name);
    return fd;
}

ListTrouble begin_mended_list(std::FILE** file)
{
    *file = nullptr;
    struct stat now;
    if (fstat(mend.list, &now) != 0)
        return list_system_error;
    mend.opened.st_nlink = now.st_nlink;
    if (now.st_nlink > 1)
        return list_several_names;
    // A list the keeper may not write is not replaced behind his back.
    if (faccessat(mend.directory, mend.base, W_OK, 0) != 0)
        return list_system_error;
    // A file-size limit reached while writing must fail the write, so that
    // the program can leave the list as it was and say so, not end it.
    std::signal(SIGXFSZ, SIG_IGN);
    mend.mended = create_mended_file();
    if (mend.mended < 0)
        return list_system_error;
    take_owner(mend.mended);
    if (fchmod(mend.mended, mend.opened.st_mode & 07777) != 0)
        return list_system_error;
    if (!copy_attributes(mend.list, mend.mended))
        return list_attributes_lost;
    *file = fdopen(mend.mended, "wb");
    return *file == nullptr ? list_system_error : list_fine;
}

// The list's name still holds the file opened, and nothing wrote to it.
static bool list_unchanged()
{
    struct stat named;
    struct stat now;
    return fstatat(mend.directory, mend.base, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        fstat(mend.list, &now) == 0 && same_file(named, mend.opened) &&
        same_file(now, mend.opened) && now.st_size == mend.opened.st_size &&
        now.st_nlink == mend.opened.st_nlink && same_time(now.st_mtim, mend.opened.st_mtim) &&
        same_time(now.st_ctim, mend.opened.st_ctim);
}

// linkat cannot replace a name, so the file gets one of its own first, to
// be renamed over the list at once. AT_EMPTY_PATH would need privilege;
// the file's entry under /proc does not.
static bool name_unnamed_file()
{
    char own[64];
    std::snprintf(own, sizeof own, "/proc/self/fd/%d", mend.mended);
    int length = std::snprintf(mend.mended_name, path_room, "%sXXXXXX", new_file_prefix);
    for (int attempt = 0; attempt < 100; ++attempt) {
        fill_unique_part(mend.mended_name + length - 6);
        name_new_file(mend.directory, mend.mended_name);
        if (linkat(AT_FDCWD, own, mend.directory, mend.mended_name, AT_SYMLINK_FOLLOW) == 0) {
            mend.unnamed = false;
            return true;
        }
        forget_new_file();
        if (errno != EEXIST)
            return false;
    }
    return false;
}

ListTrouble replace_mended_list(std::FILE* file)
{
    bool written = std::fflush(file) == 0 && std::ferror(file) == 0 && fsync(mend.mended) == 0;
    if (!written)
        return list_system_error;
    if (!list_unchanged())
        return list_changed;
    if (mend.unnamed && !name_unnamed_file())
        return list_system_error;
    if (renameat(mend.directory, mend.mended_name, mend.directory, mend.base) != 0)
        return list_system_error;
    forget_new_file();
    mend.mended_name[0] = '\0';
    // The rename itself reaches the disk with the directory.
    fsync(mend.directory);
    return list_fine;
}

void end_list_mend(std::FILE* file)
{
    int error = errno;
    if (file != nullptr)
        std::fclose(file);
    else if (mend.mended >= 0)
        close(mend.mended);
    if (mend.mended >= 0 && !mend.unnamed && mend.mended_name[0] != '\0')
        unlinkat(mend.directory, mend.mended_name, 0);
    forget_new_file();
    if (mend.list >= 0)
        close(mend.list);
    if (mend.directory >= 0)
        close(mend.directory);
    mend = ListMend{-1, {}, -1, {}, -1, false, {}};
    errno = error;
}

const char* temporary_directory()
{
    const char* directory = std::getenv("TMPDIR");
    return directory == nullptr || directory[0] == '\0' ? "/tmp" : directory;
}

bool create_unnamed_temporary(std::FILE** files, int count)
{
    char name[path_room];
    char prefix[path_room];
    int length = std::snprintf(prefix, sizeof prefix, "%s/kordane-check-", temporary_directory());
    if (length < 0 || length >= path_room) {
        errno = ENAMETOOLONG;
        return false;
    }
    int fd = create_named_file(AT_FDCWD, prefix, name, O_RDWR);
    if (fd < 0)
        return false;
    name_new_file(AT_FDCWD, name);
    files[0] = fdopen(fd, "w+b");
    bool made = files[0] != nullptr;
    if (!made)
        close(fd);
    for (int index = 1; index < count; ++index) {
        int again = made ? open(name, O_RDWR | O_NOFOLLOW | O_CLOEXEC) : -1;
        files[index] = again < 0 ? nullptr : fdopen(again, "w+b");
        if (again >= 0 && files[index] == nullptr)
            close(again);
        made = made && files[index] != nullptr;
    }
    // Gone at once, so that no way out, SIGPIPE or SIGKILL included, leaves it.
    int error = errno;
    unlink(name);
    forget_new_file();
    for (int index = 0; index < count && !made; ++index) {
        if (files[index] != nullptr)
            std::fclose(files[index]);
        files[index] = nullptr;
    }
    errno = error;
    return made;
}

std::FILE* create_scratch_file()
{
    std::FILE* file = nullptr;
    return create_unnamed_temporary(&file, 1) ? file : nullptr;
}

void take_closed_standard_descriptors()
{
    static const int flags[] = {O_WRONLY, O_RDONLY, O_RDONLY};
    for (int fd = 0; fd < 3; ++fd) {
        // The lowest free descriptor is the one closed.
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF)
            open("/dev/null", flags[fd]);
    }
}

void pass_bytes_as_they_are(std::FILE*)
{
}
