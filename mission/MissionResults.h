// MissionResultsClass: the mission core's scoring. It classifies destroyed objects against a
// side, works out the player flight's per-aircraft results, the mission's result and score,
// promotion and medals, and keeps the mission in the pilot record once.
#pragma once
#include <cstdint>
#include <string>

#include "MissionControlData.h"
#include "MissionWorld.h"
#include "interfaces/missiondata.h"

class MissionControlClass;
class MissionScriptClass;
class NationClass;
struct PilotAwardEntry;

// What the scoring reads of the running mission besides its data and status.
struct MissionResultsInput {
  NationClass* playerNation = nullptr;
  int playerAircraftType = -1;
  float playerFlightTime = 0;  // seconds
};

class MissionResultsClass {
 public:
  MissionResultsClass(MissionControlClass& core, MissionDataClass& data, MissionStatusClass& status,
                      MissionWorldClass& world, const MissionControlSettings& settings, const MissionScriptClass& script)
      : m_Core(core), m_Data(data), m_Status(status), m_World(world), m_Settings(settings), m_Script(script) {}
  MissionResultsClass(const MissionResultsClass&) = delete;
  MissionResultsClass& operator=(const MissionResultsClass&) = delete;

  // The classification of an object id against side bits.
  int IsHostileAirObject(int objectId, int sideBits);
  int IsHostileGroundObject(int objectId, int sideBits);
  int IsFriendlyObject(int objectId, int sideBits);
  // A member of a ground group whose side has that relation (msnCompareSides) to the bits.
  int IsGroundGroupMember(int objectId, int sideBits, int relation);
  // The outcome of leaving the aircraft at a position: 0 back safely, 1 wounded or rescued, 2
  // and 3 the two worse ones.
  int BailOutOutcome(int sideBits, const Position2Class& position);
  void ComputeResults(const MissionResultsInput& in);
  // msnUpdatePilotRecords: 1 when the mission is in the record (or there is none to keep it).
  int UpdatePilotRecords(const MissionResultsInput& in);
  void FillAwardEntry(const MissionResultsInput& in, PilotAwardEntry& award);

  // The first medal of the last result; empty when none.
  const char* GetMedalText() const { return m_MedalText.c_str(); }
  void SetMedalText(const char* text) { m_MedalText = text; }
  // Set once the pilot record has counted the mission; a new mission's status clears it.
  int IsPlayerFlightCounted() const { return m_PlayerFlightCounted; }
  void SetPlayerFlightCounted(int counted) { m_PlayerFlightCounted = counted; }

 private:
  MissionControlClass& m_Core;  // the side test, mission lists, status entries and target lookups
  MissionDataClass& m_Data;
  MissionStatusClass& m_Status;
  MissionWorldClass& m_World;
  const MissionControlSettings& m_Settings;
  const MissionScriptClass& m_Script;
  int32_t m_PlayerFlightCounted = 0;
  std::string m_MedalText;  // the first medal of the last result
  // Its citation file, picture and the nation's medal background, for the pilot's award entry.
  std::string m_MedalCitation, m_MedalImage, m_MedalBackground;
};
