// With what and from where a generated flight flies: its aircraft type and home airfield, its
// size and nation, the enemy nations of ground groups and the areas' value and air-defence
// bookkeeping.
#include <algorithm>
#include <climits>
#include <vector>

#include "GenerationMath.h"
#include "MissionGlobals.h"
#include "MissionWords.h"
#include "Nations.h"
#include "PercentChance.h"
#include "Shell.h"
#include "Text.h"
#include "TextureSets.h"
#include "SolosortieControl.h"
#include "interfaces/aircraft.h"

namespace {

// Weight of a type in its own nation's service. It doubles from 10 at level 1 to 80 at level 4; a
// level outside 1 to 4 gives 0, which SelectFlightAircraftAndBase treats as not on offer.
int serviceWeight(int level) {
  switch (level) {
    case 1: return 10;
    case 2: return 20;
    case 3: return 40;
    case 4: return 80;
    default: return 0;
  }
}
// Matches serviceWeight up to level 2 and falls behind after it, 30 against 40 and 60 against 80,
// so an exported type weighs less than one equally common in its own service.
int exportWeight(int level) {
  switch (level) {
    case 1: return 10;
    case 2: return 20;
    case 3: return 30;
    case 4: return 60;
    default: return 0;
  }
}
// Both end dates count as inside.
bool within(const DateClass& d, const DateClass& from, const DateClass& to) { return d >= from && d <= to; }

}  // namespace

// An unknown area gives -1, the value AssignFlightNation tests for before it turns to the type's
// own nation.
int SolosortieControlClass::GetTargetAreaNation(int area) const {
  const TargetAreaClass* a = m_World.GetTargetArea(area);
  return a ? a->m_Nation : -1;
}

// Weighs each type that can fly the mission and has a usable airfield at least minKm from the
// target, then draws one and writes type and home into r. If the draw yields nothing, the type
// whose nearest field takes the smallest share of its maximum radius is used instead. Returns 0
// when neither way finds a type; r then holds a negative type index, which AddGeneratedFlight
// refuses.
int SolosortieControlClass::SelectFlightAircraftAndBase(AircraftMissionClass* r, int minKm) {
  Generator().Chooser().Clear();
  JetbodyTypeListClass* types = g_Mission.aircraftTypes;
  const DateClass& date = m_Data.m_Header.m_StartDate;
  const int a = r->m_TargetArea;
  const TargetAreaClass* target = m_World.GetTargetArea(a);
  // Starts one above the INT_MAX - 1 of a type without a radius, so that even such a type can
  // become the fallback when nothing better turns up.
  int fallback = -1, fallbackPercent = INT_MAX;
  const int hour = m_Data.m_Header.m_StartTime.m_Hour;
  for (int i = 0; target && types && i < types->GetCount(); ++i) {
    AircraftTypeInfo* t = nullptr;
    if (!types->GetType(i, &t) || !t) continue;
    const TypeMissionDataClass& m = t->mission;
    if (!types->TestTypeFlag(i, r->m_MissionType, 0)) continue;
    const int rel = msnCompareNationSide(m.nationName, r->m_Alignment);
    if (!m.exportedToEnemy && rel != 1) continue;
    // Service needs a nation on the flight's side, available and within its service dates. The
    // export weight below does not ask for the side, so a foreign type can enter by export alone;
    // the larger of the two counts.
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
      // Alignments are bit masks: one side bit in common with the flight is enough, and so is one
      // matching runway class.
      if (!area || !field->m_Usable || !area->m_Active || !(area->m_Alignment & r->m_Alignment) ||
          !(area->m_TypeBits & runways))
        continue;
      const int km = m_World.GetTargetAreaDistanceKm(a, field->m_AreaIndex);
      if (km >= minKm && (nearest < 0 || km < nearest)) nearest = km;
    }
    // Without any field the type is not even a candidate for the fallback.
    if (nearest < 0) continue;
    // A field exactly at the maximum radius is already out of range here and can only serve
    // through the fallback, at 100 percent.
    if (nearest < m.maxMissionRadius) {
      // The factors multiply up. A service weight of 80 with the field beyond the normal radius
      // gives 40, four times that for a type whose only primary role is this mission gives 160,
      // and a type not available at the start hour ends at 40.
      int g = w;
      if (nearest > m.normalMissionRadius) g /= 2;
      if (m.primaryRoles == (1u << r->m_MissionType))
        g *= 4;
      else if (!types->TestTypeFlag(i, r->m_MissionType, 1))
        g /= 2;
      if (!types->IsAvailableAt(i, &hour)) g /= 4;
      // Whole-number halving can reach 0: 10 becomes 5, then 2, then 0 after the division by 4.
      // The floor of 1 keeps a type in range in the draw.
      Generator().Chooser().Add(i, std::max(g, 1));
    }
    // A radius of 0 would divide here: such a type comes last among the fallbacks.
    int percent = INT_MAX - 1;
    // A field 300 km away with a radius of 400 gives 75 percent. The product is formed in long
    // long so that it cannot overflow an int. On equal percentages the earlier type stays.
    if (m.maxMissionRadius > 0)
      percent = static_cast<int>(static_cast<long long>(nearest) * 100 / m.maxMissionRadius);
    else
      shellPrintf("...aircraft type %s has a MaxMissionRadius of 0: it is the last choice for a flight.",
                  types->GetFullName(i) ? types->GetFullName(i) : "");
    if (percent < fallbackPercent) fallbackPercent = percent, fallback = i;
  }
  int chosen = Generator().Chooser().PickRandom();
  if (chosen < 0 && fallback >= 0) {
    chosen = fallback;
    shellPrintf("...no base within range was found, returning the closest aircraft...");
  }
  AircraftTypeInfo* t = nullptr;
  // The home comes from SelectHomeBase, not from the nearest field found above, which served only
  // to weigh the type.
  if (chosen >= 0 && types && types->GetType(chosen, &t) && t)
    r->m_HomeArea = Generator().SelectHomeBase(a, r->m_Alignment, *t, minKm);
  else if (chosen >= 0)
    shellPrintf("...invalid aircraft type %d! unable to select airbase!", chosen);
  r->m_AircraftType = chosen;
  return chosen >= 0;
}

