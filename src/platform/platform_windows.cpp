// Windows consoles: the standard streams in text mode, so that each line feed
// the program writes comes out as CR LF; GetConsoleMode to tell a console from
// a pipe, a file or the NUL device (_isatty calls NUL a terminal too); _getch
// for the key read; the window's size; the list opened in binary mode,
// because the reader drops CRs and stops at Ctrl-Z by its own rules on every
// platform; the file identity of two handles to tell whether standard output
// is the list; the wait of a program alone on its console; a list mended by
// a new file moved over it when its size and time are still those it was
// read with; and temporary files that go with their last handle.
#include "platform/platform.h"

#include <cerrno>
#include <conio.h>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

// Room for a path, the list's and a new file's beside it.
constexpr int path_room = 4096;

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

bool is_path_separator(char c)
{
    return c == '/' || c == '\\';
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
        if (used < 0 || used >= room) {
            errno = ENAMETOOLONG;
            return nullptr;
        }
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

// The list being mended, by its name (links are rare here, and a file open
// cannot be renamed over), its size, time and number of names when opened,
// what its handle told of it, and the mended file's name.
struct ListMend {
    char name[path_room];
    struct _stat64 opened;
    BY_HANDLE_FILE_INFORMATION opened_file;
    bool identified;
    DWORD names;
    char mended_name[path_room];
    bool mended_open;
};
static ListMend mend;

ListTrouble open_list_to_mend(const char* name, std::FILE** files, int count)
{
    mend = ListMend{};
    for (int index = 0; index < count; ++index)
        files[index] = nullptr;
    if (std::strlen(name) >= sizeof mend.name) {
        errno = ENAMETOOLONG;
        return list_system_error;
    }
    std::strcpy(mend.name, name);
    HANDLE first = INVALID_HANDLE_VALUE;
    for (int index = 0; index < count; ++index) {
        files[index] = open_regular_file(name);
        if (files[index] == nullptr)
            return errno == EINVAL ? list_not_regular : list_system_error;
        HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(files[index])));
        if (index == 0) {
            first = handle;
            mend.identified = GetFileInformationByHandle(first, &mend.opened_file) != 0;
            mend.names = mend.identified ? mend.opened_file.nNumberOfLinks : 1;
        } else if (mend.identified && !same_disk_file(first, handle)) {
            // Where a handle tells nothing, nothing is compared.
            return list_changed;
        }
    }
    return _fstat64(_fileno(files[0]), &mend.opened) == 0 ? list_fine : list_system_error;
}

long long mended_list_names()
{
    return mend.names;
}

ListTrouble begin_mended_list(std::FILE** file)
{
    *file = nullptr;
    if (mend.names > 1)
        return list_several_names;
    // A list the keeper may not write is not replaced behind his back.
    if (_access(mend.name, 2) != 0)
        return list_system_error;
    *file = create_new_file(
        mend.name, directory_length(mend.name), mend.mended_name, path_room, _O_WRONLY, "wb");
    mend.mended_open = *file != nullptr;
    // A name not made is another's, or none.
    if (*file == nullptr)
        mend.mended_name[0] = '\0';
    return *file == nullptr ? list_system_error : list_fine;
}

