// The running mission: the status entries and the event log, the per-frame update with its
// objective step and triggers, the mission's begin and end, and the time skips that move the
// flights along their routes.
#include <algorithm>
#include <cmath>

#include "MissionControl.h"
#include "MissionGlobals.h"
#include "MissionWords.h"
#include "Objectives.h"
#include "Shell.h"
#include "interfaces/groundunit.h"
#include "interfaces/obj.h"
#include "interfaces/snd.h"
#include "interfaces/ter.h"

namespace {

// Builds a record that concerns no object: the ids, value and further fields hold -1, the mark for
// none in this code, and count is 1 for a single occurrence.
MissionEventRecord managerEvent(int kind) {
  MissionEventRecord r{};
  r.kind = static_cast<int16_t>(kind);
  r.count = 1;
  r.actorId = r.objectId = r.value = r.further[0] = r.further[1] = -1;
  return r;
}

// A mission skip stops after a day of mission time, whatever the mode allows.
constexpr int kMaxSkipSteps = 24 * 60;

}  // namespace

// ---- status ------------------------------------------------------------------------------------

void MissionControlClass::FreeStatusEntries() {
  // Entries hold their objectives by raw pointer, so freeing the block alone would leak them.
  // Afterwards the null pointer and zero count make loops over the entries do nothing.
  for (int i = 0; m_Status.m_Entries && i < m_Status.m_EntryCount; ++i) {
    delete m_Status.m_Entries[i].m_Objective;
    m_Status.m_Entries[i].m_Objective = nullptr;
  }
  shellFree(m_Status.m_Entries);
  m_Status.m_Entries = nullptr;
  m_Status.m_EntryIndex = -1;
  m_Status.m_EntryCount = 0;
}

// Puts the status back to the start of a mission: results and counters zeroed, rating thresholds
// copied from the settings, and one entry built per flight and per ground group. The entry count
// comes from m_Data, so the mission's data has to be in place first.
void MissionControlClass::ResetStatus() {
  MissionStatusClass& s = m_Status;
  s.m_Result = s.m_Score = 0;
  s.m_EventCount = 0;
  s.m_Medals = s.m_Promoted = 0;
  s.m_PlayerAirKills = s.m_PlayerGroundKills = 0;
  s.m_EventIndex = s.m_EventCapacity > 0 ? 0 : -1;
  s.m_OutstandingRating = m_Settings.outstandingRating;
  s.m_PartialRating = m_Settings.partialRating;
  s.m_OutstandingLossRate = m_Settings.outstandingLossRate;
  s.m_PartialLossRate = m_Settings.partialLossRate;
  s.m_AirKillsForSuccess = m_Settings.airKillsForSuccess;
  s.m_AirKillsForOutstanding = m_Settings.airKillsForOutstanding;
  s.m_GroundKillsForSuccess = m_Settings.groundKillsForSuccess;
  s.m_GroundKillsForOutstanding = m_Settings.groundKillsForOutstanding;
  s.m_CountBalloonsAsAir = m_Settings.countBalloonsAsAir;
  // The old block goes before m_Entries is assigned again; overwriting the pointer first would
  // lose the objectives it holds.
  FreeStatusEntries();
  int count = m_Data.m_Flights.GetCount() + m_Data.m_GroundGroups.GetCount();
  if (count > 0) {
    s.m_Entries = static_cast<MissionStatusEntry*>(shellAllocBlock(count, sizeof(MissionStatusEntry)));
    // When the allocation fails m_EntryCount stays 0, so the loop below never touches the null
    // block.
    if (s.m_Entries) {
      s.m_EntryCount = count;
      s.m_EntryIndex = 0;
    }
  }
  for (int i = 0; i < s.m_EntryCount; ++i) {
    MissionStatusEntry& e = s.m_Entries[i];
    e = MissionStatusEntry{};
    // Index 0 is the first flight's entry, so an index that is not set has to be -1 rather than 0.
    e.m_GroupId = -1;
    e.m_TargetIndex = -1;
    e.m_ObjectiveWaypoint = -1;
    std::fill(std::begin(e.m_MemberIds), std::end(e.m_MemberIds), -1);
  }
  // Ground group g is entry m_FirstGroundEntry + g: with 3 flights and 2 ground groups, entries 0
  // to 2 are the flights and 3 and 4 the ground groups.
  s.m_FirstGroundEntry = static_cast<int16_t>(m_Data.m_Flights.GetCount());
  for (PlayerMemberRecord& m : s.m_PlayerMembers) m = PlayerMemberRecord{};
  m_Results.SetPlayerFlightCounted(0);
}

