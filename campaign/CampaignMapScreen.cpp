// The campaign's planning map: squadron and ground-unit icons in the place of the mission's
// flights, with panels that tell only what the player's side knows of the enemy.
#include <algorithm>
#include <cstdio>

#include "CampaignForce.h"
#include "CampaignScreens.h"
#include "CarrierUnit.h"
#include "GroundUnit.h"
#include "IniFile.h"
#include "MissionControl.h"
#include "MissionGlobals.h"
#include "Shell.h"
#include "Text.h"
#include "TextFormat.h"
#include "interfaces/aircraft.h"
#include "interfaces/groundunit.h"
#include "interfaces/menuitems.h"
#include "interfaces/mnu.h"
#include "interfaces/txt.h"

namespace {

constexpr int kLine = 260;

// An empty name is turned into null, so callers have one test for "no name to show" and put the
// unknown text in its place.
const char* aircraftName(int type) {
  const char* name = type >= 0 && g_Mission.aircraftTypes ? g_Mission.aircraftTypes->GetFullName(type) : nullptr;
  return name && *name ? name : nullptr;
}

const char* groundTypeName(int type) {
  const char* name = type >= 0 && g_Mission.groundTypes ? g_Mission.groundTypes->GetName(type) : nullptr;
  return name && *name ? name : nullptr;
}

// Known aces of the definition who are still fit or wounded.
int activeKnownAces(const CampaignAirUnitClass* unit) {
  // Aces with ids from 1 to knownAceCount are the known ones: with a count of 3, ids 1 to 3
  // qualify while 0 and 4 do not. A unit without a definition has none.
  const AirUnitDefinition* d = unit->GetAirDefinition();
  if (!d) return 0;
  int n = 0;
  for (int i = 0; i < unit->CountAces(0); ++i) {
    const PilotClass* ace = unit->GetAce(i);
    if (ace && ace->m_Id >= 1 && ace->m_Id <= d->knownAceCount &&
        (ace->m_Info.status == PILOT_FIT || ace->m_Info.status == PILOT_WOUNDED))
      ++n;
  }
  return n;
}

}  // namespace

// Settings are read and m_Squadron is cleared before the base's InitMenuCode runs, since
// AddFlightIcons sets m_Squadron again while the icons are placed.
int CampaignPlanningMapClass::InitMenuCode() {
  m_Squadron = nullptr;
  // The icons are placed while the base opens: their offset is read first.
  MNUInterface* mnu = nullptr;
  shellGetInterface("MNU", &mnu);
  // Screen file 1 is preferred and 0 is the fallback. With neither, the offset is 6000 and
  // ground-unit types are shown, the same defaults as for missing keys.
  IniFileClass* ini = mnu ? mnu->mnuGetScreenIniFile(1) : nullptr;
  if (!ini && mnu) ini = mnu->mnuGetScreenIniFile(0);
  m_BaseOffsetDist = ini ? ini->GetFloat("MapData", "BaseOffsetDist", 6000.0f) : 6000.0;
  m_ShowLandunitType = ini ? ini->GetBool("MapData", "ShowLandunitType", 1) != 0 : true;
  // The interface is released only once the values have been read out of the file it returned.
  if (mnu) shellReleaseInterface("MNU", &mnu);
  return PlanningMapClass::InitMenuCode();
}

// Only a comparison result of 1 counts as the player's side; every other result, or having no
// mission, does not.
bool CampaignPlanningMapClass::PlayersSide(int side) const {
  return m_Owner && m_Owner->msnCompareSides(side, m_Owner->msnGetPlayerSide()) == 1;
}

// Hostile sides get kind 0 in the air and 1 on the ground, all others 3 and 4. The test is either
// relative to the player's side or against the mission's fixed enemy mask. A side that is neither
// friend nor foe therefore gets the friendly kinds here, although PlayersSide rejects it.
int CampaignPlanningMapClass::GetAlignmentIconKind(int side, bool air) const {
  const bool hostile = m_UseRelativeAlignment ? m_Owner && m_Owner->msnCompareSides(side, m_Owner->msnGetPlayerSide()) == 0
                                              : (side & g_Mission.enemy) != 0;
  return hostile ? (air ? 0 : 1) : (air ? 3 : 4);
}

