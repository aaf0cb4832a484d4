/*
 * Fills the campaign end screen from the CPE status and leaves it on the first event of type 1, 3
 * or 5. InitMenuCode reads the destination into m_Next; InputEvent hands it to the menu before
 * posting the exit. The interface is held until ExitMenuCode.
 */
#include "FinalePage.h"

#include "Dir.h"
#include "IniFile.h"
#include "SafePaths.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/cpe.h"
#include "interfaces/menuitems.h"
#include "interfaces/types.h"

int FinalePageClass::InitMenuCode() {
  int result = ScreenHandlerBaseClass::InitMenuCode();
  m_Left = false;
  m_Next[0] = 0;
  if (!m_Cpe) shellGetInterface("CPE", &m_Cpe);
  CampaignStatus* status = nullptr;
  if (m_Cpe) m_Cpe->cpeGetCampaignStatus(&status);
  if (status && Mnu()) {
    if (status->screenPicture[0] && objIsInsidePath(status->screenPicture) && dirPush()) {
      // The picture is loaded from within the campaign folder, so the directory changes first;
      // dirPop then undoes it whether or not the change worked.
      if (status->folder && dirChange(status->folder)) Mnu()->mnuSetBackgroundImage(status->screenPicture);
      dirPop();
    } else if (status->screenPicture[0]) {
      shellPrintf("Finalepage: picture %s lies outside the campaign folder; not shown", status->screenPicture);
    }
    if (status->situationText[0])
      if (auto* area = Item<TextAreaItemClass>(1, MENU_KIND_TEXT_AREA)) area->AddText(status->situationText, 2);
  }
  if (IniFileClass* ini = ScreenIni(0)) ini->GetString("Navigation", "NextScreen", "", m_Next, sizeof m_Next);
  return result;
}

int FinalePageClass::ExitMenuCode() {
  if (m_Cpe) shellReleaseInterface("CPE", &m_Cpe);
  return ScreenHandlerBaseClass::ExitMenuCode();
}

int FinalePageClass::InputEvent(const DeviceEventClass* event) {
  if (!event) return 0;
  if ((event->type == 1 || event->type == 3 || event->type == 5) && !m_Left && Mnu()) {
    // Latched until the next InitMenuCode, so further events cannot post the exit twice.
    m_Left = true;
    Mnu()->mnuSetDefaultDestination(m_Next);
    Post(3, -1);
  }
  return event->type;
}
