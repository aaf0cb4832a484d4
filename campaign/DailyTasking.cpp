// The day's flights: every request goes to a squadron the force picks, most are offered to the
// player's squadron first so that the player's mission is usually one the day needs.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "AirUnit.h"
#include "CampaignEngine.h"
#include "CampaignForce.h"
#include "CarrierUnit.h"
#include "GenerationMath.h"
#include "GroundUnit.h"
#include "MissionGlobals.h"
#include "Nations.h"
#include "MissionWords.h"
#include "PercentChance.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/aircraft.h"
#include "interfaces/groundunit.h"
#include "interfaces/missiondata.h"

namespace {
constexpr double kPi = 3.141592653589793;
}  // namespace

// Null on a day without an attacker: _TaskDay then does nothing, and _TaskAreaReaction adds its
// sweeps.
CampaignForceClass* CampaignEngineClass::GetAttacker() const { return m_Attacker; }

// Has to run before a new day is tasked. _TaskDay sets the surprise flag under a condition and the
// strike passes fill the player's objective area just while it is negative, so values left from
// the day before would carry over.
void CampaignEngineClass::_ClearTasking() {
  m_TaskingArea = -1;
  m_TaskingMask = 0;
  m_PlayerObjectiveArea = -1;
  m_PhaseStrike = 0;
  m_ReactionMarks[0] = m_ReactionMarks[1] = m_ReactionMarks[2] = -1;
  m_SurpriseDay = 0;
}

// Built anew for each squadron choice, so the choice sees the flights appended just before it. The
// pointers are borrowed from the day's list.
std::vector<const AircraftMissionClass*> CampaignEngineClass::DayFlights() {
  std::vector<const AircraftMissionClass*> flights;
  for (int n = 0; n < m_Data.m_Flights.GetCount(); ++n) flights.push_back(GetAircraftMission(n));
  return flights;
}

// Takes its area from m_TaskingArea, so a caller must have chosen the area before asking for a
// flight.
AircraftMissionClass CampaignEngineClass::NewFlight(int type, int target, int size, int nation) {
  AircraftMissionClass f;
  InitAircraftMission(&f);
  f.m_Objective = target;
  f.m_MissionType = static_cast<int16_t>(type);
  f.m_TargetArea = m_TaskingArea;
  // The index is the list's present length. It matches the flight's place just as long as nothing
  // else is appended before this flight is; a flight dropped before the append leaves its index to
  // the next one.
  f.m_StatusIndex = static_cast<int16_t>(m_Data.m_Flights.GetCount());
  f.m_Size = static_cast<int16_t>(size);
  f.m_Nation = static_cast<int16_t>(nation);
  return f;
}

// Called when the flight already has its aircraft. Sizing comes before the altitude band because
// it can change m_Size, and the band is chosen from the elements of that final size.
void CampaignEngineClass::FinishTaskedFlight(AircraftMissionClass* f) {
  Generator().SetDefaultAircraftMissionSupplies(f);
  _SizeFlightByFormation(f);
  // The band is chosen for the flight's elements, not its aircraft.
  const int16_t size = f->m_Size;
  f->m_Size = static_cast<int16_t>(Generator().FormationElementCount(size, 4));
  Generator().ChooseAltitudeBand(f);
  // The element count was lent to the band choice; the aircraft count must be back before the
  // flight is copied into the list.
  f->m_Size = size;
  if (m_SurpriseDay) f->m_AltitudeBand = 1;  // Low
}

// The list keeps a heap copy, so later changes to the caller's flight don't reach it; they have to
// go through GetAircraftMission. A refused copy is deleted here. The result is the flight's index,
// or -1, and other flights use that index as their objective.
int CampaignEngineClass::AppendFlight(const AircraftMissionClass& f, const char* who) {
  auto* copy = new AircraftMissionClass(f);
  if (!m_Data.m_Flights.Append(copy)) {
    delete copy;
    shellPrintf("CampaignEngineClass::%s ...error appending new aircraft mission!", who);
    return -1;
  }
  return f.m_StatusIndex;
}

// Gives -1, with nothing appended, when no squadron of the force can be chosen.
int CampaignEngineClass::_TaskAirMission(CampaignForceClass* force, int type, int target, int size, int nation) {
  if (!force) return -1;
  AircraftMissionClass f = NewFlight(type, target, size, nation);
  // Surprise touches the side that does not attack. It is passed on to the squadron choice, and it
  // turns an interception into a scramble.
  const int surprised = m_SurpriseDay && force != GetAttacker();
  if (!force->ChooseAirUnitForMission(&f, DayFlights(), surprised)) return -1;
  if (surprised && type == MISSION_INTERCEPT) f.m_MissionSubType = SUBTYPE_SCRAMBLE;
  FinishTaskedFlight(&f);
  if (force->GetRulesOfEngagement()) f.m_Flags |= FLIGHT_ROE;
  return AppendFlight(f, "_TaskAirMission");
}

