// The first and the last steps of every core start: the debug system, the
// heap, the interface manager, and DBG and MEM registered with owner 0. The
// host's core services and the patch tool's own stand on them.
#pragma once
#include "DebugSystem.h"
#include "InterfaceManager.h"
#include "MemoryManager.h"

// Null when the interface manager cannot be had.
InterfaceManagerClass* coreStartRegistry(DebugSystemClass& debug, MemoryManagerClass& memory,
                                         InterfaceManagerClass& interfaces);
// The exact reverse, once everything registered after it is gone.
void coreStopRegistry(DebugSystemClass& debug, MemoryManagerClass& memory, InterfaceManagerClass& interfaces);
