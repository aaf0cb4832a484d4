/*
 * Decides, rates and reports the targets of mission objectives, one object per MissionStatusEntry.
 * Attach must come first, since the methods work on the shared status and entry. Evaluate
 * refreshes the live count and may settle m_Status: 0 is undecided, 1 success, 2 failure. Finalize
 * then takes the closing count, settles what is still open and, in some classes, sets m_Value,
 * which GetRating weighs against the group's losses. m_TargetIndex changes meaning by class:
 * another entry's index, a waypoint, a struck object or a target area. The two factories at the
 * end choose the class.
 */
#include "Objectives.h"

#include <algorithm>

#include "MissionControl.h"
#include "MissionGlobals.h"
#include "MissionWords.h"
#include "interfaces/obj.h"

namespace {

// Whole percent, rounded down: 2 of 3 gives 66, so a threshold of 67 is missed. An empty start
// gives 0 instead of dividing by zero.
int percentOf(int live, int start) { return start > 0 ? live * 100 / start : 0; }

// Kills can raise the base rating but never lower it. With 2 kills, 5 needed for outstanding and a
// base of 2, b is 1 and the result stays 2; with 5 kills it becomes 3.
int killRating(int kills, int outstanding, int base) {
  int b = kills >= outstanding ? 3 : kills > 0 ? 1 : 0;
  return std::max(b, base);
}

}  // namespace

// Returns -1 when the id has no formation interface, so callers can tell a group that can't be
// found from one with 0 live members.
int msnGroupLiveCount(int groupId) {
  FormationGroupClass* group = msnObjectInterface<FormationGroupClass>(groupId, OBJECT_KIND_FORMATION);
  return group ? group->GetLiveCount() : -1;
}

// ---- the base ------------------------------------------------------------------------------

void FlightObjectiveClass::Attach(MissionStatusClass* status, MissionStatusEntry* entry) {
  m_Status = status;
  m_Entry = entry;
}

// Returns true only while the entry is undecided, so each Evaluate calls it first and stops on
// false. A group that can't be found keeps its last count.
bool FlightObjectiveClass::CountLive() {
  if (!m_Entry) return false;
  int live = msnGroupLiveCount(m_Entry->m_GroupId);
  if (live >= 0) m_Entry->m_LiveMembers = static_cast<int16_t>(live);
  // Only an undecided entry fails here; one that has already succeeded keeps its success when its
  // last member is lost later.
  if (m_Entry->m_Status == 0 && m_Entry->m_LiveMembers < 1) m_Entry->m_Status = 2;
  return m_Entry->m_Status == 0;
}

// Takes the final live count and fills m_MemberStates, where 4 means lost. A member without a
// damage interface also gets 4; an unused slot (-1) is left as it is.
void FlightObjectiveClass::CountAtEnd() {
  if (!m_Entry) return;
  int live = msnGroupLiveCount(m_Entry->m_GroupId);
  if (live >= 0) m_Entry->m_LiveMembers = static_cast<int16_t>(live);
  int members = std::min<int>(m_Entry->m_StartMembers, MISSION_ENTRY_MEMBERS);
  for (int i = 0; i < members; ++i) {
    int id = m_Entry->m_MemberIds[i];
    if (id == -1) continue;
    ObjectDamageClass* damage = msnObjectInterface<ObjectDamageClass>(id, OBJECT_KIND_DAMAGE);
    int state = damage ? damage->GetDamageState() : 4;
    if (state < 4 && m_Status) {
      // A member that left its aircraft or was lost is lost to the group.
      int events = std::min<int>(m_Status->m_EventCount, m_Status->m_EventCapacity);
      for (int e = 0; e < events && m_Status->m_Events; ++e) {
        const MissionEventRecord& r = m_Status->m_Events[e];
        if ((r.kind == MISSION_EVENT_LEFT_AIRCRAFT || r.kind == MISSION_EVENT_AIRCRAFT_LOST) && r.objectId == id) {
          state = 4;
          if (m_Entry->m_LiveMembers > 0) --m_Entry->m_LiveMembers;
          // One member can have both event kinds on record. Stopping at the first keeps it from
          // being subtracted from m_LiveMembers twice.
          break;
        }
      }
    }
    m_Entry->m_MemberStates[i] = static_cast<int16_t>(state);
  }
}

