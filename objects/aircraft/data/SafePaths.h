// Names taken from data files stay inside the folder they are read in (the object base's
// checks under the aircraft module's names).
#pragma once
#include "objects/base/SafePaths.h"

inline int acftIsPlainName(const char* text) { return objIsPlainName(text); }
inline int acftIsInsidePath(const char* text) { return objIsInsidePath(text); }
