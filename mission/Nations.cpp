/*
 * Reads nation records from ini files and answers questions about them: names, sides, medals,
 * callsigns, and which nation of a historical chain is in force on a date. The main list is loaded
 * first and its chains linked; a theater's own nations and limits are then laid over it and can be
 * removed again without reloading the main list. Chains are followed through ids, from predecessor
 * to successor, and a counter bounds each walk. Name, rank and callsign files are opened on first
 * use, relative to the mission-control folder.
 */
#include "Nations.h"

#include <cstdio>

#include "Dir.h"
#include "Formations.h"
#include "IniFile.h"
#include "MissionGlobals.h"
#include "MissionIni.h"
#include "MissionWords.h"
#include "MissionWorld.h"
#include "Path.h"
#include "PilotRecord.h"
#include "Shell.h"
#include "Text.h"
#include "common/IniValues.h"
#include "interfaces/mmg.h"
#include "interfaces/obj.h"
#include "interfaces/ter.h"
#include "interfaces/txt.h"

namespace {

// The order is the index into m_Formations: r = 2 reads the key "Formation.Bomber" into
// m_Formations[2]. Reordering the words changes which role each stored formation belongs to.
const char* const kRoleWords[NATION_ROLE_COUNT] = {"Fighter", "Attack", "Bomber", "Transport", "Tank", "MobileAD"};

std::string text(IniFileClass* ini, const char* s, const char* k) {
  char buffer[KESH_MAX_PATH];
  return msnIniText(ini, s, k, buffer, sizeof buffer);
}

// A null buffer or a size of 0 or less is ignored, so the getters built on this accept callers
// that want no text.
void copyOut(char* out, int size, const std::string& s) {
  if (out && size > 0) strCopy(out, s.c_str(), size);
}

// The mission-control folder, pushed; the caller pops it.
void enterControlFolder() {
  char folder[KESH_MAX_PATH] = "";
  if (g_Mission.mmg) g_Mission.mmg->mmgGetMissionControlDirectory(folder, sizeof folder);
  dirPush();
  // The push has already happened when no folder is known, so the caller's dirPop balances in
  // either case; the current directory then simply stays as it was.
  if (folder[0]) dirChange(folder);
}

void takeIfMissing(std::string& mine, const std::string& theirs) {
  if (mine.empty()) mine = theirs;
}

}  // namespace

// ---- NationClass ---------------------------------------------------------------------------

