// The module-wide part of the aircraft weapons: what each flight starts afresh and ends.
#pragma once

// At flight start: the tracer counter, the gun names told, the growl sounds, the gunsight's
// materials.
void acftWeaponsBeginSession();
void acftWeaponsEndSession();
