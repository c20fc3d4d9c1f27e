// The two records of a run, defined once.
#include "base/records.h"

SelectionCriteria selection = default_selection;
VirusRecord virus = {};
