// The plain screen handlers a mission manager starts with.
#include "MissionControl.h"

void MissionControlClass::CreateScreenHandlers() {}
