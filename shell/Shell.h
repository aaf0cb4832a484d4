// The plug-in shell: every module (and the host) carries one copy. It holds the
// module's cached core interfaces and routes the module's allocations to MEM.
#pragma once
#include <cstddef>
#include <cstdint>

#include "interfaces/app.h"
#include "interfaces/dbg.h"
#include "interfaces/dll.h"
#include "interfaces/fmg.h"
#include "interfaces/ifm.h"
#include "interfaces/mem.h"
#include "interfaces/rnd.h"

// The module-wide values; one set per module, hidden inside it.
struct ShellGlobals {
  IFMInterface* ifm = nullptr;
  char moduleCode[8] = {};
  DBGInterface* dbg = nullptr;
  MEMInterface* mem = nullptr;
  APPInterface* app = nullptr;
  DLLInterface* dll = nullptr;
  FMGInterface* fmg = nullptr;
  RNDInterface* rnd = nullptr;
  uintptr_t instance = 0;
  WindowHandle window = nullptr;
  KeshGuid guid = {};
  char* identText = nullptr;
  char* buildStamp = nullptr;
};
extern ShellGlobals g_Shell;

// Fetches DBG, MEM, APP, DLL, FMG, RND in that order; returns the build-stamp copy.
const char* shellInit(const char* moduleCode, IFMInterface* ifm);
// Releases RND, FMG, DLL, APP, MEM, DBG; 0 and nothing released for a wrong code.
int shellExit(const char* moduleCode);

// Typed fetch and release through the module's interface manager.
template <class T>
inline int shellGetInterface(const char* tag, T** out) {
  if (!g_Shell.ifm) return 0;
  void* p = *out;
  int r = g_Shell.ifm->ifmGetInterface(tag, &p);
  if (r) *out = static_cast<T*>(p);
  return r;
}
template <class T>
inline int shellReleaseInterface(const char* tag, T** ptr) {
  if (!g_Shell.ifm) return 0;
  void* p = *ptr;
  int r = g_Shell.ifm->ifmReleaseInterface(tag, &p);
  *ptr = static_cast<T*>(p);
  return r;
}

// Host side: the host fills its shell from its own service objects.
void shellSetInterfaceManager(IFMInterface* ifm);
void shellSetDebugInterface(DBGInterface* dbg);
void shellSetMemoryInterface(MEMInterface* mem);
void shellClearMemoryInterface();
void shellClearDebugInterface();
// Once APP is registered: stores it, fetches DLL, FMG and RND, makes the text copies.
void shellSetHostInterfaces(APPInterface* app);
// Frees the copies, forgets APP, releases RND and FMG, frees every module, releases DLL.
void shellReleaseHostInterfaces();

// Allocation through MEM with the module code. shellAlloc has no fallback.
void* shellAlloc(size_t size);
void* shellAllocEx(size_t size, int a, int b);
void shellFree(void* block);
// The shared block allocator: count zeroed records through shellAlloc, or null with
// "Block memory of size %d not allocated..." for no records and "Unable to allocate block
// memory of size %d!" when memory runs out (sizes in bytes). Freed with shellFree.
void* shellAllocBlock(int count, size_t recordSize);

// One-line wrappers of APP, MEM and DBG.
int shellPumpMessages();
int shellIsActive();
void shellActivate(int flag);
const char* shellGetWorkingDirectory();
void shellSetWindowed(int flag);
int shellIsWindowed();
int shellSetForeground(int show);
int shellSetWindowPos(int x, int y, int width, int height);
int shellGetWindowRect(KeshRect* rect);
int shellMinimize();
int shellRestoreWindow();
int shellShowCursor(int flag);
int shellSetAppText(const char* text);
int shellHasAppText();
int shellGetDebugInterface();
int shellReleaseDebugInterface();
void shellDebugReserved4(intptr_t value);
int shellGetMemoryInterface();
int shellReleaseMemoryInterface();
void shellCompactMemory();
void shellCheckpoint(const char* label);
const char* shellGetIdentText();
const char* shellGetBuildStamp();

// The build stamp every module and the host build the same way at run time.
void shellMakeBuildStamp(char* buffer, int size);

// Debug output: formatted and handed to DBG. Level 0 is the most important.
void shellPrint(int level, const char* text);
void shellPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Allocation with the two extra values MEM takes.
void* operator new(size_t size, int a, int b);
void* operator new[](size_t size, int a, int b);
void operator delete(void* block, int, int) noexcept;
void operator delete[](void* block, int, int) noexcept;
