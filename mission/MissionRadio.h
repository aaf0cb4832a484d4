// The radio's concept table and the values its sentences speak, each a fragment variation
// counted from 0; -1 where there is nothing to say (the fragment is then left out).
#pragma once
#include <cstdint>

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
