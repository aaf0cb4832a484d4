// The settings every mission of the module shares (MissionControl.ini), the squadron names of
// the pilot data folder (SquadronList.ini) and the mission summary table the control file names.
#pragma once
#include <cstdint>

#include "BlockArray.h"
#include "List.h"
#include "TextStyleClass.h"
#include "interfaces/types.h"

class IniFileClass;

enum AltitudeBand : int { ALTITUDE_NORMAL = 0, ALTITUDE_LOW, ALTITUDE_VERY_LOW, ALTITUDE_HIGH, ALTITUDE_VERY_HIGH,
                          ALTITUDE_BANDS };

// Radio speech timing; all zero without speech.
struct MissionSpeechSettings {
  float normalDelay;
  float handOffDelay;          // s, 12
  float speedFactor;           // m/s to the spoken unit
  float distanceFactor;        // metres to the spoken unit
  int16_t maxWingmanVoice;     // 3
  float departContactAlt;
  double departHandOffDist;
  double approachContactDist;
  double approachHandOffDist;
  double clearToLandDist;
  float checkOffCourseTime;
  float chatterTime;
};

// Waypoint geometry of built missions (metres, seconds; angles in radians).
struct MissionWaypointSettings {
  float taxiSpeed, taxiTime, takeoffTime, initialClimbDist, initialClimbAlt, maxInitialClimbAngle;
  float ipDist, ipAngle, ipTime, attackAlt, maxApproachAngle;
  float landApproachDist, landApproachAlt, landLineupDist, landLineupAlt, stackAltDiff, escortTimeDiff,
      arrivalTimeDiff, aircraftWaypointSize, landunitWaypointSize;
  int32_t minBaseRangeKm, minFacRangeKm;  // whole kilometres, rounded up
  float groundAttackDist;                 // 2000
};

struct MissionDistanceSettings {
  float minEnemyStartDist = 6000, minFriendlyStartDist = 2000, minEnemySkipDist = 12000,
        nearPrimaryDist = 25000, minimumMissionDist = 50000, activationDist = 50000, deactivationDist = 50000;
};

enum MapIcon : int { ICON_FRIENDLY = 0, ICON_ENEMY, ICON_WAYPOINT, ICON_IP, ICON_TARGET, ICON_FRIENDLY_RUNWAY,
                     ICON_ENEMY_RUNWAY, MAP_ICONS };
enum MapColour : int { COLOUR_WAYPOINT_LINE = 0, COLOUR_GRID_LINE, COLOUR_GRID_TEXT, COLOUR_MINOR_GRID_LINE,
                       COLOUR_MINOR_GRID_TEXT, MAP_COLOURS };

// The planning map's look.
struct MissionMapSettings {
  int16_t useRelativeAlignment = 1;
  int16_t rotateRunwayHeading = 1;
  int32_t mapIconSize = 0;
  int32_t waypointIconSize = 0;
  char* icons[MAP_ICONS] = {};         // owned texts, null when empty
  int32_t iconTextures[MAP_ICONS] = {-1, -1, -1, -1, -1, -1, -1};
  float colours[MAP_COLOURS][4] = {};
  TextStyleClass textStyle = {};
  int32_t fontHandle = -1;
};

struct MissionControlSettings {
  int32_t rulesOfEngagement = 0;
  double altitude[ALTITUDE_BANDS] = {};
  MissionDistanceSettings distance;
  MissionWaypointSettings waypoint = {};
  int32_t promotion[10][2] = {};       // score, missions for rank n
  int32_t useCallsign = 1;
  int32_t callsignSet = -1;
  int32_t numCallsignSet = 0, callsignPerSet = 0, numGroundCallsign = 0, numFacCallsign = 0, numTaccCallsign = 0;
  char debriefScreen[KESH_MAX_PATH] = {};
  int16_t partialRating = 0, partialLossRate = 0, outstandingRating = 0, outstandingLossRate = 0;
  int16_t airKillsForSuccess = 2, airKillsForOutstanding = 5, groundKillsForSuccess = 2,
          groundKillsForOutstanding = 10, countBalloonsAsAir = 0;
  int32_t hasSpeech = 1;
  MissionSpeechSettings speech = {};
  int32_t truckConvoyFormation = -1, truckConvoyBaseSize = 0, truckConvoySizeVariation = 0;
  int32_t shipConvoyFormation = -1, shipConvoyBaseSize = 0, shipConvoySizeVariation = 0;
  MissionMapSettings map;
};

// One mission-type or sub-type section of the summary file.
struct MissionSummaryEntry {
  int32_t lineCount;
  int32_t hasSubType;
  int32_t objectiveFlight;   // -1 none
  int32_t targetObject;      // -1 none
  int32_t* variations;       // lineCount values, owned
  int32_t* lineValues;       // lineCount values, cleared
};

class MissionSummaryTableClass {
 public:
  static constexpr int kEntries = 28;  // the 21 mission types, then the 7 sub-types
  static constexpr int kMaxLines = 1000;
  MissionSummaryTableClass() = default;
  ~MissionSummaryTableClass() { Free(); }
  MissionSummaryTableClass(const MissionSummaryTableClass&) = delete;
  MissionSummaryTableClass& operator=(const MissionSummaryTableClass&) = delete;

  // Frees an earlier table; a missing file leaves the table empty and not loaded.
  void Load(const char* file);
  void Free();
  int IsLoaded() const { return m_Loaded; }
  // Null when the table is not loaded or n is outside 0..27.
  const MissionSummaryEntry* GetEntry(int n) const;

 private:
  MissionSummaryEntry m_Entries[kEntries] = {};
  int32_t m_Loaded = 0;
};

// A squadron of SquadronList.ini: the name first, so the list finds it by name.
struct SquadronNameClass {
  char* name;          // owned, null when empty
  char* displayName;
};

// The 1-based position of the squadron of that name (without case), -1 none.
int msnFindSquadron(const ListClass& list, const char* name);
// Squadron n (1-based), null out of range.
const SquadronNameClass* msnGetSquadron(const ListClass& list, int n);
// Appends the Squadron%03d sections of SquadronList.ini in the pilot data folder.
void msnLoadSquadronNames(ListClass* list);
void msnFreeSquadronNames(ListClass* list);