// Up to 32 member ids: a group of more members keeps its first 32.
void MissionControlClass::CopyMemberIds(MissionStatusEntry& e) {
  // Cleared before the lookup, so a group without a formation interface, or with fewer members
  // than slots, leaves -1 in the unused slots.
  std::fill(std::begin(e.m_MemberIds), std::end(e.m_MemberIds), -1);
  FormationGroupClass* group = msnObjectInterface<FormationGroupClass>(e.m_GroupId, OBJECT_KIND_FORMATION);
  if (!group) return;
  int count = std::min(group->GetMemberCount(), MISSION_ENTRY_MEMBERS);
  for (int i = 0; i < count; ++i) e.m_MemberIds[i] = group->GetMemberID(i);
}

void MissionControlClass::ActivateGroup(int entry, int flag) {
  MissionStatusEntry* e = GetEntry(entry);
  FormationGroupClass* group = e ? msnObjectInterface<FormationGroupClass>(e->m_GroupId, OBJECT_KIND_FORMATION) : nullptr;
  if (group) group->Activate(flag);
}

// ---- the event log -----------------------------------------------------------------------------

int MissionControlClass::msnAddEventLogEntry(const MissionEventRecord* record) {
  if (!record) return -1;
  MissionEventLogInput in;
  in.missionTime = m_MissionTime;
  in.playerFlight = m_Data.m_PlayerFlight;
  in.playerObjectId = m_PlayerObjectId;
  in.playerSide = m_PlayerSide;
  int result = m_EventLog.Add(*record, in);
  // The log input already holds the player's id, so the log still receives this loss with it. From
  // here on the id is -1: AdvanceFlightClocks stops adding flight time and leaves
  // g_Mission.playerPosition at its last value.
  if (record->kind == MISSION_EVENT_AIRCRAFT_LOST && record->actorId == m_PlayerObjectId) m_PlayerObjectId = -1;
  // Every record, logged or not (kinds 11 and 12 too), may have the radio comment on it.
  m_MissionRadio.ReactToEvent(record);
  return result;
}

void MissionControlClass::msnUpdateEventLogEntry(int index, const MissionEventRecord* record) {
  if (record) m_EventLog.Update(index, *record);
}

// ---- begin, update, end ------------------------------------------------------------------------

void MissionControlClass::msnBeginMission() {
  m_Running = 1;
  m_MissionStatusCode = 0;
  MissionEventRecord start = managerEvent(MISSION_EVENT_MISSION_START);
  msnAddEventLogEntry(&start);
  // Mission time starts at the offset and elapsed time at 0. Both grow by the same dt, but a time
  // skip moves mission time alone.
  m_MissionTime = m_StartOffset;
  m_ElapsedTime = 0;
  m_PlayerFlightTime = 0;
  // Binding checks flights and ground groups against the status entries, so ResetStatus must have
  // built them by now.
  m_Script.Prepare();
}

void MissionControlClass::AdvanceFlightClocks(float dt) {
  // Written as !(dt > 0) so that a NaN is turned away along with zero and negative steps.
  if (!m_Running || !(dt > 0)) return;
  BaseObjectClass* player = m_PlayerObjectId != -1 && g_Mission.obj ? g_Mission.obj->objGetObject(m_PlayerObjectId) : nullptr;
  // Flight time counts only while the player's object is active; the mission clocks below run
  // either way.
  if (player && player->IsActive()) {
    if (auto* motion = msnObjectInterface<ObjectMotionClass>(m_PlayerObjectId, OBJECT_KIND_MOTION)) {
      PositionClass p{};
      motion->GetPosition(&p);
      g_Mission.playerPosition[0] = p.x;
      g_Mission.playerPosition[1] = p.y;
      g_Mission.playerPosition[2] = p.z;
    }
    m_PlayerFlightTime += dt;
  }
  m_MissionTime += dt;
  m_ElapsedTime += dt;
}

