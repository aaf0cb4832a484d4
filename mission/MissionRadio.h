// The radio's concept table and the values its sentences speak, each a fragment variation
// counted from 0; -1 where there is nothing to say (the fragment is then left out).
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

struct RadioConceptRecord {
  int32_t priority = 0;
  int32_t caller = -1, target = -1;   // fragment indices, -1 none
  int32_t bodyCount = 0;               // 0..8
  int32_t body[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

// What the radio keeps while a mission runs (the reactions, the queue and the phase calls);
// cleared at mission start. Flags are 1 once done or given.
struct RadioRunState {
  float nextCallTimer = 0, coolDown = 0, silence = 0, message56Timer = 0;
  int16_t chatter = 0, hasWingmen = 0;
  int32_t recompute = 0;
  int16_t lastQueued = -1;
  int16_t statusAnnounced = 0, checkedIn = 0, friendlyKillWarned = 0, message56Given = 0, escortLaunchCall = 0,
          banditCall = 0, fighterMission = 0;
  int16_t takeoff = 0, tower = 0, departContact = 0, departHandOff = 0, controller = 0, approachContact = 0,
          approachHandOff = 0, landingCall = 0, clearToLand = 0;
  int16_t facStep = 0;  // 0 not started; 1..7 the steps of the forward air controller's sequence
  int16_t objectiveWaypoint = -1, landingWaypoint = -1, finalWaypoint = -1;  // kinds: objective mark, 7, 8
  int16_t playerStatus = 0;
};

namespace radio {
// Clock position (0..11) of an angle in radians; -1 for an angle that is not finite.
int ClockOf(double angle);
// Clock position of (dx, dy) seen from a heading (radians).
int ClockFrom(double dx, double dy, double heading);
// Compass octant (0..7) of a direction in radians; -1 when not finite.
int OctantOf(double angle);
// The bearing between two points, as the octant reads it: pi / 2 - atan2(dy, dx).
double BearingOf(double dx, double dy);
int RangeClass(double metres);
int AltitudeClass(double metres);
int GroupSizeA(int live);
int GroupSizeB(int live);
// Wind speed class of v m/s in the spoken unit (speedFactor m/s to it).
int WindSpeedClass(double v, double speedFactor);
// The approximate horizontal length of the radio's distance tests: 0.96 x the larger and 0.4 x
// the smaller axis difference.
double ApproximateLength(double dx, double dy);
// RND's draw of 0..n-1; 0 without RND or for n below 1.
int RandomBelow(int n);
}  // namespace radio

class MissionControlClass;
class MissionWorldClass;
class NationListClass;
struct MissionControlSettings;
class MissionDataClass;
class MissionStatusClass;
struct MissionEventRecord;

// MissionRadioClass: the mission core's radio. It speaks the concept table's sentences for the
// MSN radio entries, reacts to logged events, queues chatter so that one voice does not talk
// over another, and makes the player flight's phase calls. It reads the core's data, status,
// settings, world and nations, and the player and the running flag through the core.
class MissionRadioClass {
 public:
  MissionRadioClass(MissionControlClass& core, MissionDataClass& data, MissionStatusClass& status,
                    const MissionControlSettings& settings, MissionWorldClass& world, NationListClass& nations)
      : m_Core(core), m_Data(data), m_Status(status), m_Settings(settings), m_World(world), m_Nations(nations) {}
  MissionRadioClass(const MissionRadioClass&) = delete;
  MissionRadioClass& operator=(const MissionRadioClass&) = delete;

  // The MSN radio entries.
  void LoadConcepts(const char* file);
  void FreeConcepts();
  int Play(int senderId, int receiverId, int message, const MissionEventRecord* extra);
  int PlayFriendly(int senderId, int receiverId, int message);
  int GetLastSender() const { return m_LastRadioSender; }
  int GetLastReceiver() const { return m_LastRadioReceiver; }

  // The radio-chatter switch (recomputed from the live flights on the radio's request).
  void SetRadioChatter(int on) { m_Radio.chatter = on != 0; }
  // The flight-phase calls every frame (the mission mode's update runs it after the core's), the
  // queue that keeps voices from talking over each other, the flags a time skip leaves done, and
  // the reaction to a logged event.
  void UpdateRadioChatter(float dt);
  // The silence since the radio last spoke, and a last pair whose objects are gone dropped.
  void TrackRadioSilence(float dt);
  int PlayQueuedRadioMessage(int message, int sender, int value);
  void RefreshRadioFlags();
  void ReactToEvent(const MissionEventRecord* event);
  const RadioRunState& RadioState() const { return m_Radio; }
  // The run state itself, for a mode that times its own calls.
  RadioRunState& State() { return m_Radio; }
  // The radio's state at mission start: no last pair, the phase calls a start on the ground or
  // in the air leaves out, the element's and the flights' voices.
  void ResetRadioState();

 private:
  void RecomputeRadioChatter();
  void PhaseCall();
  void ForwardAirControllerStep(int currentWaypoint);
  int OnceForGroup(int objectId, int bit);
  void BanditCall(const MissionEventRecord* event);
  int EntryLives(int entry);
  // The entry whose group or member an object is; -1 none.
  int FlightOfObject(int id);
  int CallsignOfEntry(int entry);
  // The fragment that speaks an entry's call sign: the one named like its flight's nation's
  // callsign list, whose numbers it follows; -1 for the concept's own.
  int CallsignFragmentOfEntry(int entry);
  int LiveOfGroup(int id);
  void ContactReport(void* sentence, int objectId);
  int AreaClockAndRange(void* sentence, int area);
  int RunwayClassAt(int area);

  MissionControlClass& m_Core;
  MissionDataClass& m_Data;
  MissionStatusClass& m_Status;
  const MissionControlSettings& m_Settings;
  MissionWorldClass& m_World;
  NationListClass& m_Nations;
  // The concept table by message number, and what playing it keeps.
  std::vector<RadioConceptRecord> m_RadioConcepts;
  std::vector<std::pair<int, int>> m_NationCallsignFragments;  // nation id, its fragment (-1 none)
  int32_t m_LastRadioSender = -1, m_LastRadioReceiver = -1;
  RadioRunState m_Radio;
  int16_t m_ElementVoices[4] = {};
  std::vector<int16_t> m_FlightVoices;
  std::vector<int16_t> m_GroupCalls;   // per status entry: the once-bits of calls about the group
};
