// The single-mission flight generator: the player's flight by its mission type around a target
// area and a home base, the friendly and enemy flights that give the mission its fight, and the
// strengths of the player's flight and its main opponent evened out.
#include <algorithm>
#include <cmath>

#include "GenerationMath.h"
#include "MissionGlobals.h"
#include "MissionWords.h"
#include "Nations.h"
#include "PercentChance.h"
#include "Shell.h"
#include "SolosortieControl.h"
#include "Text.h"
#include "TextureSets.h"
#include "interfaces/aircraft.h"
#include "interfaces/groundunit.h"

namespace {

constexpr uint32_t kAnyTarget = 0xFFF00FF;
constexpr uint32_t kStrikeTargets = 0xFFF021F;
constexpr int kNoKind = 0;

// Rounds up to a whole number: 1.2 gives 2, while 2.0 stays 2. BalanceFlightStrengths uses it to
// change sizes by whole elements.
int ceilToInt(double x) {
  int t = static_cast<int>(x);
  return x > 0 && x != t ? t + 1 : t;
}

}  // namespace

// Each supporting flight starts from such a record, so nothing of the player's flight carries over
// unless it is copied by hand.
AircraftMissionClass SolosortieControlClass::FreshRecord() {
  AircraftMissionClass r{};
  InitAircraftMission(&r);
  return r;
}

// Gives the size class of a strike. Class 3 needs a heavy target and a successful activity roll;
// if the roll fails, the target is judged against the normal value like any other. An unknown
// target counts as value 0.
int SolosortieControlClass::SizeByValue(int targetId) {
  TargetClass* t = m_World.GetTarget(targetId);
  const int v = t && t->m_Type ? t->m_Type->m_TargetValue : 0;
  if (v >= m_HeavyStrikeValue && ActivityChance(m_EnemyAirActivity)) return 3;
  return v >= m_NormalStrikeValue ? 2 : 1;
}

// A time shift of 60 to 180 either way. The two random parts make middling shifts likelier than
// the extremes.
float SolosortieControlClass::Offset() {
  const float d = mathRandomFloat(60) + mathRandomFloat(60) + 60;
  return rndPercentChance(50) ? d : -d;
}

// A target without a position leaves the route as it was generated.
void SolosortieControlClass::MoveObjectiveToTarget(int n, int targetId) {
  PositionClass at{};
  if (m_World.GetTargetPosition(targetId, &at)) Generator().MoveAircraftMissionObjective(n, at.x, at.y);
}

// An interceptor meets its objective flight where that flight reaches its objective.
void SolosortieControlClass::AimIntercept(int n) {
  AircraftMissionClass* f = GetAircraftMission(n);
  AircraftMissionClass* target = f ? GetAircraftMission(f->m_Objective) : nullptr;
  if (!target) return;
  // The objective flight needs its route by now, so it must have been added before this call. Only
  // its first waypoint marked as objective is used.
  for (int i = 0; i < target->m_WaypointCount && i < MISSION_WAYPOINTS; ++i)
    if (target->m_Waypoints[i].m_Flags & WAYPOINT_OBJECTIVE) {
      Generator().MoveAircraftMissionObjective(n, target->m_Waypoints[i].m_Position.x, target->m_Waypoints[i].m_Position.y);
      break;
    }
  // Moving the objective changes the legs, so the times are worked out again before anyone reads
  // ObjectiveTime.
  ComputeAircraftMissionWaypointTimes(f);
}

// Here m_Objective is the index of the escorted flight, which must already be in the list with its
// route.
void SolosortieControlClass::JoinEscort(int n) {
  AircraftMissionClass* f = GetAircraftMission(n);
  AircraftMissionClass* escorted = f ? GetAircraftMission(f->m_Objective) : nullptr;
  if (!escorted) return;
  Generator().JoinEscortAtIP(f, escorted);
  ComputeAircraftMissionWaypointTimes(f);
}

// ---- appending a flight --------------------------------------------------------------------------

int SolosortieControlClass::AddGeneratedFlight(const AircraftMissionClass& record, int sizeClass, int onGround) {
  if (record.m_AircraftType < 0) return -1;
  auto* r = new AircraftMissionClass(record);
  r->m_LandingArea = -1;
  if (const char* full = g_Mission.aircraftTypes ? g_Mission.aircraftTypes->GetFullName(r->m_AircraftType) : nullptr)
    strCopy(r->m_Name, full, sizeof r->m_Name);
  AssignFlightNation(r);
  Generator().SetDefaultAircraftMissionSupplies(r);
  r->m_Size = static_cast<int16_t>(std::clamp(GetGeneratedFlightSize(*r, sizeClass), 1, MISSION_UNITS));
  // Clears a ground start left in the record, so that only onGround decides.
  r->m_Flags &= ~(FLIGHT_START_ON_GROUND | 0x20000);
  if (onGround) r->m_Flags |= FLIGHT_START_ON_GROUND;
  if (m_Settings.rulesOfEngagement) r->m_Flags |= 0x80;
  m_AircraftNumber += mathRandomInt(10);
  const int set = msnFindTextureSetForNation(r->m_AircraftType, r->m_Nation);
  r->m_TextureSet = static_cast<int16_t>(set < 0 ? 0 : set);
  r->m_NationalMarking = static_cast<int16_t>(msnGetNationIdAtMissionDate(r->m_Nation));
  r->m_Squadron = -1;
  r->m_AircraftNumber = static_cast<int16_t>(m_AircraftNumber);
  // Moves on to the next full ten behind this flight, so numbers never overlap: a flight of 4
  // starting at 37 gives (4 + 37) / 10 + 1 = 5, and the next one counts from 50.
  m_AircraftNumber = ((r->m_Size + m_AircraftNumber) / 10 + 1) * 10;
  m_Data.m_Flights.Append(r);
  const int n = m_Data.m_Flights.GetCount() - 1;
  Generator().FindAircraftMissionBases(r);
  Generator().GenerateFlightRoute(n);
  InitAircraftMissionAircraft(r);
  Generator().SetDefaultRatingForSuccess(r);
  // These totals cover all flights added so far. AddOpposingCap and its like compare them to
  // decide on further enemies, and BalanceFlightStrengths uses them for its limits.
  if (r->m_Alignment & g_Mission.friendly)
    m_FriendlyCount += r->m_Size;
  else if (r->m_Alignment & g_Mission.enemy)
    m_EnemyCount += r->m_Size;
  m_World.SetAirfieldAvailability(r->m_HomeArea, 0);
  return n;
}

// ---- support flights -----------------------------------------------------------------------------

int SolosortieControlClass::AddSeadSupport(int n, float t) {
  AircraftMissionClass* p = GetAircraftMission(n);
  if (!p) return -1;
  AircraftMissionClass r = FreshRecord();
  r.m_MissionType = MISSION_SEAD;
  r.m_Alignment = p->m_Alignment;
  r.m_TargetArea = p->m_TargetArea;
  // For this mission type the objective is a number of air defences, not a flight or target index.
  r.m_Objective = m_World.GetAirDefenseCount(p->m_TargetArea);
  if (m_World.HasAirDefenseTargets(p->m_TargetArea)) r.m_Flags |= 0x100;
  int last = -1;
  if (Place(&r, 0) && (last = AddGeneratedFlight(r, 1, 0)) >= 0) ScheduleAt(last, t - m_Settings.waypoint.arrivalTimeDiff);
  if (ActivityChance(Threat(p->m_TargetArea))) {
    // The next placing may bring another type, so the nation is cleared for AssignFlightNation to
    // choose again.
    r.m_Nation = -1;
    int second = Place(&r, 0) ? AddGeneratedFlight(r, 1, 0) : -1;
    if (second >= 0) {
      ScheduleAt(second, t - 2 * m_Settings.waypoint.arrivalTimeDiff);
      last = second;
    }
  }
  return last;
}

