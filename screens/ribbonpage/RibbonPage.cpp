/*
 * Shows one award from the pilot's record and leads back to the list on input. InitMenuCode stores
 * the name of the exit screen and shows the award whose index is the menu's user value; InputEvent
 * later uses the stored name. The interfaces taken at the start are given back in ExitMenuCode.
 */
#include "RibbonPage.h"

#include "AwardCitation.h"
#include "IniFile.h"
#include "PilotRecord.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/msn.h"
#include "interfaces/txt.h"

int RibbonPageClass::InitMenuCode() {
  int result = ScreenHandlerBaseClass::InitMenuCode();
  if (!m_Msn) shellGetInterface("MSN", &m_Msn);
  if (!m_Txt) shellGetInterface("TXT", &m_Txt);
  strCopy(m_Exit, "Decorationspage", sizeof m_Exit);
  if (IniFileClass* ini = ScreenIni(0))
    ini->GetString("Navigation", "ExitDestination", "Decorationspage", m_Exit, sizeof m_Exit);
  PilotRecordClass record;
  pltLoadRecord(&record);
  // Without a menu the index is -1. An index outside the list, such as 3 with three awards, shows
  // nothing.
  int award = Mnu() ? Mnu()->mnuGetUserValue() : -1;
  if (award >= 0 && award < static_cast<int>(record.m_Awards.size()))
    awardShowEntry(Mnu(), &record.m_Awards[static_cast<size_t>(award)]);
  // Comes after awardShowEntry, which was handed a pointer into the record's award list.
  pltFreeRecordLists(&record);
  return result;
}

int RibbonPageClass::ExitMenuCode() {
  int result = ScreenHandlerBaseClass::ExitMenuCode();
  if (m_Txt) shellReleaseInterface("TXT", &m_Txt);
  if (m_Msn) shellReleaseInterface("MSN", &m_Msn);
  return result;
}

int RibbonPageClass::InputEvent(const DeviceEventClass* event) {
  if (!event) return 0;
  if ((event->type == 1 || event->type == 3 || event->type == 5) && Mnu()) {
    Mnu()->mnuSetDefaultDestination(m_Exit);
    // Not kept in the history: a back from the list goes where the list came from.
    Mnu()->mnuSetRememberMenu(0);
    Post(3, -1);
  }
  return event->type;
}
