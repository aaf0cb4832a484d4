// Where the ground units' sub-steps go: the sensors, the AI, the weapons and the object manager's
// walks inside them. Measured only when KESH_LANDUNIT_PROFILE is set as a flight starts (the
// benchmark sets it); the totals go to the debug output when the flight ends.
#pragma once
#include <chrono>

enum UnitProfilePart : int {
  UNIT_PROFILE_SENSORS,  // radar sweeps, tracking and the data link
  UNIT_PROFILE_VISUAL,   // searches by eye (run from inside the AI's think)
  UNIT_PROFILE_AI,
  UNIT_PROFILE_WEAPONS,  // the main turret, the guns, rails and gunner stations
  UNIT_PROFILE_WALKS,    // the object manager's enumerations the units ask for
  UNIT_PROFILE_PARTS
};

struct UnitProfile {
  int on;
  long long steps;  // unit updates with time
  long long walks;
  double seconds[UNIT_PROFILE_PARTS];
};

extern UnitProfile g_UnitProfile;

// Adds the time of its scope to a part while profiling.
class UnitProfileScope {
 public:
  explicit UnitProfileScope(int part) : m_Part(g_UnitProfile.on ? part : -1) {
    if (m_Part >= 0) m_Start = std::chrono::steady_clock::now();
  }
  ~UnitProfileScope() {
    if (m_Part >= 0)
      g_UnitProfile.seconds[m_Part] += std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Start).count();
  }
  UnitProfileScope(const UnitProfileScope&) = delete;
  UnitProfileScope& operator=(const UnitProfileScope&) = delete;

 private:
  int m_Part;
  std::chrono::steady_clock::time_point m_Start;
};

void unitProfileBegin();
void unitProfileReport();
