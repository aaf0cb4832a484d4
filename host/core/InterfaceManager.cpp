/*
 * Keeps a tag-keyed list of interface pointers and counts how many callers hold each one, so that
 * a module's code is freed only once it is no longer in use. A module registers a pointer, callers
 * get and release it by tag, and a request to free the module either succeeds at once or marks an
 * entry as pending. Releasing a pending entry then runs the stored callback. Public methods take
 * m_Lock first, since they share the list, its cursor and that callback.
 */
#include "InterfaceManager.h"

#include <cstring>

#include "Shell.h"

namespace {
// The entry keeps its own copy, terminator included, so the caller's string need not outlive the
// registration. Gives null when the allocation fails.
char* copyTag(const char* tag) {
  size_t n = strlen(tag) + 1;
  char* p = static_cast<char*>(shellAlloc(n));
  if (p) memcpy(p, tag, n);
  return p;
}
bool validTag(const char* tag) { return tag && *tag; }
}  // namespace

// A match leaves the list's cursor on the entry, which ifmUnregisterInterface relies on when it
// calls RemoveCurrent. A null or empty tag finds nothing. Call it with m_Lock held.
InterfaceManagerClass::Entry* InterfaceManagerClass::Find(const char* tag) {
  if (!validTag(tag) || !m_Entries.FindTag(tag)) return nullptr;
  return static_cast<Entry*>(m_Entries.GetCurrent());
}

void InterfaceManagerClass::FreeEntry(Entry* entry) {
  shellFree(entry->tag);
  shellFree(entry);
}

int InterfaceManagerClass::ifmRegisterInterface(const char* tag, void* iface, ModuleHandle owner) {
  os::CriticalLock lock(m_Lock);
  if (!validTag(tag)) {
    shellPrintf("Unable to register Interface %s!", tag ? tag : "");
    return 0;
  }
  if (Find(tag)) {
    shellPrintf("Interface %s already registered.", tag);
    return 0;
  }
  Entry* entry = static_cast<Entry*>(shellAlloc(sizeof(Entry)));
  char* copy = entry ? copyTag(tag) : nullptr;
  // The entry's fields are not set yet at this point, so FreeEntry, which reads entry->tag, cannot
  // be used here.
  if (!entry || !copy) {
    shellFree(entry);
    shellPrintf("Unable to register Interface %s!", tag);
    return 0;
  }
  *entry = Entry{copy, iface, owner, 0, 0};
  if (!m_Entries.Append(entry)) {
    FreeEntry(entry);
    shellPrintf("Unable to register Interface %s!", tag);
    return 0;
  }
  return 1;
}

int InterfaceManagerClass::ifmUnregisterInterface(const char* tag) {
  os::CriticalLock lock(m_Lock);
  Entry* entry = Find(tag);
  if (!entry) {
    shellPrintf("Unable to unregister Interface %s.", tag ? tag : "");
    return 0;
  }
  // A non-zero count is only logged: the entry goes all the same, and later releases under this
  // tag fail.
  if (entry->refCount != 0)
    shellPrintf("Register count for Interface %s is non-zero (%d)!", tag, entry->refCount);
  m_Entries.RemoveCurrent();
  FreeEntry(entry);
  shellPrintf("Interface %s successfully unregistered.", tag);
  return 1;
}

int InterfaceManagerClass::ifmGetInterface(const char* tag, void** out) {
  os::CriticalLock lock(m_Lock);
  Entry* entry = Find(tag);
  // An entry waiting for its module to go hands out no new references; ClearModuleRelease lifts
  // that.
  if (!entry || entry->releasePending || !out) {
    shellPrintf("Unable to get Interface %s!", tag ? tag : "");
    return 0;
  }
  entry->refCount++;
  *out = entry->iface;
  return 1;
}

int InterfaceManagerClass::ifmReleaseInterface(const char* tag, void** ptr) {
  os::CriticalLock lock(m_Lock);
  if (!ptr || !*ptr) return 0;
  Entry* entry = Find(tag);
  if (!entry) {
    shellPrintf("Unable to release Interface %s!", tag ? tag : "");
    return 0;
  }
  entry->refCount--;
  *ptr = nullptr;
  if (entry->releasePending && m_ReleaseCallback) {
    // The callback frees the module, whose exit unregisters this entry.
    ModuleHandle owner = entry->owner;
    // m_Lock is still held during the callback, and the unregistering it leads to takes the lock
    // again, so the lock has to allow re-entry by the same thread.
    m_ReleaseCallback(owner);
  }
  return 1;
}

// Returns 1 when the owner may be freed now, which includes a null owner. Otherwise it marks the
// first entry still referenced, keeps the callback and returns 0.
int InterfaceManagerClass::ifmRequestModuleRelease(ModuleHandle owner, ModuleReleaseCallback callback) {
  os::CriticalLock lock(m_Lock);
  if (!owner) return 1;
  for (int ok = m_Entries.First(); ok; ok = m_Entries.Next()) {
    Entry* entry = static_cast<Entry*>(m_Entries.GetCurrent());
    if (entry->owner == owner && entry->refCount > 0) {
      entry->releasePending = 1;
      m_ReleaseCallback = callback;
      return 0;
    }
  }
  return 1;
}

void InterfaceManagerClass::ClearModuleRelease(ModuleHandle owner) {
  os::CriticalLock lock(m_Lock);
  for (int ok = m_Entries.First(); ok; ok = m_Entries.Next()) {
    Entry* entry = static_cast<Entry*>(m_Entries.GetCurrent());
    if (owner && entry->owner == owner) entry->releasePending = 0;
  }
}

InterfaceManagerClass* InterfaceManagerClass::Initialize() {
  os::CriticalLock lock(m_Lock);
  // Starts again from First on each turn, because the current entry has just been removed.
  while (m_Entries.First()) {
    FreeEntry(static_cast<Entry*>(m_Entries.GetCurrent()));
    m_Entries.RemoveCurrent();
  }
  m_ReleaseCallback = nullptr;
  shellPrintf("Interface Manager initialized...");
  return this;
}

void InterfaceManagerClass::Shutdown() {
  os::CriticalLock lock(m_Lock);
  while (m_Entries.First()) {
    Entry* entry = static_cast<Entry*>(m_Entries.GetCurrent());
    if (entry->refCount > 0)
      shellPrintf("...Interface %s has reference count of %d.", entry->tag, entry->refCount);
    m_Entries.RemoveCurrent();
    FreeEntry(entry);
  }
  shellPrintf("Interface Manager deinitialized...");
}

int InterfaceManagerClass::GetReferenceCount(const char* tag) {
  os::CriticalLock lock(m_Lock);
  Entry* entry = Find(tag);
  return entry ? entry->refCount : -1;
}

int InterfaceManagerClass::IsReleasePending(const char* tag) {
  os::CriticalLock lock(m_Lock);
  Entry* entry = Find(tag);
  return entry ? entry->releasePending : 0;
}

int InterfaceManagerClass::GetEntryCount() {
  os::CriticalLock lock(m_Lock);
  return m_Entries.GetCount();
}
