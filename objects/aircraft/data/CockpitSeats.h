// The seats of a cockpit data file ("CockpitSeat%03d" sections, each read as a seat view). The
// instruments, gunsights and HUD data of the file are read by the cockpit itself.
#pragma once

class IniFileClass;
struct AircraftCockpitDataClass;

// Nonzero when at least one seat was read. Frees what an earlier read left.
int acftReadCockpitSeats(IniFileClass& ini, AircraftCockpitDataClass* out);
void acftFreeCockpitSeats(AircraftCockpitDataClass* cockpit);
// "CockpitData": the HUD modes and the two ripple tables (at most 16 entries each; the rest 0).
void acftReadWeaponPanel(IniFileClass& ini, AircraftCockpitDataClass* out);