int CampaignEngineClass::_TaskPlayerMission(CampaignForceClass* force, int type, int target, int size, int withChance,
                                            int nation) {
  CampaignAirUnitClass* player = m_PlayerUnit;
  if (!force || !player) return -1;
  AircraftMissionClass f = NewFlight(type, target, size, nation);
  const int surprised = m_SurpriseDay && force != GetAttacker();
  if (withChance) {
    const int hour = m_CampaignTime.m_Hour;
    // The squadron's weight for this flight is used as a percentage: a weight of 30 lets the
    // player have it about three times in ten. A failed draw returns -1, and the callers then turn
    // to another squadron.
    if (!rndPercentChance(player->GetMissionWeight(f, &hour, DayFlights(), surprised))) return -1;
  }
  // Stricter than for other squadrons: the player scrambles just when the area under attack is his
  // own base.
  if (surprised && type == MISSION_INTERCEPT && m_TaskingArea == player->m_Location) f.m_MissionSubType = SUBTYPE_SCRAMBLE;
  player->AssignToMission(&f);
  // The caller's target is replaced by the area's air defence count, the same value that
  // _TaskStrikePackage passes for its separate suppression flight.
  if (type == MISSION_SEAD) {
    f.m_Objective = m_World.GetAirDefenseCount(m_TaskingArea);
    if (m_World.HasAirDefenseTargets(m_TaskingArea)) f.m_Flags |= FLIGHT_AREA_AIR_DEFENSES;
  }
  FinishTaskedFlight(&f);
  // A carrier's deck takes four at a time.
  if (player->m_CarrierBased) f.m_Size = std::min<int16_t>(f.m_Size, 4);
  // Appended after the deck limit is applied, since the list stores a copy of the flight as it is
  // now.
  const int index = AppendFlight(f, "_TaskPlayerMission");
  // The carrier sails when its first flight is tasked. Its m_Mission is set as the group is
  // filled, so the test below zero keeps a second group from being made for the same ship.
  if (index >= 0 && player->m_CarrierBased)
    if (CampaignCarrierUnitClass* carrier = player->GetCarrier(); carrier && carrier->m_Mission < 0)
      _TaskCarrierMission(carrier, 1);
  return index;
}

// Holds the player to one flight: once his squadron has a mission index, further requests go
// elsewhere. Sides are compared, not forces, so he can also fly for an allied force.
int CampaignEngineClass::PlayerMayTake(const CampaignForceClass* force, int type, int withChance) {
  const CampaignAirUnitClass* player = m_PlayerUnit;
  if (!player || !force || player->m_Mission >= 0 || msnCompareSides(player->GetSide(), force->GetSide()) != 1) return 0;
  // A type the player flew last turn comes back only when a fresh draw picks it.
  if (withChance && type == m_PlayerMissionType && player->PickMissionType() != type) return 0;
  return 1;
}

// The player's refusal, by the tests or by the draw, is no failure; the request falls through to
// the force's squadrons. The result is -1 just when these cannot fly it either.
int CampaignEngineClass::_OfferMission(CampaignForceClass* force, int type, int target, int size, int withChance,
                                       int playerAllowed, int nation) {
  if (playerAllowed && PlayerMayTake(force, type, withChance)) {
    const int made = _TaskPlayerMission(force, type, target, size, withChance, nation);
    if (made >= 0) return made;
  }
  return _TaskAirMission(force, type, target, size, nation);
}

// Differs from _OfferMission in two ways: a type the player flew last turn is not held back, and
// no nation is asked for. The weight draw still applies.
int CampaignEngineClass::_TaskMission(CampaignForceClass* force, int type, int target, int size) {
  if (PlayerMayTake(force, type, 0)) {
    const int made = _TaskPlayerMission(force, type, target, size, 1, -1);
    if (made >= 0) return made;
  }
  return _TaskAirMission(force, type, target, size, -1);
}

void CampaignEngineClass::_SizeFlightByFormation(AircraftMissionClass* f) {
  Generator().SetAircraftMissionFormation(f);
  const int s = f->m_Size;
  // Singles and pairs keep the size asked for.
  if (s < 3) return;
  const int a = m_Formations.GetFormationSize(f->m_Formation, 2);
  // Kept at 1 or more because the next line divides by it.
  const int b = std::max(1, m_Formations.GetFormationDefaultSize(f->m_Formation));
  // How many default-size formations fit in the request. With an attacker, 16 aircraft and a
  // default of 4 give ratio 4, and so 8 half the time, 12 at 30 percent and 16 at 20. A request of
  // 8 gives ratio 2, and so 4 at 40 percent, else 8. Without an attacker both come down to 4.
  const int ratio = s / b;
  const bool attacker = GetAttacker() != nullptr;
  int size = s;
  if (ratio == 0)
    size = s < a ? 2 : a;
  else if (ratio == 1)
    size = !attacker && rndPercentChance(60) ? a : b;
  else if (!attacker)
    size = b;
  else if (ratio > 3)
    size = rndPercentChance(50) ? 2 * b : rndPercentChance(60) ? 3 * b : 4 * b;
  else
    size = rndPercentChance(40) ? b : 2 * b;
  f->m_Size = static_cast<int16_t>(size);
}

