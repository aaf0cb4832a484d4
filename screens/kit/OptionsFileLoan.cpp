/*
 * Take borrows the options file once and repeats the same pointer until Return saves it and
 * releases the interface.
 */
#include "OptionsFileLoan.h"

#include "Shell.h"

#include "interfaces/opt.h"

IniFileClass* OptionsFileLoan::Take() {
  if (!m_Opt && shellGetInterface("OPT", &m_Opt) && m_Opt && !m_Ini) m_Opt->optGetOptionIniFile(&m_Ini);
  return m_Ini;
}

void OptionsFileLoan::Return() {
  if (!m_Opt) return;
  if (m_Ini) m_Opt->optSaveOptionIniFile(&m_Ini);
  m_Ini = nullptr;
  shellReleaseInterface("OPT", &m_Opt);
}
