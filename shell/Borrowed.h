// An interface fetched by tag for as long as the object lives; null when it is not registered.
#pragma once

#include "Shell.h"
#include "interfaces/opt.h"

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

// The options file lent for reading for as long as the object lives; null without the option
// manager or its file.
class BorrowedOptionsIni {
 public:
  BorrowedOptionsIni() : m_Opt("OPT") {
    if (m_Opt && !m_Opt->optGetOptionIniFile(&m_Ini)) m_Ini = nullptr;
  }
  ~BorrowedOptionsIni() {
    if (m_Ini) m_Opt->optReleaseOptionIniFile(&m_Ini);
  }
  BorrowedOptionsIni(const BorrowedOptionsIni&) = delete;
  BorrowedOptionsIni& operator=(const BorrowedOptionsIni&) = delete;
  IniFileClass* operator->() const { return m_Ini; }
  IniFileClass* get() const { return m_Ini; }
  explicit operator bool() const { return m_Ini != nullptr; }

 private:
  Borrowed<OPTInterface> m_Opt;
  IniFileClass* m_Ini = nullptr;
};