void CampaignPlanningMapClass::AddFlightIcons() {
  if (!m_Engine || !m_Owner) return;
  // One counter per airfield, so squadrons sharing a field are fanned out instead of stacked. All
  // carrier squadrons share a single counter, whichever ship they are on.
  std::vector<int> placed(static_cast<size_t>(std::max(m_Owner->Targets().GetAirfieldCount(), 0)), 0);
  int carriers = 0;
  // The counter a squadron's icon takes its slot from; none for a base that is no airfield.
  auto counter = [&](const CampaignAirUnitClass* unit) -> int* {
    if (unit->m_CarrierBased) return &carriers;
    const int field = m_Owner->Targets().FindAirfieldIndex(unit->m_Location);
    return field >= 0 && field < static_cast<int>(placed.size()) ? &placed[size_t(field)] : nullptr;
  };
  auto position = [&](const CampaignAirUnitClass* unit, int slot, double* x, double* y) {
    PositionClass at{};
    m_Owner->msnGetTargetAreaPosition(unit->m_Location, &at);
    *x = at.x, *y = at.y;
    OffsetIconPosition(x, y, slot);
  };
  CampaignAirUnitClass* player = nullptr;
  for (int f = 0; f < m_Engine->GetForceCount(); ++f) {
    CampaignForceClass* force = m_Engine->GetForce(f);
    for (int u = 0; force && u < force->GetAirUnitCount(); ++u) {
      CampaignAirUnitClass* unit = force->GetAirUnit(u);
      if (!unit || !unit->m_Active || unit->m_Gone) continue;
      if (unit == m_Engine->GetPlayerUnit()) {
        // The player's squadron is put aside and placed after the loops, when the counters hold
        // the final number of other squadrons at its base.
        player = unit;
        continue;
      }
      int* count = counter(unit);
      // The slot is taken before the test for being shown, so a hidden squadron still uses one up.
      // If the second of three at a field is hidden, the others stand at slots 0 and 2. A base
      // without a counter gives slot 0 each time.
      const int slot = count ? (*count)++ : 0;
      const bool own = PlayersSide(unit->GetSide());
      if (!campaignSquadronShown(own, unit->m_CarrierBased != 0, activeKnownAces(unit) > 0, unit->m_Intelligence, slot == 0))
        continue;
      double x = 0, y = 0;
      position(unit, slot, &x, &y);
      AddIcon(GetAlignmentIconKind(unit->GetSide(), true), x, y, unit, false, m_UseNationIcon ? unit->GetNationId() : -1);
    }
  }
  if (!player) return;
  m_Squadron = player;
  // The counter is read but not raised, as nothing is placed after this: with two others at the
  // base, the player stands at slot 2.
  const int* count = counter(player);
  double x = 0, y = 0;
  position(player, count ? *count : 0, &x, &y);
  // The icon is kept so that ShowSquadronInfo can tell a click on it from other ways of showing
  // the same squadron.
  m_PlayerIcon = AddIcon(GetAlignmentIconKind(player->GetSide(), true), x, y, player, false,
                         m_UseNationIcon ? player->GetNationId() : -1);
}

void CampaignPlanningMapClass::AddUnitIcons() {
  if (!m_Engine || !m_Owner) return;
  for (int f = 0; f < m_Engine->GetForceCount(); ++f) {
    CampaignForceClass* force = m_Engine->GetForce(f);
    for (int u = 0; force && u < force->GetGroundUnitCount(); ++u) {
      CampaignGroundUnitClass* unit = force->GetGroundUnit(u);
      if (!unit || !unit->m_Active || unit->m_Gone) continue;
      // Ground units are placed right at their target area, without the slot offsets squadrons
      // get; those the test rejects leave no icon.
      if (!campaignGroundUnitShown(PlayersSide(unit->GetSide()), unit->m_Intelligence)) continue;
      PositionClass at{};
      m_Owner->msnGetTargetAreaPosition(unit->m_Location, &at);
      AddIcon(GetAlignmentIconKind(unit->GetSide(), false), at.x, at.y, unit, false,
              m_UseNationIcon ? unit->GetNationId() : -1);
    }
  }
}

// The cast relies on AddFlightIcons having stored a squadron in each air icon, in place of the
// flight that the base's signature suggests. Without an icon the player's squadron is shown.
void CampaignPlanningMapClass::ShowFlightInfo(AircraftMissionClass*, PlanningMapIcon* icon) {
  // Every air icon here is a squadron's.
  ShowSquadronInfo(icon ? static_cast<CampaignAirUnitClass*>(icon->object) : m_Squadron, icon);
}

