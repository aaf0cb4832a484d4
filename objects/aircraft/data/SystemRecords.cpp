// The system type words, the reader of each type's record, its default armour and its
// release.
#include "DataReaders.h"

// The position of a word is its SYS_ type number, so the order must match the reader table in
// acftReadSystemRecord, which has one slot per word. A word added in the middle shifts each later
// type in both tables.
const char* const kSystemTypeWords[SYS_TYPE_COUNT] = {
    "CONTROL_SURFACE",   "PROP_ENGINE",      "JET_ENGINE",       "ROCKET_ENGINE",    "REACTION_CONTROL_SYSTEM",
    "FIXED_GUN",         "FLEXIBLE_GUN",     "WEAPON_STATION",   "HIGHLIFT_DEVICE",  "AIRBRAKE",
    "LANDING_GEAR",      "ARRESTER_HOOK",    "LIGHT",            "PILOT_COCKPIT",    "NAVIGATOR_COCKPIT",
    "GUNNER_STATION",    "FUEL_TANK",        "FLIGHT_CONTROL",   "PNEUMATIC_SYSTEM", "HYDRAULIC_SYSTEM",
    "ELECTRICAL_SYSTEM", "FUEL_SYSTEM",      "COOLING_SYSTEM",   "OIL_SYSTEM",       "ECM_JAMMER",
    "DECOY_DISPENSER",   "LASER_DESIGNATOR", "EO_CAMERA",        "ANIMATION",
};

SystemDataClass* acftReadControlSurface(AcftReadContext& c, const char* s);
SystemDataClass* acftReadHighLiftDevice(AcftReadContext& c, const char* s);
SystemDataClass* acftReadAirbrake(AcftReadContext& c, const char* s);
SystemDataClass* acftReadLandingGear(AcftReadContext& c, const char* s);
SystemDataClass* acftReadArresterHook(AcftReadContext& c, const char* s);
SystemDataClass* acftReadFuelTank(AcftReadContext& c, const char* s);
SystemDataClass* acftReadLight(AcftReadContext& c, const char* s);
SystemDataClass* acftReadAnimation(AcftReadContext& c, const char* s);
SystemDataClass* acftReadPropEngine(AcftReadContext& c, const char* s);
SystemDataClass* acftReadJetEngine(AcftReadContext& c, const char* s);
SystemDataClass* acftReadRocketEngine(AcftReadContext& c, const char* s);
SystemDataClass* acftReadReactionControl(AcftReadContext& c, const char* s);
SystemDataClass* acftReadCrewSeat(AcftReadContext& c, const char* s);
SystemDataClass* acftReadGunnerStation(AcftReadContext& c, const char* s);
SystemDataClass* acftReadFixedGun(AcftReadContext& c, const char* s);
SystemDataClass* acftReadFlexibleGun(AcftReadContext& c, const char* s);
SystemDataClass* acftReadWeaponStation(AcftReadContext& c, const char* s);
SystemDataClass* acftReadEcmJammer(AcftReadContext& c, const char* s);
SystemDataClass* acftReadDecoyDispenser(AcftReadContext& c, const char* s);
SystemDataClass* acftReadSensorSystem(AcftReadContext& c, const char* s);