// Everything after the strike hangs on its flight index g: interceptors and escort take it as
// their objective, so the strike has to be appended first. Returns 0 when there is no enemy force,
// no target or no squadron for the strike; a missing escort or interception does not count as
// failure.
int CampaignEngineClass::_TaskStrikePackage(CampaignForceClass* force, int primary) {
  CampaignForceClass* hostile = _FindHostileForceOf(force);
  if (!force || !hostile) return 0;
  // 1. Eight, twelve or sixteen for the phase's main strike, four for another.
  int a = 4;
  // The second draw runs when the first fails, so the odds are 50 percent for eight, 30 for twelve
  // and 20 for sixteen.
  if (primary) a = 4 * (rndPercentChance(50) ? 2 : rndPercentChance(60) ? 3 : 4);
  // 2. A detected target first.
  int target = m_World.PickTargetInAreaMinState(m_TaskingArea, static_cast<int>(m_TaskingMask), 0, 1);
  if (target < 0) target = m_World.PickTargetInArea(m_TaskingArea, static_cast<int>(m_TaskingMask), 0);
  if (target < 0) return 0;
  const TargetClass* t = m_World.GetTarget(target);
  const bool airDefense = t && t->m_Type && (t->m_Type->m_TypeBit & TARGET_AIR_DEFENSES);
  const int e = airDefense ? MISSION_SEAD : MISSION_STRIKE;
  // 3. The strike itself, player first.
  int g = -1;
  // While the player is free, the strike asks for his nation even if another squadron ends up
  // flying it.
  const int playerNation = m_PlayerUnit && m_PlayerUnit->m_Mission < 0 ? m_PlayerUnit->GetNationId() : -1;
  if (PlayerMayTake(force, e, 1)) {
    g = _TaskPlayerMission(force, e, target, a, 1, playerNation);
    if (g >= 0 && primary) m_PhaseStrike = 1;
  }
  if (g < 0) g = _TaskAirMission(force, e, target, a, playerNation);
  if (g < 0) return 0;
  // Read back from the stored flight, so that escort and suppression ask for the nation the strike
  // really got.
  const int h = GetAircraftMission(g) ? GetAircraftMission(g)->m_Nation : -1;
  // 4. and 5. The interception.
  int l = std::min(3 * a / 4, 4) + (primary ? 4 : 0);
  // Stays -1 when nobody intercepts, which the escort step tests. For a main strike l is 8: with a
  // = 8 the first term is min(6, 4) = 4, and 4 is added; larger strikes meet the same cap.
  int m = -1;
  bool intercepted = true;
  if (!primary) {
    // Replaces the value worked out above: a lesser strike meets three interceptors, or seven one
    // time in four, and none if the enemy fails its supply check.
    l = rndPercentChance(25) ? 7 : 3;
    intercepted = hostile->SupplyCheck() != 0;
  }
  if (intercepted) {
    // A surprised enemy gets up one pair at most, and against a lesser strike just half the time.
    if (m_SurpriseDay) {
      l = 0;
      if (primary || rndPercentChance(50)) m = _OfferMission(hostile, MISSION_INTERCEPT, g, 2, 1, 1, -1);
    } else if (l > 0) {
      m = _OfferMission(hostile, MISSION_INTERCEPT, g, l, 1, 1, -1);
    }
  }
  // 6. The escort.
  if (!m_SurpriseDay && (m >= 0 || primary)) {
    // Half the strike, at most four: a strike of four gets two, one of twelve gets four. A main
    // strike of eight that is being intercepted gets eight one time in four. The player is offered
    // the escort just when there are interceptors to meet.
    int o = std::min(a / 2, 4);
    if (primary && a == 8 && m >= 0 && rndPercentChance(25)) o += 4;
    _OfferMission(force, MISSION_ESCORT, g, o, 1, m >= 0, h);
  }
  // 7. Suppression of the area's air defences, unless the strike is one.
  if (e != MISSION_SEAD) {
    // The chance is zero without a threat, and no suppression is then asked for.
    const int threat = m_World.GetAirDefenseThreat(m_TaskingArea);
    const int chance = threat >= 3 ? 80 : threat == 2 ? 50 : threat == 1 ? 20 : 0;
    if (chance && rndPercentChance(chance))
      _OfferMission(force, MISSION_SEAD, m_World.GetAirDefenseCount(m_TaskingArea), 2, 1, 1, h);
  }
  // 8. A second interception, and the sweep that answers it.
  if (primary && !m_SurpriseDay && hostile->SupplyCheck()) {
    // Here l is 8, so u is 2: a second pair of interceptors, answered by a sweep of four that
    // takes that pair as its objective. The sweep goes straight to the force's squadrons and is
    // not offered to the player.
    const int u = std::min(l / 2, 2);
    const int second = u > 0 ? _OfferMission(hostile, MISSION_INTERCEPT, g, u, 1, 1, -1) : -1;
    if (second >= 0 && force->SupplyCheck()) _TaskAirMission(force, MISSION_SWEEP, second, 2 * u, -1);
  }
  return 1;
}

