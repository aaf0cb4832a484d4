// The player's mission of the day when the day's tasking gave the squadron none: a preferred
// type, suppression, then the situation's candidates, with reconnaissance as the last resort.
#include <algorithm>
#include <cmath>

#include "AirUnit.h"
#include "CampaignEngine.h"
#include "CampaignForce.h"
#include "GenerationMath.h"
#include "MissionGlobals.h"
#include "MissionWords.h"
#include "PercentChance.h"
#include "Roster.h"
#include "StrategicNode.h"
#include "interfaces/aircraft.h"
#include "interfaces/groundunit.h"

namespace {

// Every kind of area a mission may go to, and the same with the air defences left out of the
// targets a strike picks from.
constexpr int kAnyArea = 0xFFF00FF;
// This is kAnyArea without the bits 0xE0.
constexpr int kStrikeArea = 0xFFF001F;

// The table of target areas by the player's mission type.
struct TargetAreaRule {
  int mask;
  int side;  // 0 opposing, 1 own, 2 both, -1 none
  // The first is the percent chance of trying a front line area before the search around the
  // squadron; 0 skips that step. The second is the side relation the front line node must have to
  // the player's force, with -1 for either, and has no effect when the chance is 0.
  int frontChance, relation;
  // Any value but 0 sends the choice down the route branch, where the objective area and the front
  // line play no part.
  int route;  // 0 area, 1 sea, 2 road
};

TargetAreaRule ruleFor(int type) {
  switch (type) {
    case MISSION_SWEEP: return {0x0F, 0, 60, 0, 0};
    case MISSION_CAP: return {0xFF100F, 1, 75, 1, 0};
    case MISSION_INTERCEPT: return {kAnyArea, 1, 50, 1, 0};
    case MISSION_ESCORT:
    case MISSION_RECON: return {kAnyArea, 0, 50, 0, 0};
    case MISSION_STRIKE: return {0xFFF021F, 0, 50, 0, 0};
    case MISSION_CAS:
    case MISSION_FAC: return {kAnyArea, 2, 100, -1, 0};
    case MISSION_SEAD: return {0xF0, 0, 0, 1, 0};
    case MISSION_ARMED_RECON: return {kAnyArea, 0, 0, 1, 2};
    case MISSION_ANTI_SHIP:
    case MISSION_ANTI_SUB: return {kAnyArea, 0, 0, 1, 1};
    case MISSION_AIR_ASSAULT: return {0x0F, 0, 0, 1, 0};
    case MISSION_BALLOON_BUSTING: return {0x100, 0, 0, 1, 0};
    case MISSION_BALLOON_DEFENSE: return {0x100, 1, 0, 1, 0};
    case MISSION_TRANSPORT:
    case MISSION_TRANSFER:
    case MISSION_TRAINING: return {0x0F, 1, 0, 1, 0};
    case MISSION_SCRIPTED: return {kAnyArea, -1, 0, 1, 0};
    // Types beyond the last one listed search without a side; other types not listed look at the
    // opposing side.
    default: return type > MISSION_BALLOON_DEFENSE ? TargetAreaRule{kAnyArea, -1, 0, 1, 0} : TargetAreaRule{kAnyArea, 0, 0, 1, 0};
  }
}

}  // namespace

// The radius around the player's objective, from metres to rounded kilometres: 35400 becomes 35.
// It is at least 1 because _ChooseFrontLineArea divides by it.
int CampaignEngineClass::NearPrimaryKm() const {
  return std::max(1, static_cast<int>(std::lround(m_Settings.distance.nearPrimaryDist / 1000.0)));
}

