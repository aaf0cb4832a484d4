// The patch tool's own core services: the debug system, the memory manager,
// the interface manager and a file manager without catalogs, so that its INI
// file and file routines work on disk files as the host's do.
#pragma once
#include "DebugSystem.h"
#include "FileManager.h"
#include "InterfaceManager.h"
#include "MemoryManager.h"

struct MenderCore {
  DebugSystemClass debug;
  MemoryManagerClass memory;
  InterfaceManagerClass interfaces;
  FileManagerClass files;
  int started = 0;
};

// Debug system ("debug.out"), heap, interface manager, then DBG, MEM and FMG
// with owner 0, in the host's order. 0 when the interface manager cannot be had.
int coreInit(MenderCore& core);
// The exact reverse of coreInit.
void coreShutdown(MenderCore& core);
