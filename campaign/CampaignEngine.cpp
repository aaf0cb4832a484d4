// The engine object: its construction, its initialisation and shut-down, the CPE operations
// that belong to no step of the campaign, its MSN start and destruction, the turn's objects
// built from the definition and the services the forces, units and nodes reach it by.
#include "CampaignEngine.h"

#include <new>

#include "AirUnit.h"
#include "CampaignForce.h"
#include "CampaignGlobals.h"
#include "CampaignScreens.h"
#include "Dir.h"
#include "FrontLine.h"
#include "MissionGlobals.h"
#include "Shell.h"
#include "StrategicNode.h"
#include "Text.h"
#include "common/PathExtras.h"
#include "interfaces/mmg.h"
#include "objects/base/SafePaths.h"

CampaignEngineClass* g_CampaignEngine = nullptr;
CampaignHeader* g_CampaignHeader = nullptr;

int cmpScaleByLength(int value) {
  if (!g_CampaignHeader) return value;
  if (g_CampaignHeader->length == CAMPAIGN_SHORT) return value * 2;
  if (g_CampaignHeader->length == CAMPAIGN_LONG) return value / 2;
  return value;
}

float cmpScaleByLength(float value) {
  if (!g_CampaignHeader) return value;
  if (g_CampaignHeader->length == CAMPAIGN_SHORT) return value * 2.0f;
  if (g_CampaignHeader->length == CAMPAIGN_LONG) return value * 0.5f;
  return value;
}

int cmpCeilToInt(float value) {
  const int whole = static_cast<int>(value);
  return value > 0 && static_cast<float>(whole) != value ? whole + 1 : whole;
}

CampaignEngineClass::CampaignEngineClass() { m_CampaignStatus.folder = m_CampaignFolder; }

CampaignEngineClass::~CampaignEngineClass() {
  // The ground units step off their nodes as they go: the forces first.
  FreeForces();
  FreeNodes();
  FreeFrontLine();
  delete m_TargetSnapshot;
  m_TargetSnapshot = nullptr;
  _FreeDefinition();
  _FreeCampaignList();
  delete m_CampaignFile;
  m_CampaignFile = nullptr;
  if (g_CampaignEngine == this) g_CampaignEngine = nullptr;
  if (g_CampaignHeader == &m_Header) g_CampaignHeader = nullptr;
}

// ---- initialisation and shut-down ------------------------------------------------------------

void CampaignEngineClass::CreateScreenHandlers() {
  // Briefing, debrief, roster, planning map, loadout: the core's briefing and the campaign's
  // four. A handler without memory stays empty, and its screen then finds none.
  if (!GetScreenHandler(SCREEN_DEBRIEF)) SetScreenHandler(SCREEN_DEBRIEF, new (std::nothrow) CampaignDebriefClass(this, this));
  if (!GetScreenHandler(SCREEN_ROSTER)) SetScreenHandler(SCREEN_ROSTER, new (std::nothrow) CampaignRosterClass(this, this));
  if (!GetScreenHandler(SCREEN_PLANNING_MAP))
    SetScreenHandler(SCREEN_PLANNING_MAP, new (std::nothrow) CampaignPlanningMapClass(this, this));
  if (!GetScreenHandler(SCREEN_LOADOUT)) SetScreenHandler(SCREEN_LOADOUT, new (std::nothrow) CampaignLoadoutClass(this, this));
  MissionControlClass::CreateScreenHandlers();
}

void CampaignEngineClass::Initialise() {
  msnInit();
  delete m_CampaignFile;
  m_CampaignFile = nullptr;
  m_SelectedName[0] = 0;
  m_CampaignFolder[0] = 0;
  _FreeDefinition();
  m_Definition.data = CampaignDataRecord{};
  for (auto& text : m_ActiveTexts) text[0] = 0;
  _FreeCampaignList();
  FreeForces();
  FreeNodes();
  FreeFrontLine();
  _FreeAlignmentSnapshot();
  delete m_TargetSnapshot;
  m_TargetSnapshot = nullptr;
  g_CampaignEngine = this;
  g_CampaignHeader = &m_Header;
}

void CampaignEngineClass::ShutDown() {
  _ResetCampaign();
  _FreeDefinition();
  msnExit();
  delete m_CampaignFile;
  m_CampaignFile = nullptr;
  _FreeCampaignList();
  g_CampaignEngine = nullptr;
  g_CampaignHeader = nullptr;
}

// ---- CPE -------------------------------------------------------------------------------------

const char* CampaignEngineClass::cpeSetSaveFileName(const char* name) {
  // The name becomes a file of the pilot folder: a name that would reach another folder is
  // refused, and the earlier one stays.
  if (!strIsEmpty(name) && !objIsPlainName(name)) {
    shellPrintf("...campaign: CampaignSavename %s is not a plain file name; refused!", name);
    return m_SaveFileName;
  }
  strCopy(m_SaveFileName, name ? name : "", sizeof m_SaveFileName);
  return m_SaveFileName;
}

CampaignStatus** CampaignEngineClass::cpeGetCampaignStatus(CampaignStatus** out) {
  if (out) *out = &m_CampaignStatus;
  return out;
}


