// Windows consoles: the standard streams in text mode, so that each line feed
// the program writes comes out as CR LF; GetConsoleMode to tell a console from
// a pipe, a file or the NUL device (_isatty calls NUL a terminal too); _getch
// for the key read; and the list opened in binary mode, because the reader
// drops CRs and stops at Ctrl-Z by its own rules on every platform.
#include "platform/platform.h"

#include <cerrno>
#include <conio.h>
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

std::FILE* standard_input_bytes()
{
    _setmode(_fileno(stdin), _O_BINARY);
    return stdin;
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