void MissionControlClass::msnUpdate(float dt) {
  // The clocks move first, so the objectives and the script's time conditions see this frame's
  // time.
  AdvanceFlightClocks(dt);
  m_World.UpdateTargetAreaActivation(dt);
  ObjectiveStep();
  m_Script.Update();
  // sndPlaySound fills in the channel, so the ambient sound is started once; while the channel
  // stays -1 the start is tried again each frame.
  if (g_Mission.snd && m_AmbientHandle != -1 && m_AmbientChannel == -1)
    g_Mission.snd->sndPlaySound(&m_AmbientChannel, m_AmbientHandle, 0);
}

void MissionControlClass::ObjectiveStep() {
  if (m_CasTrigger || m_ArmedReconTrigger) {
    MissionStatusEntry* player = GetEntry(m_Data.m_PlayerFlight);
    ObjectOrdersClass* orders =
        player ? msnObjectInterface<ObjectOrdersClass>(player->m_GroupId, OBJECT_KIND_ORDERS) : nullptr;
    int current = orders ? orders->GetCurrentWaypoint() : -1;
    // orders is set only when player is, so player can be read here. A flight still short of its
    // objective waypoint changes no start times.
    if (orders && current >= player->m_ObjectiveWaypoint) {
      // Armed recon wins when both triggers are set: only the player's target group is told to
      // start.
      if (m_ArmedReconTrigger) {
        MissionStatusEntry* target = GetEntry(player->m_TargetIndex);
        if (auto* o = target ? msnObjectInterface<ObjectOrdersClass>(target->m_GroupId, OBJECT_KIND_ORDERS) : nullptr)
          o->GiveOrder(FORMATION_CMD_START_TIME, -1, 0);
      } else if (current >= 1) {
        // d is how far mission time lies before the value of the waypoint just behind the current
        // one. At time 3600 with a value of 4200, d is -600 and the ground groups get -600 to add
        // to their start times. Once that value is reached d is not negative and nothing moves.
        float d = m_MissionTime - orders->GetWaypointValue(current - 1);
        if (d < 0) {
          for (int g = 0; g < m_Data.m_GroundGroups.GetCount(); ++g) {
            GroundMissionClass* group = GetGroundMission(g);
            // Groups with either flag keep the start time they have.
            if (!group || (group->m_Flags & (GROUP_START_AT_ZERO | GROUP_CARRIER))) continue;
            MissionStatusEntry* e = GetEntry(m_Status.m_FirstGroundEntry + g);
            if (auto* o = e ? msnObjectInterface<ObjectOrdersClass>(e->m_GroupId, OBJECT_KIND_ORDERS) : nullptr)
              o->GiveOrder(FORMATION_CMD_ADD_START_TIME, -1, reinterpret_cast<intptr_t>(&d));  // seconds, borrowed for the call
          }
        }
      }
    }
    // The check is made once, on the first update.
    m_CasTrigger = m_ArmedReconTrigger = 0;
  }
  for (int i = 0; m_Status.m_Entries && i < m_Status.m_EntryCount; ++i)
    if (m_Status.m_Entries[i].m_Objective) m_Status.m_Entries[i].m_Objective->Evaluate();
}

void MissionControlClass::msnEndMission() {
  if (g_Mission.snd && m_AmbientChannel != -1) {
    g_Mission.snd->sndStopSound(&m_AmbientChannel);
    m_AmbientChannel = -1;
  }
  // The end event is logged, the end times are stored and the objectives are finalised before
  // ComputeResults, so the results are worked out from a finished mission.
  MissionEventRecord end = managerEvent(MISSION_EVENT_MISSION_END);
  msnAddEventLogEntry(&end);
  m_Status.m_EndMissionTime = m_MissionTime;
  m_Status.m_EndElapsedTime = m_ElapsedTime;
  for (int i = 0; m_Status.m_Entries && i < m_Status.m_EntryCount; ++i)
    if (m_Status.m_Entries[i].m_Objective) m_Status.m_Entries[i].m_Objective->Finalize();
  m_Results.ComputeResults(ResultsInput());
  msnSetNextScreen(m_Settings.debriefScreen);
  m_Running = 0;
}

