// With what and from where a generated flight flies: its aircraft type and home airfield, its
// size and nation, the enemy nations of ground groups and the areas' value and air-defence
// bookkeeping.
#include <algorithm>
#include <climits>

#include "GenerationMath.h"
#include "MissionGlobals.h"
#include "MissionWords.h"
#include "Nations.h"
#include "Shell.h"
#include "SolosortieControl.h"
#include "interfaces/aircraft.h"

namespace {

int serviceWeight(int level) {
  switch (level) {
    case 1: return 10;
    case 2: return 20;
    case 3: return 40;
    case 4: return 80;
    default: return 0;
  }
}
int exportWeight(int level) {
  switch (level) {
    case 1: return 10;
    case 2: return 20;
    case 3: return 30;
    case 4: return 60;
    default: return 0;
  }
}
bool within(const DateClass& d, const DateClass& from, const DateClass& to) { return d >= from && d <= to; }

}  // namespace

int SolosortieControlClass::GetTargetAreaNation(int area) const {
  const TargetAreaClass* a = m_World.GetTargetArea(area);
  return a ? a->m_Nation : -1;
}

void SolosortieControlClass::SetAirfieldAvailability(int area, int value) {
  TargetAreaClass* a = m_World.GetTargetArea(area);
  if (a && a->m_Airfield) a->m_Airfield->m_Usable = static_cast<int16_t>(value);
}

void SolosortieControlClass::ComputeTargetValueTotals(int minValue, uint32_t mask) {
  for (int i = 0; i < m_World.GetTargetAreaCount(); ++i) {
    TargetAreaClass* a = m_World.GetTargetArea(i);
    int total = 0;
    for (int n = 0; n < a->GetTargetCount(); ++n) {
      const TargetClass* t = a->GetTarget(n);
      if (!t || !t->m_Present || t->m_Damage >= 100 || !t->m_Type) continue;
      const uint32_t bits = static_cast<uint32_t>(t->m_Type->m_TypeBit);
      if ((bits & 0xF0) && mask != 0xF0) continue;
      if (t->m_Type->m_TargetValue >= minValue && (bits & mask)) total += t->m_Type->m_TargetValue;
    }
    a->m_AttackValue = total;
  }
}

int SolosortieControlClass::SelectHomeBase(int targetArea, int side, const AircraftTypeInfo& type, int minKm) {
  const TypeMissionDataClass& m = type.mission;
  return m_World.PickTargetAreaAround(static_cast<int>(MissionWorldClass::GetTypeClassMask(m.minBaseSize)), side,
                                      targetArea, minKm, m.normalMissionRadius, m.maxMissionRadius, 0, 1, 0, 1, 0);
}

int SolosortieControlClass::SelectFlightAircraftAndBase(AircraftMissionClass* r, int minKm) {
  m_Chooser.Clear();
  JetbodyTypeListClass* types = g_Mission.aircraftTypes;
  const DateClass& date = m_Data.m_Header.m_StartDate;
  const int a = r->m_TargetArea;
  const TargetAreaClass* target = m_World.GetTargetArea(a);
  int fallback = -1, fallbackPercent = INT_MAX;
  const int hour = m_Data.m_Header.m_StartTime.m_Hour;
  for (int i = 0; target && types && i < types->GetCount(); ++i) {
    AircraftTypeInfo* t = nullptr;
    if (!types->GetType(i, &t) || !t) continue;
    const TypeMissionDataClass& m = t->mission;
    if (!types->TestTypeFlag(i, r->m_MissionType, 0)) continue;
    const int rel = msnCompareNationSide(m.nationName, r->m_Alignment);
    if (!m.exportedToEnemy && rel != 1) continue;
    const int s = rel == 1 && msnIsNationAvailable(m.nationName) && within(date, m.serviceStart, m.serviceEnd)
                      ? serviceWeight(m.availability)
                      : 0;
    const int x = m.exportAvailability > 0 && within(date, m.exportStart, m.exportEnd) ? exportWeight(m.exportAvailability) : 0;
    const int w = std::max(s, x);
    if (w <= 0) continue;
    // The nearest usable airfield of the flight's side that takes the type.
    const uint32_t runways = MissionWorldClass::GetTypeClassMask(m.minBaseSize);
    int nearest = -1;
    for (int f = 0; f < m_World.GetAirfieldCount(); ++f) {
      const AirfieldClass* field = m_World.GetAirfield(f);
      const TargetAreaClass* area = field ? m_World.GetTargetArea(field->m_AreaIndex) : nullptr;
      if (!area || !field->m_Usable || !area->m_Active || !(area->m_Alignment & r->m_Alignment) ||
          !(area->m_TypeBits & runways))
        continue;
      const int km = m_World.GetTargetAreaDistanceKm(a, field->m_AreaIndex);
      if (km >= minKm && (nearest < 0 || km < nearest)) nearest = km;
    }
    if (nearest < 0) continue;
    if (nearest < m.maxMissionRadius) {
      int g = w;
      if (nearest > m.normalMissionRadius) g /= 2;
      if (m.primaryRoles == (1u << r->m_MissionType))
        g *= 4;
      else if (!types->TestTypeFlag(i, r->m_MissionType, 1))
        g /= 2;
      if (!types->IsAvailableAt(i, &hour)) g /= 4;
      m_Chooser.Add(i, std::max(g, 1));
    }
    // A radius of 0 would divide here: such a type comes last among the fallbacks.
    int percent = INT_MAX - 1;
    if (m.maxMissionRadius > 0)
      percent = static_cast<int>(static_cast<long long>(nearest) * 100 / m.maxMissionRadius);
    else
      shellPrintf("...aircraft type %s has a MaxMissionRadius of 0: it is the last choice for a flight.",
                  types->GetFullName(i) ? types->GetFullName(i) : "");
    if (percent < fallbackPercent) fallbackPercent = percent, fallback = i;
  }
  int chosen = m_Chooser.PickRandom();
  if (chosen < 0 && fallback >= 0) {
    chosen = fallback;
    shellPrintf("...no base within range was found, returning the closest aircraft...");
  }
  AircraftTypeInfo* t = nullptr;
  if (chosen >= 0 && types && types->GetType(chosen, &t) && t)
    r->m_HomeArea = SelectHomeBase(a, r->m_Alignment, *t, minKm);
  else if (chosen >= 0)
    shellPrintf("...invalid aircraft type %d! unable to select airbase!", chosen);
  r->m_AircraftType = chosen;
  return chosen >= 0;
}

