// What the cockpit and the avionics read of an aircraft's stations: the station by its index,
// and the store that leaves next from the selected station. The selected weapon's kind code and
// range are the aircraft's own (JetbodyClass, kept by the weapon-selection update).
#pragma once

class JetbodyClass;
class WeaponStationClass;

// Null when the aircraft has no station of that index (0..31).
WeaponStationClass* acftStationByIndex(const JetbodyClass* aircraft, int stationIndex);
// The object id of the next store of the selected station, -1 none.
int acftSelectedStoreObject(const JetbodyClass* aircraft);
