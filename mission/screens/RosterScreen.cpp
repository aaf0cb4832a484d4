/*
 * Lists the player and the roster's pilots, and lets places in the flight be changed when item 3
 * is a multi-column list; without that list the rows are plain text. InitMenuCode collects the
 * flight, the text table and the INI before it writes a row, because the rows draw on all three,
 * and ExitMenuCode lets go of them. A press stores a roster index in m_Pressed; the list's command
 * then compares it with the row of the release and either toggles one pilot or swaps two. Row 0 is
 * the player, so roster index i sits in row i + 1.
 */
#include "RosterScreen.h"

#include <algorithm>
#include <cstdio>

#include "Formations.h"
#include "IniFile.h"
#include "MissionControl.h"
#include "MissionGlobals.h"
#include "Roster.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/menuitems.h"
#include "interfaces/txt.h"

namespace {

constexpr const char* kTable = "Crewlistpage.str";

// Gives an empty string when there is no text interface or no such entry, so callers can pass the
// result on unchecked.
const char* entry(int index) {
  const char* t = g_Mission.txt ? g_Mission.txt->txtGetTextByIndex(kTable, index) : nullptr;
  return t ? t : "";
}

std::string number(int n) { return std::to_string(n); }

// A class 0..4 of a value 0..100 by fifths.
int fifth(int value) { return std::clamp(value / 20, 0, 4); }

}  // namespace

// With elements of 4, position 5 gives 5 / 4 + 1 = 2 and 5 % 4 + 1 = 2, so the text ends in "2-2";
// position 3 ends in "1-4". An element size below 1 counts as 1, which avoids a division by zero.
std::string rosterPositionText(const char* flightName, int position, int elementSize) {
  if (elementSize < 1) elementSize = 1;
  char text[96];
  snprintf(text, sizeof text, "%s %d-%d", flightName ? flightName : "", position / elementSize + 1,
           position % elementSize + 1);
  return text;
}

RosterClass::RosterClass(MissionControlClass* owner) : m_Owner(owner) {}
// The qualified call runs this class's own clean-up. After a normal exit it finds m_Data null and
// m_TextsLoaded false, so the stock check and the unload do not run twice.
RosterClass::~RosterClass() { RosterClass::ExitMenuCode(); }

// A column position from the screen's INI; 0 for a missing key, and also before InitMenuCode has
// set m_Ini.
int RosterClass::Offset(const char* key) const { return m_Ini ? m_Ini->GetInt("RosterText", key, 0) : 0; }

// Builds the text's key from the pattern and the value: a status of 2 looks up
// TXT_MENU_ROSTER_STATUS_2.
const char* RosterClass::StatusText(const char* pattern, int value) const {
  char define[64];
  snprintf(define, sizeof define, pattern, value);
  return g_Mission.txt ? g_Mission.txt->txtGetText(kTable, define) : "";
}