// Adds an escort for flight n and returns the last flight added. A large escort, possible only at
// activity 3, comes alone; the usual class 2 may get a sweep that reaches the area one arrival
// interval ahead.
int SolosortieControlClass::AddEscortFlight(int n, float t) {
  AircraftMissionClass* p = GetAircraftMission(n);
  if (!p) return -1;
  AircraftMissionClass r = FreshRecord();
  r.m_MissionType = MISSION_ESCORT;
  r.m_Alignment = p->m_Alignment;
  r.m_TargetArea = p->m_TargetArea;
  r.m_Objective = n;
  const int sizeClass = m_EnemyAirActivity == 3 && rndPercentChance(50) ? 3 : 2;
  if (!Place(&r, m_Settings.waypoint.minBaseRangeKm)) return -1;
  int last = AddGeneratedFlight(r, sizeClass, 0);
  if (last < 0) return -1;
  // Joining changes the escort's route and times, so it comes before the schedule is set.
  JoinEscort(last);
  ScheduleAt(last, t + m_Settings.waypoint.escortTimeDiff);
  if (sizeClass == 2 && ActivityChance(m_EnemyAirActivity)) {
    AircraftMissionClass s = FreshRecord();
    s.m_MissionType = MISSION_SWEEP;
    s.m_Alignment = p->m_Alignment;
    s.m_TargetArea = p->m_TargetArea;
    s.m_Nation = -1;
    int sweep = Place(&s, m_Settings.waypoint.minBaseRangeKm) ? AddGeneratedFlight(s, 2, 0) : -1;
    if (sweep >= 0) {
      ScheduleAt(sweep, t - m_Settings.waypoint.arrivalTimeDiff);
      last = sweep;
    }
  }
  return last;
}

// Puts an enemy patrol over the target area of flight n at time t. It returns the patrol and not
// the ambush that may follow, because BuildSweep makes the result the player's objective.
int SolosortieControlClass::AddOpposingCap(int n, float t, int sizeClass, int second) {
  AircraftMissionClass* p = GetAircraftMission(n);
  if (!p) return -1;
  AircraftMissionClass r = FreshRecord();
  r.m_MissionType = MISSION_CAP;
  r.m_Alignment = Opposite(p->m_Alignment);
  r.m_Objective = n;
  r.m_TargetArea = p->m_TargetArea;
  if (!Place(&r, 0)) return -1;
  Generator().ChooseAltitudeBand(&r);
  const int first = AddGeneratedFlight(r, sizeClass, 0);
  if (first < 0) return -1;
  ScheduleAt(first, t);
  // The low ambush needs the caller's consent and an area of little threat. It then comes if the
  // enemy is outnumbered so far, or else by a roll at one activity level lower.
  if (second && Threat(p->m_TargetArea) <= 1 &&
      (m_EnemyCount < m_FriendlyCount || ActivityChance(m_EnemyAirActivity - 1))) {
    r.m_MissionSubType = SUBTYPE_AMBUSH;
    r.m_AltitudeBand = 1;
    r.m_Nation = -1;
    int ambush = Place(&r, 0) ? AddGeneratedFlight(r, 1, 0) : -1;
    if (ambush >= 0) ScheduleAt(ambush, t + m_Settings.waypoint.arrivalTimeDiff);
  }
  return first;
}

// Sends up to three interceptor flights at flight n, due at t, one interval later and two
// intervals later. The second depends on a roll; the third is a low ambush. Returns the last one
// added, or -1 if the first fails.
int SolosortieControlClass::AddOpposingInterceptors(int n, float t) {
  AircraftMissionClass* p = GetAircraftMission(n);
  if (!p) return -1;
  AircraftMissionClass r = FreshRecord();
  r.m_MissionType = MISSION_INTERCEPT;
  r.m_Alignment = Opposite(p->m_Alignment);
  r.m_Objective = n;
  r.m_TargetArea = p->m_TargetArea;
  // A band past VeryHigh has no altitude of its own: it flies VeryHigh.
  r.m_AltitudeBand = static_cast<int16_t>(std::min<int>(p->m_AltitudeBand + 1, ALTITUDE_BANDS - 1));
  if (!Place(&r, 0)) return -1;
  int last = AddGeneratedFlight(r, m_EnemyAirActivity, 0);
  if (last < 0) return -1;
  AimIntercept(last);
  ScheduleAt(last, t);
  const float arrival = m_Settings.waypoint.arrivalTimeDiff;
  if (ActivityChance(m_EnemyAirActivity)) {
    r.m_Nation = -1;
    int k = Place(&r, 0) ? AddGeneratedFlight(r, m_EnemyAirActivity - 1, 0) : -1;
    if (k >= 0) {
      AimIntercept(k);
      ScheduleAt(k, t + arrival);
      last = k;
    }
  }
  // Unlike in AddOpposingCap, a successful roll is enough here even where the threat is high.
  if ((Threat(p->m_TargetArea) <= 1 && m_EnemyCount < m_FriendlyCount) || ActivityChance(m_EnemyAirActivity - 1)) {
    r.m_MissionSubType = SUBTYPE_AMBUSH;
    r.m_AltitudeBand = 1;
    r.m_Nation = -1;
    int k = Place(&r, 0) ? AddGeneratedFlight(r, 1, 0) : -1;
    if (k >= 0) {
      AimIntercept(k);
      ScheduleAt(k, t + 2 * arrival);
      last = k;
    }
  }
  return last;
}

// Enemy fighters that start from the ground against flight n, after its time at the objective. The
// waves at t + 600 and t + 1800 are always tried, those at 900 and 1200 by a roll each. Returns
// the last wave added, or -1.
int SolosortieControlClass::AddScrambleWaves(int n, float t) {
  AircraftMissionClass* p = GetAircraftMission(n);
  if (!p) return -1;
  AircraftMissionClass r = FreshRecord();
  r.m_MissionType = MISSION_INTERCEPT;
  r.m_MissionSubType = SUBTYPE_SCRAMBLE;
  r.m_Alignment = Opposite(p->m_Alignment);
  r.m_Objective = n;
  r.m_TargetArea = p->m_TargetArea;
  r.m_AltitudeBand = static_cast<int16_t>(std::min<int>(p->m_AltitudeBand + 1, ALTITUDE_BANDS - 1));
  if (!Place(&r, 0)) return -1;
  int last = -1;
  // The first wave uses the placing done above. Later ones place the shared record anew, and a
  // wave that fails leaves the others and last untouched.
  auto wave = [&](float at, bool again) {
    if (again) {
      r.m_Nation = -1;
      if (!Place(&r, 0)) return;
    }
    int k = AddGeneratedFlight(r, 1, 1);
    if (k < 0) return;
    AimIntercept(k);
    ScheduleAt(k, at);
    last = k;
  };
  wave(t + 600, false);
  if (ActivityChance(m_EnemyAirActivity)) wave(t + 900, true);
  if (ActivityChance(m_EnemyAirActivity)) wave(t + 1200, true);
  wave(t + 1800, true);
  return last;
}

