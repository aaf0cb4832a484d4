// Loads modules by name from one directory, counts their users, and frees a
// module only when its count is 0 and none of its interfaces is held.
#pragma once
#include <cstdint>

#include "List.h"
#include "Os.h"
#include "interfaces/dll.h"
#include "interfaces/types.h"

class InterfaceManagerClass;

class DllLibraryManagerClass final : public DLLInterface {
 public:
  void dllSetDirectory(const char* directory) override;
  const char* dllGetDirectory() override;
  int dllLoadLibrary(const char* name) override;
  int dllFreeLibrary(const char* name) override;
  int dllFreeAllLibraries() override;

  // Directory ".\", empty list. The manager asks ifm about held interfaces.
  void Initialize(InterfaceManagerClass* ifm);
  void Shutdown();

  // For tests and reports: the use count of a record, -1 when there is none.
  int GetUseCount(const char* name);
  int GetLibraryCount();
  // The full path of the last load.
  const char* GetLastPath() const { return m_Path; }

 private:
  struct DllLibraryClass {
    ModuleHandle handle;  // first word: ListClass::FindID
    char* name;           // second word: ListClass::FindLibraryName
    int32_t useCount;
  };
  static void DelayedFree(ModuleHandle handle);
  void Unload(DllLibraryClass* record);
  DllLibraryClass* FindByName(const char* name);

  char m_Directory[KESH_MAX_PATH] = {};
  char m_Path[KESH_MAX_PATH] = {};
  ListClass m_Libraries;
  os::CriticalSection m_Lock;
  InterfaceManagerClass* m_Ifm = nullptr;
};