// Sizes are built from the formation's levels 1 and 2, so r needs its formation first;
// AddGeneratedFlight therefore calls AssignFlightNation before this. A strike is held to two level
// 1 elements: with elements of 4, a draw of 12 becomes 8. Air-defence suppression and balloon
// busting ignore the draw and fly at level 2 size.
int SolosortieControlClass::GetGeneratedFlightSize(const AircraftMissionClass& r, int sizeClass) {
  const int e2 = m_Formations.GetFormationSize(r.m_Formation, 2), e1 = m_Formations.GetFormationSize(r.m_Formation, 1);
  const int n = Generator().RandomGroupMultiple(sizeClass, e1, e2);
  if (r.m_MissionType == MISSION_STRIKE) return std::min(2 * e1, n);
  if (r.m_MissionType == MISSION_SEAD || r.m_MissionType == MISSION_BALLOON_BUSTING) return e2;
  return n;
}

// Keeps a nation that is already known and otherwise finds one, so a caller that reuses a record
// for another flight sets m_Nation back to -1 first. An exported type takes the nation of its home
// area, any other type its own nation, and the first fitting nation of the side is the last
// resort.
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
  // A negative standard means the nation sets none, and the record keeps its own.
  if (known && known->m_PilotTrainingStandard >= 0) r->m_TrainingStandard = known->m_PilotTrainingStandard;
  // With this flag set, the record keeps the formation and callsign it came with.
  if (!(r->m_Flags & 0x40000)) {
    Generator().SetAircraftMissionFormation(r);
    Generator().AssignAircraftMissionCallsign(r);
  }
}

// Returns the first opposing nation by id that is active at the date, or else the first opposing
// one regardless of date. The result is -1 if the given nation is unknown or has no opponent. Ids
// run from 1 to the count inclusive, and mercenaries are passed over.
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

// ---- parked aircraft -----------------------------------------------------------------------------

int SolosortieControlClass::PickParkedAircraftType(int area, float lowSpan, float highSpan) {
  const TargetAreaClass* a = m_World.GetTargetArea(area);
  JetbodyTypeListClass* types = g_Mission.aircraftTypes;
  if (!a || !types) return -1;
  const DateClass& date = m_Data.m_Header.m_StartDate;
  WeightedChoiceClass choice;
  for (int i = 0; i < types->GetCount(); ++i) {
    AircraftTypeInfo* t = nullptr;
    if (!types->GetType(i, &t) || !t) continue;
    const TypeMissionDataClass& m = t->mission;
    const float span = 2 * t->halfSpan;
    // Both limits are excluded: between 0 and 12, a span of exactly 12 does not fit.
    if (!(span > lowSpan && span < highSpan)) continue;
    if (!(a->m_TypeBits & MissionWorldClass::GetTypeClassMask(m.minBaseSize))) continue;
    if (!m.exportedToEnemy && msnCompareNationSide(m.nationName, a->m_Alignment) != 1) continue;
    const int s = within(date, m.serviceStart, m.serviceEnd) ? serviceWeight(m.availability) : 0;
    const int x = within(date, m.exportStart, m.exportEnd) ? exportWeight(m.exportAvailability) : 0;
    int w;
    // An area without a nation takes whatever its side can field. In an area with one, that
    // nation's types weigh by service and all others by export.
    if (a->m_Nation <= 0)
      w = std::max(msnIsNationAvailable(m.nationName) ? s : 0, x);
    else
      w = m_Nations.FindNationID(m.nationName) == a->m_Nation ? s : x;
    choice.Add(i, w);
  }
  return choice.PickRandom();
}