// Draws a front line node at random and leaves its area in m_TaskingArea, or -1 when no node
// qualifies. With an objective area, nodes nearer to it weigh more and nodes at or beyond
// NearPrimaryKm drop out.
int CampaignEngineClass::_ChooseFrontLineArea(CampaignForceClass* force, int relation) {
  m_TaskingArea = -1;
  if (!force) return 0;
  const int d = NearPrimaryKm();
  const TargetAreaClass* objective = m_World.GetTargetArea(m_PlayerObjectiveArea);
  WeightedChoiceClass choice;
  for (int n = 0; n < GetNodeCount(); ++n) {
    const StrategicNodeClass* node = GetNode(n);
    if (!node->IsFrontLineNode()) continue;
    if (relation != -1 && msnCompareSides(node->GetSide(), force->GetSide()) != relation) continue;
    const TargetAreaClass* area = m_World.GetTargetArea(node->GetArea());
    if (!area) continue;
    if (!objective) {
      choice.Add(n, 100);
      continue;
    }
    const double km = std::hypot(area->m_Position.x - objective->m_Position.x, area->m_Position.y - objective->m_Position.y) / 1000.0;
    // The weight falls in a straight line with distance: with a radius of 50 km, a node at 10 km
    // weighs 80 and one at 40 km weighs 20. The floor of 1 keeps a node just inside the radius in
    // the draw.
    if (km < d) choice.Add(n, std::max(1, static_cast<int>((d - km) * 100 / d)));
  }
  const int drawn = choice.PickRandom();
  if (drawn >= 0) m_TaskingArea = GetNode(drawn)->GetArea();
  return m_TaskingArea >= 0;
}

// Tries up to four searches and stops at the first that gives an area: around the objective with
// detection 1, then 0, and after that around the squadron's own location in the same order.
int CampaignEngineClass::_ChooseReconArea(CampaignForceClass* force) {
  m_TaskingArea = -1;
  if (!force || !m_PlayerUnit) return 0;
  const int mask = static_cast<int>(force->GetPhaseTargets(0, 1));
  const int opposing = msnGetOpposingSide(force->GetSide());
  if (m_PlayerObjectiveArea >= 0)
    for (int detection : {1, 0})
      if (m_TaskingArea < 0)
        m_TaskingArea = m_World.PickOtherTargetAreaWithTargets(mask, detection, opposing, m_PlayerObjectiveArea, NearPrimaryKm(), 0);
  const AircraftTypeInfo* t = m_PlayerUnit->TypeInfo();
  // Without type data both radii are 0; the searches from the squadron's location still run with
  // them.
  const int nearKm = t ? t->mission.normalMissionRadius : 0, maxKm = t ? t->mission.maxMissionRadius : 0;
  for (int detection : {1, 0})
    if (m_TaskingArea < 0)
      m_TaskingArea = m_World.PickTargetAreaWithTargets(mask, detection, opposing, m_PlayerUnit->m_Location, nearKm, maxKm, 0);
  return m_TaskingArea >= 0;
}

// Searches around the squadron's location within its aircraft type's mission radii. Returns -1
// without a player unit or type data, and leaves m_TaskingArea for the caller to set.
int CampaignEngineClass::PickAreaAroundPlayer(int mask, int side, int minKm, int factor) {
  const AircraftTypeInfo* t = m_PlayerUnit ? m_PlayerUnit->TypeInfo() : nullptr;
  if (!t) return -1;
  return m_World.PickTargetAreaAround(mask, side, m_PlayerUnit->m_Location, minKm, t->mission.normalMissionRadius,
                                      t->mission.maxMissionRadius, factor, 1, 1, 0, 0);
}