// The name still holds the file that was opened, unchanged: the same file
// on the same volume, of the same size and last written at the same 100 ns,
// as a new handle on the name tells. Where the first handle told nothing,
// the size and the time in seconds are all there is to compare.
static bool still_as_opened()
{
    struct _stat64 now;
    if (_stat64(mend.name, &now) != 0 || now.st_size != mend.opened.st_size ||
        now.st_mtime != mend.opened.st_mtime)
        return false;
    if (!mend.identified)
        return true;
    HANDLE handle =
        CreateFileA(mend.name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION now_file;
    bool told = GetFileInformationByHandle(handle, &now_file) != 0;
    CloseHandle(handle);
    const BY_HANDLE_FILE_INFORMATION& then = mend.opened_file;
    return told && now_file.dwVolumeSerialNumber == then.dwVolumeSerialNumber &&
        now_file.nFileIndexHigh == then.nFileIndexHigh &&
        now_file.nFileIndexLow == then.nFileIndexLow &&
        now_file.nFileSizeHigh == then.nFileSizeHigh &&
        now_file.nFileSizeLow == then.nFileSizeLow &&
        now_file.ftLastWriteTime.dwHighDateTime == then.ftLastWriteTime.dwHighDateTime &&
        now_file.ftLastWriteTime.dwLowDateTime == then.ftLastWriteTime.dwLowDateTime;
}

ListTrouble replace_mended_list(std::FILE* file)
{
    // A file still open cannot be moved.
    bool written = std::fflush(file) == 0 && std::ferror(file) == 0 && _commit(_fileno(file)) == 0;
    mend.mended_open = false;
    if (std::fclose(file) != 0 || !written)
        return list_system_error;
    if (!still_as_opened())
        return list_changed;
    if (MoveFileExA(
            mend.mended_name, mend.name, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        // Another program holds the list open, or it may not be replaced.
        errno = EACCES;
        return list_system_error;
    }
    mend.mended_name[0] = '\0';
    return list_fine;
}

ListTrouble reopen_mended_list(std::FILE** files, int count)
{
    for (int index = 0; index < count; ++index) {
        files[index] = open_regular_file(mend.name);
        if (files[index] == nullptr)
            return errno == EINVAL ? list_not_regular : list_system_error;
    }
    return list_fine;
}

void end_list_mend(std::FILE* file)
{
    int error = errno;
    if (file != nullptr && mend.mended_open)
        std::fclose(file);
    if (mend.mended_name[0] != '\0')
        _unlink(mend.mended_name);
    mend.mended_name[0] = '\0';
    errno = error;
}

const char* temporary_directory()
{
    static char directory[MAX_PATH + 1];
    DWORD length = GetTempPathA(sizeof directory, directory);
    if (length == 0 || length > MAX_PATH)
        directory[0] = '\0';
    return directory;
}

// An open file cannot be removed here: it goes when its last handle
// closes. It is opened once more for each stream, and every open lets the
// others delete it.
static std::FILE* open_temporary_stream(const char* name, DWORD disposition)
{
    HANDLE handle = CreateFileA(name, GENERIC_READ | GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
        FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = GetLastError() == ERROR_FILE_EXISTS ? EEXIST : EACCES;
        return nullptr;
    }
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
    std::FILE* file = fd < 0 ? nullptr : _fdopen(fd, "w+b");
    if (file == nullptr && fd >= 0)
        _close(fd);
    else if (fd < 0)
        CloseHandle(handle);
    return file;
}

bool create_unnamed_temporary(std::FILE** files, int count)
{
    const char* directory = temporary_directory();
    char name[path_room];
    for (int index = 0; index < count; ++index)
        files[index] = nullptr;
    for (unsigned attempt = 0; attempt < 100 && files[0] == nullptr; ++attempt) {
        int used = std::snprintf(name, sizeof name, "%skordane-check-%lu-%u.tmp", directory,
            GetCurrentProcessId(), attempt);
        if (directory[0] == '\0' || used < 0 || used >= static_cast<int>(sizeof name)) {
            errno = ENAMETOOLONG;
            return false;
        }
        files[0] = open_temporary_stream(name, CREATE_NEW);
        if (files[0] == nullptr && errno != EEXIST)
            return false;
    }
    bool made = files[0] != nullptr;
    for (int index = 1; index < count && made; ++index) {
        files[index] = open_temporary_stream(name, OPEN_EXISTING);
        made = files[index] != nullptr;
    }
    for (int index = 0; index < count && !made; ++index) {
        if (files[index] != nullptr)
            std::fclose(files[index]);
        files[index] = nullptr;
    }
    return made;
}

std::FILE* create_scratch_file()
{
    std::FILE* file = nullptr;
    return create_unnamed_temporary(&file, 1) ? file : nullptr;
}

// A program started without its standard handles gets none that a file
// could take.
void take_closed_standard_descriptors()
{
}

void pass_bytes_as_they_are(std::FILE* stream)
{
    std::fflush(stream);
    _setmode(_fileno(stream), _O_BINARY);
}