void NationClass::Read(IniFileClass* ini, const char* s, const FormationListClass* formations) {
  // The id from the file matters for theater nations only, since Load replaces it with the section
  // number. A section without NationID gets -1.
  m_Id = ini->GetInt(s, "NationID", -1);
  m_PlayerFlyable = static_cast<int16_t>(ini->GetBool(s, "PlayerFlyable", 0));
  m_Mercenary = static_cast<int16_t>(ini->GetBool(s, "Mercenary", 0));
  m_Name = text(ini, s, "Name");
  m_DisplayName = text(ini, s, "DisplayName");
  m_PilotNameList = text(ini, s, "PilotNameList");
  m_RankList = text(ini, s, "RankList");
  m_CallsignList = text(ini, s, "CallsignList");
  // Without the key, m_Alignment keeps the value it had before the call; it is not reset here.
  if (ini->KeyExists(s, "Alignment")) m_Alignment = msnSideValue(text(ini, s, "Alignment").c_str());
  for (int r = 0; r < NATION_ROLE_COUNT; ++r) {
    std::string key = std::string("Formation.") + kRoleWords[r];
    // With no formation list, the roles are all stored as -1.
    m_Formations[r] = formations ? formations->FindFormation(text(ini, s, key.c_str()).c_str()) : -1;
  }
  if (ini->KeyExists(s, "PilotTrainingStandard"))
    m_PilotTrainingStandard = static_cast<int16_t>(msnReadSkill(ini, s, "PilotTrainingStandard"));
  m_GenderRatio = static_cast<int16_t>(ini->GetInt(s, "GenderRatio", 0));
  m_CampaignStartMusic = text(ini, s, "CampaignStartMusic");
  m_CampaignWinMusic = text(ini, s, "CampaignWinMusic");
  m_CampaignLoseMusic = text(ini, s, "CampaignLoseMusic");
  m_DebriefSuccessMusic = text(ini, s, "DebriefSuccessMusic");
  m_DebriefFailMusic = text(ini, s, "DebriefFailMusic");
  m_DebriefKilledMusic = text(ini, s, "DebriefKilledMusic");
  m_SpeechFile = text(ini, s, "SpeechFile");
  m_SpeechTextFile = text(ini, s, "SpeechTextFile");
  m_MedalTextFile = text(ini, s, "MedalTextFile");
  m_MedalBackground = text(ini, s, "MedalBackground");

  char medals[KESH_MAX_PATH];
  msnIniFileName(ini, s, "Medals", medals, sizeof medals);
  m_Medals.clear();
  // Medals are optional: with no file name, no file manager or no such file, the list stays empty
  // and the rest of the nation is still read.
  if (medals[0] && g_Shell.fmg && g_Shell.fmg->fmgFileExists(medals, 0)) {
    IniFileClass file(medals, 0, 0, MISSION_INI_SPARE);
    char section[32];
    int count = file.CountSections("Medal%03d");
    // A medal's position is its identity: Medal001 becomes index 0 and bit 0 in the award masks,
    // Medal002 bit 1. Inserting a section in the middle shifts the meaning of masks already held
    // in pilot records.
    for (int n = 1; n <= count; ++n) {
      snprintf(section, sizeof section, "Medal%03d", n);
      MedalClass m;
      m.m_Name = text(&file, section, "Name");
      m.m_Citation = text(&file, section, "Citation");
      m.m_AwardImage = text(&file, section, "AwardImage");
      m.m_NumMissions = file.GetInt(section, "NumMissions", 0);
      m.m_NumMissionsSuccess = file.GetInt(section, "NumMissionsSuccess", 0);
      m.m_MissionScore = file.GetInt(section, "MissionScore", 0);
      m.m_MissionKills = file.GetInt(section, "MissionKills", 0);
      m.m_MissionRating = file.GetInt(section, "MissionRating", 0);
      m.m_PilotStatus = file.GetInt(section, "PilotStatus", 0);
      m.m_ServiceScore = file.GetInt(section, "ServiceScore", 0);
      m.m_TotalAirKills = file.GetInt(section, "TotalAirKills", 0);
      m.m_CanBeCombined = static_cast<int16_t>(file.GetBool(section, "CanBeCombined", 0));
      m.m_CanBeMultiple = static_cast<int16_t>(file.GetBool(section, "CanBeMultiple", 0));
      m_Medals.push_back(std::move(m));
    }
  }
  m_UseFAC = ini->GetBool(s, "UseFAC", 0);
  // m_Side is the working side, which a theater may override; m_Alignment stays as the value to
  // which FreeTheater returns it.
  m_Side = m_Alignment;
  m_StartDate = iniGetDate(ini, s, "StartDate");
  m_EndDate = iniGetEndDate(ini, s, "EndDate");
  m_ActiveDate = iniGetDate(ini, s, "ActiveDate");
  m_HasActiveDate = ini->KeyExists(s, "ActiveDate");
  m_AlternateDecal = text(ini, s, "AlternateDecal");
  // Reading clears the links, so a record has to be read before LinkChains sets them, not after.
  m_Predecessor = m_Successor = -1;
}

void NationClass::GetName(char* out, int size) const { copyOut(out, size, m_Name); }

