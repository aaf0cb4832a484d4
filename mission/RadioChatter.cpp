// The radio by itself: the reactions to logged events, the queue that keeps one voice from
// talking over another and the same call from coming round too soon, and the calls of the
// player flight's phases (tower, departure, controller, forward air controller, approach).
#include <algorithm>
#include <cmath>

#include "MissionControl.h"
#include "MissionGlobals.h"
#include "MissionWords.h"
#include "Objectives.h"
#include "common/PercentChance.h"
#include "interfaces/aircraft.h"
#include "interfaces/obj.h"
#include "interfaces/spc.h"
#include "interfaces/weapons.h"

namespace {

// What the reactions need of an object: whether it is there, its flags and its side to the player.
struct Party {
  int id = -1;
  BaseObjectClass* object = nullptr;
  int flags = 0;
  bool friendly = false, aircraft = false, ground = false;
};

// An id of -1, a vanished object and an inactive one all count as not alive.
bool alive(int id) {
  BaseObjectClass* o = id != -1 && g_Mission.obj ? g_Mission.obj->objGetObject(id) : nullptr;
  return o && o->IsActive();
}

// The position is written before it is tested, so callers must go by the result and not by what is
// in out.
bool positionOf(int id, PositionClass* out) {
  auto* motion = msnObjectInterface<ObjectMotionClass>(id, OBJECT_KIND_MOTION);
  if (!motion) return false;
  motion->GetPosition(out);
  return std::isfinite(out->x) && std::isfinite(out->y);
}

// The aircraft's "do not speak of me" value; an object without the query answers 0.
int quietValue(int id, int query) {
  auto* info = msnObjectInterface<ObjectInfoClass>(id, OBJECT_KIND_INFO);
  return info ? info->GetState(query) : 0;
}

bool fighterMission(int type) { return type == MISSION_SWEEP || type == MISSION_CAP || type == MISSION_INTERCEPT; }

}  // namespace

// The group's own live count is preferred; a negative answer falls back to the count kept in the
// status entry. A null entry reads as dead, so callers can pass a flight number without looking
// the entry up first.
int MissionRadioClass::EntryLives(int entry) {
  MissionStatusEntry* e = m_Core.GetEntry(entry);
  if (!e) return 0;
  const int live = msnGroupLiveCount(e->m_GroupId);
  return (live >= 0 ? live : e->m_LiveMembers) > 0;
}

// ---- reset, skip, recompute ------------------------------------------------------------------------

void MissionRadioClass::ResetRadioState() {
  // The whole run state is replaced here, so each flag set below must come after this line. The
  // last sender and receiver live outside it and are cleared separately.
  m_Radio = RadioRunState{};
  m_LastRadioSender = m_LastRadioReceiver = -1;
  // One word of "already said" bits for each status entry. OnceForGroup refuses an entry beyond
  // this size, so a group added later gets no once-only calls until the next reset.
  m_GroupCalls.assign(static_cast<size_t>(std::max(0, m_Status.m_EntryCount)), 0);
  if (!m_Settings.hasSpeech) return;
  const MissionSpeechSettings& speech = m_Settings.speech;
  m_Radio.nextCallTimer = speech.normalDelay;
  AircraftMissionClass* player = m_Core.GetAircraftMission(m_Data.m_PlayerFlight);
  if (player) {
    // The stored count is capped by the array's capacity, so a larger count cannot read past the
    // waypoints.
    for (int i = 0; i < std::min<int>(player->m_WaypointCount, MISSION_WAYPOINTS); ++i) {
      const MissionWaypointClass& w = player->m_Waypoints[i];
      // A negative index means not found yet, so the first matching waypoint wins and later ones
      // of the same kind are ignored.
      if (m_Radio.objectiveWaypoint < 0 && (w.m_Flags & WAYPOINT_OBJECTIVE)) m_Radio.objectiveWaypoint = int16_t(i);
      if (m_Radio.landingWaypoint < 0 && w.m_Type == WP_APPROACH) m_Radio.landingWaypoint = int16_t(i);
      if (m_Radio.finalWaypoint < 0 && w.m_Type == WP_LAND_LINEUP) m_Radio.finalWaypoint = int16_t(i);
    }
    m_Radio.fighterMission = fighterMission(player->m_MissionType);
    // A flight that is not parked hears no take-off call; one in the air no tower or departure.
    if (!(player->m_Flags & FLIGHT_START_PARKED)) {
      // In these flags 1 means done or not wanted, and PhaseCall passes over such a step. A flight
      // on the ground but not parked therefore starts with the tower call, 22.
      m_Radio.takeoff = 1;
      if (!(player->m_Flags & FLIGHT_START_ON_GROUND)) m_Radio.tower = m_Radio.departContact = m_Radio.departHandOff = 1;
    }
    if (m_Radio.landingWaypoint < 0 || m_Radio.finalWaypoint < 0) {
      m_Radio.controller = 1;
      // Without a line-up waypoint the landing calls cannot follow, so the hand-off leading to
      // them is closed as well.
      if (m_Radio.finalWaypoint < 0) m_Radio.approachHandOff = 1;
    } else if (player->m_MissionSubType != SUBTYPE_SCRAMBLE) {
      m_Radio.controller = 1;
    }
  } else {
    // With no player flight the phase steps are all closed. The controller flag has a second use:
    // BanditCall and the reaction to event 15 stay silent until it is set.
    m_Radio.takeoff = m_Radio.tower = m_Radio.departContact = m_Radio.departHandOff = m_Radio.controller = 1;
  }
  // At least one voice, since the count is a divisor below and the bound of the random draw.
  const int voices = std::max<int>(1, speech.maxWingmanVoice);
  const int v = radio::RandomBelow(voices);
  // Consecutive voices from a random start: with 5 voices and a start of 3 the four members get 3,
  // 4, 0 and 1. Voices repeat within the element only when there are fewer than four.
  for (int i = 0; i < 4; ++i) m_ElementVoices[i] = static_cast<int16_t>((v + i) % voices);
  m_FlightVoices.assign(static_cast<size_t>(std::max(0, m_Data.m_Flights.GetCount())), 0);
  for (int16_t& f : m_FlightVoices) f = static_cast<int16_t>(radio::RandomBelow(voices));
  m_Radio.recompute = 1;
  // The first frame would recompute it; a message played before it hears the same answer.
  RecomputeRadioChatter();
}

