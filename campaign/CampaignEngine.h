// CampaignEngineClass: the dynamic campaign. One static object in the Campaign module, seen
// through two interfaces: CPE, the campaign the campaign screens call, and MSN, the mission
// core that prepares and flies the campaign's missions (the campaign replaces its update, its
// skip rule, its mission start and its destruction).
#pragma once
#include <cstdint>
#include <vector>

#include "CampaignDefinition.h"
#include "List.h"
#include "PtrArray.h"
#include "SortieControl.h"
#include "interfaces/cpe.h"

class StrategicNodeClass;
class StringBufferClass;

// One installed campaign: its name, its folder (upper case) and its campaign file.
struct CampaignListEntry {
  char* name;
  char* folder;
  char* file;
};

// What the campaign result hands the debrief (10 int32).
struct CampaignResultRecord {
  int32_t code;
  int32_t unitMoveArea;
  int32_t newAircraftType;
  int32_t capturedArea;
  int32_t attackedArea;
  int32_t attackerFriendly;
  int32_t mercenary;
  int32_t payment;
  int32_t netPayment;
  int32_t newFunds;
};
static_assert(sizeof(CampaignResultRecord) == 10 * sizeof(int32_t));

class CampaignEngineClass : public CPEInterface, public SortieControlClass {
 public:
  CampaignEngineClass();
  ~CampaignEngineClass() override;

  // ---- CPE, in the interface's order ----------------------------------------------------------
  int cpeBuildCampaignList() override;
  void cpeListCampaigns(StringBufferClass* names) override;
  int cpeHasCampaign(const char* name) override;
  int cpeSelectCampaign(const char* name) override;
  int cpeGetServiceCount() override;
  int cpeListServices(StringBufferClass* names) override;
  int cpeGetUnitCount(int nationId) override;
  int cpeListUnits(int nationId, StringBufferClass* names) override;
  int cpeGetUnitInfo(int nationId, int unit, CampaignHeader* header) override;
  void cpeGetUnitDescriptionFile(int nationId, int unit, char* path, int size) override;
  void cmpStartNewCamapign(const CampaignHeader* header) override;
  const char* cpeSetSaveFileName(const char* name) override;
  int cpeLoadCampaign(const char* name) override;
  int cpeSaveCampaign(const char* name) override;
  int cpeReadSaveHeader(const char* name, CampaignHeader* header) override;
  int cmpCreateNextMission() override;
  int cmpGetCampaignResult(int32_t** out) override;
  int cmpUpdateCampaign() override;
  CampaignStatus** cpeGetCampaignStatus(CampaignStatus** out) override;

  // ---- the campaign's own MSN operations ------------------------------------------------------
  int msnStartMission() override;
  MSNInterface* msnDestroy(int flags) override;

  // The module's init (before the registrations) and shut-down (before the unregistrations).
  void Initialise();
  void ShutDown();

  // ---- the definition ---------------------------------------------------------------------------
  // Frees the old definition, selects the campaign and reads both files; only a new campaign
  // reads the front line's points.
  void _LoadDefinition(const char* name, int newCampaign);
  void _FreeDefinition();
  void _FreeCampaignList();
  // The player's unit section's 16 texts into the active texts (empty where the section has
  // none); nothing when no section matches.
  void _ReadUnitOverrides();
  // The first unit section of the nation whose UnitName is the name: its force and unit, 0-based.
  int _FindUnitIds(int nationId, const char* unitName, int* force, int* unit);
  // The body of cpeSelectCampaign; 1 when a campaign file is open afterwards.
  int _OpenCampaignFile(const char* name);
  const CampaignDefinition& Definition() const { return m_Definition; }
  // The working front line: Position2Class points, owned.
  ListClass& FrontLine() { return m_FrontLine; }
  const char* GetActiveText(int text) const { return text >= 0 && text < CTEXT_COUNT ? m_ActiveTexts[text] : ""; }
  IniFileClass* GetCampaignFile() const { return m_CampaignFile; }
  const char* GetCampaignFolder() const { return m_CampaignFolder; }
  const char* GetSaveFileName() const { return m_SaveFileName; }
  int GetCampaignListCount() const { return m_CampaignList.GetCount(); }
  const CampaignListEntry* GetCampaignListEntry(int n) const {
    return static_cast<const CampaignListEntry*>(m_CampaignList.GetAt(n));
  }