// Finds an area for the type by the rule table and leaves it in m_TaskingArea; returns 1 when
// there is one. Route missions have a search of their own. The others try the neighbourhood of the
// objective, then perhaps the front line, then the surroundings of the squadron. firstTry sets
// stricter terms, which the last pass of _TaskPlayerDay drops.
int CampaignEngineClass::_ChoosePlayerTargetArea(int type, int firstTry) {
  CampaignAirUnitClass* player = m_PlayerUnit;
  if (!player) return 0;
  const TargetAreaRule rule = ruleFor(type);
  const int own = player->GetSide(), opposing = msnGetOpposingSide(own);
  // Sides combine as bits, so a rule for both sides passes own | opposing; a rule with side -1
  // passes 0.
  const int side = rule.side == 0 ? opposing : rule.side == 1 ? own : rule.side == 2 ? (own | opposing) : 0;
  m_TaskingArea = -1;
  if (rule.route) {
    const AircraftTypeInfo* t = player->TypeInfo();
    if (!t) return 0;
    m_TaskingArea = m_World.PickTargetArea(rule.mask, side, own, t->mission.normalMissionRadius, t->mission.maxMissionRadius,
                                           rule.route, 0);
    const TargetAreaClass* a = m_World.GetTargetArea(m_TaskingArea);
    // On a first try a route area whose supply counter is 0 is refused. A later try takes it.
    if (!a || (firstTry && a->m_SupplyCounter == 0)) m_TaskingArea = -1;
    return m_TaskingArea >= 0;
  }
  if (m_PlayerObjectiveArea >= 0) {
    m_TaskingArea = m_World.FindNearestTargetAreaToArea(rule.mask, side, m_PlayerObjectiveArea, NearPrimaryKm());
    if (m_TaskingArea >= 0) return 1;
  }
  if (rule.frontChance && rndPercentChance(rule.frontChance) && _ChooseFrontLineArea(GetForce(player->GetForceIndex()), rule.relation)) {
    const TargetAreaClass* a = m_World.GetTargetArea(m_TaskingArea);
    // The front line area is kept on a first try with a nonzero supply counter. Otherwise the
    // search below overwrites m_TaskingArea.
    if (firstTry && a && a->m_SupplyCounter != 0) return 1;
  }
  // A patrol may stay right at its own base; the other types must go at least the minimum mission
  // distance.
  const int minKm = type == MISSION_CAP ? 0 : static_cast<int>(m_Settings.distance.minimumMissionDist / 1000);
  m_TaskingArea = PickAreaAroundPlayer(rule.mask, side, minKm, firstTry ? 25 : 0);
  return m_TaskingArea >= 0;
}

// Asks first for a target with a state of at least 1 and falls back to one in any state, so a
// negative result means that neither search found a target in the area.
int CampaignEngineClass::PickTargetOfTypes(int area, int mask) const {
  const int detected = m_World.PickTargetInAreaMinState(area, mask, 0, 1);
  return detected >= 0 ? detected : m_World.PickTargetInArea(area, mask, 0);
}

int CampaignEngineClass::IsAirDefenseTarget(int target) const {
  const TargetClass* t = m_World.GetTarget(target);
  return t && t->m_Type && (t->m_Type->m_TypeBit & TARGET_AIR_DEFENSES) ? 1 : 0;
}