// Decides whether there is anybody to chat with: a living wingman is enough, otherwise a living
// friendly flight is looked for. PlayQueuedRadioMessage plays nothing while the answer is 0.
void MissionRadioClass::RecomputeRadioChatter() {
  m_Radio.recompute = 0;
  MissionStatusEntry* e = m_Core.GetEntry(m_Data.m_PlayerFlight);
  int live = e ? msnGroupLiveCount(e->m_GroupId) : 0;
  // The same fallback as in EntryLives; a missing entry keeps its count of 0.
  if (e && live < 0) live = e->m_LiveMembers;
  m_Radio.hasWingmen = live > 1;
  m_Radio.chatter = m_Radio.hasWingmen;
  AircraftMissionClass* player = m_Core.GetAircraftMission(m_Data.m_PlayerFlight);
  // The loop does not start when wingmen were found and ends at the first friendly flight. Entries
  // below m_FirstGroundEntry are flights; ground groups follow them.
  for (int f = 0; !m_Radio.chatter && player && f < m_Status.m_FirstGroundEntry; ++f) {
    AircraftMissionClass* flight = f != m_Data.m_PlayerFlight ? m_Core.GetAircraftMission(f) : nullptr;
    if (flight && m_Core.msnCompareSides(flight->m_Alignment, player->m_Alignment) == 1 && EntryLives(f))
      m_Radio.chatter = 1;
  }
}

// Closes the steps up to the controller whatever the flight has done so far, and leaves timers,
// voices and the once-only bits as they are. The approach steps stay open unless the current
// waypoint shows the flight is already landing.
void MissionRadioClass::RefreshRadioFlags() {
  m_Radio.takeoff = m_Radio.tower = m_Radio.departContact = m_Radio.departHandOff = m_Radio.controller = 1;
  MissionStatusEntry* e = m_Core.GetEntry(m_Data.m_PlayerFlight);
  AircraftMissionClass* player = m_Core.GetAircraftMission(m_Data.m_PlayerFlight);
  auto* orders = e ? msnObjectInterface<ObjectOrdersClass>(e->m_GroupId, OBJECT_KIND_ORDERS) : nullptr;
  const int u = orders ? orders->GetCurrentWaypoint() : -1;
  if (player && u >= 0 && u < std::min<int>(player->m_WaypointCount, MISSION_WAYPOINTS)) {
    const int kind = player->m_Waypoints[u].m_Type;
    // A flight already lining up or touching down is past the hand-off, so message 30 is dropped
    // while the landing calls can still come.
    if (kind == WP_LAND_LINEUP || kind == WP_LAND_TOUCHDOWN) m_Radio.approachHandOff = 1;
  }
}

