// The mission summary, a short paragraph of what the player's flight has to do built once per
// mission from the numbered lines of "MissionSummary.str" that the summary table gives the
// player's mission type, and the briefing fields: the names, places and date the briefing and
// debrief screens print for the player's flight.
#pragma once
#include <cstdint>

class AircraftMissionClass;
class ListClass;
class MissionDataClass;
class MissionSummaryTableClass;
class MissionWorldClass;
class MSNInterface;
struct BriefingFieldsRecord;

// What the summary and the briefing fields read of the mission's flights.
struct MissionSummaryInput {
  AircraftMissionClass* playerFlight = nullptr;
  AircraftMissionClass* objectiveFlight = nullptr;  // the flight the player's objective names
};

class MissionSummaryClass {
 public:
  // names answers the pilots', ranks' and target areas' names (the core's MSN entries).
  MissionSummaryClass(MSNInterface& names, MissionDataClass& data, MissionWorldClass& world,
                      const MissionSummaryTableClass& table, const ListClass& squadronNames)
      : m_Names(names), m_Data(data), m_World(world), m_Table(table), m_SquadronNames(squadronNames) {}
  ~MissionSummaryClass() = default;
  MissionSummaryClass(const MissionSummaryClass&) = delete;
  MissionSummaryClass& operator=(const MissionSummaryClass&) = delete;

  // Once per mission into the mission data's summary text; nothing for a SCRIPTED mission.
  // variation -1 draws each line's variation, else it is taken modulo the line's count.
  void Build(const MissionSummaryInput& in, int variation);
  // A new mission is built again.
  void Reset() { m_Built = 0; }
  int IsBuilt() const { return m_Built; }
  // The names, places and date the briefing prints for the player's flight.
  void FillBriefingFields(const MissionSummaryInput& in, BriefingFieldsRecord* record);

 private:
  MSNInterface& m_Names;
  MissionDataClass& m_Data;
  MissionWorldClass& m_World;
  const MissionSummaryTableClass& m_Table;
  const ListClass& m_SquadronNames;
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
