/*
 * Works out what the campaign shows and charges around a mission, and runs the debrief and roster
 * screens. On opening, the debrief saves the campaign's turn state, then fetches the result record
 * that its summary and buttons read until it closes. Flying again puts the saved state back;
 * accepting records the mission, updates the campaign and creates the next mission unless the
 * campaign has ended. The roster screen caps its capacity by the strength of the player's
 * squadron.
 */
#include "CampaignScreens.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "CampaignEngine.h"
#include "IniFile.h"
#include "MissionControl.h"
#include "MissionGlobals.h"
#include "Roster.h"
#include "Shell.h"
#include "Text.h"
#include "TextFormat.h"
#include "interfaces/aircraft.h"
#include "interfaces/menuitems.h"
#include "interfaces/txt.h"

namespace {

constexpr const char* kOutcome = "Outcomepage.str";
constexpr const char* kCrew = "Crewlistpage.str";
constexpr int kSentence = 1024;

const char* tableText(const char* table, int index) {
  const char* t = g_Mission.txt ? g_Mission.txt->txtGetTextByIndex(table, index) : nullptr;
  return t ? t : "";
}
const char* defineText(const char* table, const char* define) {
  const char* t = g_Mission.txt ? g_Mission.txt->txtGetText(table, define) : nullptr;
  return t ? t : "";
}

// An empty sentence is dropped before the space is added, so a missing text leaves no gap. The
// size is that of the whole buffer, not of the room left, and out must already be terminated.
void appendSentence(char* out, int size, const char* sentence) {
  if (strIsEmpty(sentence)) return;
  const size_t length = strlen(out);
  if (length && out[length - 1] != ' ') strAppend(out, " ", size);
  strAppend(out, sentence, size);
}

const char* aircraftFullName(int type) {
  const char* name = type >= 0 && g_Mission.aircraftTypes ? g_Mission.aircraftTypes->GetFullName(type) : nullptr;
  return name ? name : "";
}

}  // namespace

// ---- the rules -----------------------------------------------------------------------------------

std::string campaignFundsNumber(double value, const char* separator) {
  const char* sep = separator ? separator : "";
  char text[96];
  // Groups after the first are padded to three digits. With a comma, 1234567.8 gives m = 1, t =
  // 234 and a last group of 567, hence 1,234,567; the fraction is cut, not rounded. From a
  // thousand million up the first group just grows longer.
  if (value < 1000) {
    snprintf(text, sizeof text, "%d", static_cast<int>(value));
  } else if (value < 1000000) {
    const int t = static_cast<int>(std::floor(value * 0.001));
    snprintf(text, sizeof text, "%d%s%03d", t, sep, static_cast<int>(value - t * 1000.0));
  } else {
    const double m = std::floor(value * 1e-6);
    const double rest = value - m * 1e6;
    const int t = static_cast<int>(std::floor(rest * 0.001));
    snprintf(text, sizeof text, "%d%s%03d%s%03d", static_cast<int>(m), sep, t, sep, static_cast<int>(rest - t * 1000.0));
  }
  return text;
}

// The first row only fills the table so that slots index it directly. With d = 6000, slot 3 moves
// an icon by -6000 on both axes and slot 6 by -12000 in y alone.
void campaignOffsetIconPosition(double* x, double* y, int slot, double d) {
  static const struct {
    double dx, dy;
  } kOffsets[] = {{0, 0}, {1, -1}, {-1, 1}, {-1, -1}, {1, 1}, {0, 2}, {0, -2}, {2, 0}, {-2, 0}};
  if (slot < 1 || slot > 8) return;
  *x += kOffsets[slot].dx * d;
  *y += kOffsets[slot].dy * d;
}

bool campaignSquadronShown(bool playerSide, bool carrierBased, bool activeKnownAces, int intelligence, bool first) {
  if (playerSide) return true;
  if (carrierBased) return false;
  return activeKnownAces || intelligence > 30 || (intelligence >= 11 && first);
}

bool campaignGroundUnitShown(bool playerSide, int intelligence) { return playerSide || intelligence >= 11; }

// An estimate of 20 shows as 15, while 4 would give -1 and is lifted to 2, so a squadron never
// shows as empty.
int campaignEstimatedAirStrength(int estimate) { return std::clamp(estimate - 5, 2, 20); }
int campaignEstimatedGroundStrength(int estimate) { return std::clamp(estimate - 10, 10, 100); }

