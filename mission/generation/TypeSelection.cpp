// Aircraft and ground types drawn for a role, a nation and a date, weighted by how common the
// type was: one in service at home weighs more than one bought abroad, and old common types
// more than new rare ones.
#include <algorithm>
#include <cstdlib>

#include "MissionControl.h"
#include "MissionGlobals.h"
#include "Text.h"
#include "interfaces/aircraft.h"
#include "interfaces/groundunit.h"

namespace {

// Rarity runs from 1 to 4, and a higher number means a more common type. The range check keeps any
// other value from reading outside the table and gives it weight 0.
int ownWeight(int rarity) {
  static const int w[] = {0, 10, 20, 40, 80};
  return rarity >= 1 && rarity <= 4 ? w[rarity] : 0;
}

// Matches the home table up to rarity 2 and falls behind it above that: rarity 4 weighs 60 here
// and 80 at home.
int exportWeight(int rarity) {
  static const int w[] = {0, 10, 20, 30, 60};
  return rarity >= 1 && rarity <= 4 ? w[rarity] : 0;
}

// Both ends count as inside, so a type is available on its first and on its last day.
bool within(const DateClass& d, const DateClass& from, const DateClass& to) { return from <= d && d <= to; }

}  // namespace

// Compares whole dates, while SelectAircraftType looks only at the years.
int MissionGeneratorClass::GetAircraftTypeWeightAt(const DateClass& date, const AircraftTypeInfo& type) {
  return within(date, type.mission.serviceStart, type.mission.serviceEnd) ? ownWeight(type.mission.availability) : 0;
}

int MissionGeneratorClass::GetAircraftExportWeightAt(const DateClass& date, const AircraftTypeInfo& type) {
  return within(date, type.mission.exportStart, type.mission.exportEnd) ? exportWeight(type.mission.exportAvailability)
                                                                        : 0;
}

// A nation that cannot be found counts as neutral, so callers need no check of their own.
int MissionGeneratorClass::NationSideOf(int nationId) {
  NationClass* n = m_Nations.GetNation(nationId);
  return n ? n->m_Side : g_Mission.neutral;
}

// A type must enter service within firstYear to lastYear and still serve in lastYear. For 1965 to
// 1970, service from 1968 to 1975 passes, while 1960 to 1980 started too early and 1966 to 1969
// ended too soon.
int MissionGeneratorClass::SelectAircraftType(int role, int minRating, int firstYear, int lastYear, int ownOnly,
                                            int nationId) {
  m_Chooser.Clear();
  JetbodyTypeListClass* types = g_Mission.aircraftTypes;
  for (int i = 0; types && i < types->GetCount(); ++i) {
    AircraftTypeInfo* t = nullptr;
    if (!types->GetType(i, &t) || !t) continue;
    const TypeMissionDataClass& m = t->mission;
    if (m.aircraftRole != role || m.combatRating < minRating) continue;
    // A generic nation keeps -1 and is then judged by its service dates, as the flight's own
    // nation is.
    int nation = -1;
    if (!m_Nations.IsGenericNationName(m.nationName)) {
      nation = m_Core.msnFindNationId(m.nationName);
      if (nation < 0) continue;
    }
    if (nation >= 0 && nation != nationId) {
      if (ownOnly) continue;
      if (m.exportStart.m_Year < firstYear || m.exportStart.m_Year > lastYear || m.exportEnd.m_Year < lastYear) continue;
      // The sides are compared only when the type was not exported to the enemy.
      if (!m.exportedToEnemy && m_Core.msnCompareSides(NationSideOf(nationId), NationSideOf(nation)) != 1) continue;
      // Multiply before dividing, because the division drops fractions: 30 * 50 / 100 gives 15.
      m_Chooser.Add(i, exportWeight(m.exportAvailability) * m.combatRating / 100);
      continue;
    }
    if (m.serviceStart.m_Year < firstYear || m.serviceStart.m_Year > lastYear || m.serviceEnd.m_Year < lastYear) continue;
    m_Chooser.Add(i, ownWeight(m.availability) * m.combatRating / 100);
  }
  return m_Chooser.PickRandom();
}