// ---- MSN -------------------------------------------------------------------------------------

int CampaignEngineClass::msnStartMission() {
  PaintCareerAirKills();
  // The squadron's pilots, their aircraft numbers and markings in the player's flight.
  if (m_PlayerUnit) m_PlayerUnit->ApplyPilotsToFlight(GetAircraftMission(m_Data.m_PlayerFlight), m_Roster);
  // The core's start reads the ground density option again.
  g_Mission.groundDensity = -1;
  return MissionControlClass::msnStartMission();
}

MSNInterface* CampaignEngineClass::msnDestroy(int flags) {
  // The engine is the module's static object: destroying it here would end it twice when the
  // module goes. The running campaign is reset instead.
  _ResetCampaign();
  return MissionControlClass::msnDestroy(flags);
}

// ---- the turn's objects ----------------------------------------------------------------------

void CampaignEngineClass::_ResetCampaign() {
  ResetMission();
  FreeForces();
  FreeNodes();
  delete m_TargetSnapshot;
  m_TargetSnapshot = nullptr;
  _FreeAlignmentSnapshot();
  m_SquadronRoster.DeleteAll();
  m_CampaignStatus.screenPicture[0] = m_CampaignStatus.movie[0] = m_CampaignStatus.situationText[0] = 0;
  m_CampaignStatus.folder = m_CampaignFolder;
  for (int t : {CTEXT_AIRFIELD_PAGE, CTEXT_WIN_SCREEN, CTEXT_WIN_TEXT, CTEXT_LOSE_SCREEN, CTEXT_LOSE_TEXT,
                CTEXT_STALL_SCREEN, CTEXT_STALL_TEXT, CTEXT_KIA_SCREEN, CTEXT_KIA_TEXT})
    m_ActiveTexts[t][0] = 0;
}

void CampaignEngineClass::FreeNodes() {
  for (int n = 0; n < m_Nodes.GetCount(); ++n) delete static_cast<StrategicNodeClass*>(m_Nodes.GetAt(n));
  m_Nodes.Free();
}

void CampaignEngineClass::FreeFrontLine() { m_FrontLine.DeleteAll<Position2Class>(); }

void CampaignEngineClass::_CreateStrategicNodes() {
  FreeNodes();
  const int count = m_Definition.nodes.GetCount();
  if (count <= 0 || !m_Nodes.Create(count)) return;
  for (int n = 0; n < count; ++n) m_Nodes.Add(new (std::nothrow) StrategicNodeClass(m_Definition.nodes.GetAt(n)));
  for (int n = 0; n < count; ++n)
    if (StrategicNodeClass* node = GetNode(n)) node->Link(m_Nodes);
}

StrategicNodeClass* CampaignEngineClass::_FindNodeByArea(int area) const {
  if (area < 0) return nullptr;
  for (int n = 0; n < m_Nodes.GetCount(); ++n)
    if (StrategicNodeClass* node = GetNode(n); node && node->GetArea() == area) return node;
  return nullptr;
}

void CampaignEngineClass::_ApplyNeutralLocations() {
  for (int location : m_Definition.neutralLocations) m_World.SetLocationAlignment(location, g_Mission.neutral);
}

// ---- services --------------------------------------------------------------------------------

void CampaignEngineClass::SetActiveText(int text, const char* value) {
  if (text >= 0 && text < CTEXT_COUNT) strCopy(m_ActiveTexts[text], value ? value : "", KESH_MAX_PATH);
}

DateClass* CampaignEngineClass::GetCampaignDate(DateClass* out) const {
  if (out) *out = m_CampaignDate;
  return out;
}

void CampaignEngineClass::_TakeAlignmentSnapshot() {
  m_AlignmentSnapshot.assign(static_cast<size_t>(m_World.GetTargetAreaCount()), 0);
  for (int a = 0; a < m_World.GetTargetAreaCount(); ++a) m_AlignmentSnapshot[a] = msnGetTargetAreaFlags(a);
  m_HasAlignmentSnapshot = 1;
}

void CampaignEngineClass::_FreeAlignmentSnapshot() {
  m_AlignmentSnapshot.clear();
  m_HasAlignmentSnapshot = 0;
}

int CampaignEngineClass::GetSnapshotSide(int area) const {
  if (!m_HasAlignmentSnapshot || area < 0 || area >= static_cast<int>(m_AlignmentSnapshot.size())) return 0;
  return m_AlignmentSnapshot[area];
}

int CampaignEngineClass::CompareSnapshotSide(int area, int sideBits) {
  return msnCompareSides(sideBits, GetSnapshotSide(area));
}

int CampaignEngineClass::_ChangeToCampaignsFolder() {
  char folder[KESH_MAX_PATH] = {};
  if (g_Mission.mmg) g_Mission.mmg->mmgGetCampaignsDirectory(folder, sizeof folder);
  return dirChange(folder);
}

int CampaignEngineClass::_ChangeToPilotFolder() {
  char folder[KESH_MAX_PATH] = {};
  if (g_Mission.mmg) g_Mission.mmg->mmgGetPilotDataDirectory(folder, sizeof folder);
  return dirChange(folder);
}