// Parks at most two flights, one for each parking group of the field, and returns how many were
// added. The second group takes types with spans between the two groups' limits. templ is copied
// for each flight and stays unchanged.
int SolosortieControlClass::ParkAircraftAtAirfield(AirfieldClass* field, const AircraftMissionClass& templ) {
  const TargetAreaClass* area = field ? m_World.GetTargetArea(field->m_AreaIndex) : nullptr;
  if (!area) return 0;
  // The spots of every runway, in file order.
  const AirfieldClass::ParkingSpots parking[2] = {field->GetParking(0), field->GetParking(1)};
  const std::vector<RunwayPointClass> spots[2] = {parking[0].spots, parking[1].spots};
  const int16_t chances[2] = {parking[0].chance, parking[1].chance};
  const float spans[2] = {parking[0].maxSpan, parking[1].maxSpan};
  if (spots[0].empty() && spots[1].empty()) return 0;
  const AircraftMissionClass* player = GetAircraftMission(m_Data.m_PlayerFlight >= 0 ? m_Data.m_PlayerFlight : 0);
  const bool ownArea = player && (field->m_AreaIndex == player->m_HomeArea || field->m_AreaIndex == player->m_TargetArea);
  const int squadrons = field->m_NumSquadrons;
  int added = 0;
  for (int pass = 0; pass < 2; ++pass) {
    // One squadron fills at most 6 spots of the first group and 2 of the second; a field without
    // squadrons gets nothing.
    const int cap = std::min<int>({static_cast<int>(spots[pass].size()), MISSION_UNITS, (pass ? 2 : 6) * squadrons});
    if (cap <= 0) continue;
    const int chance = chances[pass];
    // At the player's home and target areas the group is filled without this roll.
    if (!ownArea && !rndPercentChance(chance)) continue;
    const int type = pass ? PickParkedAircraftType(field->m_AreaIndex, spans[0], spans[1])
                          : PickParkedAircraftType(field->m_AreaIndex, 0, spans[0]);
    if (type < 0) continue;
    const int base = mathRandomInt(100);
    // The record belongs to this function until Append succeeds, so both ways out before that
    // delete it.
    auto* r = new AircraftMissionClass(templ);
    r->m_AircraftType = type;
    r->m_HomeArea = r->m_LandingArea = field->m_AreaIndex;
    r->m_Alignment = area->m_Alignment;
    r->m_Nation = static_cast<int16_t>(area->m_Nation);
    int filled = 0;
    // A chance of 60 with 3 squadrons fills each spot with 60 + 15 - 20 = 55 percent, held between
    // 10 and 90.
    const int fill = std::clamp(chance + 5 * squadrons - 20, 10, 90);
    for (const RunwayPointClass& spot : spots[pass]) {
      if (filled >= cap) break;
      if (!rndPercentChance(fill)) continue;
      // Skipped spots leave no gap: the entries are packed from 0 and filled becomes the flight's
      // size.
      MissionAircraftEntry& e = r->m_Aircraft[filled++];
      e.typeIndex = type;
      e.typeName[0] = 0;
      e.position[0] = area->m_Position.x + spot.x;
      e.position[1] = area->m_Position.y + spot.y;
      e.position[2] = 0;
      e.heading = spot.heading;
      e.flags = r->m_Alignment | g_Mission.flags.air;
      e.groundStart = e.parked = 1;
      e.fuelPercent = r->m_FuelPercent;
      e.ammoPercent = r->m_AmmoPercent;
    }
    if (filled == 0) {
      delete r;
      continue;
    }
    r->m_Size = static_cast<int16_t>(filled);
    if (const char* full = g_Mission.aircraftTypes->GetFullName(type)) strCopy(r->m_Name, full, sizeof r->m_Name);
    // Must come before the texture set and marking, which are looked up by the nation settled
    // here.
    AssignFlightNation(r);
    const int set = msnFindTextureSetForNation(type, r->m_Nation);
    r->m_TextureSet = static_cast<int16_t>(set < 0 ? 0 : set);
    r->m_NationalMarking = static_cast<int16_t>(msnGetNationIdAtMissionDate(r->m_Nation));
    r->m_Squadron = -1;
    r->m_AircraftNumber = static_cast<int16_t>(base);
    for (int k = 0; k < filled; ++k) {
      MissionAircraftEntry& e = r->m_Aircraft[k];
      e.textureSet = r->m_TextureSet;
      e.textureKey[0] = r->m_NationalMarking;
      e.textureKey[1] = -1;
      // Numbers run on from base and wrap at 100: from 98 they go 98, 99, 0, 1.
      e.textureKey[2] = static_cast<int16_t>((k + base) % 100);
      e.textureKey[3] = 0;
    }
    if (!m_Data.m_Flights.Append(r)) {
      shellPrintf("...error appending new aircraft mission!, list size %d", m_Data.m_Flights.GetCount());
      delete r;
      continue;
    }
    field->m_StatusEntries[pass] = m_Data.m_Flights.GetCount() - 1;
    ++added;
  }
  return added;
}

