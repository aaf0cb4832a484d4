/*
 * Looks up nation ids by name, giving -1 without a list.
 */
#include "MissionLists.h"

#include "MissionGlobals.h"
#include "MissionIni.h"
#include "Shell.h"
#include "Text.h"

int msnFindNationId(const char* name) { return g_Mission.nations ? g_Mission.nations->FindNationID(name) : -1; }