// Each side's support flight draws a fighter flight from the other side, which takes it as its
// objective. Both support flights are therefore tasked before either answer.
int CampaignEngineClass::_TaskCloseSupport(CampaignForceClass* attacker, int noAttackerFlight) {
  CampaignForceClass* hostile = _FindHostileForceOf(attacker);
  if (!attacker) return 0;
  int result = 0;
  int own = -1;
  // The targets 1 here and 0 for the enemy fit the order in which _CreateGroundBattle appends to
  // an empty group list: attacker first, defender second. With no defender there is no such second
  // group, and the caller passes noAttackerFlight.
  if (!noAttackerFlight) own = _OfferMission(attacker, MISSION_CAS, 1, 4, 1, 1, -1);
  if (!hostile) return 0;
  const int theirs = _OfferMission(hostile, MISSION_CAS, 0, 4, 1, 1, -1);
  if (theirs >= 0) {
    // Set on the stored flight, since _OfferMission returns an index and not the flight.
    if (AircraftMissionClass* f = GetAircraftMission(theirs)) f->m_MissionSubType = SUBTYPE_CAS_DEFENSIVE;
    _OfferMission(attacker, MISSION_SWEEP, theirs, mathRandomInt(25) == 0 ? 4 : 8, 1, 1, -1);
    result = 1;
  }
  if (own >= 0) {
    _OfferMission(hostile, MISSION_CAP, own, mathRandomInt(25) == 0 ? 4 : 8, 1, 1, -1);
    result = 1;
  }
  return result;
}

void CampaignEngineClass::_TaskCarrierMission(CampaignCarrierUnitClass* carrier, int playerFlag) {
  if (!carrier) return;
  GroundMissionClass group = NewGroundGroup(carrier->GetName());
  group.m_RatingForSuccess = 0;
  // Also stores the group's index in the carrier. It assigns m_Flags outright, so the player's
  // flag has to be added after it.
  carrier->FillGroundMission(&group);
  if (const TargetAreaClass* area = m_World.GetTargetArea(carrier->m_Location))
    group.m_Position = PositionClass{area->m_Position.x, area->m_Position.y, 0};
  // Headings follow the sine for x and the cosine for y, as in _AddAirDefenseGroup, so this one
  // points along negative x.
  group.m_Heading = -static_cast<float>(kPi / 2);
  group.m_Speed = 0;
  group.m_Formation = -1;
  Generator().SizeGroupForKind(&group, 1, -1);
  // One ship, whatever size the generator chose.
  group.m_Size = 1;
  group.m_WaypointCount = 0;
  group.m_Objective = -1;
  if (playerFlag) group.m_Flags |= GROUP_PLAYER_CARRIER;
  SetEchelonPositions(&group);
  AppendGroundGroup(group);
}

// Leaves its answer in m_TaskingArea and m_TaskingMask, which _TaskStrikePackage reads next.
// Without a player unit no area is chosen, as the search needs his base and his aircraft's reach.
int CampaignEngineClass::_ChooseOffensiveArea(CampaignForceClass* force, int secondary) {
  m_TaskingArea = -1;
  if (!force || !m_PlayerUnit) return 0;
  const int opposing = msnGetOpposingSide(force->GetSide());
  const int home = m_PlayerUnit->m_Location;
  const AircraftTypeInfo* t = m_PlayerUnit->TypeInfo();
  // A missing type or a radius below 2 counts as 1.
  const int maxKm = t && t->mission.maxMissionRadius >= 2 ? t->mission.maxMissionRadius : 1;
  const int nearKm = std::max<int>(maxKm, t ? t->mission.normalMissionRadius : 0);
  const int d = NearPrimaryKm();
  bool counted = false;
  // Each failed phase moves the force on to its next; a campaign has only so many.
  for (int tries = 0; tries < 64; ++tries) {
    m_TaskingMask = force->GetPhaseTargets(secondary, 0);
    if (m_TaskingMask) {
      const int mask = static_cast<int>(m_TaskingMask);
      const int useValue = (mask & TARGET_RUNWAYS) ? 1 : 0;
      // An airfield is worth as much as the squadrons on it.
      if (useValue && !counted) {
        _CountAirfieldUsage();
        // A usage of 3 gives the airfield's area a value of 60; unused airfields leave theirs as
        // it was. The counted flag keeps this to once a call, though the loop may pass through
        // several phases.
        for (int n = 0; n < m_World.GetAirfieldCount() && n < static_cast<int>(m_AirfieldUsage.size()); ++n)
          if (const AirfieldClass* field = m_World.GetAirfield(n); field && m_AirfieldUsage[n] > 0)
            m_World.SetTargetAreaValue(field->m_AreaIndex, m_AirfieldUsage[n] * 20);
        m_AirfieldUsage.clear();
        counted = true;
      }
      // The search centres on the force's focus area if it has one, then on the objective the day
      // already has, and last on the player's base, with distances from his aircraft's radius.
      const int focus = force->GetFocusArea();
      if (focus >= 0)
        m_TaskingArea = m_World.PickTargetAreaWithTargets(mask, 2, opposing, focus, d, 4 * d, useValue);
      else if (m_PlayerObjectiveArea >= 0)
        m_TaskingArea = m_World.PickOtherTargetAreaWithTargets(mask, 2, opposing, m_PlayerObjectiveArea, d, useValue);
      else
        m_TaskingArea = m_World.PickTargetAreaWithTargets(mask, 2, opposing, home, nearKm, maxKm, useValue);
    }
    // A secondary search ends after one pass and does not move the force to another phase.
    if (m_TaskingArea >= 0 || secondary) break;
    // Before a phase is given up, its targets are looked for once more around the player's base,
    // even if the force has a focus area.
    if (m_TaskingMask)
      m_TaskingArea = m_World.PickTargetAreaWithTargets(static_cast<int>(m_TaskingMask), 1, opposing, home, nearKm, maxKm, 1);
    if (m_TaskingArea >= 0 || !force->AdvancePhase()) break;
  }
  return m_TaskingArea >= 0;
}