// ---- the player's mission ------------------------------------------------------------------------

int SolosortieControlClass::BuildSweep(AircraftMissionClass& r) {
  const int eaa = m_EnemyAirActivity;
  int sizeClass = ActivityChance(eaa) ? eaa : eaa - 1;
  Generator().ChooseAltitudeBand(&r);
  int n = AddGeneratedFlight(r, sizeClass, 1);
  if (n < 0) return -1;
  // ObjectiveTime is read from the waypoints, so their times have to be computed first.
  ComputeAircraftMissionWaypointTimes(GetAircraftMission(n));
  const float t = ObjectiveTime(n);
  if (ActivityChance(Threat(r.m_TargetArea))) AddSeadSupport(n, t);
  // The patrol becomes the player's objective, which BalanceFlightStrengths later uses to find his
  // main opponent.
  Generator().SetAircraftMissionObjectiveID(n, AddOpposingCap(n, t, eaa, 1));
  AddScrambleWaves(n, t);
  return n;
}

// A patrol over the player's own base becomes a scramble of size class 1; elsewhere the size
// follows the enemy's air activity. The enemy sweep is what the player meets.
int SolosortieControlClass::BuildCap(AircraftMissionClass& r) {
  const int eaa = m_EnemyAirActivity;
  const float ip = m_Settings.waypoint.ipTime, arrival = m_Settings.waypoint.arrivalTimeDiff;
  const bool scramble = r.m_TargetArea == r.m_HomeArea;
  int sizeClass = 1;
  if (scramble)
    r.m_MissionSubType = SUBTYPE_SCRAMBLE;
  else
    sizeClass = ActivityChance(eaa) ? eaa : eaa - 1;
  Generator().ChooseAltitudeBand(&r);
  int n = AddGeneratedFlight(r, sizeClass, 1);
  if (n < 0) return -1;
  ComputeAircraftMissionWaypointTimes(GetAircraftMission(n));
  float t;
  // A scramble has no useful time at its objective, so the enemy's time is built from the
  // settings. A failed roll draws it from the shorter end and sets the late-enemy mark, which
  // PopulateAirfields reads too.
  if (scramble) {
    if (ActivityChance(eaa)) {
      t = arrival + ip;
    } else {
      t = mathRandomFloat(ip) + arrival;
      m_LateEnemy = 1;
    }
  } else {
    t = ObjectiveTime(n) + (ActivityChance(eaa) ? arrival : 0);
  }
  AircraftMissionClass s = FreshRecord();
  s.m_MissionType = MISSION_SWEEP;
  s.m_Alignment = Opposite(r.m_Alignment);
  s.m_Objective = n;
  s.m_TargetArea = r.m_TargetArea;
  s.m_AltitudeBand = static_cast<int16_t>(m_LateEnemy ? 1 : ActivityChance(eaa) ? 0 : 1);
  // From here on the player's flight exists, so a failure to place the enemy still returns it.
  if (!Place(&s, m_Settings.waypoint.minBaseRangeKm)) return n;
  int sweep = AddGeneratedFlight(s, eaa, 0);
  if (sweep < 0) return n;
  ScheduleAt(sweep, t);
  Generator().SetAircraftMissionObjectiveID(n, sweep);
  // Support is only added to a sweep that does not come in at band 1, and only while the enemy has
  // fewer than twice the friendly aircraft.
  if (s.m_AltitudeBand != 1 && m_EnemyCount < 2 * m_FriendlyCount && ActivityChance(Threat(r.m_TargetArea)))
    AddSeadSupport(sweep, t);
  return n;
}

// The player meets a bomber flight sent against a target in his area. Bombers and interception
// depend on each other's times, so the bomber is added and scheduled first, the player is aimed at
// it, and the bomber may then be scheduled again.
int SolosortieControlClass::BuildIntercept(AircraftMissionClass& r) {
  const int eaa = m_EnemyAirActivity;
  const float ip = m_Settings.waypoint.ipTime, arrival = m_Settings.waypoint.arrivalTimeDiff;
  // Both rolls are made once and kept: c1 decides the player's size as well as the second
  // interceptor flight and the bomber's escort, so these come together.
  const bool c1 = ActivityChance(eaa), c2 = ActivityChance(Threat(r.m_TargetArea));
  const bool scramble = r.m_TargetArea == r.m_HomeArea;
  int sizeClass = 1;
  if (scramble)
    r.m_MissionSubType = SUBTYPE_SCRAMBLE;
  else
    sizeClass = c1 ? eaa : eaa - 1;
  r.m_AltitudeBand = static_cast<int16_t>(eaa < 3 && rndPercentChance(50) ? 1 : 0);
  int n = AddGeneratedFlight(r, sizeClass, 1);
  if (n < 0) return -1;
  ComputeAircraftMissionWaypointTimes(GetAircraftMission(n));
  float t = arrival + ip + (scramble ? 0 : ObjectiveTime(n));
  if (scramble && !ActivityChance(eaa)) {
    // A scramble whose roll fails has the bombers one arrival interval earlier. The late-enemy
    // mark then also keeps them at class 2 and without escort or suppression flights.
    t = ip;
    m_LateEnemy = 1;
  }
  AircraftMissionClass b = FreshRecord();
  b.m_MissionType = MISSION_STRIKE;
  b.m_Alignment = Opposite(r.m_Alignment);
  b.m_TargetArea = r.m_TargetArea;
  b.m_Objective = m_World.PickTargetInArea(r.m_TargetArea, kAnyTarget, m_MinStrikeValue);
  TargetClass* target = m_World.GetTarget(b.m_Objective);
  const int value = target && target->m_Type ? target->m_Type->m_TargetValue : 0;
  int bomberClass = value >= m_HeavyStrikeValue && ActivityChance(eaa) ? 3 : 2;
  if (m_LateEnemy) bomberClass = 2;
  if (eaa == 1) rndPercentChance(50);
  if (!Place(&b, m_Settings.waypoint.minBaseRangeKm)) return n;
  Generator().ChooseAltitudeBand(&b);
  const int bomber = AddGeneratedFlight(b, bomberClass, 0);
  if (bomber < 0) return n;
  // Must precede AimIntercept, which copies the place of the bomber's objective waypoint.
  MoveObjectiveToTarget(bomber, b.m_Objective);
  ScheduleAt(bomber, t);
  Generator().SetAircraftMissionObjectiveID(n, bomber);
  AimIntercept(n);
  // Only now does the player's route lead to the meeting point, so his time there is read afresh
  // and the bomber is set to arrive ip after it.
  if (!scramble) {
    t = ObjectiveTime(n);
    ScheduleAt(bomber, t + ip);
  }
  if (c1) {
    AircraftMissionClass k = FreshRecord();
    k.m_MissionType = MISSION_INTERCEPT;
    k.m_Alignment = r.m_Alignment;
    k.m_TargetArea = r.m_TargetArea;
    k.m_RandomChance = 100;
    k.m_Objective = bomber;
    k.m_Nation = -1;
    int second = Place(&k, 0) ? AddGeneratedFlight(k, eaa - 1, 0) : -1;
    if (second >= 0) {
      AimIntercept(second);
      ScheduleAt(second, t);
    }
    if (!m_LateEnemy) AddEscortFlight(bomber, t + ip);
  }
  if (c2 && !m_LateEnemy) AddSeadSupport(bomber, t + ip);
  return n;
}

