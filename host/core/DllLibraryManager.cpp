#include "DllLibraryManager.h"

#include <cstring>
#include <string>
#include <vector>

#include "InterfaceManager.h"
#include "Path.h"
#include "Shell.h"
#include "Text.h"

namespace {
// The interface manager calls back with a module handle only; there is one
// DLL manager in the process.
DllLibraryManagerClass* g_pDllManager = nullptr;
}  // namespace

void DllLibraryManagerClass::Initialize(InterfaceManagerClass* ifm) {
  os::CriticalLock lock(m_Lock);
  m_Ifm = ifm;
  strCopy(m_Directory, ".\\", sizeof m_Directory);
  m_Path[0] = 0;
  m_Libraries.RemoveAll();
  g_pDllManager = this;
}

void DllLibraryManagerClass::Shutdown() {
  dllFreeAllLibraries();
  if (g_pDllManager == this) g_pDllManager = nullptr;
}

void DllLibraryManagerClass::dllSetDirectory(const char* directory) {
  os::CriticalLock lock(m_Lock);
  if (strIsEmpty(directory))
    strCopy(m_Directory, ".\\", sizeof m_Directory);
  else
    strCopy(m_Directory, directory, sizeof m_Directory);
}

const char* DllLibraryManagerClass::dllGetDirectory() { return m_Directory; }

DllLibraryManagerClass::DllLibraryClass* DllLibraryManagerClass::FindByName(const char* name) {
  if (strIsEmpty(name) || !m_Libraries.FindLibraryName(name)) return nullptr;
  return static_cast<DllLibraryClass*>(m_Libraries.GetCurrent());
}

int DllLibraryManagerClass::dllLoadLibrary(const char* name) {
  os::CriticalLock lock(m_Lock);
  if (strIsEmpty(name)) {
    shellPrintf("...unable to load DLL library %s!", "");
    return 0;
  }
  if (DllLibraryClass* record = FindByName(name)) {
    // A module waiting for its delayed free is in use again: it must not be
    // unmapped under its new user, and its interfaces can be fetched again.
    if (record->useCount <= 0 && m_Ifm) m_Ifm->ClearModuleRelease(record->handle);
    record->useCount = record->useCount <= 0 ? 1 : record->useCount + 1;
    return 1;
  }
  pathCombineWithExt(m_Directory, name, "DLL", m_Path, sizeof m_Path);
  std::string reason;
  ModuleHandle handle = os::osLoadModule(m_Path, &reason);
  if (!handle) {
    shellPrintf("...unable to load DLL library %s!", name);
    if (!reason.empty()) shellPrintf("%s", reason.c_str());
    // Why a module that is there does not load (a truncated copy, a file of
    // another kind) is for whoever started the program to see, too.
    if (!reason.empty() && os::osFileExists(os::osModuleFileName(m_Path).c_str())) {
      std::string text = std::string("DLL library ") + name + ": " + reason;
      os::osPrintError(text.c_str());
    }
    return 0;
  }
  DllLibraryClass* record = static_cast<DllLibraryClass*>(shellAlloc(sizeof(DllLibraryClass)));
  char* copy = record ? strDuplicate(name) : nullptr;
  if (!record || !copy) {
    shellFree(record);
    shellPrintf("...unable to allocate memory for DLL library %s!", name);
    os::osFreeModule(handle);
    shellPrintf("...unable to load DLL library %s!", name);
    return 0;
  }
  *record = DllLibraryClass{handle, copy, 0};
  if (!m_Libraries.Append(record)) {
    shellPrintf("...unable to append DLL library %s to the list!", name);
    strFree(&record->name);
    shellFree(record);
    os::osFreeModule(handle);
    shellPrintf("...unable to load DLL library %s!", name);
    return 0;
  }
  record->useCount = 1;
  if (auto init = reinterpret_cast<InitDLLProc>(os::osGetSymbol(handle, "InitDLL")))
    init(handle, m_Ifm);
  return 1;
}

// ExitDLL, unmap, forget. The module's exit may load or free other modules,
// so the record is found again before it leaves the list.
void DllLibraryManagerClass::Unload(DllLibraryClass* record) {
  if (auto exitProc = reinterpret_cast<ExitDLLProc>(os::osGetSymbol(record->handle, "ExitDLL")))
    exitProc();
  os::osFreeModule(record->handle);
  if (m_Libraries.FindValue(record)) m_Libraries.RemoveCurrent();
  strFree(&record->name);
  shellFree(record);
}

int DllLibraryManagerClass::dllFreeLibrary(const char* name) {
  os::CriticalLock lock(m_Lock);
  DllLibraryClass* record = FindByName(name);
  if (!record || record->useCount <= 0) {
    shellPrintf("...unable to free DLL library %s.", name ? name : "");
    return 0;
  }
  record->useCount--;
  if (record->useCount > 0) {
    shellPrintf("...DLL library %s still in use (%d).", name, record->useCount);
    return 1;
  }
  if (m_Ifm->ifmRequestModuleRelease(record->handle, &DelayedFree)) {
    Unload(record);
    return 1;
  }
  shellPrintf("...unable to free DLL library %s.", name);
  return 0;
}

int DllLibraryManagerClass::dllFreeAllLibraries() {
  os::CriticalLock lock(m_Lock);
  // Each module's exit may change the list; walk a snapshot and look every
  // record up again.
  std::vector<DllLibraryClass*> records;
  for (int ok = m_Libraries.First(); ok; ok = m_Libraries.Next())
    records.push_back(static_cast<DllLibraryClass*>(m_Libraries.GetCurrent()));
  for (DllLibraryClass* record : records) {
    if (!m_Libraries.FindValue(record)) continue;
    record->useCount = 0;
    if (m_Ifm->ifmRequestModuleRelease(record->handle, &DelayedFree)) {
      shellPrintf("Freeing DLL library %s.", record->name);
      Unload(record);
    } else {
      shellPrintf("...unable to free DLL library %s.", record->name);
    }
  }
  return 0;
}

void DllLibraryManagerClass::DelayedFree(ModuleHandle handle) {
  DllLibraryManagerClass* self = g_pDllManager;
  if (!self) return;
  os::CriticalLock lock(self->m_Lock);
  if (!handle || !self->m_Libraries.FindID(reinterpret_cast<intptr_t>(handle))) return;
  auto* record = static_cast<DllLibraryClass*>(self->m_Libraries.GetCurrent());
  // Loaded again while waiting: it belongs to its new users now.
  if (record->useCount > 0) return;
  // Another interface of the module may still be held; unmapping now would
  // leave that holder calling into freed code. Wait for it instead.
  if (!self->m_Ifm->ifmRequestModuleRelease(handle, &DelayedFree)) return;
  shellPrintf("Freeing Delayed DLL library %s...", record->name);
  self->Unload(record);
}

int DllLibraryManagerClass::GetUseCount(const char* name) {
  os::CriticalLock lock(m_Lock);
  DllLibraryClass* record = FindByName(name);
  return record ? record->useCount : -1;
}

int DllLibraryManagerClass::GetLibraryCount() {
  os::CriticalLock lock(m_Lock);
  return m_Libraries.GetCount();
}