// Names one medal only, the lowest bit set in the mask: mask 6 has bits 1 and 2, so Medal002 is
// named. If no bit matches a medal, out is left empty. The loop stops at 32 because the mask has
// 32 bits and a wider shift would be undefined.
void NationClass::GetMedalName(uint32_t mask, char* out, int size) {
  if (out && size > 0) out[0] = 0;
  for (size_t n = 0; n < m_Medals.size() && n < 32; ++n) {
    if (!(mask & (1u << n))) continue;
    MedalClass& m = m_Medals[n];
    // The text file is consulted once per medal. The flag is set even when no text was found, so
    // the plain name is then kept as the display text and the file is not opened again.
    if (!m.m_HasDisplayText) {
      m.m_DisplayText = m.m_Name;
      if (g_Mission.txt && !m_MedalTextFile.empty()) {
        enterControlFolder();
        g_Mission.txt->txtLoadTextFile(m_MedalTextFile.c_str());
        const char* t = g_Mission.txt->txtGetText(m_MedalTextFile.c_str(), m.m_Name.c_str());
        // The text is copied into the medal before the file is unloaded, so the pointer is not
        // needed afterwards.
        if (t && *t) m.m_DisplayText = t;
        g_Mission.txt->txtUnloadTextFile(m_MedalTextFile.c_str());
        dirPop();
      }
      m.m_HasDisplayText = 1;
    }
    copyOut(out, size, m.m_DisplayText);
    return;
  }
}

// Decides which medals the mission just flown earns, adding it to the service the pilot already
// has with this nation. The record must not include this mission yet, or it would count twice.
// With 9 recorded missions the total is 10, which meets a NumMissions of 10. A null record or one
// without service here counts as zero, leaving this mission alone to qualify.
void NationClass::CheckMedalAwards(MedalAward* result, const MedalMissionResult& mission,
                                   const PilotRecordClass* record) const {
  if (!result) return;
  const PilotServiceEntry* service = record ? record->FindService(m_Name.c_str()) : nullptr;
  // A rating above 1 counts as a success; 0 and 1 do not.
  int successes = (mission.rating > 1 ? 1 : 0) + (service ? service->successes : 0);
  int score = mission.score + (service ? service->totalScore : 0);
  int missions = (service ? service->missions : 0) + 1;
  // Air kills come from the whole career, whereas missions, successes and score come from the
  // service entry for this nation.
  int careerAirKills = record ? record->m_AirKills : 0;
  *result = MedalAward{};
  for (size_t n = 0; n < m_Medals.size() && n < 32; ++n) {
    const MedalClass& m = m_Medals[n];
    uint32_t bit = 1u << n;
    // The first medal earned needs no permission to combine; those after it do. If medals 1, 2 and
    // 3 are all earned and only 2 can be combined, the result is bits 0 and 1, mask 3. File order
    // therefore decides which medal comes first.
    if (result->awarded && !m.m_CanBeCombined) continue;
    // Every threshold must be met. One left out of the file is read as 0 and is met by any value
    // that is not negative.
    bool earned = score >= m.m_ServiceScore && missions >= m.m_NumMissions && successes >= m.m_NumMissionsSuccess &&
                  mission.score >= m.m_MissionScore && mission.rating >= m.m_MissionRating &&
                  mission.airKills + careerAirKills >= m.m_TotalAirKills &&
                  mission.airKills + mission.groundKills + mission.targetKills >= m.m_MissionKills &&
                  mission.pilotState >= m.m_PilotStatus;
    if (!earned) continue;
    // A medal already in the service record is given again only if it can be held more than once.
    if (!m.m_CanBeMultiple && service && (service->medals & bit)) continue;
    // Text, image and citation describe the first medal only, even when more bits are added later.
    // This method is const and loads no text, so the plain name is used unless GetMedalName has
    // already stored a display text.
    if (!result->awarded) {
      result->text = m.m_HasDisplayText ? m.m_DisplayText : m.m_Name;
      result->image = m.m_AwardImage;
      result->citation = m.m_Citation;
      result->background = m_MedalBackground;
    }
    result->awarded |= bit;
  }
}

// ---- list files ----------------------------------------------------------------------------

