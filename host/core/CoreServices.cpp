#include "CoreServices.h"

#include "Shell.h"
#include "Window.h"

int coreInit(CoreServices& core) {
  core.debug.Initialize("debug.out");
  shellSetDebugInterface(&core.debug);
  core.memory.CreateHeap();
  InterfaceManagerClass* ifm = core.interfaces.Initialize();
  if (!ifm) {
    shellPrintf("Unable to Initialize Interface Manager!");
    return 0;
  }
  shellSetInterfaceManager(ifm);

  ifm->ifmRegisterInterface("DBG", static_cast<DBGInterface*>(&core.debug), nullptr);
  shellPrintf("Debug System interface registered...");
  ifm->ifmRegisterInterface("MEM", static_cast<MEMInterface*>(&core.memory), nullptr);
  shellPrintf("Memory Manager interface registered...");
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
  core.dll.Shutdown();
  ifm.ifmUnregisterInterface("DLL");
  ifm.ifmUnregisterInterface("MEM");
  shellPrintf("Memory Manager interface unregistered...");
  ifm.ifmUnregisterInterface("DBG");
  shellPrintf("Debug System interface unregistered...");
  ifm.Shutdown();
  shellSetInterfaceManager(nullptr);
  core.memory.DestroyHeap();
  core.debug.Shutdown();
  shellClearDebugInterface();
  core.started = 0;
}