// The buffer works both ways. A SAM radar writes its network type into it, and a later static SAM
// draw given the same buffer accepts only types of that network.
int MissionGeneratorClass::SelectLandunitTypeWith(int role, const GroundNationTest& test, int fallback, char* buffer) {
  m_Chooser.Clear();
  LandunitTypeListClass* types = g_Mission.groundTypes;
  const DateClass& date = m_Data.m_Header.m_StartDate;
  const int y = date.m_Year;
  int nearest = -1, nearestGap = 0;
  for (int i = 0; types && i < types->GetCount(); ++i) {
    LandunitTypeClass* t = nullptr;
    if (!types->GetType(i, &t) || !t || t->mission.role != role) continue;
    const UnitMissionDataClass& m = t->mission;
    // 1 own nation, 2 another of the side, 3 on the side either way, 0 off it, -1 unknown.
    int verdict = test(m.nationName);
    if (verdict == 0) continue;
    // An empty or null buffer, or any other role, sets no condition on the network.
    bool networkMatches = !(buffer && role == LANDUNIT_STATIC_SAM && buffer[0]) || strEqual(buffer, t->detect.networkType, 0);
    int w = 0;
    // Weight grows by 20 for each year in service until availability caps it. With availability 4,
    // two years give 2 * 20 + 10 = 50, and three or more give 70. Verdict 3 falls through to the
    // export branch when this one fails.
    if (networkMatches && (verdict == 1 || verdict == 3) && m.availability > 0 && within(date, m.serviceStart, m.serviceEnd))
      w = std::min(y - m.serviceStart.m_Year, m.availability - 1) * 20 + 10;
    else if (networkMatches && (verdict == 2 || verdict == 3) && m.exportAvailability > 0 &&
             within(date, m.exportStart, m.exportEnd))
      w = std::min(y - m.exportStart.m_Year, m.exportAvailability - 1) * 10 + 10;
    if (w > 0) {
      m_Chooser.Add(i, w * m.roleWeight / 100);
      continue;
    }
    int gap = std::abs(m.serviceStart.m_Year - y);
    // The strict comparison keeps the earlier type in the list when two gaps are equal.
    if (nearest < 0 || gap < nearestGap) nearest = i, nearestGap = gap;
  }
  int chosen = m_Chooser.PickRandom();
  if (chosen < 0 && fallback) chosen = nearest;
  LandunitTypeClass* t = nullptr;
  // The caller's buffer must have room for 64 characters.
  if (chosen >= 0 && buffer && role == LANDUNIT_SAM_RADAR && types->GetType(chosen, &t) && t)
    strCopy(buffer, t->detect.networkType, 64);
  return chosen;
}

int MissionGeneratorClass::SelectLandunitType(int role, int ownOnly, int nationId, int fallback) {
  const int side = NationSideOf(nationId);
  return SelectLandunitTypeWith(role, [&](const char* name) {
    if (m_Nations.IsGenericNationName(name)) return 1;
    int id = m_Core.msnFindNationId(name);
    if (id < 0) return -1;
    if (id == nationId) return 1;
    // Returning -1 instead of 0 gives foreign types no weight but still lets them serve as the
    // nearest fallback.
    if (ownOnly) return -1;
    return m_Core.msnCompareSides(side, NationSideOf(id)) == 1 ? 2 : 0;
  }, fallback, nullptr);
}

int MissionGeneratorClass::SelectLandunitTypeForSide(int role, int sideBits, int fallback, char* buffer) {
  // On the side, a type weighs as at home while in service and as an export after that.
  return SelectLandunitTypeWith(role, [&](const char* name) {
    if (m_Nations.IsGenericNationName(name)) return 3;
    int id = m_Core.msnFindNationId(name);
    if (id < 0) return -1;
    return m_Core.msnCompareSides(sideBits, NationSideOf(id)) == 1 ? 3 : 0;
  }, fallback, buffer);
}