// Converts first and cuts afterwards, so the figure is round in the unit shown: 1000 m becomes
// 3280 ft and shows as 3200.
int campaignWaypointAltitude(float metres, int metric) {
  const int shown = static_cast<int>(metric ? metres : metres * 3.28084f);
  return shown - shown % 100;
}

int campaignWaypointSpeed(float metresPerSecond, int metric) {
  const int shown = static_cast<int>(metresPerSecond * (metric ? 3.6f : 1.9426801f));
  return shown - shown % 10;
}

// The cut is made in whole thousands: quality 60 gives 43.2 and so 43000, and qualities from 0 to
// 17 cost nothing.
float campaignAircraftPrice(int quality) {
  const double q = quality;
  return static_cast<float>(std::trunc(q * q * q * 0.0002) * 1000.0);
}

// Counts are taken on the flight before the change, hence the 1 added for the position that is
// switching. With one aircraft of the chosen type owned and one already flying, 1 < 2 charges its
// price; with two owned nothing is charged. Owning one of the current type while two fly it
// refunds one.
MercenaryChange campaignAircraftChange(int chosen, int current, const std::vector<int>& flightTypes,
                                       const std::vector<int>& owned, const std::vector<float>& prices) {
  MercenaryChange change;
  if (chosen == current) return change;
  auto at = [](const auto& v, int type, auto none) { return type >= 0 && type < int(v.size()) ? v[size_t(type)] : none; };
  const int flyingChosen = static_cast<int>(std::count(flightTypes.begin(), flightTypes.end(), chosen));
  const int flyingCurrent = static_cast<int>(std::count(flightTypes.begin(), flightTypes.end(), current));
  if (at(owned, chosen, 0) < 1 + flyingChosen) change.cost = at(prices, chosen, 0.0f);
  if (at(owned, current, 0) < flyingCurrent) change.refund = at(prices, current, 0.0f);
  return change;
}

// Positions 0 to n - 1 are the flight and the slots from n on are the spares, so both passes
// search only from n. flight must hold at least n slots and squadron all CAMPAIGN_SLOTS.
void campaignReturnSlots(AircraftSlot* squadron, AircraftSlot* flight, const std::vector<int>& chosen, int typeCount) {
  const int n = std::min<int>(static_cast<int>(chosen.size()), CAMPAIGN_SLOTS);
  // Positions that changed to an aircraft the squadron has beyond the flight take it; the slot
  // it stood in keeps the aircraft the position gave up.
  for (int i = 0; i < n; ++i) {
    if (chosen[size_t(i)] == flight[i].type) continue;
    for (int s = n; s < CAMPAIGN_SLOTS; ++s) {
      if (!squadron[s].inService || squadron[s].type != chosen[size_t(i)]) continue;
      // The spare moves up before its slot is overwritten with the given-up aircraft. Setting the
      // flight's type to the chosen one makes the pass below count this position as unchanged, so
      // the swapped aircraft isn't returned a second time.
      squadron[i] = squadron[s];
      squadron[s] = flight[i];
      flight[i].type = chosen[size_t(i)];
      break;
    }
  }
  // Owned aircraft that no position flies any more go back into free slots.
  for (int t = 0; t < typeCount; ++t) {
    // With flight types 3, 3 and choices 3, 5 and no spare 5, type 3 had 2 and is flown by 1, so
    // one aircraft of type 3 goes into a free slot.
    int had = 0, flying = 0;
    for (int i = 0; i < n; ++i) {
      had += flight[i].type == t;
      flying += chosen[size_t(i)] == t;
    }
    for (int left = had - flying; left > 0; --left) {
      int free = -1;
      for (int s = n; s < CAMPAIGN_SLOTS && free < 0; ++s)
        if (!squadron[s].inService) free = s;
      if (free < 0) break;
      int last = -1;
      for (int i = 0; i < n; ++i)
        if (flight[i].type == t && chosen[size_t(i)] != t) last = i;
      if (last >= 0) squadron[free] = flight[last];
      squadron[free].inService = 1;
      squadron[free].type = t;
    }
  }
}

// ---- the debrief ---------------------------------------------------------------------------------

