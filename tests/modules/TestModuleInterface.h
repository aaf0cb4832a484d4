// The interface the module-system test modules register under their tags.
#pragma once
#include <cstddef>

class TestModuleInterface {
 public:
  // Runs of the module's static constructor since it was mapped.
  virtual int GetConstructorRuns() = 0;
  virtual int GetInitCalls() = 0;
  virtual void SetValue(int value) = 0;
  virtual int GetValue() = 0;
  // The module code its shell keeps.
  virtual const char* GetModuleCode() = 0;
  // Allocates and frees through the module's own operator new.
  virtual void NewAndDelete(size_t size) = 0;
  // The build stamp shellInit answered.
  virtual const char* GetBuildStamp() = 0;

 protected:
  ~TestModuleInterface() = default;
};
