// The one way out of a run. It stands alone so that a build which must
// survive the end of a run (the fuzz targets) can put its own in its place.
#include <cstdio>
#include <cstdlib>

#include "control/run.h"
#include "platform/platform.h"

void end_run(int status)
{
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fputs("Cannot write report\n", stderr);
        status = 1;
    }
    hold_lone_console();
    std::exit(status);
}
