/*
 * Starts the core services on top of the registry and registers each one under a three-letter
 * name; shutdown walks back through them. The started flag ties the two together: it is set only
 * at the end of a complete coreInit.
 */
#include "CoreServices.h"

#include "CoreRegistry.h"
#include "Shell.h"
#include "Window.h"

int coreInit(CoreServices& core) {
  InterfaceManagerClass* ifm = coreStartRegistry(core.debug, core.memory, core.interfaces);
  if (!ifm) return 0;
  core.dll.Initialize(ifm);
  ifm->ifmRegisterInterface("DLL", static_cast<DLLInterface*>(&core.dll), nullptr);
  shellPrintf("DLL Library Manager initialized...");
  core.files.Initialize();
  ifm->ifmRegisterInterface("FMG", static_cast<FMGInterface*>(&core.files), nullptr);
  shellPrintf("FileManager initialized...");
  core.random.rndSetSeed(1);
  ifm->ifmRegisterInterface("RND", static_cast<RNDInterface*>(&core.random), nullptr);
  core.clock.Initialize();
  ifm->ifmRegisterInterface("CLK", static_cast<CLKInterface*>(&core.clock), nullptr);
  core.options.Initialize();
  ifm->ifmRegisterInterface("OPT", static_cast<OPTInterface*>(&core.options), nullptr);
  core.app.Reset();
  ifm->ifmRegisterInterface("APP", static_cast<APPInterface*>(&core.app), nullptr);
  shellSetHostInterfaces(&core.app);
  core.app.SetMonitorCount(win::winGetMonitorCount());
  core.started = 1;
  return 1;
}

void coreShutdown(CoreServices& core) {
  // Makes a second shutdown, or one after a failed coreInit, do nothing.
  if (!core.started) return;
  InterfaceManagerClass& ifm = core.interfaces;
  core.app.Release(&ifm);
  core.options.Shutdown();
  ifm.ifmUnregisterInterface("OPT");
  core.clock.Shutdown();
  ifm.ifmUnregisterInterface("CLK");
  ifm.ifmUnregisterInterface("RND");
  shellPrintf("File Manager deinitialized...");
  core.files.Shutdown();
  ifm.ifmUnregisterInterface("FMG");
  shellPrintf("DLL Library Manager deinitialized...");
  // Unloading asks the interface manager whether a module's interfaces are still held, so it must
  // run before coreStopRegistry shuts that manager down.
  core.dll.Shutdown();
  ifm.ifmUnregisterInterface("DLL");
  coreStopRegistry(core.debug, core.memory, ifm);
  core.started = 0;
}