// The player covers a strike of his own side. If no strike can be placed or added, the player
// still flies, with only the scramble waves against him.
int SolosortieControlClass::BuildEscort(AircraftMissionClass& r) {
  Generator().PickRandomCallsignSet();
  const int eaa = m_EnemyAirActivity;
  const int sizeClass = eaa == 3 && rndPercentChance(50) ? 3 : 2;
  AircraftMissionClass b = FreshRecord();
  b.m_MissionType = MISSION_STRIKE;
  b.m_Alignment = r.m_Alignment;
  b.m_TargetArea = r.m_TargetArea;
  b.m_Nation = -1;
  b.m_Objective = m_World.PickTargetInArea(r.m_TargetArea, kAnyTarget, m_MinStrikeValue);
  const int bomberClass = SizeByValue(b.m_Objective);
  int n = -1;
  // Stays 0 if there is no bomber to time by; the scramble waves then come at 600 to 1800.
  float t = 0;
  if (Place(&b, m_Settings.waypoint.minBaseRangeKm)) {
    // Although the bomber is placed first, the player's flight is added before it to get index 0.
    n = AddGeneratedFlight(r, sizeClass, 1);
    if (n < 0) return -1;
    const int bomber = AddGeneratedFlight(b, bomberClass, 0);
    if (bomber >= 0) {
      MoveObjectiveToTarget(bomber, b.m_Objective);
      Generator().SetAircraftMissionObjectiveID(n, bomber);
      JoinEscort(n);
      ComputeAircraftMissionWaypointTimes(GetAircraftMission(n));
      t = ObjectiveTime(n);
      // The counterpart of AddEscortFlight, where the escort arrives this much after its charge:
      // here the player's time is given and the bomber is put ahead of it.
      ScheduleAt(bomber, t - m_Settings.waypoint.escortTimeDiff);
      int sweep = -1;
      if (ActivityChance(eaa)) {
        AircraftMissionClass s = FreshRecord();
        s.m_MissionType = MISSION_SWEEP;
        s.m_Alignment = r.m_Alignment;
        s.m_TargetArea = r.m_TargetArea;
        s.m_Objective = 0;
        s.m_Nation = -1;
        sweep = Place(&s, m_Settings.waypoint.minBaseRangeKm) ? AddGeneratedFlight(s, 1, 0) : -1;
        if (sweep >= 0) ScheduleAt(sweep, t - m_Settings.waypoint.arrivalTimeDiff);
      }
      if (ActivityChance(Threat(r.m_TargetArea))) AddSeadSupport(bomber, t);
      const int interceptors = AddOpposingInterceptors(bomber, t);
      // The sweep was added before the interceptors existed, so its objective can only be set now.
      if (sweep >= 0) Generator().SetAircraftMissionObjectiveID(sweep, interceptors);
    }
  } else {
    n = AddGeneratedFlight(r, sizeClass, 1);
    if (n < 0) return -1;
  }
  AddScrambleWaves(n, t);
  return n;
}

// The player attacks a target picked in the area, whose value sets the size of the flight. Escort
// and interceptors depend on the role of his aircraft.
int SolosortieControlClass::BuildStrike(AircraftMissionClass& r) {
  Generator().PickRandomCallsignSet();
  const int eaa = m_EnemyAirActivity;
  r.m_Objective = m_World.PickTargetInArea(r.m_TargetArea, kStrikeTargets, m_MinStrikeValue);
  m_World.MarkTarget(r.m_Objective);
  const int sizeClass = SizeByValue(r.m_Objective);
  r.m_RandomChance = 100;
  // Drops the player's nation put in by BuildPlayerMission, so AssignFlightNation settles it from
  // the aircraft type.
  r.m_Nation = -1;
  int n = AddGeneratedFlight(r, sizeClass, 1);
  if (n < 0) return -1;
  MoveObjectiveToTarget(n, r.m_Objective);
  ComputeAircraftMissionWaypointTimes(GetAircraftMission(n));
  const float t = ObjectiveTime(n);
  int i = ActivityChance(eaa);
  AircraftTypeInfo* type = nullptr;
  const int role = g_Mission.aircraftTypes && g_Mission.aircraftTypes->GetType(r.m_AircraftType, &type) && type
                       ? static_cast<int>(type->mission.aircraftRole)
                       : static_cast<int>(AIRCRAFT_ATTACK);
  bool escort;
  // A fighter meets interceptors for certain at activity 3, and the escort roll takes 4 -
  // sizeClass, so a flight of class 3 rolls at level 1. An attack aircraft gets an escort exactly
  // when interceptors come. Other roles always have one.
  if (role == AIRCRAFT_FIGHTER) {
    if (eaa > 2) i = 1;
    escort = ActivityChance(4 - sizeClass);
  } else if (role == AIRCRAFT_ATTACK) {
    escort = i;
  } else {
    escort = true;
  }
  if (escort) AddEscortFlight(n, t);
  if (ActivityChance(Threat(r.m_TargetArea))) AddSeadSupport(n, t);
  if (i) AddOpposingInterceptors(n, t);
  AddScrambleWaves(n, t);
  // With enemy air defences at the lowest level, the target area alone is raised to 2.
  if (m_EnemyAirDefenseActivity == 1) m_World.SetAreaAirDefenseActivity(2, r.m_TargetArea, m_Data.m_Header.m_StartDate);
  return n;
}

int SolosortieControlClass::BuildSead(AircraftMissionClass& r) {
  Generator().PickRandomCallsignSet();
  const int eaa = m_EnemyAirActivity;
  const int threat = Threat(r.m_TargetArea);
  const bool c = ActivityChance(eaa);
  const DateClass& date = m_Data.m_Header.m_StartDate;
  // GenerateFlights set the air defences to 3 before it chose the area. The configured level has
  // to be back before the defences are counted for the objective.
  m_World.SetAirDefenseActivity(m_EnemyAirDefenseActivity, -1, date);
  TargetAreaClass* area = m_World.GetTargetArea(r.m_TargetArea);
  if (m_EnemyAirDefenseActivity == 1) m_World.SetAreaAirDefenseActivity(2, r.m_TargetArea, date);
  r.m_Objective = m_World.GetAirDefenseCount(r.m_TargetArea);
  // An area without air defences gets them, so that the flight has something to count.
  if (r.m_Objective == 0 && area) {
    area->SetAirDefenseActivity(3, date);
    // The count is taken again because the change just above altered it.
    r.m_Objective = m_World.GetAirDefenseCount(r.m_TargetArea);
  }
  if (m_World.HasAirDefenseTargets(r.m_TargetArea)) r.m_Flags |= 0x100;
  int n = AddGeneratedFlight(r, 1, 1);
  if (n < 0) return -1;
  ComputeAircraftMissionWaypointTimes(GetAircraftMission(n));
  const float t = ObjectiveTime(n);
  bool struck = false;
  if (c) {
    AircraftMissionClass s = FreshRecord();
    s.m_MissionType = MISSION_STRIKE;
    s.m_Alignment = r.m_Alignment;
    s.m_TargetArea = r.m_TargetArea;
    s.m_Nation = -1;
    // Gives -1 if the area has nothing worth the normal strike value; the strike is then left out.
    s.m_Objective = m_World.PickTargetInArea(r.m_TargetArea, kStrikeTargets, m_NormalStrikeValue);
    if (s.m_Objective != -1 && Place(&s, m_Settings.waypoint.minBaseRangeKm)) {
      int strike = AddGeneratedFlight(s, SizeByValue(s.m_Objective), 0);
      if (strike >= 0) {
        struck = true;
        ScheduleAt(strike, t);
        if (ActivityChance(eaa)) AddEscortFlight(strike, t);
        // With a strike in the air, the interceptors go for it rather than for the player, and the
        // patrol further down is not added.
        AddOpposingInterceptors(strike, t);
      }
    }
  }
  if (!struck && (threat <= 1 || ActivityChance(eaa))) {
    // The patrol arrives at least one arrival interval away from the player's time, before or
    // after it with even odds.
    const float d = mathRandomFloat(60) + m_Settings.waypoint.arrivalTimeDiff;
    AddOpposingCap(n, rndPercentChance(50) ? t + d : t - d, eaa - 1, 0);
  }
  AddScrambleWaves(n, t);
  return n;
}