std::unique_ptr<ListFileClass> NationClass::LoadList(const std::string& name, const char* what) {
  // Null is returned for an empty or refused name. The loaders test only their pointer, so they
  // try again on the next call.
  if (name.empty()) return nullptr;
  if (!msnIsPlainFileName(name.c_str())) {
    shellPrintf("...nation %s: %s %s names a file outside the mission-control folder; not read.", m_Name.c_str(),
                what, name.c_str());
    return nullptr;
  }
  // The list is constructed between push and pop so that its bare file name is resolved in the
  // mission-control folder.
  enterControlFolder();
  auto list = std::make_unique<ListFileClass>(name.c_str());
  dirPop();
  return list;
}

// Loading waits until a name is needed, by which time LinkChains may have filled in the file name
// from a successor.
void NationClass::LoadNameList() {
  if (!m_Names) m_Names = LoadList(m_PilotNameList, "PilotNameList");
}

void NationClass::LoadRankList() {
  if (!m_Ranks) m_Ranks = LoadList(m_RankList, "RankList");
}

void NationClass::LoadCallsignList() {
  if (m_Callsigns) return;
  m_Callsigns = LoadList(m_CallsignList, "CallsignList");
  // The set count belongs to the loaded list and is 0 without one; GetCallsign and FindCallsign
  // use it as their bound.
  m_CallsignSets = m_Callsigns ? m_Callsigns->CountSets("CallsignSet%03d") : 0;
}

// Returns -1 without a name list and leaves both buffers untouched; otherwise returns 0. Either
// buffer may be null. The names are drawn into local buffers first, so the comparison of first and
// last name works even if the caller wants just one of them.
int NationClass::GeneratePilotName(int female, char* first, char* last, int size) {
  LoadNameList();
  if (!m_Names) return -1;
  if (first && size > 0) first[0] = 0;
  if (last && size > 0) last[0] = 0;
  char firstName[256] = "", lastName[256] = "";
  m_Names->GetRandomEntry(female ? "FemaleFirstNames" : "MaleFirstNames", firstName, sizeof firstName);
  m_Names->GetRandomEntry("LastNames", lastName, sizeof lastName);
  // A list whose every last name equals the first name would be drawn from for ever: a few
  // more draws, then the first entry that differs.
  for (int redraw = 0; redraw < 8 && lastName[0] && strEqual(lastName, firstName, 0); ++redraw)
    m_Names->GetRandomEntry("LastNames", lastName, sizeof lastName);
  // Reached with equal names only when the redraws ran out. The scan takes the first differing
  // entry, so it ends after at most count steps; if there is none, the pair is kept and reported.
  // An empty last name skips both this and the redraws.
  if (lastName[0] && strEqual(lastName, firstName, 0)) {
    int count = m_Names->GetEntryCount("LastNames");
    int n = 0;
    while (n < count && strEqual(m_Names->Entry("LastNames", n), firstName, 0)) ++n;
    if (n < count)
      m_Names->GetEntry(n, "LastNames", lastName, sizeof lastName);
    else
      shellPrintf("...nation %s: every last name is the first name %s; the name is kept.", m_Name.c_str(), firstName);
  }
  if (first && size > 0) strCopy(first, firstName, size);
  if (last && size > 0) strCopy(last, lastName, size);
  return 0;
}

// A return of 0 means that the rank list is loaded, not that entry n exists. On -1 the buffer is
// not written.
int NationClass::GetRankFullName(int n, char* out, int size) {
  LoadRankList();
  if (!m_Ranks) return -1;
  m_Ranks->GetEntry(n, "FullName", out, size);
  return 0;
}

int NationClass::GetRankShortName(int n, char* out, int size) {
  LoadRankList();
  if (!m_Ranks) return -1;
  m_Ranks->GetEntry(n, "ShortName", out, size);
  return 0;
}