void MissionControlClass::msnSetFlightStatus(int entry, int status, int valuePercent) {
  // The index runs over all entries, so ground groups can be set too. An unknown entry is ignored,
  // and both values are narrowed to 16 bits.
  if (MissionStatusEntry* e = GetEntry(entry)) {
    e->m_Status = static_cast<int16_t>(status);
    e->m_Value = static_cast<int16_t>(valuePercent);
  }
}

// ---- time skips --------------------------------------------------------------------------------

void MissionControlClass::AdvanceFlights(float budget) {
  // Moves each started flight along its route by budget seconds, leg after leg in straight lines.
  // m_MissionTime must still be the time before the skip, since start times and timed arrivals are
  // measured against it; both callers advance it afterwards.
  for (int f = 0; f < m_Data.m_Flights.GetCount(); ++f) {
    AircraftMissionClass* flight = GetAircraftMission(f);
    MissionStatusEntry* e = GetEntry(f);
    if (!flight || !e || flight->m_StartTime < 0 || flight->m_StartTime > m_MissionTime) continue;
    auto* motion = msnObjectInterface<ObjectMotionClass>(e->m_GroupId, OBJECT_KIND_MOTION);
    auto* orders = msnObjectInterface<ObjectOrdersClass>(e->m_GroupId, OBJECT_KIND_ORDERS);
    if (!motion || !orders) continue;
    bool player = f == m_Data.m_PlayerFlight;
    bool carrier = (flight->m_Flags & FLIGHT_CARRIER_BASED) != 0;
    PositionClass at{};
    motion->GetPosition(&at);
    float left = budget;
    int count = std::min<int>(flight->m_WaypointCount, MISSION_WAYPOINTS);
    // The current waypoint may be -1, and the route then begins at waypoint 0.
    int i = std::max(0, orders->GetCurrentWaypoint());
    for (; i < count; ++i) {
      const MissionWaypointClass& w = flight->m_Waypoints[i];
      // Landing points are passed over without moving the flight. When only such points remain, i
      // runs on to count and the route is treated as finished.
      if (w.m_Type == WP_LAND_LINEUP || w.m_Type == WP_LAND_TOUCHDOWN) continue;
      if (!player && carrier && w.m_Type == WP_APPROACH) continue;
      double dx = w.m_Position.x - at.x, dy = w.m_Position.y - at.y, dz = w.m_Position.z - at.z;
      float m = static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
      float v = w.m_Speed;
      // A timed leg is flown at the speed that meets the arrival time, held between half and one
      // and a half times the waypoint's speed. With 12000 to go, 60 seconds left and a speed of
      // 100, the 200 needed becomes 150. The extra second keeps the divisor above 1.
      if ((w.m_Flags & WAYPOINT_TIMED) && w.m_ArrivalTime > m_MissionTime + 1)
        v = std::clamp(m / (w.m_ArrivalTime - m_MissionTime), 0.5f * w.m_Speed, 1.5f * w.m_Speed);
      // A speed of 1 or less counts as 1, which avoids dividing by zero.
      float t = v > 1 ? m / v : m;
      if (t > left) {
        // The time left ends inside this leg, so the flight covers that share of it: 60 seconds
        // left of an 80 second leg gives k = 0.75.
        double k = t > 0 ? left / t : 0;
        at.x += dx * k;
        at.y += dy * k;
        at.z += dz * k;
        // A straight line between two waypoints can cut through high ground, so the end point is
        // lifted to at least the very low altitude above the terrain.
        double floor = (g_Mission.ter ? g_Mission.ter->terGetMaxHeight(at.x, at.y) : 0) +
                       m_Settings.altitude[ALTITUDE_VERY_LOW];
        at.z = std::max(at.z, floor);
        break;
      }
      at = w.m_Position;
      left -= t;
      orders->SetCurrentWaypoint(i + 1);
    }
    motion->SetPosition(&at);
    // Other flights that have finished their route are put to sleep and deactivated. The player's
    // flight stays active even at its end.
    if (!player && i >= count) {
      for (int n = 0; n < MISSION_ENTRY_MEMBERS; ++n) {
        BaseObjectClass* member = e->m_MemberIds[n] != -1 && g_Mission.obj ? g_Mission.obj->objGetObject(e->m_MemberIds[n]) : nullptr;
        if (member) member->SetFlags((member->GetFlags() | g_Mission.flags.asleep) & ~g_Mission.flags.awake);
      }
      ActivateGroup(f, 0);
    }
    // Given after the position and current waypoint are set, so the order finds the flight at its
    // new place.
    orders->GiveOrder(FLIGHT_CMD_AIR_START, -1, 0);
  }
}

