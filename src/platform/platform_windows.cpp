// Windows consoles: the standard streams in text mode, so that each line feed
// the program writes comes out as CR LF; GetConsoleMode to tell a console from
// a pipe, a file or the NUL device (_isatty calls NUL a terminal too); _getch
// for the key read; the window's size; the list opened in binary mode,
// because the reader drops CRs and stops at Ctrl-Z by its own rules on every
// platform; the file identity of two handles to tell whether standard output
// is the list; the wait of a program alone on its console; and a file
// rewritten by a new one moved over it.
#include "platform/platform.h"

#include <cerrno>
#include <conio.h>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

// Before main runs, whatever the C runtime was linked to start with (a link
// with binmode.o starts the streams in binary mode).
static bool set_text_streams()
{
    _setmode(_fileno(stdout), _O_TEXT);
    _setmode(_fileno(stderr), _O_TEXT);
    return true;
}
static const bool text_streams = set_text_streams();

static bool is_console(HANDLE handle)
{
    DWORD mode;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

bool is_terminal(std::FILE* stream)
{
    return is_console(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))));
}

// A console of Windows 10 and later reads escape sequences once asked to;
// an older one cannot, and is given no colour.
bool terminal_takes_colour(std::FILE* stream)
{
    constexpr DWORD virtual_terminal_processing = 0x0004;
    HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (GetConsoleMode(console, &mode) == 0)
        return false;
    return (mode & virtual_terminal_processing) != 0 ||
        SetConsoleMode(console, mode | virtual_terminal_processing) != 0;
}

bool terminal_size(int* rows, int* columns)
{
    CONSOLE_SCREEN_BUFFER_INFO console;
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &console) == 0)
        return false;
    // Lines wrap at the width of the buffer; what is seen at once is the
    // window.
    *rows = console.srWindow.Bottom - console.srWindow.Top + 1;
    *columns = console.dwSize.X;
    return *rows > 0 && *columns > 0;
}

std::FILE* open_regular_file(const char* name)
{
    std::FILE* file = std::fopen(name, "rb");
    if (file == nullptr) {
        // The C runtime refuses a directory as it refuses a file it may not read.
        struct _stat64 status { };
        if (errno == EACCES && _stat64(name, &status) == 0 &&
            (status.st_mode & _S_IFMT) == _S_IFDIR)
            errno = EISDIR;
        return nullptr;
    }
    // NUL, CON and the other devices open like files; so may a directory.
    struct _stat64 status { };
    if (_fstat64(_fileno(file), &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) {
        int reason = (status.st_mode & _S_IFMT) == _S_IFDIR ? EISDIR : EINVAL;
        std::fclose(file);
        errno = reason;
        return nullptr;
    }
    return file;
}

// A file on disk is known by its volume's serial number and its index on the
// volume, as two handles to it tell them. Where a handle tells nothing (wine
// gives no file information for a standard output that a Unix shell opened),
// the files count as different and the report is written as ever.
static bool same_disk_file(HANDLE first, HANDLE second)
{
    BY_HANDLE_FILE_INFORMATION first_file;
    BY_HANDLE_FILE_INFORMATION second_file;
    return GetFileType(first) == FILE_TYPE_DISK &&
        GetFileInformationByHandle(first, &first_file) != 0 &&
        GetFileInformationByHandle(second, &second_file) != 0 &&
        first_file.dwVolumeSerialNumber == second_file.dwVolumeSerialNumber &&
        first_file.nFileIndexHigh == second_file.nFileIndexHigh &&
        first_file.nFileIndexLow == second_file.nFileIndexLow;
}

bool is_standard_output(std::FILE* file)
{
    return same_disk_file(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout))),
        reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))));
}

