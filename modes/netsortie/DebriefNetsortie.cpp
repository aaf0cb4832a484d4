/*
 * Fills the debrief screen of a cooperative mission. InitMenuCode lets the base class build the
 * menu, then adds the two panels and writes the result table once. Refresh afterwards redraws just
 * the panel of the page in view before handing on to DebriefClass.
 */
#include "DebriefNetsortie.h"

#include "MissionGlobals.h"
#include "MultiplayerStatus.h"
#include "PilotRecord.h"
#include "TextFormat.h"
#include "interfaces/txt.h"
#include "interfaces/menuitems.h"
#include "interfaces/net.h"

namespace {
constexpr NetDebriefLayout kLayout{"CoopDebrief", "CoopScreen", MP_STATUS_DEBRIEF, true};
constexpr const char* kOutcome = "Outcomepage.str";
constexpr const char* kRecordText = "TXT_OUTCOME_PILOT_RECORD";
}

DebriefNetsortieClass::DebriefNetsortieClass(MissionControlClass* owner) : NetDebriefClass(owner, kLayout) {}

int DebriefNetsortieClass::InitMenuCode() {
  int result = NetDebriefClass::InitMenuCode();
  CreateStatsPanel();
  CreateEventPanel();
  // Refresh switches on these same two page numbers, so change both places together.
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
  // One line height above the left column's start, which leaves the results below their own rows.
  const int row = m_Left[1] - table->GetLineHeight();
  table->AddTextAt(name, m_Left[0], row, DSP_ALIGN_LEFT);
  // Beside the name, his career with this mission counted in (the mission's end saved it).
  PilotRecordClass record;
  if (pltHasCurrentPilotFile() && pltLoadRecord(&record)) {
    const char* format = g_Mission.txt ? g_Mission.txt->txtGetText(kOutcome, kRecordText) : nullptr;
    char line[256];
    // A missing text or a failed format leaves the name standing alone; the loaded lists are freed
    // either way.
    if (format && strFormatChecked(line, sizeof line, format, "ddd", int(record.m_Missions), int(record.m_AirKills),
                                   int(record.m_CareerScore)))
      table->AddTextAt(line, m_Right[0], row, DSP_ALIGN_LEFT);
    pltFreeRecordLists(&record);
  }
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
