// The mission summary of the player's flight as the hangars show it (texts of
// MissionSummary.str, left-aligned): the objective, the callsign and the aircraft by type,
// then take-off, time on target and landing.
#pragma once

class AircraftMissionClass;
class IniFileClass;
class JetbodyTypeListClass;
class MissionDataClass;
class TextAreaItemClass;
class TXTInterface;

// rightColumn: the x of the second column. A flight marked as having no callsign shows
// neither label nor callsign; a flight without an objective waypoint no time on target.
void kitWriteFlightSummary(TextAreaItemClass* area, int rightColumn, const MissionDataClass& data,
                           const AircraftMissionClass& flight, TXTInterface* txt, JetbodyTypeListClass* types);
