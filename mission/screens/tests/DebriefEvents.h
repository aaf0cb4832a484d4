// An event of the mission's log as a debrief test writes one.
#pragma once
#include "interfaces/msn.h"

inline MissionEventRecord debriefEvent(int kind, int actor, int object, int weapon, int count) {
  MissionEventRecord e{};
  e.kind = static_cast<int16_t>(kind);
  e.count = static_cast<int16_t>(count);
  e.actorId = actor;
  e.objectId = object;
  e.value = weapon;
  e.further[0] = e.further[1] = -1;
  e.extra = -1;
  return e;
}