int SolosortieControlClass::BuildRecon(AircraftMissionClass& r) {
  const int eaa = m_EnemyAirActivity;
  Generator().ChooseAltitudeBand(&r);
  int n = AddGeneratedFlight(r, 1, 1);
  if (n < 0) return -1;
  Generator().SetAircraftMissionObjectiveWaypoint(n);
  AircraftMissionClass* f = GetAircraftMission(n);
  ComputeAircraftMissionWaypointTimes(f);
  const float t = ObjectiveTime(n);
  // A reconnaissance flight is always a pair.
  f->m_Size = 2;
  // The aircraft entries were set up for the generated size and are rebuilt for the pair.
  InitAircraftMissionAircraft(f);
  AddOpposingInterceptors(n, t);
  if (Threat(r.m_TargetArea) <= 1 || ActivityChance(eaa)) AddOpposingCap(n, t + Offset(), eaa - 1, 1);
  AddScrambleWaves(n, t);
  if (m_EnemyAirDefenseActivity == 1)
    if (TargetAreaClass* a = m_World.GetTargetArea(r.m_TargetArea)) a->SetAirDefenseActivity(2, m_Data.m_Header.m_StartDate);
  return n;
}

// Sets only position and heading of the group and returns 0, leaving it unchanged, if the area has
// no route of the kind.
int SolosortieControlClass::PlaceAtRoute(GroundMissionClass* group, int area, int kind) {
  // The route's end at the area, facing along the route into it.
  GroundMissionClass route{};
  if (!group || !m_World.ApplyRoute(&route, kind, area)) return 0;
  group->m_Position = route.m_Waypoints[0].m_Position;
  group->m_Position.z = 0;
  const double dx = route.m_Waypoints[0].m_Position.x - route.m_Waypoints[1].m_Position.x;
  const double dy = route.m_Waypoints[0].m_Position.y - route.m_Waypoints[1].m_Position.y;
  // Turns the mathematical angle into a heading in radians, clockwise from the positive y axis: a
  // direction of (0, 1) gives 0 and (1, 0) gives half of pi.
  group->m_Heading = static_cast<float>(M_PI / 2 - std::atan2(dy, dx));
  return 1;
}

// A group with no objective, formation or value yet, each marked by -1. The size is held between 1
// and MISSION_UNITS, so callers may ask for more than fits.
GroundMissionClass SolosortieControlClass::FreshGroup(int nation, int side, int groundType, int size) {
  GroundMissionClass g{};
  g.m_Nation = static_cast<int16_t>(nation);
  g.m_Alignment = side;
  g.m_GroundType = groundType;
  g.m_Size = static_cast<int16_t>(std::clamp(size, 1, MISSION_UNITS));
  g.m_Objective = -1;
  g.m_Formation = -1;
  g.m_GroupValue = -1;
  g.m_Unused = -1;
  g.m_RandomChance = 100;
  return g;
}

// An unknown nation, such as the -1 of a failed PickEnemyNation, has side 0.
int SolosortieControlClass::NationSide(int nation) {
  NationClass* n = m_Nations.GetNation(nation);
  return n ? n->m_Side : 0;
}

// Builds a tank battle in the target area with the player supporting his side of it. Whether his
// side attacks or defends follows from who holds the area, and his objective is the enemy's group
// in either case.
int SolosortieControlClass::BuildCas(AircraftMissionClass& r) {
  const int eaa = m_EnemyAirActivity;
  Generator().ChooseAltitudeBand(&r);
  // Two flights in a hundred are of the larger class.
  const int n = AddGeneratedFlight(r, rndPercentChance(2) ? 2 : 1, 1);
  if (n < 0) return -1;
  AircraftMissionClass* p = GetAircraftMission(n);
  const int a = r.m_TargetArea;
  const DateClass& date = m_Data.m_Header.m_StartDate;
  const int enemyNation = PickEnemyNation(p->m_Nation, date);
  // The attacker comes along the area's ground-attack route; the defender holds the area.
  const int attackerSize = rndPercentChance(50) ? 12 + mathRandomInt(24) : 6 + mathRandomInt(12);
  // Any area that is not hostile to the player counts as one he defends.
  const bool defending = msnCompareSides(m_World.GetTargetArea(a) ? m_World.GetTargetArea(a)->m_Alignment : 0,
                                         r.m_Alignment) != 0;
  const int attackerNation = defending ? enemyNation : p->m_Nation;
  const int attackerSide = defending ? NationSide(enemyNation) : p->m_Alignment;
  const int defenderNation = defending ? p->m_Nation : enemyNation;
  const int defenderSide =
      defending ? p->m_Alignment : (m_World.GetTargetArea(a) ? m_World.GetTargetArea(a)->m_Alignment : 0);
  GroundMissionClass attacker =
      FreshGroup(attackerNation, attackerSide, Generator().SelectLandunitType(LANDUNIT_TANK, 0, attackerNation, 1), attackerSize);
  PlaceAtRoute(&attacker, a, ROUTE_GROUND_ATTACK);
  // The defender is the weaker group in a large battle: 24 attackers meet 24 / 3 + 6 = 14
  // defenders.
  GroundMissionClass defender = FreshGroup(defenderNation, defenderSide,
                                           Generator().SelectLandunitType(LANDUNIT_TANK, 0, defenderNation, 1), attackerSize / 3 + 6);
  if (const TargetAreaClass* area = m_World.GetTargetArea(a))
    defender.m_Position = PositionClass(area->m_Position.x, area->m_Position.y, 0);
  const int first = Generator().AddGroundMission(attacker, a, ROUTE_GROUND_ATTACK, 1);
  const int second = Generator().AddGroundMission(defender, a, ROUTE_GROUND_ATTACK, 0);
  if (defending) {
    p->m_MissionSubType = SUBTYPE_CAS_DEFENSIVE;
    p->m_Objective = first;
  } else {
    p->m_Objective = second;
  }
  // The flight is led to the attacking group's position whichever side it belongs to, and its
  // times are computed after that.
  if (GroundMissionClass* g = GetGroundMission(first)) Generator().MoveAircraftMissionObjective(n, g->m_Position.x, g->m_Position.y);
  ComputeAircraftMissionWaypointTimes(p);
  const float t = ObjectiveTime(n);
  bool enemyEscorted = false;
  if (ActivityChance(eaa)) {
    AircraftMissionClass e = FreshRecord();
    e.m_MissionType = MISSION_CAS;
    e.m_Alignment = Opposite(r.m_Alignment);
    e.m_TargetArea = a;
    // The mirror of the player's case: the enemy's aircraft go for the group on the player's side.
    e.m_Objective = defending ? second : first;
    const int sizeClass = rndPercentChance(2) ? 2 : 1;
    if (Place(&e, m_Settings.waypoint.minBaseRangeKm)) {
      Generator().ChooseAltitudeBand(&e);
      const int k = AddGeneratedFlight(e, sizeClass, 0);
      if (k >= 0) {
        ScheduleAt(k, t);
        if (ActivityChance(eaa)) {
          // The enemy's own escort is drawn as at the lowest activity.
          m_EnemyAirActivity = 1;
          enemyEscorted = AddEscortFlight(k, t) >= 0;
          // AddEscortFlight reads the member, so it has to be put back before the rolls and
          // flights that follow.
          m_EnemyAirActivity = static_cast<int16_t>(eaa);
        }
      }
    }
  }
  // An escorted enemy guarantees the player an escort; otherwise a roll decides.
  if (ActivityChance(eaa) || enemyEscorted) AddEscortFlight(n, t);
  if (ActivityChance(eaa)) AddScrambleWaves(n, t);
  return n;
}