// ---- the queue -------------------------------------------------------------------------------------

int MissionRadioClass::PlayQueuedRadioMessage(int message, int sender, int value) {
  // The bounds test also protects the m_RadioConcepts lookup below.
  if (!m_Radio.chatter || message < 0 || message >= static_cast<int>(m_RadioConcepts.size())) return 0;
  const float chatterTime = m_Settings.speech.chatterTime;
  const bool same = message == m_Radio.lastQueued;
  bool plays;
  // Priority 0 waits for both the cool-down and silence, and a repeat needs a full chatterTime of
  // silence: if that is 6, the same call is refused at 4 while another may pass. Other priorities
  // may talk over a voice, unless they would repeat the last queued message.
  if (m_RadioConcepts[static_cast<size_t>(message)].priority == 0)
    plays = m_Radio.coolDown <= 0 && (same ? m_Radio.silence >= chatterTime : m_Radio.silence > 0);
  else
    plays = m_Radio.silence > 0 || !same;
  if (!plays) return 0;
  m_Core.msnPlayRadioMessage(sender, -1, message, nullptr);
  // Sender, last message and cool-down change only for a call that plays; a refused one leaves
  // them alone and can be tried again at a later event. A call of any priority restarts the
  // cool-down that holds back priority 0.
  m_LastRadioSender = sender;
  m_Radio.lastQueued = static_cast<int16_t>(message);
  m_Radio.coolDown = chatterTime;
  // The value is the id of the object addressed, or -1 for none.
  m_LastRadioReceiver = value;
  return 1;
}

// ---- the phase calls -------------------------------------------------------------------------------

void MissionRadioClass::TrackRadioSilence(float dt) {
  // Silence drops to 0 while someone speaks, so a test for silence above 0 means nobody was
  // speaking at the last update. Without a speech object time simply adds up.
  if (g_Mission.spc && g_Mission.spc->spcIsSpeaking())
    m_Radio.silence = 0;
  else
    m_Radio.silence += dt;
  // Dead objects are forgotten here, so the remembered pair does not keep pointing at them.
  if (!alive(m_LastRadioSender)) m_LastRadioSender = -1;
  if (!alive(m_LastRadioReceiver)) m_LastRadioReceiver = -1;
}

void MissionRadioClass::UpdateRadioChatter(float dt) {
  // Written as a negated comparison so that a NaN time step is refused along with a negative one;
  // either would spoil the running timers.
  if (!m_Core.IsRunning() || !m_Settings.hasSpeech || !(dt >= 0)) return;
  const MissionSpeechSettings& speech = m_Settings.speech;
  // 1. Silence, and a last pair whose objects are gone.
  TrackRadioSilence(dt);
  // 2. to 3.
  if (m_Radio.recompute) RecomputeRadioChatter();
  // The timers may run below zero; the tests ask only whether they have passed it.
  m_Radio.nextCallTimer -= dt;
  m_Radio.coolDown -= dt;
  if (m_Radio.message56Timer > 0) {
    m_Radio.message56Timer -= dt;
    // Message 56 may be given again to ground launches once its timer has run out.
    if (m_Radio.message56Timer <= 0) m_Radio.message56Given = 0;
  }
  AircraftMissionClass* player = m_Core.GetAircraftMission(m_Data.m_PlayerFlight);
  MissionStatusEntry* entry = m_Core.GetEntry(m_Data.m_PlayerFlight);
  // Placed after the timers, so they keep running while there is no player flight.
  if (!player || !entry) return;
  // 4. The flight's outcome, once.
  if (!m_Radio.statusAnnounced && entry->m_Status != m_Radio.playerStatus && entry->m_Status != 0) {
    m_Radio.statusAnnounced = 1;
    // Status 1 gets message 7, any other outcome message 8. The next phase call is pushed back a
    // full period so that it does not follow directly.
    m_Core.msnPlayRadioMessage(-1, -1, entry->m_Status == 1 ? 7 : 8, nullptr);
    m_Radio.nextCallTimer = speech.normalDelay;
  }
  m_Radio.playerStatus = entry->m_Status;
  // 5. The wingmen check in on the ground: each of the element after its lead.
  if (!m_Radio.checkedIn && (player->m_Flags & FLIGHT_START_ON_GROUND)) {
    m_Radio.checkedIn = 1;
    if (!(player->m_Flags & FLIGHT_CARRIER_BASED)) {
      // Integer division finds the lead of the player's group of four: position 4 in a flight of
      // six gives 4, and the loop then reaches member 5 alone. A negative position counts as 0.
      const int first = std::max(0, m_Data.m_PlayerPosition) / 4 * 4;
      const int members = std::min<int>(entry->m_StartMembers, MISSION_ENTRY_MEMBERS);
      for (int i = first + 1; i < std::min(first + 4, members); ++i)
        if (entry->m_MemberIds[i] != -1) m_Core.msnPlayRadioMessage(entry->m_MemberIds[i], -1, 65, nullptr);
    }
  }
  // 6. One call per period.
  if (m_Radio.nextCallTimer > 0) return;
  // Restarted before PhaseCall, because some steps there replace it with handOffDelay; set
  // afterwards it would overwrite their choice.
  m_Radio.nextCallTimer = speech.normalDelay;
  // These two limit the friendly-fire warning and the bandit calls to one each per period, so a
  // new period opens them again.
  m_Radio.friendlyKillWarned = m_Radio.banditCall = 0;
  if (entry->m_Status != 0) m_Radio.fighterMission = 0;
  PhaseCall();
}

