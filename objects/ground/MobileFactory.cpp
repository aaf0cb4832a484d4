// The factory of the ship and vehicle modules: the ground unit module's world and shared data,
// the ground type list of Landunit, and units of the module's own class.
#include <new>

#include "DamageData.h"
#include "IniFile.h"
#include "LandunitFactory.h"
#include "LandunitTypeList.h"
#include "MobileUnit.h"
#include "Shell.h"
#include "UnitModule.h"
#include "UnitSystems.h"

namespace {

constexpr int kIniExtraBytes = 61440;

// Reads the section of the module's own kind. The distance is kept squared because
// MobileUnitClass::Orient compares it with a squared camera distance: 500 m is stored as 250000. A
// missing key gives 0, and since no squared distance is below 0, the surface motion is then off.
void readSettings(int ships) {
  IniFileClass ini("Landunit.ini", 0, 0, kIniExtraBytes);
  dmgReadGameObjectData(ini);
  const char* section = ships ? "Shipunit" : "GroundMobile";
  float d = ini.GetFloat(section, "DetailMovementDist", 0.0f);
  g_MobileSettings.detailDistanceSquared = d * d;
  g_MobileSettings.roughness = ini.GetFloat(section, ships ? "WaterRoughness" : "GroundRoughness", 0.0f);
}

}  // namespace

void MobileUnitFactory::Initialize() {
  g_LandunitClassObject = this;
  SystemClass::s_Factory = unitCreateSystem;
  readSettings(m_Ships);
}

void MobileUnitFactory::Terminate() {
  dmgFreeGameObjectData();
  g_LandunitClassObject = nullptr;
}

void MobileUnitFactory::BeginSession() { unitBeginSession(); }
void MobileUnitFactory::EndSession() { unitEndSession(); }

void** MobileUnitFactory::GetTypeList(void** out) {
  if (out) *out = g_Unit.types;
  return out;
}

// The type's resources are asked for before the unit is made. Without a record or a type list that
// step is skipped and the unit is still created; a failed allocation returns null.
BaseObjectClass* MobileUnitFactory::CreateObject(const void* record) {
  if (record && g_Unit.types) g_Unit.types->LoadForObject(static_cast<LandunitCreationRecord*>(const_cast<void*>(record)));
  if (m_Ships) return new (std::nothrow) ShipunitClass;
  return new (std::nothrow) VehicleunitClass;
}

// Returns what Release reports, or 0 when there was no object. The caller's pointer is cleared
// either way, so it can't be used again.
int MobileUnitFactory::DeleteObject(BaseObjectClass** object) {
  int result = object && *object ? (*object)->Release() : 0;
  if (object) *object = nullptr;
  return result;
}

void MobileUnitFactory::BeginFrame() { unitBeginFrame(); }

namespace {
MobileUnitFactory* g_MobileFactory = nullptr;
}

int mobileInitModule(IFMInterface* ifm, ObjectDLLClass** factory, const char* code, int ships) {
  // Both factories are built on the first call, but g_MobileFactory holds just the one chosen
  // last, and that is the one mobileExitModule terminates.
  static MobileUnitFactory s_Ships(1), s_Vehicles(0);
  shellInit(code, ifm);
  g_MobileFactory = ships ? &s_Ships : &s_Vehicles;
  g_MobileFactory->Initialize();
  if (factory) *factory = g_MobileFactory;
  return 3;
}

int mobileExitModule(const char* code) {
  // The null test and the clearing below let an exit without a start, or a second exit, skip
  // Terminate.
  if (g_MobileFactory) g_MobileFactory->Terminate();
  g_MobileFactory = nullptr;
  return shellExit(code);
}