// Success rates 3 or 2, anything else 1 or 0. The higher mark needs both a value strictly above
// its rating limit and a loss strictly below its loss limit. With 3 of 4 members live the loss is
// 100 - 75 = 25, so a loss limit of 25 is already missed.
int FlightObjectiveClass::GetRating() {
  if (!m_Entry || !m_Status) return 0;
  // Without members at the start the whole group counts as lost.
  int loss = m_Entry->m_StartMembers > 0 ? 100 - m_Entry->m_LiveMembers * 100 / m_Entry->m_StartMembers : 100;
  if (m_Entry->m_Status == 1)
    return m_Status->m_OutstandingRating < m_Entry->m_Value && loss < m_Status->m_OutstandingLossRate ? 3 : 2;
  return m_Status->m_PartialRating < m_Entry->m_Value && loss < m_Status->m_PartialLossRate ? 1 : 0;
}

// Null unless m_TargetIndex is a valid index into the mission's entries. Only classes whose target
// is another group may use it.
MissionStatusEntry* FlightObjectiveClass::Target() const {
  if (!m_Status || !m_Status->m_Entries || !m_Entry) return nullptr;
  int n = m_Entry->m_TargetIndex;
  return n >= 0 && n < m_Status->m_EntryCount ? &m_Status->m_Entries[n] : nullptr;
}

int FlightObjectiveClass::IsTargetMember(int objectId) const {
  return m_Entry && g_Mission.manager ? g_Mission.manager->msnIsFlightMember(objectId, m_Entry->m_TargetIndex) : 0;
}

int FlightObjectiveClass::TargetStartCount() const {
  const MissionStatusEntry* t = Target();
  return t ? t->m_StartMembers : 0;
}

int FlightObjectiveClass::TargetMember(int n) const {
  const MissionStatusEntry* t = Target();
  if (!t || n < 0 || n >= std::min<int>(t->m_StartMembers, MISSION_ENTRY_MEMBERS)) return -1;
  return t->m_MemberIds[n];
}

// True when at least threshold percent of the group is lost. Multiplying out avoids rounding:
// threshold 50 with 2 of 4 live gives 200 <= 200, which is true. The first test demands a real
// loss, as threshold 0 would otherwise hold for an untouched group.
bool FlightObjectiveClass::Reduced(const MissionStatusEntry* e, int threshold) {
  return e->m_LiveMembers < e->m_StartMembers && e->m_LiveMembers * 100 <= (100 - threshold) * e->m_StartMembers;
}

