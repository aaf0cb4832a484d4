/*
 * Defines the module's one set of mission globals, its pointers null.
 */
#include "MissionGlobals.h"

MissionGlobals g_Mission;
