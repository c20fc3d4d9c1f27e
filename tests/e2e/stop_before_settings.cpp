// Loaded ahead of the C library into kordane by pause_race_test.py. The
// first time the program reads the terminal's settings, it is sent SIGTSTP
// just before, as a Ctrl-Z that lands in that instant would be; then the
// settings are read as usual.
#include <csignal>
#include <dlfcn.h>
#include <termios.h>
#include <unistd.h>

using settings_reader = int (*)(int, struct termios*);

// Looked up at load time: the call may come from a signal handler.
static const settings_reader read_settings =
    reinterpret_cast<settings_reader>(dlsym(RTLD_NEXT, "tcgetattr"));
static volatile std::sig_atomic_t stop_sent = 0;

extern "C" int tcgetattr(int fd, struct termios* settings)
{
    if (stop_sent == 0) {
        stop_sent = 1;
        kill(getpid(), SIGTSTP);
    }
    return read_settings(fd, settings);
}