// Prepares what the player's mission needs in m_TaskingArea, and tasks the hostile or friendly
// flight or ground group it is about. The result is handed to _TaskPlayerMission as the target,
// and what it refers to depends on the type: a flight for an intercept or escort, a target for a
// strike, an area for reconnaissance. -1 means the type cannot be flown there. Flights already
// added stay when a later step fails, so call it once the type and area are settled.
int CampaignEngineClass::_TaskPlayerOpposition(int type) {
  CampaignAirUnitClass* player = m_PlayerUnit;
  CampaignForceClass* own = player ? GetForce(player->GetForceIndex()) : nullptr;
  CampaignForceClass* hostile = own ? _FindHostileForceOf(own) : nullptr;
  // The sweep and patrol cases aim the hostile flight at the player's, which is added after it.
  // The number holds as long as exactly one flight is added in between.
  const int next = m_Data.m_Flights.GetCount() + 1;  // the player's flight to come
  auto size = [&](int n) { return Generator().RandomGroupMultiple(n, 4, 2); };
  switch (type) {
    case MISSION_SWEEP: {
      int n = size(2);
      // Without an attacking force the hostile patrol is nearly always halved, from 4 to 2 for
      // instance, but has at least one aircraft.
      if (!GetAttacker() && mathRandomInt(50) != 0) n = std::max(1, n / 2);
      return _TaskAirMission(hostile, MISSION_CAP, next, n, -1);
    }
    case MISSION_CAP: return _TaskAirMission(hostile, MISSION_SWEEP, next, size(2), -1);
    case MISSION_INTERCEPT: {
      if (!hostile) return -1;
      const int target = PickTargetOfTypes(m_TaskingArea, static_cast<int>(hostile->GetAirOffensiveTargets(0)));
      if (target < 0) return -1;
      // The hostile attack is tasked here and its flight is returned, so the player has something
      // to intercept. Against an air defence it goes as SEAD, otherwise as a strike.
      return _TaskAirMission(hostile, IsAirDefenseTarget(target) ? MISSION_SEAD : MISSION_STRIKE, target, size(1), -1);
    }
    case MISSION_ESCORT: {
      if (!own || !hostile) return -1;
      int target = PickTargetOfTypes(m_TaskingArea, static_cast<int>(own->GetAirOffensiveTargets(0)));
      // The second set of offensive targets is tried when the first has none in the area.
      if (target < 0) target = PickTargetOfTypes(m_TaskingArea, static_cast<int>(own->GetAirOffensiveTargets(1)));
      if (target < 0) return -1;
      const int n = size(1);
      const int strike = _TaskAirMission(own, IsAirDefenseTarget(target) ? MISSION_SEAD : MISSION_STRIKE, target, n,
                                         player->GetNationId());
      // The friendly attack must exist first, because the hostile interceptors are aimed at it.
      // Its flight is returned as the one to escort.
      if (strike < 0 || _TaskAirMission(hostile, MISSION_INTERCEPT, strike, n, -1) < 0) return -1;
      return strike;
    }
    case MISSION_STRIKE: return own ? PickTargetOfTypes(m_TaskingArea, static_cast<int>(own->GetAirOffensiveTargets(0))) : -1;
    case MISSION_SEAD: return m_World.GetAirDefenseCount(m_TaskingArea);
    case MISSION_RECON: return m_TaskingArea;
    case MISSION_BALLOON_BUSTING: return 1;
    case MISSION_BALLOON_DEFENSE: {
      const int balloon = m_World.PickTargetInArea(m_TaskingArea, TARGET_BALLOON, 0);
      return balloon >= 0 ? _TaskAirMission(hostile, MISSION_BALLOON_BUSTING, balloon, size(1), -1) : -1;
    }
    case MISSION_ARMED_RECON: return hostile ? _TaskRouteGroup(hostile, 0) : -1;
    case MISSION_ANTI_SHIP: return hostile ? _TaskRouteGroup(hostile, 1) : -1;
    default: return -1;
  }
}

// Puts a hostile convoy of ships or trucks on a route in m_TaskingArea and returns the result of
// AddGroundMission. Returns -1 without a force, an area or a suitable ground type.
int CampaignEngineClass::_TaskRouteGroup(CampaignForceClass* force, int ships) {
  if (!force || m_TaskingArea < 0) return -1;
  const int nation = force->GetNationId();
  GroundMissionClass g = NewGroundGroup("");
  g.m_Nation = static_cast<int16_t>(nation);
  g.m_Alignment = force->GetSide();
  g.m_GroupValue = g.m_Unused = -1;
  int size = 1;
  if (ships) {
    g.m_GroundType = Generator().SelectLandunitType(LANDUNIT_CARGO_SHIP, 0, nation, 1);
    LandunitTypeClass* type = nullptr;
    // A ship type that cannot be looked up leaves the size at 1.
    if (g_Mission.groundTypes && g_Mission.groundTypes->GetType(g.m_GroundType, &type) && type)
      size = type->mission.formationSizeBase + mathRandomInt(type->mission.formationSizeVariation);
  } else {
    g.m_GroundType = Generator().SelectLandunitType(LANDUNIT_TRANSPORT, 0, nation, 1);
    size = m_Settings.truckConvoyBaseSize + mathRandomInt(m_Settings.truckConvoySizeVariation);
  }
  if (g.m_GroundType < 0) return -1;
  // Held to MISSION_UNITS before it is narrowed to the group's 16-bit field.
  g.m_Size = static_cast<int16_t>(std::clamp(size, 1, MISSION_UNITS));
  return Generator().AddGroundMission(g, m_TaskingArea, ships ? ROUTE_SHIPPING : ROUTE_TRUCK, 0);
}