// A squadron of the player's side is shown in full. For any other, each line depends on
// intelligence: at 50, the type and an estimated strength appear but the unit stays unidentified,
// because its name needs 80.
void CampaignPlanningMapClass::ShowSquadronInfo(CampaignAirUnitClass* unit, PlanningMapIcon* icon) {
  if (!m_Info || !m_Owner || !unit) return;
  m_Info->Clear();
  char name[kLine], line[kLine];
  // The result points into the shared name buffer, so it must be used before the next call or the
  // next write to name. An invalid area gives an empty text.
  auto areaName = [&](int area) {
    name[0] = 0;
    if (area >= 0) m_Owner->msnGetTargetAreaDisplayName(area, name, sizeof name, 1);
    return name;
  };
  const CampaignCarrierUnitClass* carrier = unit->m_CarrierBased ? unit->GetCarrier() : nullptr;
  bool assigned = false;
  if (PlayersSide(unit->GetSide())) {
    // The heading is left out when the player's own squadron is shown other than through its icon,
    // as ShowWaypointInfo does by passing no icon.
    if (unit != m_Squadron || icon == m_PlayerIcon) {
      AddLine(Text("TXT_MENU_FRIENDLY_AIR"));
      m_Info->NewLine();
    }
    AddLine(unit->GetName());
    AddPair("TXT_MENU_BASE", carrier ? carrier->GetName() : areaName(unit->m_Location));
    const char* type = aircraftName(unit->GetType());
    AddPair("TXT_MENU_AIRCRAFT", type ? type : Text("TXT_MENU_UNKNOWN"));
    snprintf(line, sizeof line, "%s %d", Text("TXT_MENU_STRENGTH"), int(unit->m_Strength));
    AddLine(line);
    snprintf(line, sizeof line, "%s %d %%", Text("TXT_MENU_SUPPLY"), int(unit->m_Supply));
    AddLine(line);
    AircraftMissionClass* flight = unit->m_Mission >= 0 ? m_Owner->GetAircraftMission(unit->m_Mission) : nullptr;
    if (flight) {
      // Remembered so that the closing "no remarks" line is not added for a squadron that has a
      // mission.
      assigned = true;
      m_Info->NewLine();
      AddLine(Text("TXT_MENU_ASSIGNED_MISSION"));
      if (!(flight->m_Flags & FLIGHT_NO_CALLSIGN)) AddPair("TXT_MENU_CALLSIGN", flight->m_Name);
      AddPair("TXT_MENU_MISSION", IndexText("MissionType.str", flight->m_MissionType));
      AddPair("TXT_MENU_TARGET_AREA", areaName(flight->m_TargetArea));
      snprintf(line, sizeof line, "%s %d %s", Text("TXT_MENU_AIRCRAFT"), int(flight->m_Size), type ? type : "");
      AddLine(line);
    }
  } else {
    AddLine(Text("TXT_MENU_ENEMY_AIR"));
    m_Info->NewLine();
    if (unit->m_Intelligence < 80)
      AddPair("TXT_MENU_UNIT_NAME", Text("TXT_MENU_UNIDENTIFIED"));
    else
      AddLine(unit->GetName());
    // The carrier's name depends on what is known of the ship, not of the squadron, and needs more
    // than 60. Below that, only the area is given.
    AddPair("TXT_MENU_BASE", carrier && carrier->m_Intelligence > 60 ? carrier->GetName() : areaName(unit->m_Location));
    // Null covers both too little intelligence and a type without a name. The strength line below
    // follows it, so no strength is given for an unknown type.
    const char* type = unit->m_Intelligence >= 30 ? aircraftName(unit->GetType()) : nullptr;
    AddPair("TXT_MENU_AIRCRAFT", type ? type : Text("TXT_MENU_UNKNOWN"));
    if (type) {
      snprintf(line, sizeof line, "%s %d+ %s", Text("TXT_MENU_STRENGTH"), campaignEstimatedAirStrength(unit->EstimatedStrength()),
               Text("TXT_MENU_ESTIMATED"));
      AddLine(line);
    } else {
      AddPair("TXT_MENU_STRENGTH", Text("TXT_MENU_UNKNOWN"));
    }
  }
  // The aces are listed for both sides. The loop repeats the tests of activeKnownAces, and the two
  // must stay alike, or the heading could stand over an empty list.
  if (activeKnownAces(unit) > 0) {
    m_Info->NewLine();
    AddLine(Text("TXT_MENU_KNOWN_ACES"));
    for (int i = 0; i < unit->CountAces(0); ++i) {
      const PilotClass* ace = unit->GetAce(i);
      const AirUnitDefinition* d = unit->GetAirDefinition();
      if (!ace || !d || ace->m_Id < 1 || ace->m_Id > d->knownAceCount) continue;
      if (ace->m_Info.status != PILOT_FIT && ace->m_Info.status != PILOT_WOUNDED) continue;
      ace->GetDisplayName(name, sizeof name);
      snprintf(line, sizeof line, "%s (%d)", name, int(ace->m_Info.airKills));
      AddLine(line);
    }
  } else if (!assigned) {
    m_Info->NewLine();
    AddPair("TXT_MENU_REMARKS", Text("TXT_MENU_NOREMARKS"));
  }
}

