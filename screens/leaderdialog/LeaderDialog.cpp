/*
 * Fills an edit field with the recorded callsign when the menu starts and turns a press of item 1
 * into a posted message.
 */
#include "LeaderDialog.h"

#include "PilotRecord.h"
#include "Shell.h"
#include "interfaces/menuitems.h"
#include "interfaces/txt.h"

int LeaderDialogClass::InitMenuCode() {
  int result = ScreenHandlerBaseClass::InitMenuCode();
  // Fetched once and kept until ExitMenuCode releases it.
  if (!m_Txt) shellGetInterface("TXT", &m_Txt);
  PilotRecordClass record;
  pltReadRecordHeader(&record);
  if (auto* edit = Item<EditFieldItemClass>(2, MENU_KIND_EDIT_FIELD)) edit->SetText(record.m_Callsign);
  return result;
}

int LeaderDialogClass::ExitMenuCode() {
  int result = ScreenHandlerBaseClass::ExitMenuCode();
  if (m_Txt) shellReleaseInterface("TXT", &m_Txt);
  return result;
}

int LeaderDialogClass::InputEvent(const DeviceEventClass* event) {
  int item = GetPressedButton(event);
  // Any other result of GetPressedButton goes back to the caller unchanged.
  if (item != 1) return item;
  Post(1, 0);
  return 1;
}