CampaignDebriefClass::CampaignDebriefClass(MissionControlClass* owner, CampaignEngineClass* engine, CPEInterface* cpe)
    : DebriefClass(owner), m_Engine(engine), m_Cpe(cpe ? cpe : engine) {}

int CampaignDebriefClass::InitMenuCode() {
  const int result = DebriefClass::InitMenuCode();
  ReadNavigation({{"MainMenu", m_Main}, {"Baypage", m_Hangar}, {"EndCampaign", m_End}, {"Honorpage", m_Award}});
  // The evaluation changes the forces at once; what they were stays here until the player
  // accepts the result, so flying the mission again starts from the same campaign.
  m_TurnState = m_Engine ? m_Engine->EncodeTurnState() : std::vector<uint8_t>();
  // The interface hands the record over as int32 data; the cast works only while both sides agree
  // on the layout of CampaignResultRecord. Without a campaign interface it stays null, which the
  // summary and the buttons allow for.
  int32_t* record = nullptr;
  if (m_Cpe) m_Cpe->cmpGetCampaignResult(&record);
  m_Result = reinterpret_cast<const CampaignResultRecord*>(record);
  CreateStatsPanel();
  CreateEventPanel();
  Update();
  return result;
}

int CampaignDebriefClass::ExitMenuCode() {
  m_Result = nullptr;
  return DebriefClass::ExitMenuCode();
}

void CampaignDebriefClass::SetHangarBackground() {
  if (!Mnu() || !m_Owner || !g_Mission.aircraftTypes) return;
  const char* picture = g_Mission.aircraftTypes->GetHangarPath(m_Owner->Data().m_AircraftType);
  if (picture && *picture) Mnu()->mnuSetMenuBackground(picture);
}

int CampaignDebriefClass::InputEvent(const DeviceEventClass* event) {
  const int b = GetPressedButton(event);
  if (b <= 0 || !Mnu()) return b;
  MNUInterface* mnu = Mnu();
  switch (b) {
    case 1: mnu->mnuPostMessage(2, 1); break;
    case 4:
      // Flown again: the world and the campaign as they were when the mission started.
      SetHangarBackground();
      RestartHistory(m_Main);
      if (m_Owner) m_Owner->RestoreTargetSnapshot();
      if (m_Engine && !m_TurnState.empty()) m_Engine->RestoreTurnState(m_TurnState);
      m_TurnState.clear();
      mnu->mnuSetDefaultDestination(m_Hangar);
      mnu->mnuPostMessage(3, -1);
      break;
    case 5: {
      // A record that could not be saved keeps the player here, the turn not yet taken.
      if (!RecordMission()) break;
      // Cleared only after the record is saved, so a failed save still leaves the player free to
      // fly the mission again.
      m_TurnState.clear();
      RestartHistory(m_Main);
      if (m_Cpe) m_Cpe->cmpUpdateCampaign();
      // The result is read after the update, so cmpUpdateCampaign has to leave the record intact.
      // A missing record counts as a campaign that goes on.
      if (m_Result && m_Result->code != CAMPAIGN_GOES_ON) {
        mnu->mnuSetDefaultDestination(m_End);
        if (m_Owner) m_Owner->msnSetNextScreen(m_End);
      } else {
        if (m_Cpe) m_Cpe->cmpCreateNextMission();
        SetHangarBackground();
        mnu->mnuSetDefaultDestination(m_Hangar);
      }
      // Comes after both branches so that the award screen takes precedence over the hangar and
      // the end screen.
      if (m_Status && m_Status->m_Medals) mnu->mnuSetDefaultDestination(m_Award);
      mnu->mnuPostMessage(3, -1);
      break;
    }
    default: break;
  }
  return 1;
}

std::string CampaignDebriefClass::FormatFunds(double value) const {
  return std::string(defineText(kOutcome, "TXT_MENU_FUNDS_UNIT")) +
         campaignFundsNumber(value, defineText(kOutcome, "TXT_MENU_FUNDS_SEP"));
}