// The player's flight after a group moving along the area's route of the kind: a truck convoy
// (armed reconnaissance) or a ship group (anti-shipping).
int SolosortieControlClass::BuildRouteAttack(AircraftMissionClass& r, int kind) {
  const int eaa = m_EnemyAirActivity;
  Generator().ChooseAltitudeBand(&r);
  const int n = AddGeneratedFlight(r, 1, 1);
  if (n < 0) return -1;
  AircraftMissionClass* p = GetAircraftMission(n);
  const int nation = PickEnemyNation(p->m_Nation, m_Data.m_Header.m_StartDate);
  // A ship type that cannot be looked up leaves a group of 1.
  int size = 1, groundType = -1;
  if (kind == ROUTE_TRUCK) {
    groundType = Generator().SelectLandunitType(LANDUNIT_TRANSPORT, 0, nation, 1);
    size = m_Settings.truckConvoyBaseSize + mathRandomInt(m_Settings.truckConvoySizeVariation);
  } else {
    groundType = Generator().SelectLandunitType(LANDUNIT_CARGO_SHIP, 0, nation, 1);
    LandunitTypeClass* type = nullptr;
    if (g_Mission.groundTypes && g_Mission.groundTypes->GetType(groundType, &type) && type)
      size = type->mission.formationSizeBase + mathRandomInt(type->mission.formationSizeVariation);
  }
  const int group = Generator().AddGroundMission(FreshGroup(nation, NationSide(nation), groundType, size), r.m_TargetArea, kind, 0);
  // The objective is the index of the ground group, and the flight's route is then moved to where
  // that group stands.
  p->m_Objective = group;
  if (GroundMissionClass* g = GetGroundMission(group)) Generator().MoveAircraftMissionObjective(n, g->m_Position.x, g->m_Position.y);
  ComputeAircraftMissionWaypointTimes(p);
  const float t = ObjectiveTime(n);
  if (kind == ROUTE_TRUCK) {
    if (Threat(r.m_TargetArea) <= 1 || ActivityChance(eaa)) AddOpposingCap(n, t + Offset(), eaa - 1, 1);
  } else {
    const bool e = ActivityChance(eaa);
    if (e) AddEscortFlight(n, t);
    const bool i = ActivityChance(eaa);
    if (i) AddOpposingInterceptors(n, t);
    // An escorted flight that met no interceptors gets a patrol against it for certain, in other
    // cases by a roll. The ambush behind the patrol is allowed only if there is an escort.
    if ((e && !i) || ActivityChance(eaa)) AddOpposingCap(n, t + Offset(), eaa - 1, e);
  }
  AddScrambleWaves(n, t);
  return n;
}

// Up to three patrols guard the balloons: one or two arrival intervals before the player by a
// roll, one interval after him always, and two to three intervals after him by another roll.
int SolosortieControlClass::BuildBalloonBusting(AircraftMissionClass& r) {
  Generator().PickRandomCallsignSet();
  const int eaa = m_EnemyAirActivity;
  const float arrival = m_Settings.waypoint.arrivalTimeDiff;
  r.m_AltitudeBand = 0;
  r.m_Objective = 1;
  const int n = AddGeneratedFlight(r, 1, 1);
  if (n < 0) return -1;
  ComputeAircraftMissionWaypointTimes(GetAircraftMission(n));
  const float t = ObjectiveTime(n);
  if (ActivityChance(eaa)) AddOpposingCap(n, t - (mathRandomFloat(arrival) + arrival), 1, 0);
  AddOpposingCap(n, t + arrival, eaa - 1, 0);
  if (ActivityChance(eaa)) AddOpposingCap(n, t + 2 * arrival + mathRandomFloat(arrival), eaa, 0);
  AddScrambleWaves(n, t);
  return n;
}

// The enemy comes for the balloons and the player meets him. As in BuildIntercept, the enemy is
// scheduled once so that the player can be aimed at him, then again from the player's new time.
int SolosortieControlClass::BuildBalloonDefense(AircraftMissionClass& r) {
  const int eaa = m_EnemyAirActivity;
  const float ip = m_Settings.waypoint.ipTime;
  // Rolled before any flight is added and used only at the end, once the enemy's final time is
  // known.
  const bool escorted = ActivityChance(eaa);
  r.m_AltitudeBand = 0;
  const int n = AddGeneratedFlight(r, 1, 1);
  if (n < 0) return -1;
  ComputeAircraftMissionWaypointTimes(GetAircraftMission(n));
  float t = ObjectiveTime(n);
  if (ActivityChance(eaa)) t += m_Settings.waypoint.arrivalTimeDiff;
  AircraftMissionClass b = FreshRecord();
  b.m_MissionType = MISSION_BALLOON_BUSTING;
  b.m_Alignment = Opposite(r.m_Alignment);
  b.m_TargetArea = r.m_TargetArea;
  b.m_AltitudeBand = 0;
  b.m_Objective = m_World.PickTargetInArea(r.m_TargetArea, 0x100, 0);
  if (!Place(&b, m_Settings.waypoint.minBaseRangeKm)) return n;
  const int enemy = AddGeneratedFlight(b, 1, 0);
  if (enemy < 0) return n;
  MoveObjectiveToTarget(enemy, b.m_Objective);
  ScheduleAt(enemy, t);
  Generator().SetAircraftMissionObjectiveID(n, enemy);
  AimIntercept(n);
  const float t2 = ObjectiveTime(n);
  ScheduleAt(enemy, t2 + ip);
  if (escorted) AddEscortFlight(enemy, t2 + ip);
  return n;
}

