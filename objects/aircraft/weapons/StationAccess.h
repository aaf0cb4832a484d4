// What the cockpit and the avionics read of an aircraft's stations: the station by its index,
// and the store that leaves next from the selected station. The selected weapon's kind code and
// range are the aircraft's own (JetbodyClass, kept by the weapon-selection update).
#pragma once
#include "JetbodyClass.h"
#include "WeaponStation.h"

class JetbodyClass;
class WeaponStationClass;

// Null when the aircraft has no station of that index (0..31).
WeaponStationClass* acftStationByIndex(const JetbodyClass* aircraft, int stationIndex);
// The object id of the next store of the selected station, -1 none.
int acftSelectedStoreObject(const JetbodyClass* aircraft);
// Every system of the aircraft, each station followed by the system its store made (a pod's
// jammer or camera, a drop tank).
template <class F>
void acftForEachSystemAndPod(const JetbodyClass* aircraft, F f) {
  aircraft->ForEachSystem([&](SystemClass* s) {
    f(s);
    if (auto* station = dynamic_cast<WeaponStationClass*>(s))
      if (SystemClass* pod = station->GetAttachedSystem()) f(pod);
  });
}