int SolosortieControlClass::GetGeneratedFlightSize(const AircraftMissionClass& r, int sizeClass) {
  const int e2 = m_Formations.GetFormationSize(r.m_Formation, 2), e1 = m_Formations.GetFormationSize(r.m_Formation, 1);
  const int n = RandomGroupMultiple(sizeClass, e1, e2);
  if (r.m_MissionType == MISSION_STRIKE) return std::min(2 * e1, n);
  if (r.m_MissionType == MISSION_SEAD || r.m_MissionType == MISSION_BALLOON_BUSTING) return e2;
  return n;
}

void SolosortieControlClass::AssignFlightNation(AircraftMissionClass* r) {
  NationClass* known = r->m_Nation >= 0 ? m_Nations.GetNation(r->m_Nation) : nullptr;
  if (!known) {
    AircraftTypeInfo* t = nullptr;
    int nation = -1;
    if (g_Mission.aircraftTypes && g_Mission.aircraftTypes->GetType(r->m_AircraftType, &t) && t) {
      if (t->mission.exportAvailability != 0) {
        nation = GetTargetAreaNation(r->m_HomeArea);
        if (nation == -1 && msnCompareNationSide(t->mission.nationName, r->m_Alignment) == 1)
          nation = m_Nations.FindNationID(t->mission.nationName);
      } else {
        nation = m_Nations.FindNationID(t->mission.nationName);
      }
    }
    if (nation < 0 || !m_Nations.GetNation(nation)) nation = PickNationForSide(r->m_Alignment, 1, m_Data.m_Header.m_StartDate);
    r->m_Nation = static_cast<int16_t>(nation);
    known = m_Nations.GetNation(nation);
  }
  if (known && known->m_PilotTrainingStandard >= 0) r->m_TrainingStandard = known->m_PilotTrainingStandard;
  if (!(r->m_Flags & 0x40000)) {
    SetAircraftMissionFormation(r);
    AssignAircraftMissionCallsign(r);
  }
}

int SolosortieControlClass::PickEnemyNation(int nationId, const DateClass& date) {
  NationClass* own = m_Nations.GetNation(nationId);
  if (!own) return -1;
  int undated = -1;
  for (int id = 1; id <= m_Nations.GetCount(); ++id) {
    NationClass* n = m_Nations.GetNation(id);
    if (!n || n->m_Mercenary || msnCompareSides(n->m_Side, own->m_Side) != 0) continue;
    if (n->IsActiveAt(date)) return id;
    if (undated < 0) undated = id;
  }
  return undated;
}

int SolosortieControlClass::PickNationForSide(int side, int theaterFirst, const DateClass& date) {
  (void)theaterFirst;  // the theater's nations answer through the same look-up by id
  int undated = -1;
  for (int id = 1; id <= m_Nations.GetCount(); ++id) {
    NationClass* n = m_Nations.GetNation(id);
    if (!n || n->m_Mercenary || msnCompareSides(n->m_Side, side) != 1) continue;
    if (n->IsActiveAt(date)) return id;
    if (undated < 0) undated = id;
  }
  return undated;
}
