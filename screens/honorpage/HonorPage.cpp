/*
 * Shows the last award in the pilot's record and, on the first event of type 1, 3 or 5, asks the
 * MSN interface where to go. The record lives only within InitMenuCode, the interfaces until
 * ExitMenuCode.
 */
#include "HonorPage.h"

#include "AwardCitation.h"
#include "PilotRecord.h"
#include "Shell.h"
#include "interfaces/msn.h"
#include "interfaces/txt.h"

int HonorPageClass::InitMenuCode() {
  int result = ScreenHandlerBaseClass::InitMenuCode();
  if (!m_Msn) shellGetInterface("MSN", &m_Msn);
  if (!m_Txt) shellGetInterface("TXT", &m_Txt);
  m_Left = false;
  // The mission's results add the award to the pilot's file: the newest entry is the medal won.
  PilotRecordClass record;
  pltLoadRecord(&record);
  if (!record.m_Awards.empty()) awardShowEntry(Mnu(), &record.m_Awards.back());
  // Freed only after awardShowEntry has returned, since its entry points into these lists.
  pltFreeRecordLists(&record);
  return result;
}

int HonorPageClass::ExitMenuCode() {
  int result = ScreenHandlerBaseClass::ExitMenuCode();
  if (m_Txt) shellReleaseInterface("TXT", &m_Txt);
  if (m_Msn) shellReleaseInterface("MSN", &m_Msn);
  return result;
}

int HonorPageClass::InputEvent(const DeviceEventClass* event) {
  if (!event) return 0;
  if ((event->type == 1 || event->type == 3 || event->type == 5) && !m_Left && Mnu()) {
    m_Left = true;
    char next[260] = {};
    // Without MSN the destination stays an empty string.
    if (m_Msn) m_Msn->msnGetNextScreen(next, sizeof next);
    Mnu()->mnuSetDefaultDestination(next);
    Post(3, -1);
  }
  return event->type;
}