// Sets count from 0 here and from 1 in the file: set 0 draws from CallsignSet001. Any set outside
// the range, such as the -1 that FindCallsign reports, draws from DefaultCallsign.
int NationClass::GetCallsign(int set, char* out, int size) {
  LoadCallsignList();
  if (!m_Callsigns) return -1;
  if (set < 0 || set >= m_CallsignSets) return m_Callsigns->GetRandomEntry("DefaultCallsign", out, size);
  char name[32];
  snprintf(name, sizeof name, "CallsignSet%03d", set + 1);
  return m_Callsigns->GetRandomEntry(name, out, size);
}

int NationClass::GetTACCCallsign(char* out, int size) {
  LoadCallsignList();
  return m_Callsigns ? m_Callsigns->GetRandomEntry("TACCCallsign", out, size) : -1;
}

int NationClass::GetFACCallsign(char* out, int size) {
  LoadCallsignList();
  return m_Callsigns ? m_Callsigns->GetRandomEntry("FACCallsign", out, size) : -1;
}

int NationClass::GetGroundCallsign(char* out, int size) {
  LoadCallsignList();
  return m_Callsigns ? m_Callsigns->GetRandomEntry("GroundCallsign", out, size) : -1;
}

// Searches the default list first and then the numbered sets, stopping at the first match. A name
// in CallsignSet003 gives set 2, ready for GetCallsign. An unknown or empty name gives entry 0 and
// set -1, the same answer as the first default callsign, so callers cannot tell the two apart.
void NationClass::FindCallsign(const char* name, int* entry, int* set) {
  int e = 0, s = -1;
  LoadCallsignList();
  if (m_Callsigns && !strIsEmpty(name)) {
    int found = m_Callsigns->FindEntry("DefaultCallsign", name);
    if (found >= 0) {
      e = found;
    } else {
      char list[32];
      for (int n = 0; n < m_CallsignSets; ++n) {
        snprintf(list, sizeof list, "CallsignSet%03d", n + 1);
        found = m_Callsigns->FindEntry(list, name);
        if (found >= 0) {
          e = found;
          s = n;
          break;
        }
      }
    }
  }
  if (entry) *entry = e;
  if (set) *set = s;
}

// ---- NationListClass -------------------------------------------------------------------------

void NationListClass::Free() {
  // The theater goes first, while the main nations whose sides it restores still exist.
  FreeTheater();
  m_Main.clear();
  m_GenericNationName.clear();
}

void NationListClass::Load(const char* file, const FormationListClass* formations) {
  Free();
  if (strIsEmpty(file)) return;
  IniFileClass ini(file, 0, 0, MISSION_INI_SPARE);
  m_GenericNationName = text(&ini, "NationData", "GenericNationName");
  char section[32];
  int count = ini.CountSections("Nation%03d");
  for (int n = 1; n <= count; ++n) {
    snprintf(section, sizeof section, "Nation%03d", n);
    auto nation = std::make_unique<NationClass>();
    nation->Read(&ini, section, formations);
    // The id must equal the position plus one, because Main indexes the list directly: Nation005
    // is stored at index 4 and has id 5.
    nation->m_Id = n;
    m_Main.push_back(std::move(nation));
  }
  // Links wait until the whole list is read, so a nation may name a predecessor that appears later
  // in the file.
  LinkChains();
}

