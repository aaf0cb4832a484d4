// The per-frame update and the skip rule that the campaign and the single-mission mode share:
// the core's update followed by the player flight's radio chatter, and a skip to the next
// waypoint refused near the enemy, near the ground, at an open objective and on final.
#pragma once

#include "MissionControl.h"

class SortieControlClass : public MissionControlClass {
 public:
  void msnUpdate(float seconds) override;
  int msnCanSkipToNext() override;

  // The nearest live hostile aircraft of another flight to the point and its distance (m); the
  // search stops at the first one nearer than stopBelow. -1 and a huge distance when none.
  int FindNearestHostileFlight(const PositionClass& from, double stopBelow, double* distance);

 protected:
  // The skip refusals show their text in the message window.
  void ShowSkipRefusal(const char* define);
  // The current pilot's career air kills become the kill marks of the player's aircraft.
  void PaintCareerAirKills();
};