// The ground battle comes first because it can fix the player's objective area, and the strike
// passes then search from there. Without a battle, the first strike that succeeds sets it.
void CampaignEngineClass::_TaskDay() {
  CampaignForceClass* attacker = GetAttacker();
  if (!attacker) return;
  // 1. The first days of a campaign may come as a surprise.
  if (m_MissionCounter <= 1 || !(m_CampaignDate > m_Definition.data.startDate)) m_SurpriseDay = m_Definition.data.surpriseAttack ? 1 : 0;
  shellPrintf("...calling CheckGroundOffensive");
  // 2. The ground battle at the offensive's objective, and its close support.
  bool groundBattle = false;
  if (attacker->CheckGroundOffensive()) {
    const int objective = attacker->ChooseOffensiveUnits();
    if (objective >= 0) {
      groundBattle = true;
      m_TaskingArea = objective;
      // True when a defender stands in the area. Otherwise the attacker's group has nobody to
      // meet, so its close support is left out and the area does not become the player's
      // objective.
      if (_CreateGroundBattle(attacker)) {
        if (!m_SurpriseDay) _TaskCloseSupport(attacker, 0);
        m_PlayerObjectiveArea = objective;
      } else if (!m_SurpriseDay) {
        _TaskCloseSupport(attacker, 1);
      }
      // A day with a ground battle is flown between 8 and 14 hours: 6 becomes 8, and 17 becomes
      // 14.
      m_CampaignTime.m_Hour = std::clamp(m_CampaignTime.m_Hour, 8, 14);
    }
  }
  // 3. and 4. The strike passes of the attacker's air offensive.
  int passes = m_SurpriseDay ? 6 : groundBattle ? 2 : 4;
  // A failed supply check costs one pass: two become one on a day with a ground battle.
  if (!attacker->SupplyCheck()) --passes;
  // r counts the rounds that found an area for the main strike, whether or not the strike was
  // made. A round that finds none leaves more false, so the loop ends after its secondary strike
  // has had its try.
  for (int r = 0;;) {
    bool more = false;
    if (_ChooseOffensiveArea(attacker, 0)) {
      if (_TaskStrikePackage(attacker, 1) && m_PlayerObjectiveArea < 0) m_PlayerObjectiveArea = m_TaskingArea;
      more = ++r < passes;
    }
    // The order of the terms matters: the choice sets the area the package then strikes. Until a
    // main area has been found, r is 0 and the secondary strike needs no supply check.
    if ((r == 0 || attacker->SupplyCheck()) && _ChooseOffensiveArea(attacker, 1) && _TaskStrikePackage(attacker, 0) &&
        m_PlayerObjectiveArea < 0)
      m_PlayerObjectiveArea = m_TaskingArea;
    if (!more) break;
  }
}