namespace {

// ---- the classes ---------------------------------------------------------------------------

// Fails when it has not succeeded by the end.
class FailIfUndecided : public FlightObjectiveClass {
 public:
  void Finalize() override {
    CountAtEnd();
    if (m_Entry && m_Entry->m_Status == 0) m_Entry->m_Status = 2;
  }
};

// The group must arrive at waypoint m_TargetIndex with enough members. Strength is tested before
// position, so a group below the threshold fails even at the waypoint.
class ReachObjective : public FailIfUndecided {
 public:
  void Evaluate() override {
    if (!CountLive()) return;
    if (m_Entry->m_StartMembers <= 0) {
      m_Entry->m_Status = 2;
      return;
    }
    m_Entry->m_Value = static_cast<int16_t>(percentOf(m_Entry->m_LiveMembers, m_Entry->m_StartMembers));
    if (m_Entry->m_Value < m_Entry->m_Threshold) {
      Decide(2);
      return;
    }
    ObjectOrdersClass* orders = msnObjectInterface<ObjectOrdersClass>(m_Entry->m_GroupId, OBJECT_KIND_ORDERS);
    ObjectMotionClass* motion = msnObjectInterface<ObjectMotionClass>(m_Entry->m_GroupId, OBJECT_KIND_MOTION);
    // Without orders or a position the objective stays open and is tried again at the next
    // Evaluate.
    if (!orders || !motion) return;
    PositionClass at;
    motion->GetPosition(&at);
    if (orders->IsAtWaypoint(m_Entry->m_TargetIndex, &at)) Decide(1);
  }
  int GetKind() override { return 7; }
};

// Succeeds once the target group has lost the threshold percentage, or at once when there is no
// group to destroy. The target's m_LiveMembers is read from its own entry and not refreshed here.
class DestroyFlightObjective : public FlightObjectiveClass {
 public:
  void Evaluate() override {
    if (!CountLive()) return;
    MissionStatusEntry* t = Target();
    if (!t || t->m_GroupId == -1 || t->m_StartMembers <= 0) {
      m_Entry->m_Status = 1;
      return;
    }
    if (m_Entry->m_TargetCount == 0) m_Entry->m_TargetCount = t->m_StartMembers;
    if (Reduced(t, m_Entry->m_Threshold)) Decide(1);
  }
  void Finalize() override {
    CountAtEnd();
    if (m_Entry->m_Status == 0) {
      m_Entry->m_Status = 2;
      m_Entry->m_Value = 0;
    } else if (m_Entry->m_Status == 1) {
      // The value is the target's loss in percent: 1 of 4 left gives 100 - 25 = 75. A missing or
      // empty target counts as 100.
      const MissionStatusEntry* t = Target();
      m_Entry->m_Value = static_cast<int16_t>(
          t && t->m_StartMembers > 0 ? 100 - t->m_LiveMembers * 100 / t->m_StartMembers : 100);
    }
  }
  int IsTarget(int objectId) override { return IsTargetMember(objectId); }
  int GetTargetCount() override { return TargetStartCount(); }
  int GetTargetID(int n) override { return TargetMember(n); }
  int GetKind() override { return 2; }
};

class PlayerAirKillObjective : public DestroyFlightObjective {
 public:
  void Evaluate() override {
    DestroyFlightObjective::Evaluate();
    // The player's kills can win an objective that is still open, even with the target group
    // intact, but can't reverse one already decided.
    if (m_Entry->m_Status == 0 && m_Status->m_PlayerAirKills >= m_Status->m_AirKillsForSuccess) Decide(1);
  }
  int GetRating() override {
    return killRating(m_Status->m_PlayerAirKills, m_Status->m_AirKillsForOutstanding, FlightObjectiveClass::GetRating());
  }
};

// The player's ground attacks: their kills decide and rate the objective too.
template <class Base>
class PlayerGroundKills : public Base {
 public:
  void Evaluate() override {
    // The base class decides first; kills count only if it leaves the entry open.
    Base::Evaluate();
    if (this->m_Entry->m_Status == 0 && this->m_Status->m_PlayerGroundKills >= this->m_Status->m_GroundKillsForSuccess)
      this->Decide(1);
  }
  int GetRating() override {
    return killRating(this->m_Status->m_PlayerGroundKills, this->m_Status->m_GroundKillsForOutstanding,
                      FlightObjectiveClass::GetRating());
  }
};

// Here m_TargetIndex is the object id of the one target, which is why IsTarget compares it
// directly.
class StrikeObjective : public FlightObjectiveClass {
 public:
  void Evaluate() override {
    if (!CountLive()) return;
    const TargetClass* t = Struck();
    // A target the world doesn't know leaves nothing to strike and counts as success.
    if (!t) {
      m_Entry->m_Status = 1;
      return;
    }
    if (t->m_Damage >= m_Entry->m_Threshold) Decide(1);
  }
  void Finalize() override {
    CountAtEnd();
    const TargetClass* t = Struck();
    if (m_Entry->m_Status == 0) {
      m_Entry->m_Status = 2;
      // Adding m_PartialRating lifts any damage above the limit GetRating tests for a partial
      // result. The cap keeps a failed strike below its threshold: with threshold 60 and partial
      // rating 30, damage 20 gives 50, while damage 40 gives 70, cut to 59.
      int value = t && t->m_LastDamage > 0 ? t->m_LastDamage + m_Status->m_PartialRating : 0;
      m_Entry->m_Value = static_cast<int16_t>(std::min(value, std::max(m_Entry->m_Threshold - 1, 0)));
    } else if (m_Entry->m_Status == 1) {
      m_Entry->m_Value = static_cast<int16_t>(t ? t->m_Damage : 100);
    }
  }
  int IsTarget(int objectId) override { return m_Entry && objectId == m_Entry->m_TargetIndex; }
  int GetTargetCount() override { return 1; }
  int GetTargetID(int n) override { return n == 0 && m_Entry ? m_Entry->m_TargetIndex : -1; }
  int GetKind() override { return 4; }

