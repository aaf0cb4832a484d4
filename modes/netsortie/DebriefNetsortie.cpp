#include "DebriefNetsortie.h"

#include "MultiplayerStatus.h"
#include "interfaces/menuitems.h"
#include "interfaces/net.h"

namespace {
constexpr NetDebriefLayout kLayout{"CoopDebrief", "CoopScreen", MP_STATUS_DEBRIEF, true};
}

DebriefNetsortieClass::DebriefNetsortieClass(MissionControlClass* owner) : NetDebriefClass(owner, kLayout) {}

int DebriefNetsortieClass::InitMenuCode() {
  int result = NetDebriefClass::InitMenuCode();
  CreateStatsPanel();
  CreateEventPanel();
  SetPages(7, 8);
  ShowResultTable();
  Update();
  return result;
}

void DebriefNetsortieClass::ShowResultTable() {
  auto* table = Item<TextAreaItemClass>(ITEM_TABLE, MENU_KIND_TEXT_AREA);
  if (!table) return;
  table->Clear();
  char name[64] = "";
  if (m_Net) m_Net->netGetPlayerName(name, sizeof name);
  table->AddTextAt(name, m_Left[0], m_Left[1] - table->GetLineHeight(), DSP_ALIGN_LEFT);
  ShowResultsPage(table, false);
}

void DebriefNetsortieClass::Refresh() {
  switch (GetPage()) {
    case 7: ShowStatsPanel(); break;
    case 8: ShowEventPanel(); break;
    default: break;
  }
  DebriefClass::Refresh();
}