  // The folders of the mission manager become current; 0 when they cannot.
  int _ChangeToCampaignsFolder();
  int _ChangeToPilotFolder();

  // ---- the turn's objects -----------------------------------------------------------------------
  void _ResetCampaign();
  void _CreateStrategicNodes();
  void _ApplyNeutralLocations();
  int GetNodeCount() const { return m_Nodes.GetCount(); }
  StrategicNodeClass* GetNode(int n) const { return static_cast<StrategicNodeClass*>(m_Nodes.GetAt(n)); }
  const PtrArrayClass& Nodes() const { return m_Nodes; }
  StrategicNodeClass* _FindNodeByArea(int area) const;

  // ---- engine services --------------------------------------------------------------------------
  DateClass* GetCampaignDate(DateClass* out) const;
  const DateClass& CampaignDate() const { return m_CampaignDate; }
  void SetCampaignDate(const DateClass& date) { m_CampaignDate = date; }
  CampaignHeader& Header() { return m_Header; }
  int GetSnapshotSide(int area) const;
  int CompareSnapshotSide(int area, int sideBits);
  void _TakeAlignmentSnapshot();
  void _FreeAlignmentSnapshot();

 protected:
  void CreateScreenHandlers() override;

 private:
  // The nation's unit section pattern ("<Name>Unit%03d", a '%' in the name doubled); 0 when the
  // id names no nation.
  int UnitSectionPattern(int nationId, char* pattern, int size);
  int UnitSection(int nationId, int unit, char* section, int size);
  void ReadCampaignData(IniFileClass* data);
  void ReadForce(IniFileClass* data, const char* section, int index, ForceDefinition* force);
  void ReadUnit(IniFileClass* data, const char* section, UnitDefinition* unit, int typeKind);
  void ReadAirUnit(IniFileClass* data, const char* section, AirUnitDefinition* unit);
  void ReadGroundUnit(IniFileClass* data, const char* section, GroundUnitDefinition* unit);
  void ReadCarrierUnit(IniFileClass* data, const char* section, CarrierUnitDefinition* unit);
  void ReadNode(IniFileClass* data, const char* section, StrategicNodeDefinition* node);
  void ReadFrontLine(IniFileClass* data, int newCampaign);
  void ReadNeutralLocations(IniFileClass* data);
  void FreeNodes();
  void FreeFrontLine();

  PtrArrayClass m_CampaignList;           // CampaignListEntry records, owned
  IniFileClass* m_CampaignFile = nullptr;  // the selected campaign's file, owned
  CampaignDefinition m_Definition;
  char m_SelectedName[KESH_MAX_PATH] = {};
  char m_SaveFileName[KESH_MAX_PATH] = {};
  char m_CampaignFolder[KESH_MAX_PATH] = {};
  CampaignHeader m_Header = {};
  int32_t m_MissionCounter = 0;
  DateClass m_CampaignDate;
  TimeClass m_CampaignTime;
  std::vector<int32_t> m_AlignmentSnapshot;  // side bits of every area during a turn step
  int32_t m_HasAlignmentSnapshot = 0;
  PtrArrayClass m_Nodes;                  // StrategicNodeClass objects, owned
  CampaignResultRecord m_Result = {};
  CampaignStatus m_CampaignStatus = {};
  ListClass m_FrontLine;
  TargetSnapshotClass* m_TargetSnapshot = nullptr;
  char m_ActiveTexts[CTEXT_COUNT][KESH_MAX_PATH] = {};
};