// A console program is not stopped and resumed, so the prompt stands as the
// caller wrote it.
void wait_for_key(const char*)
{
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (is_console(input)) {
        // The second code of an arrow or function key stays in the C
        // runtime, not in the console, so nothing is left for the shell.
        _getch();
        return;
    }
    // One byte as it is: the C runtime's text-mode read would wait for the
    // byte after a CR.
    char key;
    DWORD count;
    ReadFile(input, &key, 1, &count, nullptr);
}

// A double click gives the program a console of its own, which counts one
// process; from a cmd window it counts two or more, and a program started
// without a console counts none. The prompt must be seen and the key come
// from that console, so both streams have to be on it.
void hold_lone_console()
{
    DWORD processes[2];
    if (GetConsoleProcessList(processes, 2) != 1 || !is_console(GetStdHandle(STD_INPUT_HANDLE)) ||
        !is_console(GetStdHandle(STD_ERROR_HANDLE)))
        return;
    std::fflush(stdout);
    std::fputs("Press any key to close this window.", stderr);
    _getch();
    std::fputs("\n", stderr);
}

// Windows lists are rarely reached through links; the name is the file.
bool resolve_file(const char* name, char* target, int room)
{
    if (std::strlen(name) >= static_cast<std::size_t>(room))
        return false;
    std::strcpy(target, name);
    return true;
}

static std::size_t directory_length(const char* path)
{
    std::size_t length = 0;
    for (std::size_t at = 0; path[at] != '\0'; ++at) {
        if (path[at] == '/' || path[at] == '\\' || path[at] == ':')
            length = at + 1;
    }
    return length;
}

// A new file of the program's own at `directory` (its first `length`
// bytes), opened with `mode`; its name in `name`.
static std::FILE* create_new_file(
    const char* directory, std::size_t length, char* name, int room, int flags, const char* mode)
{
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        int used =
            std::snprintf(name, static_cast<std::size_t>(room), "%.*skordane-check-%lu-%u.tmp",
                static_cast<int>(length), directory, GetCurrentProcessId(), attempt);
        if (used < 0 || used >= room)
            return nullptr;
        int fd = _open(name, _O_CREAT | _O_EXCL | _O_BINARY | flags, _S_IREAD | _S_IWRITE);
        if (fd < 0 && errno == EEXIST)
            continue;
        std::FILE* file = fd < 0 ? nullptr : _fdopen(fd, mode);
        if (fd >= 0 && file == nullptr) {
            _close(fd);
            _unlink(name);
        }
        return file;
    }
    return nullptr;
}

std::FILE* create_sibling(const char* target, char* sibling, int room)
{
    // A list the keeper may not write is not replaced behind his back.
    struct _stat64 original;
    if (_stat64(target, &original) != 0 || _access(target, 2) != 0)
        return nullptr;
    return create_new_file(target, directory_length(target), sibling, room, _O_WRONLY, "wb");
}

bool close_to_disk(std::FILE* file)
{
    bool written = std::fflush(file) == 0 && std::ferror(file) == 0 && _commit(_fileno(file)) == 0;
    return std::fclose(file) == 0 && written;
}

bool replace_with(const char* sibling, const char* target)
{
    return MoveFileExA(sibling, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

static std::FILE* create_among_temporary_files(char* name, int room, int flags)
{
    char directory[MAX_PATH + 1];
    DWORD length = GetTempPathA(sizeof directory, directory);
    if (length == 0 || length > MAX_PATH)
        return nullptr;
    return create_new_file(directory, length, name, room, _O_RDWR | flags, "w+b");
}

std::FILE* create_temporary(char* name, int room)
{
    return create_among_temporary_files(name, room, 0);
}

// An open file cannot be removed here; _O_TEMPORARY removes it when the
// last handle to it closes.
std::FILE* create_scratch_file()
{
    char name[path_room];
    return create_among_temporary_files(name, path_room, _O_TEMPORARY);
}

void pass_bytes_as_they_are(std::FILE* stream)
{
    std::fflush(stream);
    _setmode(_fileno(stream), _O_BINARY);
}
