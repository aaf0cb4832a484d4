// An interface fetched by tag for as long as the object lives; null when it is not registered.
#pragma once

#include "Shell.h"

template <class T>
class Borrowed {
 public:
  explicit Borrowed(const char* tag) : m_Tag(tag) { shellGetInterface(tag, &m_P); }
  ~Borrowed() {
    if (m_P) shellReleaseInterface(m_Tag, &m_P);
  }
  Borrowed(const Borrowed&) = delete;
  Borrowed& operator=(const Borrowed&) = delete;
  T* operator->() const { return m_P; }
  T* get() const { return m_P; }
  explicit operator bool() const { return m_P != nullptr; }

 private:
  const char* m_Tag;
  T* m_P = nullptr;
};

class IniFileClass;
class OPTInterface;

// The options file a screen module borrows from InitMenuCode to ExitMenuCode; Return writes
// it back.
class OptionsFileLoan {
 public:
  IniFileClass* Take();
  void Return();
  IniFileClass* Ini() const { return m_Ini; }

 private:
  OPTInterface* m_Opt = nullptr;
  IniFileClass* m_Ini = nullptr;
};