// The nearest live hostile flight is kept at the given distance from the player.
void MissionControlClass::KeepNearestHostileAt(float distance) {
  AircraftMissionClass* player = GetAircraftMission(m_Data.m_PlayerFlight);
  if (!player) return;
  int alignment = player->m_Alignment;
  const double* p = g_Mission.playerPosition;
  int nearest = -1;
  double best = 0;
  PositionClass bestAt{};
  for (int f = 0; f < m_Data.m_Flights.GetCount(); ++f) {
    AircraftMissionClass* flight = GetAircraftMission(f);
    MissionStatusEntry* e = GetEntry(f);
    // The side comparison gives 0 for opposing sides; any other result rules the flight out.
    if (f == m_Data.m_PlayerFlight || !flight || !e || msnCompareSides(flight->m_Alignment, alignment) != 0) continue;
    auto* motion = msnObjectInterface<ObjectMotionClass>(e->m_GroupId, OBJECT_KIND_MOTION);
    if (!motion || e->m_LiveMembers <= 0) continue;
    PositionClass at{};
    motion->GetPosition(&at);
    double d = std::sqrt((at.x - p[0]) * (at.x - p[0]) + (at.y - p[1]) * (at.y - p[1]) + (at.z - p[2]) * (at.z - p[2]));
    if (nearest == -1 || d < best) {
      nearest = f;
      best = d;
      bestAt = at;
    }
  }
  // Only a flight farther away is drawn in; a nearer one is not pushed back. With a distance of 0
  // or more, best is above 0 for the division below.
  if (nearest == -1 || best <= distance) return;
  MissionStatusEntry* e = GetEntry(nearest);
  // The flight keeps its direction from the player: with distance 10000 and best 40000, k is 0.25
  // and it lands a quarter of the way out.
  double k = distance / best;
  PositionClass at(p[0] + (bestAt.x - p[0]) * k, p[1] + (bestAt.y - p[1]) * k, p[2] + (bestAt.z - p[2]) * k);
  if (auto* motion = msnObjectInterface<ObjectMotionClass>(e->m_GroupId, OBJECT_KIND_MOTION)) motion->SetPosition(&at);
  if (auto* orders = msnObjectInterface<ObjectOrdersClass>(e->m_GroupId, OBJECT_KIND_ORDERS)) orders->GiveOrder(FLIGHT_CMD_AIR_START, -1, 0);
}

void MissionControlClass::msnSkipToNext() {
  if (!msnCanSkipToNext()) return;
  // A mode that keeps allowing the skip still stops after a day of mission time.
  for (int step = 0; step < kMaxSkipSteps; ++step) {
    AdvanceFlights(60);
    // The answer is taken after the flights have moved but acted on only below, so the last minute
    // still gets its hostile placement and its clock step.
    bool stop = msnCanSkipToNext() == 0;
    KeepNearestHostileAt(m_Settings.distance.minEnemyStartDist);
    m_MissionTime += 60;
    if (stop) return;
  }
  shellPrintf("...the skip stopped after a day of mission time.");
}

int MissionControlClass::SkipToTime(float t) {
  float d = t - m_MissionTime;
  // A time already reached, or a NaN, skips nothing and returns 0.
  if (!(d > 0)) return 0;
  AdvanceFlights(d);
  m_MissionTime = t;
  // The departure calls belong to the time skipped.
  m_MissionRadio.RefreshRadioFlags();
  return 1;
}