 private:
  const TargetClass* Struck() const { return g_Mission.world ? g_Mission.world->GetTarget(m_Entry->m_TargetIndex) : nullptr; }
};

// Counts the targets of the masked types left in an area. The threshold is a number of destroyed
// targets here, not a percentage.
class AreaTargetsObjective : public FlightObjectiveClass {
 public:
  void Evaluate() override {
    if (!CountLive()) return;
    if (m_Entry->m_TargetCount <= 0) {
      m_Entry->m_Status = 1;
      return;
    }
    if (m_Entry->m_TargetCount - Remaining() >= m_Entry->m_Threshold) Decide(1);
  }
  void Finalize() override {
    CountAtEnd();
    if (m_Entry->m_Status == 0) {
      m_Entry->m_Status = 2;
      m_Entry->m_Value = 0;
    } else if (m_Entry->m_Status == 1) {
      // With 6 targets at the start, 2 left and a threshold of 3, d is 4 and the value 133, so it
      // can exceed 100. The order of the cases matters: nothing destroyed gives 0 even when the
      // threshold is 0.
      int d = m_Entry->m_TargetCount - Remaining();
      m_Entry->m_Value = static_cast<int16_t>(m_Entry->m_TargetCount <= 0 ? 100
                                              : d <= 0                    ? 0
                                              : m_Entry->m_Threshold <= 0 ? 100
                                                                          : d * 100 / m_Entry->m_Threshold);
    }
  }
  int IsTarget(int objectId) override {
    if (!g_Mission.manager || !m_Entry) return 0;
    int id = g_Mission.manager->Targets().FindTargetId(m_Entry->m_TargetIndex, objectId);
    return id != -1 && g_Mission.manager->Targets().TestTargetFlags(id, m_Entry->m_TargetTypeMask);
  }
  int GetTargetCount() override { return m_Entry ? m_Entry->m_TargetCount : 0; }
  // n counts through the remaining targets only, so the id for a given n can change as targets
  // fall, and an n below GetTargetCount can still give -1.
  int GetTargetID(int n) override {
    if (!g_Mission.world || !m_Entry || n < 0 || n >= Remaining()) return -1;
    return g_Mission.world->GetNthTargetObjectID(m_Entry->m_TargetIndex, m_Entry->m_TargetTypeMask, n);
  }
  int GetKind() override { return 6; }

