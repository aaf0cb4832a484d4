// Typed fetch and release of an interface through the in-process core
// services, for the tests that load real modules.
#pragma once
#include "core/CoreServices.h"

// Null when the tag is not registered.
template <class T>
T* coreGet(CoreServices& core, const char* tag) {
  void* p = nullptr;
  core.interfaces.ifmGetInterface(tag, &p);
  return static_cast<T*>(p);
}

// Clears *p as the interface manager clears the caller's pointer.
template <class T>
void coreRelease(CoreServices& core, const char* tag, T** p) {
  void* v = *p;
  core.interfaces.ifmReleaseInterface(tag, &v);
  *p = static_cast<T*>(v);
}
