/*
 * Brings up and takes down the base that the other core services are registered on. The debug
 * interface reaches the shell before the heap and the interface manager start, and is cleared
 * last, so messages in between have a target.
 */
#include "CoreRegistry.h"

#include "Shell.h"

InterfaceManagerClass* coreStartRegistry(DebugSystemClass& debug, MemoryManagerClass& memory,
                                         InterfaceManagerClass& interfaces) {
  debug.Initialize("debug.out");
  shellSetDebugInterface(&debug);
  memory.CreateHeap();
  InterfaceManagerClass* ifm = interfaces.Initialize();
  if (!ifm) {
    shellPrintf("Unable to Initialize Interface Manager!");
    return nullptr;
  }
  shellSetInterfaceManager(ifm);
  ifm->ifmRegisterInterface("DBG", static_cast<DBGInterface*>(&debug), nullptr);
  shellPrintf("Debug System interface registered...");
  ifm->ifmRegisterInterface("MEM", static_cast<MEMInterface*>(&memory), nullptr);
  shellPrintf("Memory Manager interface registered...");
  return ifm;
}

void coreStopRegistry(DebugSystemClass& debug, MemoryManagerClass& memory, InterfaceManagerClass& interfaces) {
  interfaces.ifmUnregisterInterface("MEM");
  shellPrintf("Memory Manager interface unregistered...");
  interfaces.ifmUnregisterInterface("DBG");
  shellPrintf("Debug System interface unregistered...");
  // Both interfaces are unregistered while the manager still runs; the heap goes only after the
  // manager has shut down.
  interfaces.Shutdown();
  shellSetInterfaceManager(nullptr);
  memory.DestroyHeap();
  debug.Shutdown();
  shellClearDebugInterface();
}
