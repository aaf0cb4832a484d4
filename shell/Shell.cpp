/*
 * Connects a module to the core interfaces and routes its memory and debug output through them.
 * shellInit or, on the host, the shellSet functions fill g_Shell, which the wrappers, allocators
 * and print functions then read on each call. Memory has two entrances: shellAlloc answers null
 * without MEM, while operator new falls back to the C heap. Both kinds of block are given back
 * through deleteBlock, which chooses by whether MEM is held at that moment. MEM has to be held
 * before the text copies are made, or they stay null.
 */
#include "Shell.h"
#include "BlockAlloc.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

ShellGlobals g_Shell;

namespace {

char g_StampBuffer[64];
char g_IdentBuffer[64];

// Built from character constants at run time, so every module that carries a
// shell of this build produces the same text.
void buildIdentText(char* buffer, int size) {
  // The closing 0 makes the array a string for %s; snprintf cuts the result to size, terminator
  // included.
  const char name[] = {'T', 'a', 'l', 'v', 'o', 'r', 'a', ' ', '(', 'c', ')', ' ', 0};
  snprintf(buffer, size, "%s%04d", name, 2026);
}

char* copyText(const char* text) {
  // The extra byte is for the terminator. Without memory the copy is null, and the getter for that
  // text then returns null.
  size_t n = strlen(text) + 1;
  char* p = static_cast<char*>(shellAlloc(n));
  if (p) memcpy(p, text, n);
  return p;
}

void freeTextCopies();

// A second set-up in one process (the host's, then a module's in a test) replaces the copies.
void makeTextCopies() {
  freeTextCopies();
  shellMakeBuildStamp(g_StampBuffer, sizeof g_StampBuffer);
  buildIdentText(g_IdentBuffer, sizeof g_IdentBuffer);
  g_Shell.identText = copyText(g_IdentBuffer);
  g_Shell.buildStamp = copyText(g_StampBuffer);
}

// Nulling each pointer lets this run again, as makeTextCopies does at every set-up, without giving
// a block back twice.
void freeTextCopies() {
  shellFree(g_Shell.identText);
  g_Shell.identText = nullptr;
  shellFree(g_Shell.buildStamp);
  g_Shell.buildStamp = nullptr;
}

void* allocBlock(size_t size, int a, int b) {
  if (g_Shell.mem) return g_Shell.mem->memAlloc(size, a, b, g_Shell.moduleCode);
  return nullptr;
}

// operator new must hand out a unique block even for size 0, and memAlloc
// answers null for 0, so new asks for at least one byte.
void* newBlock(size_t size, int a, int b) {
  if (size == 0) size = 1;
  if (g_Shell.mem) return g_Shell.mem->memAlloc(size, a, b, g_Shell.moduleCode);
  return malloc(size);
}

// MEM hands out plain C heap blocks, so a block made before shellInit (or after
// shellExit) can be given back either way without leaking it.
void deleteBlock(void* block) {
  if (!block) return;
  if (g_Shell.mem)
    g_Shell.mem->memFree(block);
  else
    free(block);
}

}  // namespace

void shellMakeBuildStamp(char* buffer, int size) {
  const char part[] = {'K', 'E', 'S', 'H', '-', 'T', 'V', '-', 0};
  snprintf(buffer, size, "%s%04d", part, 2026);
}

const char* shellInit(const char* moduleCode, IFMInterface* ifm) {
  g_Shell.ifm = ifm;
  memset(g_Shell.moduleCode, 0, sizeof g_Shell.moduleCode);
  // Keeps at most 7 characters; the memset supplies the terminator that strncpy omits when it
  // cuts. shellExit compares with this stored text, so a longer code would never match.
  if (moduleCode) strncpy(g_Shell.moduleCode, moduleCode, sizeof g_Shell.moduleCode - 1);
  if (!ifm) return nullptr;
  // A failed fetch leaves that pointer as it was and the others are still tried, so users of
  // g_Shell test each pointer for null.
  shellGetInterface("DBG", &g_Shell.dbg);
  shellGetInterface("MEM", &g_Shell.mem);
  shellGetInterface("APP", &g_Shell.app);
  shellGetInterface("DLL", &g_Shell.dll);
  shellGetInterface("FMG", &g_Shell.fmg);
  shellGetInterface("RND", &g_Shell.rnd);
  if (g_Shell.app) {
    g_Shell.instance = g_Shell.app->appGetInstanceHandle();
    g_Shell.window = g_Shell.app->appGetWindowHandle();
    const KeshGuid* guid = g_Shell.app->appGetApplicationGuid();
    if (guid) g_Shell.guid = *guid;
  }
  makeTextCopies();
  return g_Shell.buildStamp;
}