// The base summary is written first and the campaign's sentences are appended: the captured or
// attacked area, then either the ending or the squadron's changes. The return value tells whether
// there is any text.
int CampaignDebriefClass::BuildSummaryText(char* out, int size, int) {
  if (!out || size <= 0) return 0;
  DebriefClass::BuildSummaryText(out, size, 0);
  const CampaignResultRecord* r = m_Result;
  if (r) {
    // The unit is the mission's name in a campaign; the squadron's own when the mission has none.
    const char* unit = m_Data ? m_Data->m_Name : "";
    if (!unit[0] && m_Engine && m_Engine->GetPlayerUnit()) unit = m_Engine->GetPlayerUnit()->GetName();
    char sentence[kSentence], area[KESH_MAX_PATH] = "", moved[KESH_MAX_PATH] = "";
    auto areaName = [this](int index, int flag, char* buffer) {
      buffer[0] = 0;
      if (m_Owner && index >= 0) m_Owner->msnGetTargetAreaDisplayName(index, buffer, KESH_MAX_PATH, flag);
    };
    auto add = [&](int entry, const char* kinds, auto... args) {
      strFormatChecked(sentence, sizeof sentence, tableText(kOutcome, entry), kinds, args...);
      appendSentence(out, size, sentence);
    };
    // A captured area wins over an attacked one, so a summary never reports both.
    if (r->capturedArea != -1) {
      areaName(r->capturedArea, 0, area);
      add(r->attackerFriendly ? 54 : 53, "s", area);
    } else if (r->attackedArea != -1) {
      areaName(r->attackedArea, 0, area);
      add(r->attackerFriendly ? 56 : 55, "s", area);
    }
    areaName(r->unitMoveArea, 1, moved);
    if (r->code != CAMPAIGN_GOES_ON) {
      // How it ended, where a sentence says so; the player's own fate is the base summary's.
      switch (r->code) {
        case CAMPAIGN_SQUADRON_GONE: add(60, "s", unit); break;
        case CAMPAIGN_STALLED: add(61, ""); break;
        case CAMPAIGN_WON: add(62, ""); break;
        case CAMPAIGN_LOST: add(63, ""); break;
        default: break;
      }
      add(64, "");
    } else if (!r->mercenary) {
      // The combined case is tested first: with a new type and a move, entry 59 says both, and
      // entries 57 and 58 are skipped.
      if (r->newAircraftType != -1 && r->unitMoveArea != -1)
        add(59, "sss", unit, moved, aircraftFullName(r->newAircraftType));
      else if (r->newAircraftType != -1)
        add(58, "ss", unit, aircraftFullName(r->newAircraftType));
      else if (r->unitMoveArea != -1)
        add(57, "ss", unit, moved);
    } else {
      if (r->unitMoveArea != -1) add(57, "ss", unit, moved);
      // The string from FormatFunds lives until the whole statement ends, so its c_str() stays
      // valid while add formats it.
      add(65, "s", FormatFunds(r->payment).c_str());
      add(66, "s", FormatFunds(r->newFunds).c_str());
    }
  }
  if (!out[0]) strCopy(out, tableText(kOutcome, 25), size);
  return out[0] != 0;
}

void CampaignDebriefClass::Refresh() {
  switch (GetPage()) {
    case 6: ShowRatingPage(); break;
    case 7: ShowStatsPanel(); break;
    case 8: ShowEventPanel(); break;
    case 9: ShowRosterPage(); break;
    default: break;
  }
  DebriefClass::Refresh();
}

void CampaignDebriefClass::ShowRatingPage() { ShowResultsPage(); }

