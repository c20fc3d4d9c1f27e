// The two records of a run, defined once.
#include "control/records.h"

SelectionCriteria selection = default_selection;
VirusRecord virus = {};
