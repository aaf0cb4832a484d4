// The probe's one way to log a record (tests/support/ProbeRecord.h holds the format).
#pragma once
#include "ProbeRecord.h"
#include "Shell.h"

inline void e2eProbeWrite(const ProbeLine& line) { shellPrintf("%s", line.text().c_str()); }