// A nation names its predecessor in AlternateDecal. The older record then takes the successor's
// texts where its own are empty, but its flags, training standard and gender ratio are overwritten
// outright. Values move one link at a time in file order, so what a nation passes back depends on
// whether its own successor was handled before it.
void NationListClass::LinkChains() {
  for (auto& p : m_Main) {
    NationClass& n = *p;
    if (n.m_AlternateDecal.empty()) continue;
    NationClass* prior = FindNationRecord(n.m_AlternateDecal.c_str());
    if (!prior || prior == &n) continue;
    n.m_Predecessor = prior->m_Id;
    prior->m_Successor = n.m_Id;
    // Without its own ActiveDate the successor would end its predecessor before year 0.
    if (n.m_HasActiveDate) {
      // The predecessor ends the day before its successor becomes active, so the two do not
      // overlap: an ActiveDate of 1 January 1950 gives an end of 31 December 1949.
      DateClass end = n.m_ActiveDate;
      end.PreviousDay();
      prior->m_EndDate = end;
    }
    for (auto field : {&NationClass::m_DisplayName, &NationClass::m_PilotNameList, &NationClass::m_RankList,
                       &NationClass::m_CallsignList, &NationClass::m_CampaignStartMusic,
                       &NationClass::m_CampaignWinMusic, &NationClass::m_CampaignLoseMusic,
                       &NationClass::m_DebriefSuccessMusic, &NationClass::m_DebriefFailMusic,
                       &NationClass::m_DebriefKilledMusic, &NationClass::m_SpeechFile,
                       &NationClass::m_SpeechTextFile, &NationClass::m_MedalTextFile, &NationClass::m_MedalBackground})
      takeIfMissing(prior->*field, n.*field);
    // Both fields are set together so that the side in use and the value restored by FreeTheater
    // agree.
    if (!prior->m_Alignment) prior->m_Side = prior->m_Alignment = n.m_Alignment;
    prior->m_PlayerFlyable = n.m_PlayerFlyable;
    prior->m_Mercenary = n.m_Mercenary;
    prior->m_PilotTrainingStandard = n.m_PilotTrainingStandard;
    prior->m_GenderRatio = n.m_GenderRatio;
    prior->m_UseFAC = n.m_UseFAC;
  }
  // A second pass is needed because GetFirstNationID follows the links, which are complete only
  // after the first.
  for (auto& p : m_Main) {
    if (p->m_Predecessor < 0) continue;
    NationClass* first = GetNation(GetFirstNationID(p->m_Id));
    if (first && p->m_StartDate > first->m_StartDate) first->m_StartDate = p->m_StartDate;
  }
}

// Sides are restored before anything else is loaded, because ReadTheater may have changed them on
// main nations that outlive the theater.
void NationListClass::FreeTheater() {
  for (auto& p : m_Main) p->m_Side = p->m_Alignment;
  m_Theater.clear();
  m_TheaterName.clear();
  m_Locations.clear();
  m_Limited = 0;
  m_LimitedIds.clear();
}

void NationListClass::LoadTheater(const FormationListClass* formations) {
  // Cleared before the checks, so a terrain without a usable theater file leaves no nations or
  // limits from the previous one.
  FreeTheater();
  const TerrainInfo* info = nullptr;
  if (g_Mission.ter) g_Mission.ter->terGetTerrainInfo(&info);
  if (!info || !info->theaterFile[0]) return;
  if (!msnIsPlainFileName(info->theaterFile)) {
    shellPrintf("...theater file %s names a file outside the terrain folder; no theater.", info->theaterFile);
    return;
  }
  char path[KESH_MAX_PATH];
  pathCombine(info->folder, info->theaterFile, path, sizeof path);
  IniFileClass ini(path, 0, 0, MISSION_INI_SPARE);
  ReadTheater(&ini, formations);
}

// Theater nations keep the NationID from their section and are not linked into chains. They are
// read before the limits, so a limit may name one of them. The friendly and enemy sides must
// already be set in g_Mission, as they are copied here.
void NationListClass::ReadTheater(IniFileClass* ini, const FormationListClass* formations) {
  FreeTheater();
  char section[32], key[32];
  int count = ini->CountSections("Nation%03d");
  for (int n = 1; n <= count; ++n) {
    snprintf(section, sizeof section, "Nation%03d", n);
    auto nation = std::make_unique<NationClass>();
    nation->Read(ini, section, formations);
    m_Theater.push_back(std::move(nation));
  }
  m_TheaterName = text(ini, "Theater", "TheaterName");
  int locations = ini->CountKeys("Theater", "Location%03d");
  for (int n = 1; n <= locations; ++n) {
    snprintf(key, sizeof key, "Location%03d", n);
    m_Locations.push_back(text(ini, "Theater", key));
  }
  if (!ini->SectionExists("LimitedNationList")) return;
  const struct {
    const char* pattern;
    int side;
  } sides[] = {{"FriendlyNation%03d", g_Mission.friendly}, {"EnemyNation%03d", g_Mission.enemy}};
  for (const auto& side : sides) {
    int keys = ini->CountKeys("LimitedNationList", side.pattern);
    // Having any key turns the limit on, even if none of the names is found afterwards.
    if (keys > 0) m_Limited = 1;
    for (int n = 1; n <= keys; ++n) {
      snprintf(key, sizeof key, side.pattern, n);
      NationClass* named = FindNationRecord(text(ini, "LimitedNationList", key).c_str());
      if (!named) continue;
      // Naming any member admits its whole chain: the walk starts at the newest member and goes
      // back to the oldest, giving each the side. If both lists name the same chain, the enemy
      // side stays, being applied last.
      NationClass* member = GetNation(GetRootNationID(named->m_Id));
      for (int guard = 0; member && guard <= GetCount(); ++guard) {
        m_LimitedIds.push_back(member->m_Id);
        member->m_Side = side.side;
        member = member->m_Predecessor >= 0 ? GetNation(member->m_Predecessor) : nullptr;
      }
    }
  }
}

