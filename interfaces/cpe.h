// CPE: the campaign. The campaign screen starts, loads and lists campaigns here; the base and
// the campaign end screens read the campaign's status (its folder, picture and situation text).
// Campaign names, services and units are those of the campaign definition files.
#pragma once
#include <cstdint>

class StringBufferClass;
// The running campaign's header (1208 bytes): pilot, campaign, service, unit, aircraft type,
// difficulty, length, supply levels, date, mission number.
struct CampaignHeader;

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