// Builds on the objective that _TaskDay leaves and does nothing without one. The steps below move
// m_TaskingArea about, so it is set back to the objective for the reaction and again at the end.
void CampaignEngineClass::_TaskAreaReaction() {
  const int objective = m_PlayerObjectiveArea;
  if (objective < 0) return;
  // Taken before anything is added here, so reconnaissance and sweeps are both measured against
  // the day as it was tasked.
  const int c = m_Data.m_Flights.GetCount();
  const int d = NearPrimaryKm();
  CampaignForceClass* attacker = GetAttacker();
  // On a surprise day just the attacker sends these flights.
  auto takesPart = [&](const CampaignForceClass* f) { return !m_SurpriseDay || f == attacker; };
  // 1. Reconnaissance, fewer passes the busier the day already is.
  bool passA = false, passB = false;
  // Up to three flights give both passes, four or five give one, six or seven give one unless the
  // draw is 0, and eight or more give none. A single pass is A, or B on a draw of 0.
  if (c <= 3) passA = passB = true;
  else if (c <= 5) (mathRandomInt(50) == 0 ? passB : passA) = true;
  else if (c <= 7 && mathRandomInt(50) != 0) (mathRandomInt(50) == 0 ? passB : passA) = true;
  // The enemy may answer a reconnaissance flight with a patrol of two that takes it as its
  // objective. The patrol uses the area just chosen, so it has to be tasked before the next force
  // chooses.
  auto answer = [&](CampaignForceClass* force, int recon) {
    if (recon < 0 || m_SurpriseDay) return;
    if (CampaignForceClass* h = _FindHostileForceOf(force); h && h->SupplyCheck()) _TaskMission(h, MISSION_CAP, recon, 2);
  };
  for (int pass = 0; pass < 2; ++pass) {
    if (!(pass == 0 ? passA : passB)) continue;
    for (const auto& owned : m_Forces) {
      CampaignForceClass* force = owned.get();
      if (!takesPart(force) || !force->SupplyCheck()) continue;
      // Pass A looks at the phase's targets, pass B at a hostile front-line area.
      if (pass == 0 ? _ChooseReconArea(force) : _ChooseFrontLineArea(force, 0))
        answer(force, _TaskMission(force, MISSION_RECON, -1, 2));
    }
  }
  // 2. Sweeps over the enemy's airfields near the objective, on days without an attacker.
  if (!attacker) {
    int sweeps = c >= 10 ? 0 : 1;
    // The chance of a second round falls by 20 for each flight: 60 percent with two flights, none
    // with five.
    if (sweeps && !m_SurpriseDay && c <= 5 && rndPercentChance(100 - 20 * c)) sweeps = 2;
    for (int s = 0; s < sweeps; ++s)
      for (const auto& owned : m_Forces) {
        CampaignForceClass* force = owned.get();
        if (!takesPart(force) || !force->SupplyCheck()) continue;
        const int area = m_World.PickTargetAreaAround(TARGET_RUNWAYS, msnGetOpposingSide(force->GetSide()), objective, 0, d / 2, d,
                                                      25, 1, 1, 0, 0);
        if (area < 0) continue;
        m_TaskingArea = area;
        const int sweep = _TaskMission(force, MISSION_SWEEP, -1, 4);
        CampaignForceClass* h = _FindHostileForceOf(force);
        const int cap = sweep >= 0 && h ? _TaskMission(h, MISSION_CAP, sweep, 4) : -1;
        // The patrol was made against the sweep; once both are in the list, the sweep can be aimed
        // back at the patrol.
        if (cap >= 0) Generator().SetAircraftMissionObjectiveID(sweep, cap);
      }
  }
  // 3. Transports, while the day is not crowded.
  if (m_Data.m_Flights.GetCount() < 10)
    for (const auto& owned : m_Forces)
      if (const int type = owned->PickRandomTransportType(MISSION_TRANSPORT, m_CampaignDate); type >= 0)
        _TaskTransportFlight(owned.get(), type);
  // 4. The enemy's reaction to the player's flight, in three timed batches.
  CampaignAirUnitClass* player = m_PlayerUnit;
  if (!player) return;
  const int count = m_Data.m_Flights.GetCount();
  // The marks are flight indices: the first batch begins at mark 0, the second at mark 1, and
  // flights made after them at mark 2. Set alike here, they leave the batches empty if no enemy
  // force is found.
  m_ReactionMarks[0] = m_ReactionMarks[1] = m_ReactionMarks[2] = count;
  m_TaskingArea = objective;
  CampaignForceClass* hostile = _FindHostileForce(player->GetSide());
  if (!hostile) return;
  const int v = hostile->m_Supply;
  const int m = player->m_Mission;
  const int friendly = msnCompareSides(m_World.GetTargetArea(objective) ? m_World.GetTargetArea(objective)->m_Alignment : 0,
                                       player->GetSide()) == 1;
  // The reaction flights' chance to appear: the difficulty sets a floor, and a better supplied
  // enemy exceeds it. Difficulty 1 and supply 40 give 50; supply 70 gives 70.
  const int q = std::max(m_Header.difficulty * 30 + 20, v);
  const int type = friendly ? MISSION_SWEEP : MISSION_CAP;
  // Flights in each batch. An enemy with supply 85 sends four over an area that is not friendly to
  // the player and two over a friendly one; at supply 50 these are two and none.
  const int n = (friendly ? 0 : 2) + (v > 80 ? 2 : v > 50 ? 1 : 0);
  auto batch = [&](int least) {
    for (int i = 0; i < std::max(n, least); ++i) {
      const int made = _TaskAirMission(hostile, type, m, 2, -1);
      // No squadron was free for this one, so the rest of the batch is not tried.
      if (made < 0) break;
      Generator().SetAircraftMissionRandomChance(made, q);
    }
  };
  m_ReactionMarks[0] = m_Data.m_Flights.GetCount();
  // A surprised enemy has no first batch.
  if (!m_SurpriseDay || hostile == attacker) batch(0);
  m_ReactionMarks[1] = m_Data.m_Flights.GetCount();
  // The second batch makes one flight even when the first made none.
  batch(1);
  m_ReactionMarks[2] = m_Data.m_Flights.GetCount();
  if (m_SurpriseDay || player->m_CarrierBased) {
    m_TaskingArea = objective;
    return;
  }
  // Home defence above the player's base.
  CampaignForceClass* own = GetForce(player->GetForceIndex());
  m_TaskingArea = player->m_Location;
  // The force's supply less 25 for each step of its index: with supply 80, force 0 has an 80
  // percent chance and force 2 has 30.
  if (own && rndPercentChance(own->m_Supply - 25 * player->GetForceIndex())) {
    const int first = _TaskMission(own, MISSION_CAP, -1, 2);
    if (first >= 0) {
      Generator().SetAircraftMissionRandomChance(first, own->m_Supply);
      // Tried just when the first patrol was made.
      const int second = _TaskMission(own, MISSION_CAP, -1, 2);
      if (second >= 0) Generator().SetAircraftMissionRandomChance(second, own->m_Supply);
    }
  }
  m_TaskingArea = objective;
}

