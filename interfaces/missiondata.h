// The loaded mission's data as the mission manager hands it out (msnGetMissionData). The mission
// core owns the record; only the leading fields that other subsystems read are spelled out here,
// the core's own follow.
#pragma once
#include <cstdint>
#include "common/DateClass.h"
#include "common/TimeClass.h"
#include "types.h"

// What the mode module writes into the header's first word.
enum MissionMode : int32_t {
  MISSION_MODE_INSTANT_ACTION = 0,
  MISSION_MODE_SINGLE = 1,
  MISSION_MODE_DOGFIGHT = 3,     // multiplayer; its settings hold ScreenshotsDelay (seconds)
  MISSION_MODE_COOPERATIVE = 4,  // multiplayer; the flight waits until every player is in
};

class MissionHeaderClass {
 public:
  int32_t m_Mode;                  // MissionMode; 1 once a single mission was loaded from file
  int16_t m_MissionType;           // index of the mission-type word
  char m_AircraftType[KESH_MAX_PATH];  // the player's type name, upper case
  char m_MissionMap[KESH_MAX_PATH];    // the terrain name, upper case
  TimeClass m_StartTime;
  DateClass m_StartDate;
  const char* m_Summary;           // the mission data's summary buffer; null when none
};

class MissionDataClass {
 public:
  char m_Name[KESH_MAX_PATH];      // the .MSN file title
  char m_Summary[4096];
  MissionHeaderClass m_Header;
};