// The number of aircraft in the player's flight: elements by mission type, turned into aircraft by
// RandomGroupMultiple, and never more than the squadron can put up.
int CampaignEngineClass::_PlayerFlightSize(int type) {
  const CampaignAirUnitClass* p = m_PlayerUnit;
  if (!p) return 2;
  // The aircraft available, at least 2: strength 12 at supply 50 gives 6.
  const int l = std::max(2, p->m_Strength * p->m_Supply / 100);
  int e = 0;
  switch (type) {
    case MISSION_SWEEP:
    case MISSION_CAP:
    case MISSION_ESCORT:
      e = Generator().FormationElementCount(l, 4);
      // Fighter missions use at most two elements while a force is attacking; with no attacker
      // they go up one element short, if there is more than one.
      if (GetAttacker()) e = std::min(e, 2);
      else if (e > 1) --e;
      break;
    case MISSION_STRIKE:
      e = 1;
      // One element, one more on the surprise day and one more by a chance equal to the supply, so
      // 1 to 3. Without an attacker it stays at 1.
      if (GetAttacker()) e += (m_SurpriseDay ? 1 : 0) + rndPercentChance(p->m_Supply);
      break;
    case MISSION_TRAINING: return 1;
    default: return std::min(l, 2);
  }
  return std::clamp(Generator().RandomGroupMultiple(e, 4, 2), 1, l);
}

// Checks a type in three steps: can the squadron fly it, is there an area, is there something to
// meet. The order matters because the last step adds flights to the day. With areaSet the area
// already in m_TaskingArea is used. The caller must have made sure of m_PlayerUnit.
int CampaignEngineClass::TryPlayerType(int type, int withChance, int firstTry, int areaSet) {
  CampaignAirUnitClass* player = m_PlayerUnit;
  if (!player->CanFlyMission(type, withChance)) return -1;
  if (!areaSet && !_ChoosePlayerTargetArea(type, firstTry)) return -1;
  return _TaskPlayerOpposition(type);
}

// A strike looks for its area with the narrower kStrikeArea mask, in the same sequence as
// _ChoosePlayerTargetArea: objective, front line at 50 percent, surroundings. type is written
// solely when the strike turns into a SEAD, so the caller sets it beforehand. m_PlayerUnit must
// exist.
int CampaignEngineClass::TryPlayerStrike(int withChance, int firstTry, int* type) {
  CampaignAirUnitClass* player = m_PlayerUnit;
  if (!player->CanFlyMission(MISSION_STRIKE, withChance)) return -1;
  const int opposing = msnGetOpposingSide(player->GetSide());
  m_TaskingArea = m_PlayerObjectiveArea >= 0
                      ? m_World.FindNearestTargetAreaToArea(kStrikeArea, opposing, m_PlayerObjectiveArea, NearPrimaryKm())
                      : -1;
  if (m_TaskingArea < 0 && rndPercentChance(50) && _ChooseFrontLineArea(GetForce(player->GetForceIndex()), 0)) {
    const TargetAreaClass* a = m_World.GetTargetArea(m_TaskingArea);
    // The area is dropped here so that the search below runs.
    if (!firstTry || !a || a->m_SupplyCounter == 0) m_TaskingArea = -1;
  }
  if (m_TaskingArea < 0)
    m_TaskingArea = PickAreaAroundPlayer(kStrikeArea, opposing, static_cast<int>(m_Settings.distance.minimumMissionDist / 1000),
                                         firstTry ? 25 : 0);
  if (m_TaskingArea < 0) return -1;
  const int target = _TaskPlayerOpposition(MISSION_STRIKE);
  // A strike at an air defence is a SEAD when the squadron flies them at all.
  if (target >= 0 && IsAirDefenseTarget(target) && player->CanFlyMission(MISSION_SEAD, 0)) *type = MISSION_SEAD;
  return target;
}

