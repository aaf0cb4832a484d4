// The aircraft module's system factory: the run-time class of each system type. The navigator's
// seat and the plumbing types give none.
#include <new>

#include "AircraftSystems.h"
#include "EquipmentSystems.h"
#include "weapons/AircraftGuns.h"
#include "weapons/WeaponStation.h"

// Turns a system record into its run-time object by switching on the record's type tag, and binds
// the new object to its record and owner. The caller receives a plain pointer from new and must
// see to its lifetime. A null result can mean a null record, a type without a class here or a
// failed allocation, so callers have to check it and cannot tell these apart.
SystemClass* acftCreateSystem(const SystemDataClass* record, ObjectStateBlock* owner) {
  if (!record) return nullptr;
  // The tag is the only thing that selects the cast. Each static_cast is unchecked, so a record
  // whose tag does not match its real structure would be read with the wrong layout; a new type
  // needs its tag, record and class paired here.
  switch (record->type) {
    case SYS_CONTROL_SURFACE:
      // With std::nothrow a failed allocation gives null and the constructor does not run.
      return new (std::nothrow) ControlSurfaceClass(static_cast<const ControlSurfaceDataClass*>(record), owner);
    case SYS_PROP_ENGINE:
      return new (std::nothrow) PropEngineClass(static_cast<const PropEngineDataClass*>(record), owner);
    case SYS_JET_ENGINE:
      return new (std::nothrow) JetEngineClass(static_cast<const JetEngineDataClass*>(record), owner);
    case SYS_ROCKET_ENGINE:
      return new (std::nothrow) RocketEngineClass(static_cast<const RocketEngineDataClass*>(record), owner);
    case SYS_REACTION_CONTROL:
      return new (std::nothrow) ReactionControlSystemClass(static_cast<const ReactionControlDataClass*>(record), owner);
    case SYS_HIGHLIFT_DEVICE:
      return new (std::nothrow) HighLiftDeviceClass(static_cast<const HighLiftDeviceDataClass*>(record), owner);
    case SYS_AIRBRAKE:
      return new (std::nothrow) AirbrakeClass(static_cast<const AirbrakeDataClass*>(record), owner);
    case SYS_LANDING_GEAR:
      return new (std::nothrow) LandingGearClass(static_cast<const LandingGearDataClass*>(record), owner);
    case SYS_ARRESTER_HOOK:
      return new (std::nothrow) ArresterHookClass(static_cast<const ArresterHookDataClass*>(record), owner);
    case SYS_LIGHT:
      return new (std::nothrow) LightSystemClass(static_cast<const LightDataClass*>(record), owner);
    case SYS_FUEL_TANK:
      return new (std::nothrow) FuelTankClass(static_cast<const FuelTankDataClass*>(record), owner);
    case SYS_ECM_JAMMER:
      return new (std::nothrow) EcmJammerClass(static_cast<const EcmJammerDataClass*>(record), owner);
    case SYS_DECOY_DISPENSER:
      return new (std::nothrow) DecoyDispenserClass(static_cast<const DecoyDispenserDataClass*>(record), owner);
    // The designator and the camera share one class and one record type; only the system flag
    // passed to the constructor tells them apart.
    case SYS_LASER_DESIGNATOR:
      return new (std::nothrow)
          SensorSystemClass(static_cast<const SensorSystemDataClass*>(record), owner, SYSFLAG_DESIGNATOR);
    case SYS_EO_CAMERA:
      return new (std::nothrow) SensorSystemClass(static_cast<const SensorSystemDataClass*>(record), owner, SYSFLAG_CAMERA);
    case SYS_ANIMATION:
      return new (std::nothrow) AnimationSystemClass(static_cast<const AnimationDataClass*>(record), owner);
    case SYS_PILOT_COCKPIT:
      return new (std::nothrow) PilotCockpitClass(static_cast<const CrewSeatDataClass*>(record), owner);
    case SYS_GUNNER_STATION:
      return new (std::nothrow) GunnerStationClass(static_cast<const GunnerStationDataClass*>(record), owner);
    case SYS_FIXED_GUN:
      return new (std::nothrow) FixedGunClass(static_cast<const FixedGunDataClass*>(record), owner);
    case SYS_FLEXIBLE_GUN:
      return new (std::nothrow) FlexibleGunClass(static_cast<const FlexibleGunDataClass*>(record), owner);
    case SYS_WEAPON_STATION:
      return new (std::nothrow) WeaponStationClass(static_cast<const WeaponStationDataClass*>(record), owner);
    // Types without a case end here quietly, so a type left out of the switch gives no system and
    // no error.
    default:
      return nullptr;
  }
}
