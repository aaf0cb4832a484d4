// The campaign definition: what the campaign file and the campaign data file say, read once
// when a campaign starts or loads and never written afterwards. Numbers the files give 1-based
// (forces, units, phases, shown points) are kept 0-based; -1 means none everywhere.
#pragma once
#include <cstdint>
#include <vector>

#include "BlockArray.h"
#include "common/DateClass.h"
#include "common/Position2Class.h"
#include "common/TimeClass.h"
#include "interfaces/types.h"

class IniFileClass;

// The bounds the reader holds the files to.
constexpr int CAMPAIGN_UPGRADES = 8;
constexpr int CAMPAIGN_REBASES = 16;
constexpr int CAMPAIGN_MISSION_TYPES = 21;  // the words SWEEP .. SPECIAL_ATTACK
constexpr int CAMPAIGN_WEAPON_STOCKS = 32;
constexpr int CAMPAIGN_KNOWN_ACES = 32;
constexpr int CAMPAIGN_TOURS = 8;
constexpr int CAMPAIGN_CONNECTIONS = 8;
constexpr int CAMPAIGN_NAME_SIZE = 64;  // a known pilot's names
// Forces beyond this many have no node distances.
constexpr int CAMPAIGN_DISTANCE_FORCES = 4;

// The choice word of UpgradeType, RandomTransportType and RandomFACType.
enum CampaignChoice : int32_t { CHOICE_ANY = 0, CHOICE_PRIMARY = 1, CHOICE_FIXED = 2, CHOICE_NEVER = 3 };
// The size word of a carrier's BaseSize.
enum CampaignSize : int32_t { SIZE_SMALL = 0, SIZE_MEDIUM = 1, SIZE_LARGE = 2 };
// "ANY" among the phase's target-type words.
constexpr uint32_t CAMPAIGN_ANY_TARGET_TYPES = 0x0FFF00FFu;

// The 16 movie, screen and text names of a campaign, in the files' order.
enum CampaignText : int {
  CTEXT_START_MOVIE = 0, CTEXT_START_SCREEN, CTEXT_START_TEXT, CTEXT_AIRFIELD_PAGE,
  CTEXT_WIN_MOVIE, CTEXT_WIN_SCREEN, CTEXT_WIN_TEXT,
  CTEXT_LOSE_MOVIE, CTEXT_LOSE_SCREEN, CTEXT_LOSE_TEXT,
  CTEXT_STALL_MOVIE, CTEXT_STALL_SCREEN, CTEXT_STALL_TEXT,
  CTEXT_KIA_MOVIE, CTEXT_KIA_SCREEN, CTEXT_KIA_TEXT,
  CTEXT_COUNT
};
// The key of each text, in CampaignText order.
const char* cmpTextKey(int text);

struct AirOffensivePhase {
  uint32_t primary, secondary;  // target-type masks
  int32_t focusArea;
};

struct ForceDefinition {
  int32_t index;  // 0-based, the section's number - 1
  int32_t side;   // side bits of Alignment
  int32_t nation;
  int32_t baseArea;
  int32_t morale, supply, startAirDefenseLevel;
  int32_t normalSupplyRate, offensiveSupplyRate, defensiveSupplyRate;
  int32_t supplyForOffensive;
  int32_t groundOffensiveAllowed;
  int32_t aircraftReplacementTime, aircraftReplacement;  // days, aircraft
  int32_t groundUnitReplacementTime, groundUnitReplacement;
  int32_t weaponResupplyTime;  // days
  BlockArrayClass<AirOffensivePhase> phases;
  int32_t startGroundOffensive, startInterdiction;  // 0-based phases
  int32_t randomTransportType, randomFacType;       // CampaignChoice
  int16_t allowRandomAces, spare;
  int16_t useFac, rulesOfEngagement;
};

struct UnitUpgrade {
  DateClass date;
  int32_t type;  // -1 unset (carriers always)
  char texture[KESH_MAX_PATH];
};

struct UnitRebase {
  DateClass date;
  int32_t area;  // -1 unset
};

// What the three unit kinds share.
struct UnitDefinition {
  char name[KESH_MAX_PATH];
  DateClass startDate, retireDate;
  int32_t side;  // stamped when the unit joins its force
  int16_t forceIndex, nation;
  int16_t randomChance, hasRetireDate;
  int32_t startDateDeviation;  // days
  int32_t baseArea;
  int16_t startStrength, maxStrength;
  int16_t experience, morale, supply, intelligence;
  char defaultTexture[KESH_MAX_PATH];
  int16_t upgradeCount, rebaseCount;
  int32_t upgradeChoice;  // CampaignChoice
  UnitUpgrade upgrades[CAMPAIGN_UPGRADES];
  UnitRebase rebases[CAMPAIGN_REBASES];
  int32_t type;  // aircraft, ground or ship type index, -1 unknown
};

