// CPE: the campaign. The campaign screen starts, loads and lists campaigns here; the base and
// the campaign end screens read the campaign's status (its folder, picture and situation text).
// Campaign names, services and units are those of the campaign definition files.
#pragma once
#include <cstdint>

class StringBufferClass;

// Campaign length: every per-turn change is doubled on a short campaign and halved on a long one.
enum CampaignLength : int32_t { CAMPAIGN_SHORT = 0, CAMPAIGN_NORMAL = 1, CAMPAIGN_LONG = 2 };
static_assert(CAMPAIGN_SHORT == 0 && CAMPAIGN_NORMAL == 1 && CAMPAIGN_LONG == 2);
// The player's aircraft and weapon supply levels; the last keeps the squadron always full.
enum CampaignSupplyLevel : int32_t { CAMPAIGN_SUPPLY_LOW = 0, CAMPAIGN_SUPPLY_NORMAL = 1, CAMPAIGN_SUPPLY_FULL = 2 };
static_assert(CAMPAIGN_SUPPLY_LOW == 0 && CAMPAIGN_SUPPLY_NORMAL == 1 && CAMPAIGN_SUPPLY_FULL == 2);

// The result record's code: the campaign goes on (0) or how it ended.
enum CampaignResultCode : int32_t {
  CAMPAIGN_GOES_ON = 0,
  CAMPAIGN_WON = 1,             // the enemy lost its base area
  CAMPAIGN_LOST = 2,            // a force of the player's side lost its base area
  CAMPAIGN_STALLED = 3,         // the end date passed or the missions ran out
  CAMPAIGN_SQUADRON_GONE = 4,
  CAMPAIGN_PLAYER_KILLED = 5,
  CAMPAIGN_PLAYER_CAPTURED = 6,
  CAMPAIGN_PLAYER_MISSING = 7,
};
static_assert(CAMPAIGN_GOES_ON == 0 && CAMPAIGN_STALLED == 3 && CAMPAIGN_SQUADRON_GONE == 4 && CAMPAIGN_PLAYER_MISSING == 7);

// The running campaign's header, as the campaign screen fills it for a new campaign and as a
// save begins (1208 bytes, copied whole). Texts end with a zero inside their fields.
struct CampaignHeader {
  char pilotName[260];     // display name of the pilot
  char campaignName[260];  // CampaignName of the campaign file
  char service[260];       // nation name of the player's service
  char unitName[260];      // UnitName of the player's unit
  char aircraftType[128];  // the player unit's aircraft type
  int32_t version;
  int32_t pilotId;
  int32_t difficulty;      // 0 to 2
  int32_t length;          // CampaignLength
  int32_t aircraftSupplyLevel;  // CampaignSupplyLevel
  int32_t weaponSupplyLevel;    // CampaignSupplyLevel
  int32_t dateYear, dateMonth, dateDay;
  int32_t missionNumber;
};
static_assert(sizeof(CampaignHeader) == 1208);

// What the screens show around a campaign mission (4620 bytes).
struct CampaignStatus {
  const char* folder;          // the campaign's folder
  char screenPicture[260];     // background of the base or end screen; may be empty
  char movie[260];             // set when the campaign starts
  char situationText[4096];    // may be empty
};

class CPEInterface {
 public:
  // Frees the old list and builds a new one; the number of campaigns.
  virtual int cpeBuildCampaignList() = 0;
  virtual void cpeListCampaigns(StringBufferClass* names) = 0;
  // 1 when a campaign of that name (any case) is listed.
  virtual int cpeHasCampaign(const char* name) = 0;
  virtual int cpeSelectCampaign(const char* name) = 0;
  virtual int cpeGetServiceCount() = 0;
  virtual int cpeListServices(StringBufferClass* names) = 0;
  virtual int cpeGetUnitCount(int nationId) = 0;
  virtual int cpeListUnits(int nationId, StringBufferClass* names) = 0;
  // unit is 1-based.
  virtual int cpeGetUnitInfo(int nationId, int unit, CampaignHeader* header) = 0;
  virtual void cpeGetUnitDescriptionFile(int nationId, int unit, char* path, int size) = 0;
  virtual void cmpStartNewCamapign(const CampaignHeader* header) = 0;
  // Answers the copy kept (at most 259 characters).
  virtual const char* cpeSetSaveFileName(const char* name) = 0;
  virtual int cpeLoadCampaign(const char* name) = 0;
  virtual int cpeSaveCampaign(const char* name) = 0;
  virtual int cpeReadSaveHeader(const char* name, CampaignHeader* header) = 0;
  virtual int cmpCreateNextMission() = 0;
  // The result record (10 int32) of the flown mission into *out.
  virtual int cmpGetCampaignResult(int32_t** out) = 0;
  virtual int cmpUpdateCampaign() = 0;
  // The engine's status into *out; answers out.
  virtual CampaignStatus** cpeGetCampaignStatus(CampaignStatus** out) = 0;

 protected:
  ~CPEInterface() = default;
};