// Fills in what all builders share and hands the record to the one for the type. Returns the index
// of the player's flight, or -1 if none was added.
int SolosortieControlClass::BuildPlayerMission(int type, int targetArea, int homeArea, int side, int aircraftType) {
  AircraftMissionClass r = FreshRecord();
  r.m_AircraftType = aircraftType;
  r.m_Alignment = side;
  r.m_Nation = static_cast<int16_t>(m_PlayerNation ? m_PlayerNation->m_Id : -1);
  r.m_MissionType = static_cast<int16_t>(type);
  r.m_TargetArea = targetArea;
  r.m_HomeArea = homeArea;
  switch (type) {
    case MISSION_SWEEP: return BuildSweep(r);
    case MISSION_CAP: return BuildCap(r);
    case MISSION_INTERCEPT: return BuildIntercept(r);
    case MISSION_ESCORT: return BuildEscort(r);
    case MISSION_STRIKE: return BuildStrike(r);
    case MISSION_SEAD: return BuildSead(r);
    case MISSION_CAS: return BuildCas(r);
    case MISSION_ARMED_RECON: return BuildRouteAttack(r, ROUTE_TRUCK);
    case MISSION_ANTI_SHIP: return BuildRouteAttack(r, ROUTE_SHIPPING);
    case MISSION_RECON: return BuildRecon(r);
    case MISSION_BALLOON_BUSTING: return BuildBalloonBusting(r);
    case MISSION_BALLOON_DEFENSE: return BuildBalloonDefense(r);
    default:
      shellPrintf("...single mission: no builder for the player's mission type %d.", type);
      return -1;
  }
}

// ---- the whole mission ---------------------------------------------------------------------------

void SolosortieControlClass::GenerateFlights(int y, int side, int aircraftType) {
  m_Data.m_Header.m_Mode = MISSION_MODE_SINGLE;
  m_LateEnemy = 0;
  int targetSide = Opposite(side);
  uint32_t mask = kAnyTarget;
  int minValue = m_MinStrikeValue;
  int minBase = m_Settings.waypoint.minBaseRangeKm;
  int routeKind = 0;
  bool known = true;
  switch (y) {
    case MISSION_SWEEP: mask = 0xFF100F, minValue = 0; break;
    case MISSION_CAP: targetSide = side, mask = 0xFF100F, minValue = 0; break;
    case MISSION_INTERCEPT: targetSide = side, minBase = 0; break;
    case MISSION_ESCORT: break;
    case MISSION_STRIKE:
    case MISSION_PRECISION_STRIKE: mask = kStrikeTargets; break;
    // Close support accepts areas of either side, because BuildCas lets the player attack as well
    // as defend.
    case MISSION_CAS: targetSide = Opposite(side) | side, routeKind = 4; break;
    case MISSION_SEAD:
      mask = 0xF0, minValue = 0;
      // Has to happen before the areas are valued below, since the value is computed under the
      // mask for this mission.
      m_World.SetAirDefenseActivity(3, -1, m_Data.m_Header.m_StartDate);
      break;
    case MISSION_ARMED_RECON: routeKind = 2; break;
    case MISSION_ANTI_SHIP: routeKind = 1; break;
    case MISSION_RECON: minValue = 0; break;
    case MISSION_BALLOON_BUSTING: mask = 0x100, minValue = 0; break;
    case MISSION_BALLOON_DEFENSE: targetSide = side, mask = 0x100, minValue = 0; break;
    default:
      shellPrintf("Invalid player mission type (%d)!", y);
      targetSide = 0;
      known = false;
      break;
  }
  // PickTargetArea chooses among areas by these totals, so they must be computed with the same
  // mask just before it.
  Generator().ComputeTargetValueTotals(minValue, mask);
  AircraftTypeInfo* type = nullptr;
  if (!g_Mission.aircraftTypes || !g_Mission.aircraftTypes->GetType(aircraftType, &type) || !type) return;
  const int normal = type->mission.normalMissionRadius, maximum = type->mission.maxMissionRadius;
  if (known) {
    const int a = m_World.PickTargetArea(static_cast<int>(mask), targetSide, side, normal, maximum, routeKind, 0);
    const int h = a >= 0 ? Generator().SelectHomeBase(a, side, *type, minBase) : -1;
    if (h >= 0) BuildPlayerMission(y, a, h, side, aircraftType);
  }
  // Fallbacks: a reconnaissance over the enemy, else a patrol over our own. Their areas are
  // valued by their own mask: with the player's (a sweep's takes no depot) they may find none.
  for (int attempt = 0; attempt < 2 && m_Data.m_Flights.GetCount() == 0; ++attempt) {
    // The lowered levels are not put back: the balancing below also works at activity 1 after a
    // fallback.
    m_EnemyAirActivity = m_EnemyAirDefenseActivity = m_FriendlyAirActivity = m_FriendlyAirDefenseActivity = 1;
    // The second attempt uses the same mask, so the totals still hold and are not computed again.
    if (attempt == 0) Generator().ComputeTargetValueTotals(0, kAnyTarget);
    const int s = attempt == 0 ? Opposite(side) : side;
    const int a = m_World.PickTargetArea(static_cast<int>(kAnyTarget), s, side, normal, maximum, kNoKind, 0);
    const int h = a >= 0 ? Generator().SelectHomeBase(a, side, *type, m_Settings.waypoint.minBaseRangeKm) : -1;
    if (h >= 0) BuildPlayerMission(attempt == 0 ? MISSION_RECON : MISSION_CAP, a, h, side, aircraftType);
  }
  BalanceFlightStrengths();
  Generator().SetGroundMissionStartTimes();
  Generator().SeparateSharedBases();
}

// ---- strengths -----------------------------------------------------------------------------------