// Settles the player's mission in stages, each running when the one before gave no flight: a
// preferred type, SEAD against a strong air defence, three candidates from the situation, and
// reconnaissance. Once the flight exists, the friendly and hostile flights around it are added,
// since they need its number.
void CampaignEngineClass::_TaskPlayerDay() {
  CampaignAirUnitClass* player = m_PlayerUnit;
  CampaignForceClass* own = player ? GetForce(player->GetForceIndex()) : nullptr;
  if (!player || !own) return;
  CampaignForceClass* hostile = _FindHostileForceOf(own);
  const int last = m_PlayerMissionType;
  int type = -1, flight = -1;
  // 1. A preferred type, other than last turn's.
  if (!m_SurpriseDay) {
    int drawn = -1;
    // Up to five draws to get a type other than last turn's. All five may repeat it, which is why
    // the next test compares again.
    for (int i = 0; i < 5 && (drawn = player->PickMissionType()) == last; ++i) {
    }
    if (drawn >= 0 && drawn != last && player->CanFlyMission(drawn, 1)) {
      bool area = false;
      // With an objective, an anti-ship mission goes there or not at all: without a sea route in
      // that area the preferred type is given up.
      if (drawn == MISSION_ANTI_SHIP && m_PlayerObjectiveArea >= 0) {
        if (m_World.HasRoute(1, m_PlayerObjectiveArea)) {
          m_TaskingArea = m_PlayerObjectiveArea;
          area = true;
        }
      } else {
        area = _ChoosePlayerTargetArea(drawn, 1) != 0;
      }
      const int target = area ? _TaskPlayerOpposition(drawn) : -1;
      if (target != -1) flight = _TaskPlayerMission(own, drawn, target, _PlayerFlightSize(drawn), 0, -1);
      // The type is recorded once the flight exists; a failure leaves flight negative and the next
      // stage takes over.
      if (flight >= 0) type = drawn;
    }
  }
  // 2. Suppression of a strong air defence.
  if (flight < 0 && last != MISSION_SEAD && hostile && hostile->m_AirDefenseLevel > 2 && player->CanFlyMission(MISSION_SEAD, 1) &&
      _ChoosePlayerTargetArea(MISSION_SEAD, 1)) {
    flight = _TaskPlayerMission(own, MISSION_SEAD, m_World.GetAirDefenseCount(m_TaskingArea), _PlayerFlightSize(MISSION_SEAD), 0, -1);
    if (flight >= 0) type = MISSION_SEAD;
  }
  if (flight < 0) {
    // 3. The situation's three candidates, last turn's type tried last.
    m_TaskingArea = -1;
    CampaignForceClass* attacker = GetAttacker();
    int c[3];
    // The candidates depend on who attacks: the player's side, the other side or nobody. On the
    // surprise day an attacking player starts with a strike instead of a sweep.
    if (attacker && msnCompareSides(attacker->GetSide(), player->GetSide()) == 1) {
      c[0] = m_SurpriseDay ? MISSION_STRIKE : MISSION_SWEEP;
      c[1] = m_SurpriseDay ? MISSION_SEAD : MISSION_STRIKE;
      c[2] = MISSION_ESCORT;
    } else if (attacker) {
      c[0] = MISSION_CAP, c[1] = MISSION_INTERCEPT, c[2] = MISSION_RECON;
      // A surprised defender has intercepts for all three candidates, with the squadron's own
      // location set as the area of the first.
      if (m_SurpriseDay) {
        c[0] = c[1] = c[2] = MISSION_INTERCEPT;
        m_TaskingArea = player->m_Location;
      }
    } else {
      const bool sweepFirst = rndPercentChance(50) != 0;
      c[0] = sweepFirst ? MISSION_SWEEP : MISSION_CAP;
      c[1] = sweepFirst ? MISSION_CAP : MISSION_SWEEP;
      c[2] = MISSION_RECON;
    }
    // Last turn's type moves to the end so the missions vary. With sweep, patrol and
    // reconnaissance as candidates and a patrol last turn, the order is sweep, reconnaissance,
    // patrol. A type already third needs no move.
    int order[3] = {c[0], c[1], c[2]};
    if (last == c[0]) order[0] = c[1], order[1] = c[2], order[2] = last;
    else if (last == c[1]) order[0] = c[0], order[1] = c[2], order[2] = last;
    // 4. Three passes, each less demanding.
    int target = -1;
    for (int pass = 0; pass < 3 && type < 0; ++pass) {
      // Pass 0 asks CanFlyMission with its chance and uses the strict area terms, pass 1 drops the
      // chance, and pass 2 drops the strict terms as well.
      const int withChance = pass == 0, firstTry = pass < 2;
      // -1 is the failure value, so the comparison is with -1 and a target of 0 counts as found. A
      // strike is tried ahead of the last candidate in each pass, whether or not it is among the
      // three.
      if ((target = TryPlayerType(order[0], withChance, firstTry, m_TaskingArea >= 0)) != -1) type = order[0];
      else if ((target = TryPlayerType(order[1], withChance, firstTry, 0)) != -1) type = order[1];
      else if (int strike = MISSION_STRIKE; (target = TryPlayerStrike(withChance, firstTry, &strike)) != -1) type = strike;
      else if ((target = TryPlayerType(order[2], withChance, firstTry, 0)) != -1) type = order[2];
    }
    if (type < 0) {
      // The reconnaissance fallback.
      const int opposing = msnGetOpposingSide(player->GetSide());
      int area = m_PlayerObjectiveArea >= 0
                     ? m_World.FindNearestTargetAreaToArea(kAnyArea, opposing, m_PlayerObjectiveArea, NearPrimaryKm())
                     : -1;
      if (area < 0) area = PickAreaAroundPlayer(kAnyArea, opposing, static_cast<int>(m_Settings.distance.minimumMissionDist / 1000), 0);
      if (area >= 0) {
        type = MISSION_RECON;
        target = m_TaskingArea = area;
      } else {
        // No area at all: the last candidate is still tasked, without target or area.
        type = order[2];
        target = m_TaskingArea = -1;
      }
    }
    flight = _TaskPlayerMission(own, type, target, _PlayerFlightSize(type), 0, -1);
    if (flight < 0) return;
  }
  // 5. The support of the player's flight.
  AircraftMissionClass* e = GetAircraftMission(flight);
  if (!e) return;
  const int g = player->GetNationId();
  // An intercept over the squadron's own base on the surprise day starts as a scramble.
  if (m_SurpriseDay && type == MISSION_INTERCEPT && m_TaskingArea == player->m_Location) e->m_MissionSubType = SUBTYPE_SCRAMBLE;
  // Sweep, patrol and intercept got their counterpart in _TaskPlayerOpposition and add nothing
  // here.
  switch (type) {
    case MISSION_ESCORT: _TaskAirMission(own, MISSION_SEAD, m_World.GetAirDefenseCount(m_TaskingArea), 2, g); break;
    case MISSION_STRIKE:
    case MISSION_ANTI_SHIP:
      _TaskAirMission(own, MISSION_SEAD, m_World.GetAirDefenseCount(m_TaskingArea), 2, g);
      // The friendly escort goes up only when the hostile interceptors were really tasked. The
      // surprise day has neither.
      if (!m_SurpriseDay && _TaskAirMission(hostile, MISSION_INTERCEPT, flight, 4, -1) >= 0)
        _TaskAirMission(own, MISSION_ESCORT, flight, 4, g);
      break;
    case MISSION_CAS:
    case MISSION_SEAD:
    case MISSION_ARMED_RECON:
    case MISSION_RECON:
      // These missions may meet a hostile patrol aimed at the player's flight, except on the
      // surprise day.
      if (!m_SurpriseDay) _OfferMission(hostile, MISSION_CAP, flight, 2, 1, 1, -1);
      break;
    case MISSION_BALLOON_BUSTING:
      if (!m_SurpriseDay) _OfferMission(hostile, MISSION_BALLOON_DEFENSE, flight, 2, 1, 1, -1);
      break;
    default: break;
  }
}