// The steps form a ladder: the first open one either makes its call and closes, or waits, and the
// return keeps the later ones back. One period thus brings at most one step, and the order of the
// blocks is the order in which the player hears the calls.
void MissionRadioClass::PhaseCall() {
  const MissionSpeechSettings& speech = m_Settings.speech;
  AircraftMissionClass* player = m_Core.GetAircraftMission(m_Data.m_PlayerFlight);
  MissionStatusEntry* entry = m_Core.GetEntry(m_Data.m_PlayerFlight);
  auto* orders = entry ? msnObjectInterface<ObjectOrdersClass>(entry->m_GroupId, OBJECT_KIND_ORDERS) : nullptr;
  PositionClass at{};
  // The period has already been restarted by the caller, so a failure here means the next try
  // comes one period later.
  if (!player || !orders || !positionOf(m_Core.msnGetPlayerObjectId(), &at)) return;
  const int u = orders->GetCurrentWaypoint();
  // A carrier's flight hears neither the tower nor the controllers of a land base.
  const bool carrier = (player->m_Flags & FLIGHT_CARRIER_BASED) != 0;
  // For a carrier flight only the sound is dropped; the flags still advance, so the ladder does
  // not stall. The scramble call and the forward air controller's calls do not go through here and
  // are heard by carrier flights too.
  auto call = [&](int message) {
    if (!carrier) m_Core.msnPlayRadioMessage(-1, -1, message, nullptr);
  };
  auto distanceTo = [&](int area) {
    PositionClass p{};
    // An unknown area counts as infinitely far: the departure steps then close as if the flight
    // had left, and the approach calls, which need a small distance, do not come.
    if (!m_Core.msnGetTargetAreaPosition(area, &p)) return double(INFINITY);
    return radio::ApproximateLength(p.x - at.x, p.y - at.y);
  };
  RadioRunState& r = m_Radio;
  if (!r.takeoff) {
    r.takeoff = 1;
    call(21);
    return;
  }
  if (!r.tower) {
    r.tower = 1;
    call(22);
    return;
  }
  if (!r.departContact) {
    if (distanceTo(player->m_HomeArea) > speech.departHandOffDist) {
      // The flight got beyond the hand-off distance before making contact, so both departure calls
      // are skipped and the ladder goes on in this same pass.
      r.departContact = r.departHandOff = 1;
    } else {
      auto* info = msnObjectInterface<ObjectInfoClass>(m_Core.msnGetPlayerObjectId(), OBJECT_KIND_INFO);
      if (info && info->GetValue(ACFT_VALUE_HEIGHT_ABOVE_GROUND) > speech.departContactAlt) {
        r.departContact = 1;
        call(25);
      }
      // Waits here whether or not the height was reached, so contact and hand-off fall in
      // different periods.
      return;
    }
  }
  if (!r.departHandOff) {
    if (distanceTo(player->m_HomeArea) > speech.departHandOffDist) {
      r.departHandOff = 1;
      call(27);
      // Replaces the normal period the caller has just set.
      r.nextCallTimer = speech.handOffDelay;
    }
    return;
  }
  if (!r.controller) {
    r.controller = 1;
    if (player->m_MissionSubType == SUBTYPE_SCRAMBLE) {
      MissionEventRecord about{};
      // The record starts zeroed, and 0 could be read as an object id, so the unused ids are set
      // to -1.
      about.actorId = about.value = about.further[0] = about.further[1] = -1;
      MissionStatusEntry* target = m_Core.GetEntry(entry->m_TargetIndex);
      about.objectId = target ? target->m_GroupId : -1;
      m_Core.msnPlayRadioMessage(-1, -1, 4, &about);
    } else {
      call(0);
    }
    return;
  }
  // False also when the route has no approach waypoint.
  const bool beforeLanding = r.landingWaypoint >= 0 && u < r.landingWaypoint;
  // Until the approach waypoint a close air support flight hears the forward air controller's
  // script in place of the approach calls.
  if (beforeLanding && player->m_MissionType == MISSION_CAS) {
    ForwardAirControllerStep(u);
    return;
  }
  const double landing = distanceTo(player->m_LandingArea);
  if (!r.approachContact) {
    if (landing <= speech.approachContactDist) {
      r.approachContact = 1;
      call(28);
    }
    return;
  }
  // The flight came near the landing area while still on its way out or on task. Contact is opened
  // again, so message 28 is repeated when it comes back.
  if (beforeLanding && landing > speech.approachContactDist) {
    r.approachContact = 0;
    return;
  }
  if (!r.approachHandOff) {
    if (landing <= speech.approachHandOffDist) {
      r.approachHandOff = 1;
      call(30);
      r.nextCallTimer = speech.handOffDelay;
    }
    return;
  }
  if (r.finalWaypoint < 0) return;
  if (!r.landingCall) {
    // Reaching the line-up waypoint is enough for message 23; clearance also needs the distance
    // and comes a period later at the earliest.
    if (u >= r.finalWaypoint) {
      r.landingCall = 1;
      call(23);
    }
    return;
  }
  if (!r.clearToLand && u >= r.finalWaypoint && landing <= speech.clearToLandDist) {
    r.clearToLand = 1;
    call(24);
  }
}

