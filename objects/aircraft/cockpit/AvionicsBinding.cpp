#include "AvionicsBinding.h"

#include "AircraftModule.h"
#include "AircraftType.h"
#include "CockpitData.h"
#include "Dir.h"
#include "ListSettings.h"
#include "ObjectWorld.h"
#include "Path.h"
#include "PathExtras.h"
#include "SafePaths.h"
#include "Shell.h"
#include "Text.h"
#include "TypeList.h"
#include "interfaces/avn.h"
#include "interfaces/dll.h"
#include "interfaces/flt.h"
#include "interfaces/msg.h"

namespace {

// The player flies without the avionics: the message window says which once a flight.
void tellPlayer(const char* module) {
  JetbodyFlightState& j = g_Jetbody;
  if (strEqual(j.avionicsRefused, module, 0)) return;
  strCopy(j.avionicsRefused, module, sizeof j.avionicsRefused);
  if (g_ObjWorld.msg) g_ObjWorld.msg->msgAddMessage("Unable to load Avionics DLL %s! No radar, HUD or warning receiver.", module);
}

// The module's file name, or 0 with the message when the name holds a folder part.
int moduleFileName(const char* name, char* out, int size) {
  if (!acftIsPlainName(name)) {
    shellPrintf("Unable to load Avionics DLL! %s: a module name without a folder part is expected", name);
    tellPlayer(name);
    return 0;
  }
  pathAddDefaultExtension(name, "DLL", out, size);
  return 1;
}

// The module this code loaded goes back; AVN must be released before.
void freeLoadedModule() {
  JetbodyFlightState& j = g_Jetbody;
  if (j.avionicsLoaded && j.avionicsModule[0] && g_Shell.dll) g_Shell.dll->dllFreeLibrary(j.avionicsModule);
  j.avionicsLoaded = 0;
  j.avionicsModule[0] = '\0';
}

void loadModule(AircraftTypeClass* t) {
  JetbodyFlightState& j = g_Jetbody;
  const JetbodyListSettings& list = g_ListSettings;
  const bool full = j.options.avionics != 0 || !list.simpleAvionicsModule[0];
  char module[KESH_MAX_PATH], data[KESH_MAX_PATH] = "";
  const char* second = nullptr;
  if (full) {
    if (!t->hasCockpit || !t->avionicsModuleName[0]) return;
    if (!moduleFileName(t->avionicsModuleName, module, sizeof module)) return;
    // The type's data file, from its folder (the current directory).
    strCopy(data, t->avionicsDataFileName, sizeof data);
  } else {
    if (!moduleFileName(list.simpleAvionicsModule, module, sizeof module)) return;
    if (list.simpleAvionicsData[0]) {
      if (!acftIsInsidePath(list.simpleAvionicsData)) {
        shellPrintf("Unable to load Avionics DLL! %s: its data file %s is not inside the flight folder", module,
                    list.simpleAvionicsData);
        tellPlayer(module);
        return;
      }
      char flight[KESH_MAX_PATH] = "";
      if (j.flt) j.flt->fltGetFlightDirectory(flight, sizeof flight);
      pathCombineWithExt(flight, list.simpleAvionicsData, "INI", data, sizeof data);
    }
    if (t->hasCockpit && t->avionicsModuleName[0] && t->avionicsDataFileName[0]) second = t->avionicsDataFileName;
  }
  if (!g_Shell.dll || !g_Shell.dll->dllLoadLibrary(module)) {
    shellPrintf("Unable to load Avionics DLL! %s", module);
    tellPlayer(module);
    return;
  }
  j.avionicsLoaded = 1;
  strCopy(j.avionicsModule, module, sizeof j.avionicsModule);
  if (shellGetInterface("AVN", &j.avn) && j.avn)
    j.avn->avnLoad(data, second);
  else
    j.avn = nullptr;
}

}  // namespace

void acftLoadAvionics(JetbodyTypeList* types, int index) {
  AircraftTypeClass* t = types ? types->Type(index) : nullptr;
  if (!t || index == types->GetLoadedCockpitType() || t->cockpit.loaded) return;
  acftReleaseTypeCockpit(types, types->GetLoadedCockpitType());
  JetbodyFlightState& j = g_Jetbody;
  const int pushed = dirPush();
  dirChange(t->folderPath);
  // A module an earlier bind loaded has been unloaded with its type: it goes back, so that the
  // new type's module (or the same one again) is loaded and given its data.
  freeLoadedModule();
  if (!j.avn && !(shellGetInterface("AVN", &j.avn) && j.avn)) {
    j.avn = nullptr;
    loadModule(t);
  }
  ckpLoadCockpitGraphics(&t->cockpit, t->name);
  t->cockpit.loaded = 1;
  types->SetLoadedCockpitType(index);
  if (pushed) dirPop();
}

void acftReleaseTypeCockpit(JetbodyTypeList* types, int index) {
  AircraftTypeClass* t = types ? types->Type(index) : nullptr;
  if (!t) return;
  if (t->cockpit.loaded) ckpReleaseCockpitGraphics(&t->cockpit);
  t->cockpit.loaded = 0;
  if (index != types->GetLoadedCockpitType()) return;
  JetbodyFlightState& j = g_Jetbody;
  if (j.avn) {
    j.avn->avnUnload();
    shellReleaseInterface("AVN", &j.avn);
  }
  j.avn = nullptr;
  types->SetLoadedCockpitType(-1);
}

void acftReleaseAllCockpits(JetbodyTypeList* types) {
  if (!types) return;
  for (int i = 0; i < types->GetCount(); ++i)
    if (types->Type(i)->cockpit.loaded || i == types->GetLoadedCockpitType()) acftReleaseTypeCockpit(types, i);
}

void acftEndFlightAvionics(JetbodyTypeList* types) {
  // AVN goes back first, so that the module is not in use when it is freed.
  acftReleaseAllCockpits(types);
  freeLoadedModule();
}
