// The process's one registry of interfaces, with the counts the DLL manager
// needs to know when a module's code may go.
#pragma once
#include <cstdint>

#include "Os.h"
#include "List.h"
#include "interfaces/ifm.h"

class InterfaceManagerClass final : public IFMInterface {
 public:
  int ifmRegisterInterface(const char* tag, void* iface, ModuleHandle owner) override;
  int ifmUnregisterInterface(const char* tag) override;
  int ifmGetInterface(const char* tag, void** out) override;
  int ifmReleaseInterface(const char* tag, void** ptr) override;
  int ifmRequestModuleRelease(ModuleHandle owner, ModuleReleaseCallback callback) override;

  // Empties the registry; logs "Interface Manager initialized...".
  InterfaceManagerClass* Initialize();
  // Frees every entry left, reporting those still referenced.
  void Shutdown();

  // For tests and reports: -1 when the tag is not registered.
  int GetReferenceCount(const char* tag);
  int IsReleasePending(const char* tag);
  int GetEntryCount();

  // Clears the pending marks of owner's entries: a module that is loaded again
  // while waiting to be freed is in use once more.
  void ClearModuleRelease(ModuleHandle owner);

 private:
  struct Entry {
    char* tag;  // first field: ListClass::FindTag reads it
    void* iface;
    ModuleHandle owner;
    int32_t refCount;
    int32_t releasePending;
  };
  Entry* Find(const char* tag);
  static void FreeEntry(Entry* entry);

  os::CriticalSection m_Lock;
  ListClass m_Entries;
  ModuleReleaseCallback m_ReleaseCallback = nullptr;
};
