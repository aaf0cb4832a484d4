/*
 * Ties the module's single growl, cockpit sound and gunsight objects to a flight and to one
 * aircraft, and finds that aircraft's stations and next store. Beginning a session loads the growl
 * sounds; attaching hands the gunsight and the cockpit sounds their type data and owner; ending
 * turns the audio off and takes those pointers away again.
 */
#include "AircraftGuns.h"
#include "AircraftType.h"
#include "AircraftWeapons.h"
#include "CockpitData.h"
#include "Gunsight.h"
#include "IrGrowlTone.h"
#include "JetbodyClass.h"
#include "ObjectStateBlock.h"
#include "StationAccess.h"
#include "WeaponStation.h"

void acftWeaponsBeginSession() {
  acftResetTracerCounter();
  g_GrowlTone.LoadSounds();
  g_Gunsight.ResetMaterials();
}

void acftWeaponsEndSession() {
  g_GrowlTone.Update(0);
  g_CockpitSound.StopAll();
  g_CockpitSound.Bind(nullptr, nullptr);
  g_Gunsight.Attach(nullptr, nullptr);
}

void acftAttachCockpitWeapons(const AircraftTypeClass* type, ObjectStateBlock* owner) {
  const CockpitFileData* file = type ? type->cockpit.file : nullptr;
  // Only the first seat's gunsight is used; without a cockpit file or seats the gunsight is
  // attached to null.
  g_Gunsight.Attach(file && file->seatCount > 0 ? &file->seats[0].gunsight : nullptr, owner);
  g_CockpitSound.Bind(type ? &type->sound : nullptr, acftFlightState(owner));
}

void acftUpdateCockpitAudio(int insideView, int canopyOpen) {
  g_GrowlTone.Update(insideView);
  g_CockpitSound.Update(insideView, 1, canopyOpen);
}

WeaponStationClass* acftStationByIndex(const JetbodyClass* aircraft, int stationIndex) {
  WeaponStationClass* found = nullptr;
  if (!aircraft) return nullptr;
  aircraft->ForEachSystem([&](SystemClass* s) {
    auto* station = dynamic_cast<WeaponStationClass*>(s);
    // The walk has no early exit, so the test of found keeps the first match.
    if (!found && station && station->GetStationIndex() == stationIndex) found = station;
  });
  return found;
}

int acftSelectedStoreObject(const JetbodyClass* aircraft) {
  const WeaponStationClass* s = aircraft ? acftStationByIndex(aircraft, aircraft->GetSelectedStation()) : nullptr;
  return s ? s->GetNextStoreId() : -1;
}
