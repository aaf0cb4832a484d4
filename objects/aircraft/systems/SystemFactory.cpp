// The aircraft module's system factory: the run-time class of each system type. Guns, stations,
// crew stations and the equipment of the other issues give no system yet; the navigator's seat
// and the plumbing types never do.
#include <new>

#include "AircraftSystems.h"

SystemClass* acftCreateSystem(const SystemDataClass* record, ObjectStateBlock* owner) {
  if (!record) return nullptr;
  switch (record->type) {
    case SYS_CONTROL_SURFACE:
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
    default:
      return nullptr;
  }
}
