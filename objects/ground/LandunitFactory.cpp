/*
 * Makes and releases ground units and manages the data they share. Initialize loads damage data,
 * aiming tables and the type list, which CreateObject needs to resolve a record's type; Terminate
 * frees them, and sessions run in between. The two module functions wrap this with starting and
 * closing the shell.
 */
#include "LandunitFactory.h"

#include <cstdio>
#include <new>

#include "ComponentClass.h"
#include "DamageData.h"
#include "Dir.h"
#include "IniFile.h"
#include "LandunitTypeList.h"
#include "Shell.h"
#include "UnitModule.h"
#include "UnitObject.h"
#include "UnitSystems.h"

LandunitFactory g_LandunitFactory;

namespace {

constexpr int kIniExtraBytes = 61440;

// WeaponAI: LeadAmount[01] .. [10] and AimOffset[01] .. [10]; entry n from key n + 1.
void readAimTables(IniFileClass& ini) {
  for (int i = 0; i < LANDUNIT_AIM_TABLE_SIZE; ++i) {
    char lead[32], offset[32];
    std::snprintf(lead, sizeof lead, "LeadAmount[%02d]", i + 1);
    std::snprintf(offset, sizeof offset, "AimOffset[%02d]", i + 1);
    UnitReadContext c;
    c.ini = &ini;
    c.typeName = "Landunit.ini";
    g_Unit.leadAmount[i] = unitReadFloat(c, "WeaponAI", lead, 0.0f);
    g_Unit.aimOffset[i] = unitReadFloat(c, "WeaponAI", offset, 0.0f);
  }
}

}  // namespace

void LandunitFactory::Initialize() {
  g_LandunitClassObject = this;
  SystemClass::s_Factory = unitCreateSystem;
  {
    // The inner block closes this reader before Build opens the same ini file for itself.
    IniFileClass ini(g_LandunitTypeList.GetIniFileName(), 0, 0, kIniExtraBytes);
    dmgReadGameObjectData(ini);
    readAimTables(ini);
  }
  g_LandunitTypeList.Build();
}

void LandunitFactory::Terminate() {
  g_LandunitTypeList.FreeAll();
  dmgFreeGameObjectData();
  g_LandunitClassObject = nullptr;
}

void LandunitFactory::BeginSession() {
  unitBeginSession();
  dirPush();
  dirChange(g_LandunitTypeList.GetDataPath());
  // Clears the marks and model ids, so types are bound again when the new session needs them.
  g_LandunitTypeList.ResetForSession();
  dirPop();
}

void LandunitFactory::EndSession() { unitEndSession(); }

void** LandunitFactory::GetTypeList(void** out) {
  // The cast comes first because a void pointer keeps no type: the receiver must get the address
  // of the interface part.
  if (out) *out = static_cast<LandunitTypeListClass*>(&g_LandunitTypeList);
  return out;
}

BaseObjectClass* LandunitFactory::CreateObject(const void* record) {
  // The creator's record learns the index its type name resolved to.
  if (record) g_LandunitTypeList.LoadForObject(static_cast<LandunitCreationRecord*>(const_cast<void*>(record)));
  // Gives null when memory runs out instead of throwing.
  return new (std::nothrow) LandunitClass;
}

int LandunitFactory::DeleteObject(BaseObjectClass** object) {
  int result = object && *object ? (*object)->Release() : 0;
  // The caller's pointer is cleared whatever Release returned, so it cannot be used again by
  // mistake.
  if (object) *object = nullptr;
  return result;
}

void LandunitFactory::BeginFrame() { unitBeginFrame(); }

int landunitInitModule(IFMInterface* ifm, ObjectDLLClass** factory) {
  // The shell comes first because building the type list prints through it.
  shellInit("GRND", ifm);
  g_LandunitFactory.Initialize();
  if (factory) *factory = &g_LandunitFactory;
  return 3;
}

int landunitExitModule() {
  g_LandunitTypeList.FreeAll();
  dmgFreeGameObjectData();
  g_LandunitClassObject = nullptr;
  return shellExit("GRND");
}