// The object is the ground unit that AddUnitIcons stored with the icon. The panel follows the
// squadron's pattern but with its own limits: an enemy unit's name needs 60, its type and strength
// 30.
void CampaignPlanningMapClass::ShowGroundUnitInfo(void* object, PlanningMapIcon*) {
  auto* unit = static_cast<CampaignGroundUnitClass*>(object);
  if (!m_Info || !m_Owner || !unit) return;
  m_Info->Clear();
  char name[kLine] = "", line[kLine];
  if (unit->m_Location >= 0) m_Owner->msnGetTargetAreaDisplayName(unit->m_Location, name, sizeof name, 1);
  const int intelligence = unit->m_Intelligence;
  if (PlayersSide(unit->GetSide())) {
    AddLine(Text("TXT_MENU_FRIENDLY_GROUND"));
    m_Info->NewLine();
    AddLine(unit->GetName());
    AddPair("TXT_MENU_POSITION", name);
    if (m_ShowLandunitType) {
      const char* type = groundTypeName(unit->GetType());
      AddPair("TXT_MENU_TYPE", type ? type : Text("TXT_MENU_UNKNOWN"));
    }
    snprintf(line, sizeof line, "%s %d", Text("TXT_MENU_STRENGTH"), int(unit->m_Strength));
    AddLine(line);
    snprintf(line, sizeof line, "%s %d %%", Text("TXT_MENU_SUPPLY"), int(unit->m_Supply));
    AddLine(line);
  } else {
    AddLine(Text("TXT_MENU_ENEMY_GROUND"));
    m_Info->NewLine();
    if (intelligence < 60)
      AddPair("TXT_MENU_UNIT_NAME", Text("TXT_MENU_UNIDENTIFIED"));
    else
      AddLine(unit->GetName());
    AddPair("TXT_MENU_POSITION", name);
    if (m_ShowLandunitType) {
      const char* type = intelligence >= 30 ? groundTypeName(unit->GetType()) : nullptr;
      AddPair("TXT_MENU_TYPE", type ? type : Text("TXT_MENU_UNKNOWN"));
    }
    // Tested on intelligence itself, not on the type's name, so the estimate still appears when
    // types are switched off or the type has no name.
    if (intelligence < 30) {
      AddPair("TXT_MENU_STRENGTH", Text("TXT_MENU_UNKNOWN"));
    } else {
      snprintf(line, sizeof line, "%s %d+ %s", Text("TXT_MENU_STRENGTH"),
               campaignEstimatedGroundStrength(unit->EstimatedStrength()), Text("TXT_MENU_ESTIMATED"));
      AddLine(line);
    }
  }
  m_Info->NewLine();
  // A negative attack target means no offensive, which gives the "no remarks" line instead.
  if (unit->m_AttackTarget >= 0) {
    AddLine(Text("TXT_MENU_REMARKS"));
    char target[kLine] = "";
    m_Owner->msnGetTargetAreaDisplayName(unit->m_AttackTarget, target, sizeof target, 1);
    // The text is a format from the data: only its one string is taken.
    if (strFormatChecked(line, sizeof line, Text("TXT_MENU_OFFENSIVE"), "s", target)) AddLine(line);
  } else {
    AddPair("TXT_MENU_REMARKS", Text("TXT_MENU_NOREMARKS"));
  }
}

// The squadron's text comes first because ShowSquadronInfo clears the panel; the waypoint's lines
// are then added beneath it.
void CampaignPlanningMapClass::ShowWaypointInfo(MissionWaypointClass* waypoint, PlanningMapIcon*) {
  if (!m_Info || !m_Flight || !waypoint) return;
  ShowSquadronInfo(m_Squadron, nullptr);
  m_Info->NewLine();
  // The options screen keeps the display unit with the gameplay options, as the core's map reads it.
  const int metric = m_Options ? m_Options->GetInt("GameplayOptions", "DisplayUnit", 0) != 0 : 0;
  // The same metric flag converts the altitude and the speed and is passed along with them, so
  // that the figures and their units agree.
  AddWaypointLines(waypoint, metric, campaignWaypointAltitude(float(waypoint->m_Position.z), metric),
                   campaignWaypointSpeed(waypoint->m_Speed, metric));
}