// Like AppendFlight, stores a heap copy, so size, heading and echelon positions must be final
// before the call.
int CampaignEngineClass::AppendGroundGroup(const GroundMissionClass& group) {
  auto* copy = new GroundMissionClass(group);
  if (m_Data.m_GroundGroups.Append(copy)) return group.m_StatusIndex;
  delete copy;
  return -1;
}

GroundMissionClass CampaignEngineClass::NewGroundGroup(const char* name) {
  GroundMissionClass g{};
  strCopy(g.m_Name, name, sizeof g.m_Name);
  g.m_Nation = -1;
  g.m_RandomChance = 100;
  g.m_RatingForSuccess = 50;
  g.m_GroundType = -1;
  g.m_Formation = -1;
  g.m_Objective = -1;
  // The next free index, so one group has to be appended before the next is begun.
  g.m_StatusIndex = static_cast<int16_t>(m_Data.m_GroundGroups.GetCount());
  return g;
}

// Reports whether a defender was found, even if the attacker has no unit to send; _TaskDay reads
// it as a battle taking place. m_TaskingArea must hold the objective.
int CampaignEngineClass::_CreateGroundBattle(CampaignForceClass* attacker) {
  CampaignForceClass* hostile = _FindHostileForceOf(attacker);
  CampaignGroundUnitClass* g = attacker ? attacker->GetPrimaryOffensiveUnit() : nullptr;
  CampaignGroundUnitClass* d = hostile ? hostile->FindGroundUnitAt(m_TaskingArea) : nullptr;
  if (!g) return d != nullptr;
  // 1. The attacker's group, from its attack point towards the objective.
  GroundMissionClass a = NewGroundGroup(g->GetName());
  g->FillAttackMission(&a, 1);
  Generator().SetUpGroundAttack(&a, m_TaskingArea);
  Generator().SizeGroupForKind(&a, 4, -1);
  // At most the unit's effective strength, but four at the least: strength 60 at supply 50 allows
  // 30, while strength 10 at supply 20 would allow 2 and still fields 4.
  a.m_Size = static_cast<int16_t>(std::max(4, std::min<int>(a.m_Size, g->m_Strength * g->m_Supply / 100)));
  SetEchelonPositions(&a);
  const int attackIndex = AppendGroundGroup(a);
  // 2. The defender stands where the attack begins, facing its own area.
  if (d) {
    GroundMissionClass b = NewGroundGroup(d->GetName());
    d->FillAttackMission(&b, 0);
    b.m_Position = a.m_Position;
    Generator().FaceGroundMissionToTargetArea(&b, m_TaskingArea);
    Generator().SizeGroupForKind(&b, 4, -1);
    // The defender brings at most one and a half times the attacker's group, rounded up, and no
    // more than its own strength: against 5 it may have 8. Two is the floor. The attacker's size
    // must be settled before this.
    const int most = std::min<int>(d->m_Strength, static_cast<int>(std::ceil(1.5 * a.m_Size)));
    b.m_Size = static_cast<int16_t>(std::max(2, std::min<int>(b.m_Size, most)));
    SetEchelonPositions(&b);
    if (AppendGroundGroup(b) >= 0) _AddAirDefenseGroup(&b, d, hostile, 1);
  }
  // Added after the defender's group, so that the two main groups keep neighbouring places in the
  // list.
  if (attackIndex >= 0) _AddAirDefenseGroup(&a, g, attacker, 0);
  return d != nullptr;
}