int RosterClass::InitMenuCode() {
  ScreenHandlerBaseClass::InitMenuCode();
  m_Data = m_Owner ? &m_Owner->Data() : nullptr;
  m_Flight = m_Owner && m_Data ? m_Owner->GetAircraftMission(m_Data->m_PlayerFlight) : nullptr;
  // These values stand when there is no flight; otherwise its formation supplies the capacity and
  // the element size.
  m_Capacity = 16, m_ElementSize = 4;
  if (m_Owner && m_Flight) {
    m_Capacity = m_Owner->Formations().GetFormationSize(m_Flight->m_Formation, 0);
    m_ElementSize = m_Owner->Formations().GetFormationSize(m_Flight->m_Formation, 1);
  }
  if (m_ElementSize < 1) m_ElementSize = 1;
  // The flag pairs one load with one unload, even if InitMenuCode runs again without an exit
  // between. The load has to come before the first entry() call below.
  if (g_Mission.txt && !m_TextsLoaded) {
    g_Mission.txt->txtLoadTextFile(kTable);
    m_TextsLoaded = true;
  }
  if (auto* label = Item<StaticTextItemClass>(4, MENU_KIND_STATIC_TEXT); label && m_Data) label->SetText(m_Data->m_Name);
  if (auto* label = Item<StaticTextItemClass>(5, MENU_KIND_STATIC_TEXT); label && m_Data) {
    char date[64] = "", text[160];
    if (g_Mission.txt) g_Mission.txt->txtFormatDate(&m_Data->m_Header.m_StartDate, date, sizeof date, 0);
    snprintf(text, sizeof text, "%s %s", entry(14), date);
    label->SetText(text);
  }
  // A screen defined in the start-up file owns no INI of its own: its keys are read there.
  m_Ini = ScreenIni(1);
  if (!m_Ini) m_Ini = ScreenIni(0);
  // Whether item 3 offers this interface decides the mode: m_List stays null on a screen with a
  // plain text area, and the editing code tests for that.
  m_List = Item<TextListItemClass>(3, MENU_KIND_TEXT_LIST);

  PilotInfo info{};
  pltGetPilotSummary(&info);
  // The player is not taken from the roster: this object is made from the pilot summary, and its
  // place is copied from the mission data, -1 without any.
  m_Player = std::make_unique<PilotClass>(info);
  m_Player->SetNation(m_Owner ? m_Owner->GetPlayerNation() : nullptr);
  m_Player->m_FlightPosition = m_Data ? m_Data->m_PlayerPosition : -1;

  if (auto* titles = Item<TextAreaItemClass>(2, MENU_KIND_TEXT_AREA)) {
    titles->SetCursor(0, 0);
    titles->AddTextAt(entry(2), Offset("MissionsOffset"), 0, DSP_ALIGN_CENTRE);
    titles->AddTextAt(entry(4), Offset("KillsOffset"), 0, DSP_ALIGN_CENTRE);
    titles->AddTextAt(entry(30), Offset("ConditionOffset"), 0, DSP_ALIGN_LEFT);
    titles->AddTextAt(entry(10), Offset("AssignedOffset"), 0, DSP_ALIGN_LEFT);
    int xy[2] = {};
    titles->GetCursor(xy);
    // The second title row starts where the cursor was left, or one line height down if the cursor
    // is still at the top.
    const int y = xy[1] > 0 ? xy[1] : titles->GetLineHeight();
    titles->AddTextAt(entry(1), 0, y, DSP_ALIGN_LEFT);
    titles->AddTextAt(entry(3), Offset("MissionsOffset"), y, DSP_ALIGN_CENTRE);
    titles->AddTextAt(entry(5), Offset("AAKillsOffset"), y, DSP_ALIGN_CENTRE);
    titles->AddTextAt(entry(6), Offset("AGKillsOffset"), y, DSP_ALIGN_CENTRE);
    titles->AddTextAt(entry(7), Offset("StatusOffset"), y, DSP_ALIGN_LEFT);
    titles->AddTextAt(entry(11), Offset("AssignedOffset"), y, DSP_ALIGN_LEFT);
    // The list has four columns of figures where the text area has two columns of words, so the
    // titles differ too.
    if (m_List) {
      titles->AddTextAt("SKL", Offset("SkillLevelOffset"), y, DSP_ALIGN_CENTRE);
      titles->AddTextAt("EXP", Offset("ExperienceOffset"), y, DSP_ALIGN_CENTRE);
      titles->AddTextAt("MRL", Offset("MoraleOffset"), y, DSP_ALIGN_CENTRE);
      titles->AddTextAt("CND", Offset("ConditionOffset"), y, DSP_ALIGN_CENTRE);
    } else {
      titles->AddTextAt(entry(8), Offset("MoraleOffset"), y, DSP_ALIGN_LEFT);
      titles->AddTextAt(entry(9), Offset("ConditionOffset"), y, DSP_ALIGN_LEFT);
    }
  }
  if (m_List) {
    FillRosterList();
  } else if (auto* area = Item<TextAreaItemClass>(3, MENU_KIND_TEXT_AREA)) {
    area->SetCursor(0, 0);
    WriteRosterRow(area, m_Player.get(), true);
    if (m_Owner)
      for (int i = 0; i < m_Owner->Roster().GetCount(); ++i) {
        PilotClass* pilot = nullptr;
        m_Owner->Roster().GetAt(i, &pilot);
        if (pilot) WriteRosterRow(area, pilot, false);
      }
  }
  m_Pressed = -1;
  return 1;
}

int RosterClass::ExitMenuCode() {
  if (m_TextsLoaded && g_Mission.txt) g_Mission.txt->txtUnloadTextFile(kTable);
  m_TextsLoaded = false;
  // Pilots moved in or out of the flight: its loadouts may no longer fit the stock.
  if (m_Owner && m_Data) m_Owner->Generator().LimitPlayerLoadoutsToStock();
  m_List = nullptr, m_Ini = nullptr, m_Data = nullptr, m_Flight = nullptr;
  m_Player.reset();
  m_Pressed = -1;
  return ScreenHandlerBaseClass::ExitMenuCode();
}