NationClass* NationListClass::Main(int id) const {
  return id >= 1 && id <= GetCount() ? m_Main[static_cast<size_t>(id - 1)].get() : nullptr;
}

// Main nations take precedence, so a theater nation is reached by id only if its id lies outside 1
// to GetCount().
NationClass* NationListClass::GetNation(int id) const {
  if (NationClass* n = Main(id)) return n;
  for (const auto& p : m_Theater)
    if (p->m_Id == id) return p.get();
  return nullptr;
}

NationClass* NationListClass::FindNationRecord(const char* name) const {
  if (strIsEmpty(name)) return nullptr;
  for (const auto* list : {&m_Main, &m_Theater})
    for (const auto& p : *list)
      if (strEqual(p->m_Name.c_str(), name, 0)) return p.get();
  return nullptr;
}

// Returns -1 for an unknown name. A theater nation without a NationID also has -1 and looks the
// same to the caller.
int NationListClass::FindNationID(const char* name) const {
  NationClass* n = FindNationRecord(name);
  return n ? n->m_Id : -1;
}

// Falls back to the first main nation for an unknown name, so -1 is returned only when the main
// list is empty. Use FindNationID where a miss has to be noticed.
int NationListClass::FindNation(const char* name) const {
  int id = FindNationID(name);
  if (id >= 0) return id;
  return m_Main.empty() ? -1 : m_Main.front()->m_Id;
}

void NationListClass::GetNationName(int id, char* out, int size) const {
  NationClass* n = GetNation(id);
  copyOut(out, size, n ? n->m_Name : std::string());
}

// Walks back to the oldest member of the chain. An unknown id comes back unchanged. The guard ends
// the walk if the AlternateDecal entries form a ring.
int NationListClass::GetFirstNationID(int id) const {
  NationClass* n = GetNation(id);
  for (int guard = 0; n && n->m_Predecessor >= 0 && guard <= GetCount(); ++guard) {
    NationClass* prior = GetNation(n->m_Predecessor);
    if (!prior) break;
    n = prior;
  }
  return n ? n->m_Id : id;
}

// Walks forward to the newest member, the opposite direction to GetFirstNationID; the other chain
// searches start here and go back.
int NationListClass::GetRootNationID(int id) const {
  NationClass* n = GetNation(id);
  for (int guard = 0; n && n->m_Successor >= 0 && guard <= GetCount(); ++guard) {
    NationClass* next = GetNation(n->m_Successor);
    if (!next) break;
    n = next;
  }
  return n ? n->m_Id : id;
}