struct WeaponStock {
  int32_t type;  // -1 empty
  int32_t quantity;
};

struct KnownAceRecord {
  char lastName[CAMPAIGN_NAME_SIZE], firstName[CAMPAIGN_NAME_SIZE];
  int16_t rank, missions, airKills, groundKills, experience, skillLevel, morale, fatigue;
  char texture[KESH_MAX_PATH];
  int32_t aircraftNumber;  // -1 none
  DateClass startDate;
};

struct AirUnitDefinition : UnitDefinition {
  int32_t maxPilots, startPilots;
  int32_t squadron;  // 1-based in the squadron name list, -1 none
  int16_t mercenary, playerOnly, baseMoveChance, carrierBased;
  int32_t carrierNumber;  // -1 unless carrier based
  int16_t missionChances[CAMPAIGN_MISSION_TYPES];
  WeaponStock stocks[CAMPAIGN_WEAPON_STOCKS];
  float startingFunds;
  int32_t startNumber;  // -1: the force's running number
  float missionRateFactor;  // the reciprocal of MissionRate
  int32_t knownAceCount;
  KnownAceRecord knownAces[CAMPAIGN_KNOWN_ACES];
};

struct GroundUnitDefinition : UnitDefinition {
  char formation[KESH_MAX_PATH];
  int32_t maxObjectsPerMission;
  DateClass startOffensiveDate;
};

struct CarrierUnitDefinition : UnitDefinition {
  int32_t carrierNumber;
  int16_t squadronCount, baseSize;
  int32_t tourCount;
  DateClass tourStart[CAMPAIGN_TOURS];
  DateClass tourEnd[CAMPAIGN_TOURS];
};

struct StrategicNodeDefinition {
  int32_t area;
  int32_t connectionCount;  // 0 to 8
  int32_t connected[CAMPAIGN_CONNECTIONS];  // areas, -1 empty
  int32_t areaFlags;  // the area's alignment and flag bits at loading
  int16_t hasBasePoint[CAMPAIGN_CONNECTIONS];
  Position2Class basePoints[CAMPAIGN_CONNECTIONS];
  int16_t spare, localObjective;
};

// The CampaignData section of the data file and the front-line flags.
struct CampaignDataRecord {
  DateClass startDate;
  int32_t startDateDeviation;   // days
  int32_t forceWithInitiative;  // 0-based, -1 none
  int32_t surpriseAttack;
  TimeClass startTime;
  int32_t hasStartTime;
  DateClass endDate;
  int32_t maxMissions;
  float normalMissionRate, normalMissionRateDeviation;        // missions a day
  float offensiveMissionRate, offensiveMissionRateDeviation;
  char texts[CTEXT_COUNT][KESH_MAX_PATH];
  int32_t frontLinePresent;
  int32_t startShow, endShow;  // 0-based shown points
  int32_t hideOverWater;
};

// The whole definition of the selected campaign.
struct CampaignDefinition {
  CampaignDataRecord data;
  BlockArrayClass<ForceDefinition> forces;
  BlockArrayClass<AirUnitDefinition> airUnits;
  BlockArrayClass<GroundUnitDefinition> groundUnits;
  BlockArrayClass<CarrierUnitDefinition> carrierUnits;
  BlockArrayClass<StrategicNodeDefinition> nodes;
  std::vector<int32_t> neutralLocations;  // theater location numbers
};

// The words of the definition files, compared without case.
int cmpReadChoiceWord(IniFileClass* ini, const char* section, const char* key);
int cmpReadEnumWord(IniFileClass* ini, const char* section, const char* key);
uint32_t cmpReadTargetTypeMask(IniFileClass* ini, const char* section, const char* key);
// A file name from a campaign file, relative to the campaign folder: empty, with a message
// naming the key, when it is absolute, has a drive or climbs out with "..".
char* cmpIniInsideName(IniFileClass* ini, const char* section, const char* key, char* buffer, int size);
// The lowest mission rate a file may give (missions a day).
constexpr float CAMPAIGN_MIN_MISSION_RATE = 0.01f;