void CampaignEngineClass::_AddAirDefenseGroup(const GroundMissionClass* group, CampaignGroundUnitClass* unit,
                                              CampaignForceClass* force, int staticAllowed) {
  if (!group || !unit || !force) return;
  const int level = force->GetAirDefenseLevel(), supply = unit->m_Supply, experience = unit->m_Experience;
  const int nation = force->GetNationId();
  int type = -1, count = 0;
  // 1. A mobile SAM for the strongest defences.
  if (level > 2 && rndPercentChance(supply * experience / 100)) {
    // The draw for this has supply times experience over 100 as its chance: 80 and 50 give 40
    // percent. If the nation has no such type, type stays negative and the guns get their turn.
    type = Generator().SelectLandunitType(LANDUNIT_MOBILE_SAM, 1, nation, 0);
    count = rndPercentChance(supply / 2) ? 2 : 1;
  }
  // 2. Guns otherwise.
  if (type < 0) {
    // Below level 2 there are no guns. At level 2 with supply 50 the chance is 70 percent.
    if (level < 2 || !rndPercentChance(supply + 10 * level)) return;
    type = Generator().SelectLandunitType(LANDUNIT_MOBILE_AAA, 1, nation, 0);
    if (type < 0 && staticAllowed) type = Generator().SelectLandunitType(LANDUNIT_STATIC_AAA, 1, nation, 0);
    count = level == 3 || rndPercentChance(supply) ? 2 : 1;
    if (type < 0) return;
  }
  // 3. Twenty-five metres behind the group, on its heading.
  GroundMissionClass g = NewGroundGroup(unit->GetName());
  g.m_GroundType = type;
  g.m_Alignment = group->m_Alignment;
  g.m_Nation = group->m_Nation;
  g.m_GroupValue = g.m_Unused = -1;
  g.m_Heading = group->m_Heading;
  // At heading 0 this lowers y by 25 and leaves x as it is.
  g.m_Position = PositionClass(group->m_Position.x - 25 * std::sin(group->m_Heading),
                               group->m_Position.y - 25 * std::cos(group->m_Heading), group->m_Position.z);
  const NationClass* n = m_Nations.GetNation(group->m_Nation);
  if (n && n->m_Formations[NATION_ROLE_TANK] >= 0) {
    g.m_Formation = static_cast<int16_t>(n->m_Formations[NATION_ROLE_TANK]);
    // At most half the group it covers: a group of 8 can get both vehicles, one of 3 gets one.
    g.m_Size = static_cast<int16_t>(std::min(group->m_Size / 2, count));
  } else {
    g.m_Formation = -1;
    g.m_Size = 1;
  }
  SetEchelonPositions(&g);
  AppendGroundGroup(g);
}

// Transports belong to no squadron, so the type, nation, bases and markings that a squadron would
// supply are filled in here.
void CampaignEngineClass::_TaskTransportFlight(CampaignForceClass* force, int aircraftType) {
  AircraftTypeInfo* type = nullptr;
  if (!force || !g_Mission.aircraftTypes || !g_Mission.aircraftTypes->GetType(aircraftType, &type) || !type) return;
  auto f = std::make_unique<AircraftMissionClass>();
  InitAircraftMission(f.get());
  f->m_MissionType = MISSION_TRANSPORT;
  f->m_Alignment = force->GetSide();
  f->m_Nation = static_cast<int16_t>(force->GetNationId());
  f->m_StatusIndex = static_cast<int16_t>(m_Data.m_Flights.GetCount());
  f->m_Size = 1;
  f->m_AircraftType = aircraftType;
  // The far end: an area near the player's objective that takes the type.
  const uint32_t classes = MissionWorldClass::GetTypeClassMask(type->mission.minBaseSize);
  int far = m_World.FindNearestTargetAreaToArea(static_cast<int>(classes), force->GetSide(), m_PlayerObjectiveArea, NearPrimaryKm());
  // For the player's own force his base takes the place of the area found three times in four, and
  // whenever none was found.
  if (m_PlayerUnit && force == GetForce(m_PlayerUnit->GetForceIndex()) && (far < 0 || rndPercentChance(75)))
    far = m_PlayerUnit->m_Location;
  if (far < 0) return;
  const bool outbound = rndPercentChance(50) != 0;
  // The flight lands where it started. The draw decides which end that is, the force's base or the
  // far area.
  f->m_HomeArea = f->m_LandingArea = outbound ? force->GetBaseArea() : far;
  f->m_TargetArea = outbound ? far : force->GetBaseArea();
  // With a size of 1 the formation step leaves the size alone.
  FinishTaskedFlight(f.get());
  f->m_TextureSet = static_cast<int16_t>(FindAircraftTextureSet(aircraftType, "", force->GetNationId(), 1));
  f->m_NationalMarking = static_cast<int16_t>(msnGetNationIdAtMissionDate(force->GetNationId()));
  // Where its aircraft numbers start.
  f->m_AircraftNumber = static_cast<int16_t>(mathRandomFloat(100));
  AppendFlight(*f, "_TaskTransportFlight");
}

void CampaignEngineClass::_CreateGroundMissions() {
  for (const auto& owned : m_Forces) {
    CampaignForceClass* force = owned.get();
    for (int u = 0; u < force->GetGroundUnitCount(); ++u) {
      CampaignGroundUnitClass* unit = force->GetGroundUnit(u);
      GroundMissionClass g = NewGroundGroup(unit->GetName());
      // A unit with no mission adds nothing, and its index goes to the next group.
      if (!force->CreateGroundMission(u, &g)) continue;
      Generator().FaceGroundMissionToTargetArea(&g, unit->m_Location);
      Generator().SizeGroupForKind(&g, 4, -1);
      SetEchelonPositions(&g);
      // The air defence group copies side, nation, heading and position from this one, so it comes
      // after they are final and just when the group was stored.
      if (AppendGroundGroup(g) >= 0) _AddAirDefenseGroup(&g, unit, force, 1);
    }
  }
}