// Fills the player's home first, then the target's field, then the others by chance. It reads the
// player's flight and the late-enemy mark, so the flights must have been generated before.
void SolosortieControlClass::PopulateAirfields() {
  const AircraftMissionClass* p = GetAircraftMission(m_Data.m_PlayerFlight >= 0 ? m_Data.m_PlayerFlight : 0);
  if (!p) return;
  const int home = p->m_HomeArea, target = p->m_TargetArea, type = p->m_MissionType;
  AircraftMissionClass r = FreshRecord();
  r.m_MissionType = MISSION_SCRIPTED;
  r.m_Flags |= FLIGHT_START_ON_GROUND | FLIGHT_PARKED;
  auto fieldOf = [this](int area) {
    TargetAreaClass* a = m_World.GetTargetArea(area);
    return a ? a->m_Airfield : nullptr;
  };
  // Where the late enemy comes from, the parked aircraft are always there to be seen.
  auto park = [&](AirfieldClass* field, bool always) {
    // The one template serves every field, so the flag has to be cleared as well as set.
    if (always)
      r.m_Flags |= FLIGHT_ALWAYS_CREATED;
    else
      r.m_Flags &= ~FLIGHT_ALWAYS_CREATED;
    return ParkAircraftAtAirfield(field, r);
  };
  AirfieldClass* homeField = fieldOf(home);
  if (homeField) park(homeField, m_LateEnemy && (type == MISSION_INTERCEPT || type == MISSION_CAP));
  // When the player defends his own base, target and home are the same and the field is not filled
  // twice.
  AirfieldClass* targetField = target != home ? fieldOf(target) : nullptr;
  const TargetAreaClass* targetArea = m_World.GetTargetArea(target);
  if (targetField && targetArea && targetArea->m_Active) {
    const bool attack = type == MISSION_SWEEP || type == MISSION_ESCORT || type == MISSION_STRIKE || type == MISSION_SEAD ||
                        type == MISSION_ARMED_RECON || type == MISSION_RECON || type == MISSION_PRECISION_STRIKE;
    park(targetField, m_LateEnemy && attack);
  }
  // The others by their distance from the line of the player's route, nearest first; equal
  // distances keep the list's order.
  const TargetAreaClass* homeArea = m_World.GetTargetArea(home);
  if (!homeArea || !targetArea) return;
  const Position2Class d{targetArea->m_Position.x - homeArea->m_Position.x, targetArea->m_Position.y - homeArea->m_Position.y};
  std::vector<std::pair<double, AirfieldClass*>> others;
  for (int f = 0; f < m_World.GetAirfieldCount(); ++f) {
    AirfieldClass* field = m_World.GetAirfield(f);
    const TargetAreaClass* a = field ? m_World.GetTargetArea(field->m_AreaIndex) : nullptr;
    if (!a || !a->m_Active || field == homeField || field == targetField) continue;
    const Position2Class q{a->m_Position.x - homeArea->m_Position.x, a->m_Position.y - homeArea->m_Position.y};
    others.emplace_back(d.LineDistance(q), field);
  }
  std::stable_sort(others.begin(), others.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  const double near = m_Settings.distance.nearPrimaryDist;
  int parked = 0;
  for (const auto& [distance, field] : others) {
    // Even odds until more than 3 flights are parked at these other fields; home and target do not
    // count. With 5 parked, a near field has 50 - 10 = 40 percent. Up to twice the distance, 12
    // flights in the list leave 25 - 12 - 5 = 8, and farther out nothing.
    int chance = 50;
    if (parked > 3)
      chance = distance <= near ? 50 - 2 * parked : distance <= 2 * near ? 25 - m_Data.m_Flights.GetCount() - parked : 0;
    if (rndPercentChance(chance)) parked += park(field, false);
  }
}