// The list selects the row a press went down on when the button comes up; the row the release
// came on is the one under the mouse.
void RosterClass::HandleCommand(int value) {
  // 3 is the item id under which InitMenuCode looked up the list.
  if (!m_List || value != 3) return;
  int r = m_List->GetHoverRow();
  if (r < 0) r = m_List->GetSelection();
  // Row 0, the player, is left out. Pressing row 2 stores index 1; a release on row 2 toggles that
  // pilot, one on row 4 swaps indexes 1 and 3. If the press was on row 0 or off the list,
  // m_Pressed is negative and SwapAssignments returns at once.
  if (r >= 1) {
    if (r - 1 == m_Pressed)
      ToggleAssignment(r - 1);
    else
      SwapAssignments(m_Pressed, r - 1);
  }
  m_Pressed = -1;
}

int RosterClass::InputEvent(const DeviceEventClass* event) {
  // Notes the press only. GetPressedButton answers releases of this button, so a press goes on to
  // return 0 below.
  if (m_List && event && event->type == 3 && event->code == 0 && (event->flags & 0xF) != 0)
    m_Pressed = m_List->GetHoverRow() - 1;
  int id = GetPressedButton(event);
  if (id <= 0) return id;
  switch (id) {
    case 1: return Post(2, 1);
    case 6: return Post(0, 1);
    case 7: return Post(4, 0);
    default: return 0;
  }
}

void RosterClass::FillRosterList() {
  if (!m_List) return;
  m_List->Clear();
  WriteRosterListRow(0, m_Player.get(), true);
  if (!m_Owner) return;
  for (int i = 0; i < m_Owner->Roster().GetCount(); ++i) {
    PilotClass* pilot = nullptr;
    m_Owner->Roster().GetAt(i, &pilot);
    // A null pilot leaves its row unwritten instead of closing the gap; HandleCommand relies on
    // row minus 1 being the roster index.
    if (pilot) WriteRosterListRow(i + 1, pilot, false);
  }
}

void RosterClass::WriteRosterListRow(int row, PilotClass* pilot, bool player) {
  if (!pilot) return;
  // Set for roster pilots of status 0, never for the player, and handed to the cells of the row
  // except the dashed ones.
  const int on = !player && pilot->m_Info.status == 0;
  char name[160] = "";
  pilot->GetDisplayName(name, sizeof name);
  m_List->SetCell(row, 0, name, DSP_ALIGN_LEFT, on);
  m_List->SetCell(row, 1, number(pilot->m_Info.missions).c_str(), DSP_ALIGN_CENTRE, on);
  m_List->SetCell(row, 2, number(pilot->m_Info.airKills).c_str(), DSP_ALIGN_CENTRE, on);
  m_List->SetCell(row, 3, number(pilot->m_Info.groundKills).c_str(), DSP_ALIGN_CENTRE, on);
  if (player || pilot->m_Info.status == 4) {
    for (int c = 4; c <= 7; ++c) m_List->SetCell(row, c, "---", DSP_ALIGN_CENTRE, 0);
  } else {
    m_List->SetCell(row, 4, number(pilot->GetSkillValue()).c_str(), DSP_ALIGN_CENTRE, on);
    m_List->SetCell(row, 5, number(pilot->m_Info.experience).c_str(), DSP_ALIGN_CENTRE, on);
    m_List->SetCell(row, 6, number(pilot->GetMoraleA()).c_str(), DSP_ALIGN_CENTRE, on);
    // Fatigue is shown as its opposite, so more is better: a fatigue of 30 reads 70.
    m_List->SetCell(row, 7, number(100 - pilot->m_Info.fatigue).c_str(), DSP_ALIGN_CENTRE, on);
  }
  m_List->SetCell(row, 8, StatusText("TXT_MENU_ROSTER_STATUS_%d", pilot->m_Info.status), DSP_ALIGN_LEFT, on);
  if (pilot->m_FlightPosition >= 0 && m_Flight)
    m_List->SetCell(row, 9, rosterPositionText(m_Flight->m_Name, pilot->m_FlightPosition, m_ElementSize).c_str(),
                    DSP_ALIGN_LEFT, on);
}