// A script of one step per period: a break advances it, while a return leaves the step to be tried
// again next period. If the controller's flight is lost the script stays where it is.
void MissionRadioClass::ForwardAirControllerStep(int u) {
  RadioRunState& r = m_Radio;
  if (!EntryLives(m_Data.m_FacFlight)) return;
  AircraftMissionClass* player = m_Core.GetAircraftMission(m_Data.m_PlayerFlight);
  const bool defensive = player && player->m_MissionSubType == SUBTYPE_CAS_DEFENSIVE;
  switch (r.facStep) {
    case 0:
      // A route without an objective waypoint never gets past this step.
      if (r.objectiveWaypoint < 0 || u < r.objectiveWaypoint) return;
      m_Core.msnPlayRadioMessage(-1, -1, 5, nullptr);
      r.nextCallTimer = m_Settings.speech.handOffDelay;
      break;
    case 1:
      m_Core.msnPlayRadioMessage(-1, -1, defensive ? 32 : 31, nullptr);
      break;
    case 2: {
      MissionStatusEntry* fac = m_Core.GetEntry(m_Data.m_FacFlight);
      PositionClass a{}, b{};
      // The distance is taken from the controller flight's first member to the player. The step
      // waits until they are within 8000, and also while either position is unavailable.
      if (!fac || !positionOf(fac->m_MemberIds[0], &a) || !positionOf(m_Core.msnGetPlayerObjectId(), &b) ||
          radio::ApproximateLength(a.x - b.x, a.y - b.y) > 8000)
        return;
      m_Core.msnPlayRadioMessage(-1, -1, 33, nullptr);
      break;
    }
    case 3:
      m_Core.msnPlayRadioMessage(-1, -1, 34, nullptr);
      break;
    case 4:
      m_Core.msnPlayRadioMessage(-1, -1, 35, nullptr);
      break;
    case 5:
      // The step passes whether or not the message is played, so the even chance is drawn only
      // once.
      if (defensive && rndPercentChance(50)) m_Core.msnPlayRadioMessage(-1, -1, 37, nullptr);
      break;
    default:
      return;  // the last step only asks that the controller's flight lives
  }
  // Any step above 0 also silences event 15 and restrains BanditCall.
  ++r.facStep;
}

// ---- the reactions ---------------------------------------------------------------------------------

int MissionRadioClass::OnceForGroup(int objectId, int bit) {
  const int entry = FlightOfObject(objectId);
  // A dead or unknown group answers 0 without marking the bit.
  if (entry < 0 || static_cast<size_t>(entry) >= m_GroupCalls.size() || !EntryLives(entry)) return 0;
  int16_t& calls = m_GroupCalls[static_cast<size_t>(entry)];
  if (calls & bit) return 0;
  // Asking uses up the bit, so callers test it after their other conditions; tested earlier, a
  // call refused for another reason would be lost for the whole mission.
  calls = static_cast<int16_t>(calls | bit);
  return 1;
}