// The crew texts are loaded for this call only, so any new exit between load and unload must
// unload them too.
void CampaignDebriefClass::ShowRosterPage() {
  if (!g_Mission.txt) return;
  g_Mission.txt->txtLoadTextFile(kCrew);
  if (m_Title && m_Data) m_Title->SetText(m_Data->m_Name);
  IniFileClass* ini = ScreenIni(1);
  if (!ini) ini = m_Ini;
  const char* keys[] = {"MissionsOffset", "KillsOffset", "AAKillsOffset", "AGKillsOffset", "StatusOffset"};
  for (int k = 0; k < 5; ++k) m_Columns[k] = ini ? ini->GetInt("RosterText", keys[k], 0) : 0;
  if (m_Text) {
    const int line = m_Text->GetLineHeight();
    int y = m_Left[1];
    const int x = m_Left[0];
    m_Text->AddTextAt(tableText(kCrew, 2), x + m_Columns[0], y, DSP_ALIGN_CENTRE);
    m_Text->AddTextAt(tableText(kCrew, 4), x + m_Columns[1], y, DSP_ALIGN_CENTRE);
    y += line;
    m_Text->AddTextAt(tableText(kCrew, 1), x, y, DSP_ALIGN_LEFT);
    m_Text->AddTextAt(tableText(kCrew, 3), x + m_Columns[0], y, DSP_ALIGN_CENTRE);
    m_Text->AddTextAt(tableText(kCrew, 5), x + m_Columns[2], y, DSP_ALIGN_CENTRE);
    m_Text->AddTextAt(tableText(kCrew, 6), x + m_Columns[3], y, DSP_ALIGN_CENTRE);
    m_Text->AddTextAt(tableText(kCrew, 7), x + m_Columns[4], y, DSP_ALIGN_LEFT);
    y += line;
    // The player's row comes from a temporary pilot built from his summary, not from the owner's
    // roster, whose pilots follow below.
    PilotInfo info{};
    pltGetPilotSummary(&info);
    PilotClass player(info);
    player.SetNation(m_Owner ? m_Owner->GetPlayerNation() : nullptr);
    player.m_FlightPosition = m_Data ? m_Data->m_PlayerPosition : -1;
    AddRosterRow(&player, &y);
    if (m_Owner)
      for (int i = 0; i < m_Owner->Roster().GetCount(); ++i) {
        PilotClass* pilot = nullptr;
        m_Owner->Roster().GetAt(i, &pilot);
        if (pilot) AddRosterRow(pilot, &y);
      }
    m_Text->SetCursor(x, y);
  }
  g_Mission.txt->txtUnloadTextFile(kCrew);
}

// This mission's share goes into local copies and the pilot's own record stays as it is: 12
// missions and 3 air kills, with 2 more in this one, show as 13 and 5. y ends one line lower,
// ready for the next row.
void CampaignDebriefClass::AddRosterRow(PilotClass* pilot, int* y) {
  if (!pilot || !m_Text || !y) return;
  int missions = pilot->m_Info.missions, air = pilot->m_Info.airKills, ground = pilot->m_Info.groundKills;
  int status = pilot->m_Info.status;
  // A pilot who flew this mission counts it, with what he did in it.
  const int p = pilot->m_FlightPosition;
  AircraftMissionClass* flight = m_Owner && m_Data ? m_Owner->GetAircraftMission(m_Data->m_PlayerFlight) : nullptr;
  // The position indexes m_PlayerMembers, so it must lie below both the flight's size and
  // MISSION_UNITS. A pilot at -1 keeps his stored figures.
  if (flight && m_Status && p >= 0 && p < flight->m_Size && p < MISSION_UNITS) {
    const PlayerMemberRecord& m = m_Status->m_PlayerMembers[p];
    ++missions;
    air += m.m_AirKills;
    ground += m.m_GroundKills;
    status = m.m_State;
  }
  const int x = m_Left[0];
  char name[160] = "", n[32], define[64];
  pilot->GetDisplayName(name, sizeof name);
  m_Text->AddTextAt(name, x, *y, DSP_ALIGN_LEFT);
  const int values[] = {missions, air, ground};
  const int columns[] = {m_Columns[0], m_Columns[2], m_Columns[3]};
  for (int k = 0; k < 3; ++k) {
    snprintf(n, sizeof n, "%d", values[k]);
    m_Text->AddTextAt(n, x + columns[k], *y, DSP_ALIGN_CENTRE);
  }
  // The status number is part of the text's name, so 2 looks up TXT_MENU_ROSTER_STATUS_2; a number
  // without a text leaves the column empty.
  snprintf(define, sizeof define, "TXT_MENU_ROSTER_STATUS_%d", status);
  m_Text->AddTextAt(defineText(kCrew, define), x + m_Columns[4], *y, DSP_ALIGN_LEFT);
  *y += m_Text->GetLineHeight();
}

// ---- the roster ----------------------------------------------------------------------------------

int CampaignRosterClass::InitMenuCode() {
  // The base class runs first because the cap below lowers the capacity it finds: 4 positions with
  // a squadron strength of 2 leave 2. A negative strength counts as 0, and without a squadron the
  // capacity stays.
  const int result = RosterClass::InitMenuCode();
  m_Squadron = m_Engine ? m_Engine->GetPlayerUnit() : nullptr;
  // No more pilots fly than the squadron has aircraft.
  if (m_Squadron) m_Capacity = std::min<int>(m_Capacity, std::max<int>(0, m_Squadron->m_Strength));
  return result;
}