int NationListClass::GetNationIDAtDate(int id, const DateClass& date) const {
  NationClass* n = GetNation(id);
  if (!n) return id;
  // A nation already active by the date is returned as it is, even if a successor has since
  // replaced it. With id 2 active from 1950 and its successor 3 from 1960, asking for 2 in 1965
  // gives 2, while asking for 3 in 1955 steps back to 2.
  if (n->m_ActiveDate <= date) return id;
  // Cannot be null: n exists, and the root lookup returns the id of an existing record.
  NationClass* member = GetNation(GetRootNationID(id));
  if (member->m_EndDate < date) return member->m_Id;
  for (int guard = 0; member->m_ActiveDate > date && member->m_Predecessor >= 0 && guard <= GetCount(); ++guard) {
    NationClass* prior = GetNation(member->m_Predecessor);
    if (!prior) break;
    member = prior;
  }
  return member->m_Id;
}

// Searches from the newest member back to the first one active on the date; if none is, the oldest
// member's name is returned. An unknown id gives null. The pointer refers to the record's own
// string, so it must not be kept once the nation lists are freed or reloaded.
const char* NationListClass::GetDisplayNameAtDate(int id, const DateClass& date) const {
  if (!GetNation(id)) return nullptr;
  NationClass* member = GetNation(GetRootNationID(id));
  for (int guard = 0; !member->IsActiveAt(date) && member->m_Predecessor >= 0 && guard <= GetCount(); ++guard) {
    NationClass* prior = GetNation(member->m_Predecessor);
    if (!prior) break;
    member = prior;
  }
  return member->m_DisplayName.c_str();
}

int NationListClass::IsNationActive(int id, const DateClass& date) const {
  NationClass* n = GetNation(id);
  return n ? n->IsActiveAt(date) : 0;
}

int NationListClass::IsPlayerFlyable(int id) const {
  NationClass* n = GetNation(id);
  return n ? n->m_PlayerFlyable : 0;
}

int NationListClass::IsMercenary(int id) const {
  NationClass* n = GetNation(id);
  return n ? n->m_Mercenary : 0;
}

// Counts from 0, so n = 0 is Location001. An index out of range gives an empty string.
void NationListClass::GetLocationName(int n, char* out, int size) const {
  copyOut(out, size, n >= 0 && n < GetLocationCount() ? m_Locations[static_cast<size_t>(n)] : std::string());
}

void NationListClass::GetTheaterName(char* out, int size) const { copyOut(out, size, m_TheaterName); }

// An unset generic name matches nothing, not even an empty text.
int NationListClass::IsGenericNationName(const char* t) const {
  return !m_GenericNationName.empty() && t && strEqual(m_GenericNationName.c_str(), t, 0);
}

// True if any member of the chain is active on the date, whichever member is asked about. The
// nation itself is tried first to save the walk.
int NationListClass::IsChainActiveAtDate(int id, const DateClass& date) const {
  NationClass* n = GetNation(id);
  if (!n) return 0;
  if (n->IsActiveAt(date)) return 1;
  NationClass* member = GetNation(GetRootNationID(id));
  for (int guard = 0; member && guard <= GetCount(); ++guard) {
    if (member->IsActiveAt(date)) return 1;
    member = member->m_Predecessor >= 0 ? GetNation(member->m_Predecessor) : nullptr;
  }
  return 0;
}

// Without limits, an active chain is enough. With limits, the chain must also be listed; comparing
// the newest member suffices because ReadTheater stores every member of a listed chain. The
// theater's own nations need no listing, only to be active.
int NationListClass::IsNationAvailable(int id, const DateClass& date) const {
  if (!m_Limited) return IsChainActiveAtDate(id, date);
  if (!GetNation(id)) return 0;
  int head = GetRootNationID(id);
  for (int limited : m_LimitedIds)
    if (limited == head && IsChainActiveAtDate(id, date)) return 1;
  for (const auto& p : m_Theater)
    if (p->m_Id == head && p->IsActiveAt(date)) return 1;
  return 0;
}

// Goes through FindNationID rather than FindNation, so an unknown name is unavailable instead of
// standing for the first nation.
int NationListClass::IsNationNameAvailable(const char* name, const DateClass& date) const {
  int id = FindNationID(name);
  return id >= 0 ? IsNationAvailable(id, date) : 0;
}
