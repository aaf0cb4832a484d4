// The host's core services, started in their fixed order and stopped in exact
// reverse.
#pragma once
#include "ApplicationShell.h"
#include "Clock.h"
#include "DebugSystem.h"
#include "DllLibraryManager.h"
#include "FileManager.h"
#include "InterfaceManager.h"
#include "MemoryManager.h"
#include "OptionManager.h"
#include "RandomNumber.h"

struct CoreServices {
  DebugSystemClass debug;
  MemoryManagerClass memory;
  InterfaceManagerClass interfaces;
  DllLibraryManagerClass dll;
  FileManagerClass files;
  RandomNumberClass random;
  ClockClass clock;
  OptionManagerClass options;
  ApplicationShellClass app;
  int started = 0;
};

// Debug system, heap, interface manager, then DBG, MEM, DLL, FMG, RND, CLK, OPT, APP with owner 0;
// last the monitors are counted.
// 0 when the interface manager cannot be had.
int coreInit(CoreServices& core);
// The exact reverse of coreInit.
void coreShutdown(CoreServices& core);
