// The interface manager: the one registry through which every module meets.
#pragma once
#include "types.h"

// Called with the owner module when a release-pending interface is released.
using ModuleReleaseCallback = void (*)(ModuleHandle owner);

class IFMInterface {
 public:
  // 0 when the tag is registered already or the entry cannot be kept.
  virtual int ifmRegisterInterface(const char* tag, void* iface, ModuleHandle owner) = 0;
  // Removes the entry even when it is still referenced (the count is only reported).
  virtual int ifmUnregisterInterface(const char* tag) = 0;
  // Counts a reference; on failure *out is left as it was.
  virtual int ifmGetInterface(const char* tag, void** out) = 0;
  // Uncounts and clears *ptr; 0 and nothing changed for a null *ptr or an unknown tag.
  virtual int ifmReleaseInterface(const char* tag, void** ptr) = 0;
  // 1 when no interface of owner is held (it may go now); 0 when one was marked pending.
  virtual int ifmRequestModuleRelease(ModuleHandle owner, ModuleReleaseCallback callback) = 0;

 protected:
  ~IFMInterface() = default;
};

// The entries every service and mode module exports.
extern "C" {
typedef void (*InitDLLProc)(ModuleHandle self, IFMInterface* ifm);
typedef void (*ExitDLLProc)();
}
