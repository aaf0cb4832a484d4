// The lists the mission files refer to by name: the nations with their callsigns, the
// formation types and the mission's event script.
#pragma once
#include "Formations.h"
#include "MissionScript.h"
#include "Nations.h"
#include "common/DateClass.h"
#include "interfaces/types.h"


// The nation id of a nation name in the current mission manager's list; -1 none.
int msnFindNationId(const char* name);