int shellExit(const char* moduleCode) {
  if (!moduleCode || strcmp(moduleCode, g_Shell.moduleCode) != 0) {
    shellPrintf("Unable to exit application shell %s from DLL %s!", moduleCode ? moduleCode : "",
                g_Shell.moduleCode);
    return 0;
  }
  freeTextCopies();
  g_Shell.instance = 0;
  g_Shell.window = nullptr;
  shellReleaseInterface("RND", &g_Shell.rnd);
  shellReleaseInterface("FMG", &g_Shell.fmg);
  shellReleaseInterface("DLL", &g_Shell.dll);
  shellReleaseInterface("APP", &g_Shell.app);
  // Has to run while the MEM pointer is still held, since the release that follows may change it.
  // DBG goes last, so messages can be printed until the end.
  if (g_Shell.mem) g_Shell.mem->memReleaseModule(g_Shell.moduleCode);
  shellReleaseInterface("MEM", &g_Shell.mem);
  return shellReleaseInterface("DBG", &g_Shell.dbg);
}

// These setters only store or clear a pointer; nothing is fetched from or released to the
// interface manager. After shellClearMemoryInterface, shellAlloc answers null and operator new
// uses the C heap.
void shellSetInterfaceManager(IFMInterface* ifm) { g_Shell.ifm = ifm; }
void shellSetDebugInterface(DBGInterface* dbg) { g_Shell.dbg = dbg; }
void shellSetMemoryInterface(MEMInterface* mem) { g_Shell.mem = mem; }
void shellClearMemoryInterface() { g_Shell.mem = nullptr; }
void shellClearDebugInterface() { g_Shell.dbg = nullptr; }

void shellSetHostInterfaces(APPInterface* app) {
  // The interface manager and MEM belong in place before this call: without the first DLL, FMG and
  // RND are not fetched, and without the second the text copies stay null.
  g_Shell.app = app;
  if (g_Shell.ifm) {
    shellGetInterface("DLL", &g_Shell.dll);
    shellGetInterface("FMG", &g_Shell.fmg);
    shellGetInterface("RND", &g_Shell.rnd);
  }
  makeTextCopies();
}

void shellReleaseHostInterfaces() {
  freeTextCopies();
  // APP was stored directly rather than fetched, so it is forgotten without a release.
  g_Shell.app = nullptr;
  shellReleaseInterface("RND", &g_Shell.rnd);
  shellReleaseInterface("FMG", &g_Shell.fmg);
  if (g_Shell.dll) g_Shell.dll->dllFreeAllLibraries();
  shellReleaseInterface("DLL", &g_Shell.dll);
}

void* shellAlloc(size_t size) { return allocBlock(size, 0, 0); }
void* shellAllocEx(size_t size, int a, int b) { return allocBlock(size, a, b); }
// Like delete: a block given back after shellExit let go of MEM goes to the C heap it came from.
void shellFree(void* block) { deleteBlock(block); }

void* shellAllocBlock(int count, size_t recordSize) {
  void* block = shellAllocBlockUncleared(count, recordSize);
  // A non-null block proves that the product fits, so it is computed again without a check.
  if (block) memset(block, 0, size_t(count) * recordSize);
  return block;
}

void* shellAllocBlockUncleared(int count, size_t recordSize) {
  const size_t limit = size_t(INT32_MAX);
  // Dividing the limit avoids a product that overflows: with a recordSize of 1 << 30 the quotient
  // is 1, so a count of 3 gives 0 bytes and null, while 1000 records of 24 bytes give 24000. A
  // zero or negative count also ends as 0.
  int bytes = count > 0 && recordSize > 0 && size_t(count) <= limit / recordSize ? int(size_t(count) * recordSize) : 0;
  if (bytes <= 0) {
    shellPrintf("Block memory of size %d not allocated...", bytes);
    return nullptr;
  }
  void* block = shellAlloc(size_t(bytes));
  if (!block) {
    shellPrintf("Unable to allocate block memory of size %d!", bytes);
    return nullptr;
  }
  return block;
}

// ---- wrappers ------------------------------------------------------------------

// These are only called while APP is held; they still refuse a missing APP
// rather than call through null.
int shellPumpMessages() { return g_Shell.app ? g_Shell.app->appPumpMessages() : 0; }
// 0 means either that APP says so or that there is no APP.
int shellIsActive() { return g_Shell.app ? g_Shell.app->appIsActive() : 0; }
void shellActivate(int flag) {
  if (g_Shell.app) g_Shell.app->appActivate(flag);
}
const char* shellGetWorkingDirectory() {
  return g_Shell.app ? g_Shell.app->appGetWorkingDirectory() : nullptr;
}
void shellSetWindowed(int flag) {
  if (g_Shell.app) g_Shell.app->appSetWindowed(flag);
}
int shellIsWindowed() { return g_Shell.app ? g_Shell.app->appIsWindowed() : 0; }