void MissionRadioClass::BanditCall(const MissionEventRecord* event) {
  RadioRunState& r = m_Radio;
  const int b = event->objectId;
  if (!r.controller || r.banditCall || !(r.silence > 0)) return;
  // While the controller's script runs, a bandit call is made only if at least chatterTime remains
  // before the next scripted call.
  if (r.facStep > 0 && r.nextCallTimer < m_Settings.speech.chatterTime) return;
  if (quietValue(b, 60) != 0 || !OnceForGroup(b, 4)) return;
  m_Core.msnPlayRadioMessage(-1, -1, 3, event);
  r.banditCall = 1;
}

// The event's actor becomes a and its object b, and the kind picks the reaction. Some calls go
// straight to the core, while ordinary chatter goes through PlayQueuedRadioMessage and may be
// refused.
void MissionRadioClass::ReactToEvent(const MissionEventRecord* event) {
  if (!event || !m_Settings.hasSpeech || !m_Core.IsRunning()) return;
  RadioRunState& r = m_Radio;
  auto party = [&](int id) {
    Party p;
    p.id = id;
    p.object = id != -1 && g_Mission.obj ? g_Mission.obj->objGetObject(id) : nullptr;
    // A missing object leaves all flags false, so "not friendly" alone does not mean enemy.
    // Branches that need an enemy must test the object pointer as well.
    if (!p.object) return p;
    p.flags = p.object->GetFlags();
    p.friendly = m_Core.msnCompareSides(p.flags & g_Mission.sideMask, m_Core.msnGetPlayerSide()) == 1;
    p.aircraft = (p.flags & g_Mission.flags.air) != 0;
    p.ground = (p.flags & g_Mission.flags.ground) != 0;
    return p;
  };
  const Party a = party(event->actorId), b = party(event->objectId);
  const int me = m_Core.msnGetPlayerObjectId();
  AircraftMissionClass* playerFlight = m_Core.GetAircraftMission(m_Data.m_PlayerFlight);
  const int missionType = playerFlight ? playerFlight->m_MissionType : -1;
  const int subType = playerFlight ? playerFlight->m_MissionSubType : -1;
  const bool facLives = EntryLives(m_Data.m_FacFlight);
  auto escorted = [&](int id) {
    // The mission type is -1 without a player flight, so the escort test also guards the pointer.
    // The objective must be tested for -1, or an object belonging to no flight would match it.
    return missionType == MISSION_ESCORT && playerFlight->m_Objective >= 0 && FlightOfObject(id) == playerFlight->m_Objective;
  };
  auto controllerAfter = [&](int message, int sender, const MissionEventRecord* extra) {
    m_Core.msnPlayRadioMessage(sender, -1, message, extra);
    if (facLives) m_Core.msnPlayRadioMessage(-1, -1, 40, nullptr);
  };
  switch (event->kind) {
    case 1: {
      if (b.id == me || !a.object) return;
      if (a.id == me) {
        if (quietValue(me, 27) != 0 || event->value == -1 || !r.chatter) return;
        if (m_Core.msnGetRelationToPlayer(b.object) != 0) {
          if (r.friendlyKillWarned) return;
          r.friendlyKillWarned = 1;
          m_Core.msnPlayRadioMessage(-1, -1, 9, event);
          // Gives the warning a full period before the next phase call.
          r.nextCallTimer = m_Settings.speech.normalDelay;
        } else if (b.aircraft && quietValue(b.id, 60) == 0) {
          m_Core.msnPlayRadioMessage(-1, -1, 63, event);
        }
        return;
      }
      if (a.friendly && b.friendly) return;
      if (b.friendly && b.aircraft) {
        // The loss may have removed the last one to talk to. The answer is worked out again at the
        // next update, so this event is still handled with the old one.
        r.recompute = 1;
        if (m_Core.msnIsFlightMember(b.id, m_Data.m_PlayerFlight)) {
          if (me != -1 && alive(me)) m_Core.msnPlayRadioMessage(b.id, -1, 50, event);
        } else if (r.controller) {
          // The bit is spent only for an escorted flight. Its first loss is reported for certain,
          // other losses with a 25 percent chance, and the rest fall back to the queued message
          // 50.
          const bool first = escorted(b.id) && OnceForGroup(b.id, 1);
          if (first || rndPercentChance(25)) {
            m_Core.msnPlayRadioMessage(b.id, -1, 100, event);
            m_Core.msnPlayRadioMessage(-1, b.id, 20, nullptr);
          } else {
            PlayQueuedRadioMessage(50, b.id, -1);
          }
        }
        return;
      }
      if (b.friendly && b.ground) {
        // Bit 1 marks the group's first loss. Later ones can bring message 106 once, under bit 2,
        // which is not spent when the chance or the mission test fails.
        if (OnceForGroup(b.id, 1))
          controllerAfter(105, -1, event);
        else if (rndPercentChance(50) && missionType == MISSION_CAS && subType == SUBTYPE_CAS_DEFENSIVE &&
                 OnceForGroup(b.id, 2))
          controllerAfter(106, -1, event);
        return;
      }
      if (!b.friendly && b.object && a.friendly && a.aircraft) PlayQueuedRadioMessage(b.aircraft ? 52 : 53, a.id, -1);
      return;
    }
    case 3: {
      if (!a.friendly || a.id == me) return;
      auto* orders = msnObjectInterface<ObjectOrdersClass>(a.id, OBJECT_KIND_ORDERS);
      if (orders && orders->GiveOrder(ORDER_EJECTED, -1, 0) == 0) m_Core.msnPlayRadioMessage(a.id, -1, 51, event);
      return;
    }
    case 5:
      if (a.friendly && a.aircraft && a.id != me) {
        PlayQueuedRadioMessage(46, a.id, -1);
      } else if (a.object && !a.friendly && b.friendly && b.aircraft) {
        if (!a.aircraft && r.message56Given) return;
        const int entry = FlightOfObject(b.id);
        // Bit 32 is only read here, as the queue may still refuse the message; it is set after the
        // call has played.
        const bool called = entry >= 0 && static_cast<size_t>(entry) < m_GroupCalls.size() &&
                            (m_GroupCalls[static_cast<size_t>(entry)] & 32);
        if (a.aircraft && !r.message56Given && called) return;
        if (PlayQueuedRadioMessage(56, -1, b.id)) {
          r.message56Given = 1;
          // Counted down by UpdateRadioChatter, which then clears message56Given.
          r.message56Timer = 10;
          if (a.aircraft) OnceForGroup(b.id, 32);
        }
      }
      return;
    case 6: {
      WeaponTypeRecord* weapon = nullptr;
      auto* types = static_cast<RocketunitTypeListClass*>(g_Mission.missileTypes);
      // The type number comes with the event, so it is checked against the list before the lookup,
      // and the record is checked after it.
      if (!types || event->value < 0 || event->value >= types->GetCount() || !types->GetType(event->value, &weapon) ||
          !weapon)
        return;
      const int guidance = weapon->guidance.guidanceType;
      if (a.friendly && a.aircraft && a.id != me) {
        if (weapon->storeKind == 0) {
          // The first such launch by the escorted flight skips the queue and is sure to be heard;
          // later ones take their chance there.
          if (!r.escortLaunchCall && escorted(a.id)) {
            r.escortLaunchCall = 1;
            m_Core.msnPlayRadioMessage(a.id, -1, 47, event);
          } else {
            PlayQueuedRadioMessage(47, a.id, -1);
          }
        } else if (weapon->storeKind == 1 && guidance != 0) {
          // Guidance 12 gives message 42, and a value not named here gives 45; 0 was already
          // excluded above.
          const int message = guidance == 9 ? 44 : guidance == 10 ? 41 : guidance == 11 || guidance == 12 ? 42
                              : guidance == 13 ? 43 : 45;
          PlayQueuedRadioMessage(message, a.id, -1);
        }
      } else if (a.object && !a.friendly && b.friendly && b.aircraft && weapon->storeKind == 1 && guidance != 0) {
        PlayQueuedRadioMessage(a.aircraft ? 58 : 57, -1, b.id);
      }
      return;
    }
    case 7:
    case 8: {
      if (!b.friendly || !b.aircraft || b.id == me) return;
      // The player's id can be -1 as well, so without the first test an event with no actor would
      // pass for the player's own.
      if (a.id != -1 && a.id == me) {
        PlayQueuedRadioMessage(62, b.id, -1);
      } else {
        auto* damage = msnObjectInterface<ObjectDamageClass>(b.id, OBJECT_KIND_DAMAGE);
        if (damage && damage->GetDamageState() <= 2) PlayQueuedRadioMessage(50, b.id, -1);
      }
      return;
    }
    case 13: {
      if (!a.friendly || !a.ground || missionType != MISSION_CAS || subType == SUBTYPE_CAS_DEFENSIVE) return;
      const int entry = FlightOfObject(a.id);
      // Ground missions count from 0 after the flights: with the first ground entry at 10, entry
      // 12 is ground mission 2. An object that belongs to no entry gives no group.
      GroundMissionClass* group =
          entry >= m_Status.m_FirstGroundEntry ? m_Core.GetGroundMission(entry - m_Status.m_FirstGroundEntry) : nullptr;
      if (!group || group->m_WaypointCount <= 0 || !OnceForGroup(a.id, 16)) return;
      controllerAfter(103, -1, event);
      // The direct call does not record who spoke, so the pair is set by hand.
      m_LastRadioSender = a.id;
      m_LastRadioReceiver = -1;
      return;
    }
    case 14: {
      if (!r.chatter || a.id == -1) return;
      for (int f = 0; f < m_Status.m_FirstGroundEntry; ++f) {
        MissionStatusEntry* e = m_Core.GetEntry(f);
        AircraftMissionClass* flight = m_Core.GetAircraftMission(f);
        // For this event the actor is a group id, compared with the flight's group and not with
        // its members.
        if (!e || !flight || e->m_GroupId != a.id) continue;
        if (f == m_Data.m_FacFlight || f == m_Data.m_CasControllerFlight) continue;
        // A player who leads the flight gets no automatic waypoint report in his own name.
        if (f == m_Data.m_PlayerFlight && m_Data.m_PlayerPosition == 0) continue;
        const int w = event->value;
        if (w < 0 || w >= std::min<int>(flight->m_WaypointCount, MISSION_WAYPOINTS)) continue;
        int message = -1;
        switch (flight->m_Waypoints[w].m_Type) {
          case WP_WAYPOINT:
            message = 89;
            break;
          case WP_INITIAL_POINT:
            switch (flight->m_MissionType) {
              case MISSION_STRIKE: case MISSION_SEAD: case MISSION_ARMED_RECON: case MISSION_ANTI_SHIP:
              case MISSION_ANTI_SUB: case MISSION_RECON:
                message = 95;
                break;
              case MISSION_CAS:
                message = 97;
                break;
              default:
                message = 89;
            }
            break;
          case WP_MARSHAL_POINT:
            message = flight->m_MissionType == MISSION_STRIKE ? 90 : 89;
            break;
          case WP_TAXI:
            // Taxi and departure reports go out here and skip the tail of the loop, so they get no
            // answering message 20.
            m_Core.msnPlayRadioMessage(a.id, -1, 87, nullptr);
            continue;
          case WP_DEPART:
            m_Core.msnPlayRadioMessage(a.id, -1, 88, nullptr);
            continue;
          default:
            continue;
        }
        // Only message 89 is given the event; the others are played without it.
        m_Core.msnPlayRadioMessage(a.id, -1, message, message == 89 ? event : nullptr);
        m_Core.msnPlayRadioMessage(-1, a.id, 20, nullptr);
      }
      return;
    }
    case 15:
      if (!a.friendly || !b.object || b.friendly || !b.aircraft) return;
      // Nearly the tests of BanditCall, but stricter: once the controller's script has begun this
      // call is dropped altogether.
      if (!r.controller || r.facStep > 0 || r.banditCall || !(r.silence > 0) || quietValue(b.id, 60) != 0) return;
      if (!OnceForGroup(b.id, 8)) return;
      m_Core.msnPlayRadioMessage(-1, -1, 2, event);
      // The flag is shared with BanditCall, so the two together make one call per period.
      r.banditCall = 1;
      return;
    case 16:
      if (!a.friendly || !b.object || b.friendly) return;
      if (a.aircraft) {
        if (!b.aircraft) return;
        PlayQueuedRadioMessage(49, a.id, -1);
        // The pair is set even when the queue refused message 49, and the target becomes the
        // receiver, which the queued call had left at -1.
        m_LastRadioSender = a.id;
        m_LastRadioReceiver = b.id;
        BanditCall(event);
      } else if (!b.aircraft) {
        // Bit 4 is the one BanditCall uses; here it marks a ground group, there an aircraft's
        // flight.
        if (OnceForGroup(b.id, 4)) controllerAfter(104, -1, event);
      } else {
        BanditCall(event);
      }
      return;
    default:
      return;
  }
}
