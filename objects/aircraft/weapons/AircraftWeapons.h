// The module-wide part of the aircraft weapons: what each flight starts afresh and ends.
#pragma once

// At flight start: the tracer counter, the gun names told, the growl sounds, the gunsight's
// materials.
void acftWeaponsBeginSession();
void acftWeaponsEndSession();

struct AircraftTypeClass;
struct ObjectStateBlock;
// The player takes an aircraft: the gunsight of its first seat and the cockpit sounds of its
// type follow it.
void acftAttachCockpitWeapons(const AircraftTypeClass* type, ObjectStateBlock* owner);
// Once per drawn frame of the player's aircraft: the seeker tone and the cockpit sounds, heard
// while the view is inside.
void acftUpdateCockpitAudio(int insideView, int canopyOpen);