// The 1 says that the call reached APP, not how it went; the window wrappers below answer the same
// way.
int shellSetForeground(int show) {
  if (!g_Shell.app) return 0;
  g_Shell.app->appSetForeground(show);
  return 1;
}
int shellSetWindowPos(int x, int y, int width, int height) {
  if (!g_Shell.app) return 0;
  g_Shell.app->appSetWindowPos(x, y, width, height);
  return 1;
}
int shellGetWindowRect(KeshRect* rect) {
  // On 0 the rectangle is not written, so the caller must not rely on its contents.
  if (!g_Shell.app) return 0;
  g_Shell.app->appGetWindowRect(rect);
  return 1;
}
int shellMinimize() {
  if (!g_Shell.app) return 0;
  g_Shell.app->appMinimize();
  return 1;
}
int shellRestoreWindow() {
  if (!g_Shell.app) return 0;
  g_Shell.app->appRestoreWindow();
  return 1;
}
int shellShowCursor(int flag) {
  if (!g_Shell.app) return 0;
  g_Shell.app->appShowCursor(flag);
  return 1;
}
int shellSetAppText(const char* text) {
  if (!g_Shell.app) return 0;
  g_Shell.app->appSetText(text);
  return 1;
}
int shellHasAppText() { return g_Shell.app ? g_Shell.app->appHasText() : 0; }

int shellGetDebugInterface() { return shellGetInterface("DBG", &g_Shell.dbg); }
int shellReleaseDebugInterface() { return shellReleaseInterface("DBG", &g_Shell.dbg); }
void shellDebugReserved4(intptr_t value) {
  if (g_Shell.dbg) g_Shell.dbg->dbgReserved4(value);
}
int shellGetMemoryInterface() { return shellGetInterface("MEM", &g_Shell.mem); }
int shellReleaseMemoryInterface() {
  if (g_Shell.mem) g_Shell.mem->memReleaseModule(g_Shell.moduleCode);
  return shellReleaseInterface("MEM", &g_Shell.mem);
}
void shellCompactMemory() {
  if (g_Shell.mem) g_Shell.mem->memCompact();
}
void shellCheckpoint(const char* label) {
  if (g_Shell.mem) g_Shell.mem->memCheckpoint(label);
}
const char* shellGetIdentText() { return g_Shell.identText; }
const char* shellGetBuildStamp() { return g_Shell.buildStamp; }

// ---- debug output ----------------------------------------------------------------

void shellPrint(int level, const char* text) {
  // The text travels as an argument of "%s", so a percent sign in it is printed rather than read
  // as a format.
  if (g_Shell.dbg && text) g_Shell.dbg->dbgPrint("%s", text);
}

void shellPrintf(const char* format, ...) {
  if (!g_Shell.dbg || !format) return;
  // Longer output is cut to 1023 characters by vsnprintf.
  char text[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  g_Shell.dbg->dbgPrint("%s", text);
}

// ---- the module's global allocation --------------------------------------------
// Hidden in every module by its export map, so each module routes only its own
// allocations through MEM.

void* operator new(size_t size) {
  void* p = newBlock(size, 0, 0);
  // This form may not return null, so a lack of memory becomes bad_alloc; the nothrow forms below
  // return the null instead.
  if (!p) throw std::bad_alloc();
  return p;
}
void* operator new[](size_t size) {
  void* p = newBlock(size, 0, 0);
  if (!p) throw std::bad_alloc();
  return p;
}
void* operator new(size_t size, const std::nothrow_t&) noexcept { return newBlock(size, 0, 0); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return newBlock(size, 0, 0); }
// The two extra values reach MEM only while it is held; the C heap fallback ignores them.
void* operator new(size_t size, int a, int b) {
  void* p = newBlock(size, a, b);
  if (!p) throw std::bad_alloc();
  return p;
}
void* operator new[](size_t size, int a, int b) {
  void* p = newBlock(size, a, b);
  if (!p) throw std::bad_alloc();
  return p;
}
void operator delete(void* block) noexcept { deleteBlock(block); }
void operator delete[](void* block) noexcept { deleteBlock(block); }
void operator delete(void* block, size_t) noexcept { deleteBlock(block); }
void operator delete[](void* block, size_t) noexcept { deleteBlock(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { deleteBlock(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { deleteBlock(block); }
// The language calls these two forms when a constructor throws after a new with the two extra
// values; an ordinary delete expression uses the forms above.
void operator delete(void* block, int, int) noexcept { deleteBlock(block); }
void operator delete[](void* block, int, int) noexcept { deleteBlock(block); }
