// The seats of a cockpit data file ("CockpitSeat%03d" sections, each read as a seat view). The
// instruments, gunsights and HUD data of the file are read by the cockpit itself.
#pragma once

class IniFileClass;
struct AircraftCockpitDataClass;

// Nonzero when at least one seat was read. Frees what an earlier read left.
int acftReadCockpitSeats(IniFileClass& ini, AircraftCockpitDataClass* out);
void acftFreeCockpitSeats(AircraftCockpitDataClass* cockpit);