void SolosortieControlClass::BalanceFlightStrengths() {
  AircraftMissionClass* p = GetAircraftMission(0);
  AircraftTypeInfo* pt = nullptr;
  if (!p || !g_Mission.aircraftTypes || !g_Mission.aircraftTypes->GetType(p->m_AircraftType, &pt) || !pt) return;
  const int r = pt->mission.combatRating;
  // A rating of 0 would divide the difference below: such a mission is left as generated.
  if (r <= 0) {
    shellPrintf("...single mission: the player's type has a combat rating of 0; the strengths are not balanced.");
    return;
  }
  const int e0 = m_Formations.GetFormationSize(p->m_Formation, 0), e1 = std::max(1, m_Formations.GetFormationSize(p->m_Formation, 1)),
            e2 = m_Formations.GetFormationSize(p->m_Formation, 2);
  const int eaa = m_EnemyAirActivity;
  // a is the player's strength and u that of one element. Four aircraft rated 10 in elements of 2
  // give a = 40 and u = 20: the opponent may then have 0 to 40 at activity 1, 20 to 60 at 2 and 40
  // to 80 at 3.
  const int a = p->m_Size * r, u = e1 * r;
  int lo = 0, hi = 0;
  bool extra = false, playerGrows = true, smallFloor = false;
  switch (eaa) {
    case 1: lo = a - 2 * u, hi = a; break;
    case 2: lo = a - u, hi = a + u; break;
    case 3: lo = a, hi = a + 2 * u, extra = true; break;
    default: break;
  }
  auto strength = [](const AircraftMissionClass& f) {
    AircraftTypeInfo* t = nullptr;
    return g_Mission.aircraftTypes && g_Mission.aircraftTypes->GetType(f.m_AircraftType, &t) && t
               ? f.m_Size * t->mission.combatRating
               : 0;
  };
  AircraftMissionClass* q = nullptr;
  const int count = m_Data.m_Flights.GetCount();
  switch (p->m_MissionType) {
    case MISSION_SWEEP:
    case MISSION_CAP:
    case MISSION_BALLOON_DEFENSE:
      // The opponent is the flight the player was given as objective. Further friendly flights
      // allow it one element more, further enemies let it be one element weaker.
      if (p->m_MissionType == MISSION_SWEEP) extra = false;
      q = GetAircraftMission(p->m_Objective);
      if (!q) return;
      if (m_FriendlyCount > p->m_Size) hi += u;
      if (m_EnemyCount > q->m_Size) lo -= u;
      break;
    case MISSION_INTERCEPT: {
      extra = false;
      AircraftMissionClass* b = GetAircraftMission(p->m_Objective);
      if (b) {
        const int least = m_Formations.GetFormationSize(b->m_Formation, 1);
        // A bomber flight smaller than one element is filled up first. Its aircraft entries must
        // be rebuilt, as after each change of size in this method.
        if (b->m_Size < least) {
          b->m_Size = static_cast<int16_t>(std::min(least, MISSION_UNITS));
          InitAircraftMissionAircraft(b);
        }
      }
      // The bomber's escort is the real opponent if there is one. Without it the bombers
      // themselves are, with four times the upper limit, and the player's flight does not grow to
      // match them.
      for (int n = 1; n < count && !q; ++n) {
        AircraftMissionClass* f = GetAircraftMission(n);
        if (f->m_MissionType == MISSION_ESCORT && f->m_Objective == p->m_Objective) q = f;
      }
      if (q) {
        lo -= u, hi -= u;
      } else {
        q = b;
        hi *= 4;
        playerGrows = false;
      }
      if (p->m_MissionSubType == SUBTYPE_SCRAMBLE) playerGrows = false;
      break;
    }
    case MISSION_ESCORT:
      extra = false;
      // The bombers need covering, so the opponent may be one element stronger at both ends.
      // Interceptors beyond the first lower only the lower limit.
      lo += u, hi += u;
      for (int n = 1; n < count; ++n) {
        AircraftMissionClass* f = GetAircraftMission(n);
        if (f->m_MissionType != MISSION_INTERCEPT || f->m_MissionSubType == SUBTYPE_SCRAMBLE ||
            f->m_Objective != p->m_Objective)
          continue;
        if (!q)
          q = f;
        else
          lo -= strength(*f);
      }
      break;
    default:
      extra = false, playerGrows = false, smallFloor = true;
      if (p->m_MissionType != MISSION_RECON) {
        // A flight on a ground mission is given half the opposition, to which the strength of each
        // escort for it is added back.
        lo /= 2, hi /= 2;
        for (int n = 1; n < count; ++n) {
          AircraftMissionClass* f = GetAircraftMission(n);
          if (f->m_MissionType == MISSION_ESCORT && f->m_Alignment == p->m_Alignment && f->m_Objective == 0) {
            lo += strength(*f), hi += strength(*f);
            smallFloor = false;
          }
        }
      }
      for (int n = 1; n < count; ++n) {
        AircraftMissionClass* f = GetAircraftMission(n);
        // Only enemies sent at flight 0 count, without the scramble waves. The first is resized;
        // the others use up part of both limits.
        const bool opponent = f->m_Alignment != p->m_Alignment && f->m_Objective == 0 &&
                              (f->m_MissionType == MISSION_SWEEP || f->m_MissionType == MISSION_CAP ||
                               (f->m_MissionType == MISSION_INTERCEPT && f->m_MissionSubType != SUBTYPE_SCRAMBLE));
        if (!opponent) continue;
        if (!q)
          q = f;
        else
          lo -= strength(*f), hi -= strength(*f);
      }
      break;
  }
  AircraftTypeInfo* qt = nullptr;
  if (!q || !g_Mission.aircraftTypes->GetType(q->m_AircraftType, &qt) || !qt) return;
  const int w = qt->mission.combatRating;
  if (w <= 0) {
    shellPrintf("...single mission: the opponent's type has a combat rating of 0; the strengths are not balanced.");
    return;
  }
  const int b = q->m_Size * w;
  const int q0 = m_Formations.GetFormationSize(q->m_Formation, 0),
            q1 = std::max(1, m_Formations.GetFormationSize(q->m_Formation, 1)),
            q2 = m_Formations.GetFormationSize(q->m_Formation, 2);
  // Too weak an opponent: k is how many aircraft it lacks, j how many of the player's make up the
  // same gap.
  if (b < lo) {
    int k = (lo - b) / w;
    const int j = (lo - b) / r;
    const bool qGrows = q->m_Size + k <= q0, pShrinks = p->m_Size - j >= e2;
    // Shares of the gap in halves, 2 being all of it. If both flights can change, activity 1
    // shrinks the player, 3 enlarges the opponent and 2 splits it. If neither has room for all of
    // it, both go as far as they can.
    int mq = 2, mp = 2;
    if (qGrows && pShrinks)
      mq = eaa == 1 ? 0 : eaa == 3 ? 2 : 1, mp = eaa == 1 ? 2 : eaa == 3 ? 0 : 1;
    else if (qGrows)
      mq = 2, mp = 0;
    else if (pShrinks)
      mq = 0, mp = 2;
    if (mq > 0) {
      if (extra) k -= mathRandomInt(q1);
      // Steps are whole elements, rounded up: for k = 1 with mq = 1 and elements of 2, 0.25 rounds
      // to one element, so the flight gains 2 aircraft, up to its formation's largest size.
      q->m_Size = static_cast<int16_t>(std::min({q->m_Size + ceilToInt(mq * k * 0.5 / q1) * q1, q0, MISSION_UNITS}));
      InitAircraftMissionAircraft(q);
    }
    if (mp > 0) {
      p->m_Size = static_cast<int16_t>(std::max(p->m_Size - ceilToInt(mp * j * 0.5 / e1) * e1, std::max(e2, 1)));
      InitAircraftMissionAircraft(p);
    }
  } else if (b > hi) {
    // With ratings of 10, an opponent at 100 against a limit of 60 gives k = 4 and j = 4.
    const int k = (b - hi) / w, j = (b - hi) / r;
    const bool qShrinks = q->m_Size - k >= q1, pGrows = playerGrows && p->m_Size + j <= e0;
    // The opponent shrinks if it has room for it, or if the player cannot grow enough. If both can
    // change, both do so in full: with elements of 2, an opponent of 10 drops to 6 and a player's
    // 4 become 8.
    if (qShrinks || !pGrows) {
      // On ground missions without an escort the opponent may fall to the smaller level 2 size,
      // otherwise only to one element, and never below 1.
      q->m_Size = static_cast<int16_t>(std::max({q->m_Size - ceilToInt(double(k) / q1) * q1, smallFloor ? q2 : q1, 1}));
      InitAircraftMissionAircraft(q);
    }
    if (playerGrows && (pGrows || !qShrinks)) {
      p->m_Size = static_cast<int16_t>(std::min({p->m_Size + ceilToInt(2 * j * 0.5 / e1) * e1, e0, MISSION_UNITS}));
      InitAircraftMissionAircraft(p);
    }
  }
  // By now extra can only be set for a patrol or balloon defence at activity 3. An opponent still
  // too weak after resizing is then joined by a second patrol, two arrival intervals after the
  // player's time.
  if (q->m_Size * w < lo && extra) {
    AircraftMissionClass c = FreshRecord();
    c.m_MissionType = MISSION_CAP;
    c.m_Alignment = Opposite(p->m_Alignment);
    c.m_TargetArea = p->m_TargetArea;
    c.m_Objective = 0;
    int k = Place(&c, 0) ? AddGeneratedFlight(c, q1, 0) : -1;
    if (k >= 0) ScheduleAt(k, ObjectiveTime(0) + 2 * m_Settings.waypoint.arrivalTimeDiff);
  }
}
