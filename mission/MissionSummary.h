// The mission summary, a short paragraph of what the player's flight has to do built once per
// mission from the numbered lines of "MissionSummary.str" that the summary table gives the
// player's mission type, and the briefing fields: the names, places and date the briefing and
// debrief screens print for the player's flight.
#pragma once
#include <cstdint>

class MissionControlClass;

class MissionSummaryClass {
 public:
  MissionSummaryClass() = default;
  ~MissionSummaryClass() = default;
  MissionSummaryClass(const MissionSummaryClass&) = delete;
  MissionSummaryClass& operator=(const MissionSummaryClass&) = delete;

  // Once per mission into the mission data's summary text; nothing for a SCRIPTED mission.
  // variation -1 draws each line's variation, else it is taken modulo the line's count.
  void Build(MissionControlClass* missionControl, int variation);
  // A new mission is built again.
  void Reset() { m_Built = 0; }
  int IsBuilt() const { return m_Built; }

 private:
  int32_t m_Built = 0;
};

// What the briefing prints of the player's flight, each text cut to its field.
struct BriefingFieldsRecord {
  char missionName[64];
  char pilotName[256];
  char rankName[64];
  char aircraftName[64];
  char departure[256];   // "area, location"
  char target[256];
  char squadron[256];
  char date[64];
  char headerTexts[3][260];  // the header's aircraft type, terrain and summary
};