// Turns a type number into a call of the matching reader and returns the reader's record. Null
// means that the number is out of range, that the type has no reader, or that the reader itself
// returned none.
SystemDataClass* acftReadSystemRecord(AcftReadContext& c, const char* s, int type) {
  using Reader = SystemDataClass* (*)(AcftReadContext&, const char*);
  // Indexed by type, in the order of kSystemTypeWords. A null slot marks a word that is known but
  // has no record of its own: slot 14, NAVIGATOR_COCKPIT, is null, while slot 15, GUNNER_STATION,
  // has a reader.
  static const Reader readers[SYS_TYPE_COUNT] = {
      acftReadControlSurface, acftReadPropEngine,     acftReadJetEngine,      acftReadRocketEngine,
      acftReadReactionControl, acftReadFixedGun,      acftReadFlexibleGun,    acftReadWeaponStation,
      acftReadHighLiftDevice, acftReadAirbrake,       acftReadLandingGear,    acftReadArresterHook,
      acftReadLight,          acftReadCrewSeat,       nullptr,                acftReadGunnerStation,
      acftReadFuelTank,       nullptr,                nullptr,                nullptr,
      nullptr,                nullptr,                nullptr,                nullptr,
      acftReadEcmJammer,      acftReadDecoyDispenser, acftReadSensorSystem,   acftReadSensorSystem,
      acftReadAnimation,
  };
  // The range tests come first because the third test indexes the table with type.
  if (type < 0 || type >= SYS_TYPE_COUNT || !readers[type]) return nullptr;
  SystemDataClass* record = readers[type](c, s);
  // The type is stamped here because a reader is not told it: slots 26 and 27 share
  // acftReadSensorSystem. Binding and acftDeleteSystemRecord later pick their cast from this
  // field, so it must name the class that the reader created.
  if (record) record->type = type;
  return record;
}

// A type without a case gets 0, so a new system type starts with no default armour until it is
// added here.
float acftSystemDefaultArmor(int type) {
  switch (type) {
    case SYS_PROP_ENGINE: return 256.0f;
    case SYS_JET_ENGINE: return 64.0f;
    case SYS_LANDING_GEAR: return 64.0f;
    case SYS_FUEL_TANK: return 100.0f;
    default: return 0.0f;
  }
}

// Deletes a record as the class its type stands for, so the cast must agree with what the reader
// allocated. A new record class needs its own case here as well as a reader; otherwise it falls to
// the default and is deleted as a plain SystemDataClass. Null is accepted.
void acftDeleteSystemRecord(SystemDataClass* r) {
  if (!r) return;
  // The node lists go first, while the record that holds them still exists.
  dmgFreeSystemNodeLists(r);
  switch (r->type) {
    case SYS_CONTROL_SURFACE: delete static_cast<ControlSurfaceDataClass*>(r); return;
    case SYS_HIGHLIFT_DEVICE: delete static_cast<HighLiftDeviceDataClass*>(r); return;
    case SYS_PROP_ENGINE: delete static_cast<PropEngineDataClass*>(r); return;
    case SYS_JET_ENGINE: delete static_cast<JetEngineDataClass*>(r); return;
    case SYS_ROCKET_ENGINE: delete static_cast<RocketEngineDataClass*>(r); return;
    case SYS_REACTION_CONTROL: delete static_cast<ReactionControlDataClass*>(r); return;
    case SYS_FIXED_GUN: delete static_cast<FixedGunDataClass*>(r); return;
    case SYS_FLEXIBLE_GUN: delete static_cast<FlexibleGunDataClass*>(r); return;
    case SYS_WEAPON_STATION: delete static_cast<WeaponStationDataClass*>(r); return;
    case SYS_AIRBRAKE: delete static_cast<AirbrakeDataClass*>(r); return;
    case SYS_LANDING_GEAR: delete static_cast<LandingGearDataClass*>(r); return;
    case SYS_ARRESTER_HOOK: delete static_cast<ArresterHookDataClass*>(r); return;
    case SYS_LIGHT: delete static_cast<LightDataClass*>(r); return;
    case SYS_PILOT_COCKPIT: delete static_cast<CrewSeatDataClass*>(r); return;
    case SYS_GUNNER_STATION: delete static_cast<GunnerStationDataClass*>(r); return;
    case SYS_FUEL_TANK: delete static_cast<FuelTankDataClass*>(r); return;
    case SYS_ECM_JAMMER: delete static_cast<EcmJammerDataClass*>(r); return;
    case SYS_DECOY_DISPENSER: delete static_cast<DecoyDispenserDataClass*>(r); return;
    // Both sensor types come from one reader and share one class, so they share one delete.
    case SYS_LASER_DESIGNATOR:
    case SYS_EO_CAMERA: delete static_cast<SensorSystemDataClass*>(r); return;
    case SYS_ANIMATION: delete static_cast<AnimationDataClass*>(r); return;
    // Takes the types that have no reader, and any number outside the list.
    default: delete r; return;
  }
}