 private:
  int Remaining() const {
    int n = g_Mission.world ? g_Mission.world->CountTargetsOfType(m_Entry->m_TargetIndex, m_Entry->m_TargetTypeMask) : 0;
    return n < 0 ? 0 : n;
  }
};

// Judged by the escorted group's survival. Unlike the attack objectives, a missing target group
// means failure.
class EscortObjective : public FailIfUndecided {
 public:
  void Evaluate() override {
    if (!CountLive()) return;
    MissionStatusEntry* t = Target();
    if (!t || t->m_StartMembers <= 0) {
      m_Entry->m_Status = 2;
      return;
    }
    m_Entry->m_Value = static_cast<int16_t>(percentOf(t->m_LiveMembers, t->m_StartMembers));
    if (m_Entry->m_Value < m_Entry->m_Threshold) {
      Decide(2);
      return;
    }
    ObjectOrdersClass* orders = msnObjectInterface<ObjectOrdersClass>(t->m_GroupId, OBJECT_KIND_ORDERS);
    // The escorted group must be heading beyond the waypoint after its objective: with objective
    // waypoint 3, success comes at 5, not at 4.
    if (orders && orders->GetCurrentWaypoint() > t->m_ObjectiveWaypoint + 1) Decide(1);
  }
  int IsTarget(int objectId) override { return IsTargetMember(objectId); }
  int GetTargetCount() override { return TargetStartCount(); }
  int GetTargetID(int n) override { return TargetMember(n); }
  int GetKind() override { return 5; }
};

// The target is the hostile group: its failure or sufficient loss is success here, and its success
// is failure. Losses are tested first, so they win if both hold.
class DefendObjective : public FailIfUndecided {
 public:
  void Evaluate() override {
    if (!CountLive()) return;
    MissionStatusEntry* t = Target();
    if (!t || t->m_StartMembers <= 0) {
      m_Entry->m_Status = 1;
      return;
    }
    if (m_Entry->m_TargetCount == 0) m_Entry->m_TargetCount = t->m_StartMembers;
    if (t->m_Status == 2 || Reduced(t, m_Entry->m_Threshold)) {
      Decide(1);
      return;
    }
    if (t->m_Status == 1) {
      Decide(2);
      return;
    }
    ObjectOrdersClass* orders = msnObjectInterface<ObjectOrdersClass>(t->m_GroupId, OBJECT_KIND_ORDERS);
    // An objective waypoint of 0 means no limit; without that test the objective would fail as
    // soon as the target's current waypoint reached 2.
    if (t->m_ObjectiveWaypoint > 0 && orders && orders->GetCurrentWaypoint() > t->m_ObjectiveWaypoint + 1) Decide(2);
  }
  int IsTarget(int objectId) override { return IsTargetMember(objectId); }
  int GetTargetCount() override { return TargetStartCount(); }
  int GetTargetID(int n) override { return TargetMember(n); }
  int GetKind() override { return 3; }
};

// Evaluate can only fail it. Success waits for Finalize, after CountAtEnd has taken off members
// that left or lost their aircraft.
class SurviveObjective : public FlightObjectiveClass {
 public:
  void Evaluate() override {
    if (!CountLive()) return;
    if (m_Entry->m_StartMembers <= 0) {
      m_Entry->m_Status = 2;
      return;
    }
    m_Entry->m_Value = static_cast<int16_t>(percentOf(m_Entry->m_LiveMembers, m_Entry->m_StartMembers));
    if (m_Entry->m_Value < m_Entry->m_Threshold) Decide(2);
  }
  void Finalize() override {
    CountAtEnd();
    if (m_Entry->m_Status == 0) m_Entry->m_Status = static_cast<int16_t>(m_Entry->m_LiveMembers > 0 ? 1 : 2);
  }
  int GetKind() override { return 1; }
};

}  // namespace

// The caller owns the new object and must attach it before use. A scripted mission gives null, so
// the result needs a test. The player flag matters only for sweep, CAP, armed recon and CAS, where
// the player's own kills also count.
FlightObjectiveClass* msnCreateFlightObjective(int type, int player) {
  switch (type) {
    case MISSION_SWEEP:
    case MISSION_CAP:
      if (player) return new PlayerAirKillObjective;
      return new DestroyFlightObjective;
    case MISSION_ARMED_RECON:
      if (player) return new PlayerGroundKills<DestroyFlightObjective>;
      return new DestroyFlightObjective;
    case MISSION_ANTI_SHIP:
    case MISSION_ANTI_SUB: return new DestroyFlightObjective;
    case MISSION_STRIKE: return new StrikeObjective;
    case MISSION_SEAD:
    case MISSION_BALLOON_BUSTING: return new AreaTargetsObjective;
    case MISSION_ESCORT: return new EscortObjective;
    case MISSION_CAS:
      if (player) return new PlayerGroundKills<DefendObjective>;
      return new DefendObjective;
    case MISSION_INTERCEPT:
    case MISSION_BALLOON_DEFENSE:
    case MISSION_FAC: return new DefendObjective;
    case MISSION_SCRIPTED: return nullptr;
    default: return new ReachObjective;
  }
}

FlightObjectiveClass* msnCreateGroundObjective(int reach) {
  if (reach) return new ReachObjective;
  return new SurviveObjective;
}