// Writes one row at the cursor's height and leaves the cursor a line lower, so successive calls
// stack up. The pilot must not be null; InitMenuCode checks before it calls.
void RosterClass::WriteRosterRow(TextAreaItemClass* area, PilotClass* pilot, bool player) {
  int xy[2] = {};
  area->GetCursor(xy);
  const int y = xy[1];
  char name[160] = "";
  pilot->GetDisplayName(name, sizeof name);
  area->AddTextAt(name, 0, y, DSP_ALIGN_LEFT);
  area->AddTextAt(number(pilot->m_Info.missions).c_str(), Offset("MissionsOffset"), y, DSP_ALIGN_CENTRE);
  area->AddTextAt(number(pilot->m_Info.airKills).c_str(), Offset("AAKillsOffset"), y, DSP_ALIGN_CENTRE);
  area->AddTextAt(number(pilot->m_Info.groundKills).c_str(), Offset("AGKillsOffset"), y, DSP_ALIGN_CENTRE);
  area->AddTextAt(StatusText("TXT_MENU_ROSTER_STATUS_%d", pilot->m_Info.status), Offset("StatusOffset"), y,
                  DSP_ALIGN_LEFT);
  // Other states leave morale, condition and place blank here, whereas the list shows the place
  // whatever the status.
  if (pilot->m_Info.status == 0) {
    const int morale = player ? 100 : pilot->GetMoraleA();
    area->AddTextAt(StatusText("TXT_MENU_ROSTER_MORALE_%d", fifth(morale)), Offset("MoraleOffset"), y, DSP_ALIGN_LEFT);
    // A fatigue of 30 gives fifth(70) = 3, so despite the key's name a higher number means a
    // fresher pilot.
    area->AddTextAt(StatusText("TXT_MENU_ROSTER_FATIGUE_%d", fifth(100 - pilot->m_Info.fatigue)),
                    Offset("ConditionOffset"), y, DSP_ALIGN_LEFT);
    if (pilot->m_FlightPosition >= 0 && m_Flight)
      area->AddTextAt(rosterPositionText(m_Flight->m_Name, pilot->m_FlightPosition, m_ElementSize).c_str(),
                      Offset("AssignedOffset"), y, DSP_ALIGN_LEFT);
  }
  area->SetCursor(0, y + area->GetLineHeight());
}

// Keeps the flight's places without gaps. If the pilot at place 1 of a flight of four leaves,
// places 2 and 3 become 1 and 2 and the size drops to 3, which is the place the next pilot to join
// receives.
void RosterClass::ToggleAssignment(int i) {
  if (!m_Owner || !m_Flight) return;
  PilotClass* pilot = nullptr;
  m_Owner->Roster().GetAt(i, &pilot);
  if (!pilot) return;
  // Read before the refill clears the list, so the same rows can be brought back into view.
  const int top = m_List ? m_List->GetTopRow() : 0;
  if (pilot->m_FlightPosition < 0) {
    if (m_Flight->m_Size >= m_Capacity) return;
    pilot->m_FlightPosition = m_Flight->m_Size;
    ++m_Flight->m_Size;
  } else {
    const int a = pilot->m_FlightPosition;
    pilot->m_FlightPosition = -1;
    for (int n = 0; n < m_Owner->Roster().GetCount(); ++n) {
      PilotClass* other = nullptr;
      m_Owner->Roster().GetAt(n, &other);
      if (other && other->m_FlightPosition > a) --other->m_FlightPosition;
    }
    // The player's place moves up with the others, or it would lie past the flight's end.
    if (m_Data && m_Data->m_PlayerPosition > a) {
      --m_Data->m_PlayerPosition;
      if (m_Player) m_Player->m_FlightPosition = m_Data->m_PlayerPosition;
    }
    --m_Flight->m_Size;
  }
  FillRosterList();
  if (m_List) m_List->SetTopRow(top);
}

void RosterClass::SwapAssignments(int i, int j) {
  if (!m_Owner) return;
  PilotClass *a = nullptr, *b = nullptr;
  if (i < 0 || j < 0) return;
  m_Owner->Roster().GetAt(i, &a);
  m_Owner->Roster().GetAt(j, &b);
  if (!a || !b) return;
  // A place of -1 is swapped like any other: an unassigned pilot takes over the other's place and
  // that one leaves the flight. The size stays the same, so nobody needs renumbering.
  std::swap(a->m_FlightPosition, b->m_FlightPosition);
  FillRosterList();
}
