// DLL: loads modules by name, counts their users, frees them when unused.
#pragma once

class DLLInterface {
 public:
  // Empty or null sets ".\".
  virtual void dllSetDirectory(const char* directory) = 0;
  // Owned by the manager; valid until the next dllSetDirectory.
  virtual const char* dllGetDirectory() = 0;
  // A second load of the same name only counts; InitDLL runs once.
  virtual int dllLoadLibrary(const char* name) = 0;
  // 1 when freed or still in use; 0 when unknown or its free was delayed.
  virtual int dllFreeLibrary(const char* name) = 0;
  // Frees every module whose interfaces are free, whatever its use count.
  virtual int dllFreeAllLibraries() = 0;

 protected:
  ~DLLInterface() = default;
};
