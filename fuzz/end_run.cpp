// The fuzz build's way out of a run: it hands the status back to the target
// as an exception, so that one process survives the usage screen of every
// input. The program's own end_run is left out of this build.
#include <cstdio>

#include "control/run.h"
#include "fuzz_support.h"

void end_run(int status)
{
    std::fflush(stdout);
    throw RunEnded{status};
}
