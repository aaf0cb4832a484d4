#include "AircraftGuns.h"
#include "AircraftWeapons.h"

void acftWeaponsBeginSession() { acftResetTracerCounter(); }

void acftWeaponsEndSession() {}
