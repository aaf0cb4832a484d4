/*
 * Lists the current pilot's awards and passes a chosen one to the view screen through the menu's
 * user value. InitMenuCode copies the awards into table cells and frees the record's lists, so
 * later events need just m_Awards, the row count, and m_View, the screen to open. Rows run in the
 * reverse order of the record, and InputEvent turns a row back into the record's index.
 */
#include "DecorationsPage.h"

#include "IniFile.h"
#include "PilotRecord.h"
#include "Shell.h"
#include "Text.h"
#include "TextFormat.h"
#include "interfaces/dsp.h"
#include "interfaces/menuitems.h"
#include "interfaces/txt.h"

namespace {
constexpr const char* kTexts = "Decorationspage.str";
}

int DecorationsPageClass::InitMenuCode() {
  int result = ScreenHandlerBaseClass::InitMenuCode();
  if (!m_Txt) shellGetInterface("TXT", &m_Txt);
  m_Awards = 0;
  if (m_Txt) m_Txt->txtLoadTextFile(kTexts);
  if (Mnu()) Mnu()->mnuSetUserValue(-1);
  strCopy(m_View, "Ribbonpage", sizeof m_View);
  if (IniFileClass* ini = ScreenIni(0)) ini->GetString("Navigation", "Ribbonpage", "Ribbonpage", m_View, sizeof m_View);

  PilotRecordClass record;
  pltLoadRecord(&record);
  if (auto* header = Item<StaticTextItemClass>(3, MENU_KIND_STATIC_TEXT); header && m_Txt) {
    char name[260] = {}, text[512] = {};
    m_Txt->txtFormatFullName(record.m_LastName, record.m_FirstName, name, sizeof name);
    strFormatChecked(text, sizeof text, m_Txt->txtGetText(kTexts, "TXT_MENU_MEDAL_HEADER"), "s", name);
    header->SetText(text);
  }
  // With no awards the table is left untouched and m_Awards stays 0, which keeps clicks on the
  // table from opening a view.
  if (auto* table = Item<TextListItemClass>(1, MENU_KIND_TEXT_LIST); table && !record.m_Awards.empty()) {
    table->Clear();
    int count = static_cast<int>(record.m_Awards.size());
    for (int row = 0; row < count; ++row) {
      // With three awards, row 0 takes entry 2 and row 2 takes entry 0.
      const PilotAwardEntry& award = record.m_Awards[static_cast<size_t>(count - 1 - row)];
      table->SetCell(row, 0, award.medalName, DSP_ALIGN_LEFT, 1);
      table->SetCell(row, 1, award.nationName, DSP_ALIGN_LEFT, 1);
      table->SetCell(row, 2, award.date, DSP_ALIGN_RIGHT, 1);
    }
    m_Awards = count;
  }
  if (m_Txt) m_Txt->txtUnloadTextFile(kTexts);
  pltFreeRecordLists(&record);
  return result;
}

int DecorationsPageClass::ExitMenuCode() {
  int result = ScreenHandlerBaseClass::ExitMenuCode();
  if (m_Txt) shellReleaseInterface("TXT", &m_Txt);
  return result;
}

int DecorationsPageClass::InputEvent(const DeviceEventClass* event) {
  if (!event || !Mnu()) return 0;
  // A click on a row opens that award; the rows are newest first.
  auto* table = m_Awards > 0 ? Item<TextListItemClass>(1, MENU_KIND_TEXT_LIST) : nullptr;
  // Type 3 with code 0 is the mouse button, and clear low flag bits mean its release.
  if (table && event->type == 3 && event->code == 0 && (event->flags & 0xF) == 0) {
    int row = table->GetHoverRow();
    if (row >= 0 && row < m_Awards) {
      int item = Mnu()->mnuGetActivatedItem();
      Mnu()->mnuSetDefaultDestination(m_View);
      // Undoes the reversal: of three awards, row 0 gives 2 and row 2 gives 0.
      Mnu()->mnuSetUserValue(m_Awards - row - 1);
      // The view comes back to the list by name: kept in the history as well, the list would
      // make a later back (Escape) land on itself or on the view.
      Mnu()->mnuSetRememberMenu(0);
      Post(3, item);
      return 1;
    }
  }
  // Escape counts as item 2 when pressed; its release goes to GetPressedButton like other events.
  int item = event->type == 1 && event->code == MENU_KEY_ESCAPE && (event->flags & 0xF) ? 2 : GetPressedButton(event);
  if (item == 2) {
    Post(4, 2);
    return 1;
  }
  return item;
}
