/*
 * Starts the registry, then registers the file manager as "FMG" and fetches the shell's pointer to
 * it; shutdown takes these steps back in reverse, the shell's pointer first.
 */
#include "MenderCore.h"

#include "CoreRegistry.h"
#include "Shell.h"

int coreInit(MenderCore& core) {
  InterfaceManagerClass* ifm = coreStartRegistry(core.debug, core.memory, core.interfaces);
  if (!ifm) return 0;
  core.files.Initialize();
  ifm->ifmRegisterInterface("FMG", static_cast<FMGInterface*>(&core.files), nullptr);
  shellPrintf("FileManager initialized...");
  shellGetInterface("FMG", &g_Shell.fmg);
  core.started = 1;
  return 1;
}

void coreShutdown(MenderCore& core) {
  // started is set only by a complete start, so a second shutdown does nothing.
  if (!core.started) return;
  shellReleaseInterface("FMG", &g_Shell.fmg);
  shellPrintf("File Manager deinitialized...");
  core.files.Shutdown();
  core.interfaces.ifmUnregisterInterface("FMG");
  coreStopRegistry(core.debug, core.memory, core.interfaces);
  core.started = 0;
}
