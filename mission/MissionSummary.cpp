/*
 * Turns the player's flight into text for the briefing: a summary paragraph joined from lines of a
 * text file, and a record of names, places and date. Build chooses a table entry by mission type
 * or sub-type, makes one define per line from it and appends the text found to the summary in the
 * shared mission data. FillBriefingFields copies that summary into the record, so Build has to run
 * first for it to appear there. m_Built holds Build to one run until Reset.
 */
#include "MissionSummary.h"

#include <cstdio>
#include <cstring>

#include "Dir.h"
#include "IniFile.h"
#include "MissionControl.h"
#include "MissionGlobals.h"
#include "MissionWords.h"
#include "Roster.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/mmg.h"
#include "interfaces/obj.h"
#include "interfaces/aircraft.h"
#include "interfaces/rnd.h"
#include "interfaces/txt.h"

namespace {

constexpr char kSummaryFile[] = "MissionSummary.str";

// A line of the text file used as a format for one name: only with exactly one %s, else as
// it stands (the file is data; any other conversion would read what was never passed).
void appendFormatted(char* summary, int size, const char* line, const char* name, const char* define) {
  if (strCountConversions(line, "s") == 1) {
    // The expanded line is cut to this buffer before it is appended. A null name becomes an empty
    // text, since %s must not be given a null pointer.
    char text[MISSION_SUMMARY_SIZE];
    std::snprintf(text, sizeof text, line, name ? name : "");
    strAppend(summary, text, size);
    return;
  }
  // A line without any percent sign is ordinary text and is not reported.
  if (std::strchr(line, '%'))
    shellPrintf("...%s %s is not a format of one name; used as it stands.", kSummaryFile, define);
  strAppend(summary, line, size);
}

}  // namespace

void MissionSummaryClass::Build(const MissionSummaryInput& in, int variation) {
  if (m_Built) return;
  // Set before any of the tests below, so a mission that ends with no summary also counts as built
  // and is not tried again until Reset.
  m_Built = 1;
  MissionDataClass& data = m_Data;
  AircraftMissionClass* player = in.playerFlight;
  if (!player || player->m_MissionType == MISSION_SCRIPTED) return;
  TXTInterface* txt = g_Mission.txt;
  char* summary = data.m_Summary;
  // Cleared only past the SCRIPTED test, so text already in a scripted mission's summary stays.
  summary[0] = 0;
  const MissionSummaryTableClass& table = m_Table;
  int n = player->m_MissionType;
  const char* word = msnMissionTypeWord(n);
  const MissionSummaryEntry* entry = table.GetEntry(n);
  // Sub-type entries follow the mission types in the same table. With 21 mission types, sub-type 2
  // (AMBUSH) takes entry 23, and its word replaces the mission type's in the defines.
  if (entry && entry->hasSubType && msnMissionSubTypeWord(player->m_MissionSubType)) {
    n = player->m_MissionSubType + MISSION_TYPE_WORDS;
    word = msnMissionSubTypeWord(player->m_MissionSubType);
    entry = table.GetEntry(n);
  }
  if (!entry || !word || !txt) return;
  // The text file lies in the mission-control folder, current while it is in use.
  dirPush();
  // No path returns between here and dirPop, so the caller's folder is restored.
  MissionControlClass::EnterDataFolder();
  txt->txtLoadTextFile(kSummaryFile);
  char define[96], line[MISSION_SUMMARY_SIZE];
  for (int i = 0; i < entry->lineCount; ++i) {
    const int count = entry->variations[i];
    int v = 0;
    // With a count of 3, variation 7 gives 1. A count below 2 skips the draw and the modulo, so
    // zero never divides.
    if (count >= 2) v = variation == -1 ? (g_Shell.rnd ? g_Shell.rnd->rndGetInt(count) : 0) : variation % count;
    // A remainder keeps the sign of a negative variation: -2 % 3 is -2, which becomes 0 here.
    if (v < 0 || v >= count) v = 0;
    entry->lineValues[i] = v;
    // Line and variation are numbered from 1 in the file: for CAP, i = 0 and v = 1 give
    // MSN_OBJ_CAP_1_2.
    std::snprintf(define, sizeof define, "MSN_OBJ_%s_%d_%d", word, i + 1, v + 1);
    // A define the file lacks is an empty line, not the define's name shown to the player.
    if (!txt->txtCopyText(kSummaryFile, define, line, sizeof line)) line[0] = 0;
    if (i > 0) strAppend(summary, "  ", MISSION_SUMMARY_SIZE);
    // The first line names the target area whatever the entry says, because this test precedes the
    // objectiveFlight and targetObject indices.
    if (i == 0) {
      appendFormatted(summary, MISSION_SUMMARY_SIZE, line, m_World.GetTargetAreaName(player->m_TargetArea, 1),
                      define);
    } else if (i == entry->objectiveFlight) {
      AircraftMissionClass* objective = in.objectiveFlight;
      appendFormatted(summary, MISSION_SUMMARY_SIZE, line, objective ? objective->m_Name : "", define);
    } else if (i == entry->targetObject) {
      appendFormatted(summary, MISSION_SUMMARY_SIZE, line, m_World.GetTargetName(player->m_Objective), define);
    } else {
      strAppend(summary, line, MISSION_SUMMARY_SIZE);
    }
  }
  txt->txtUnloadTextFile(kSummaryFile);
  dirPop();
}

void MissionSummaryClass::FillBriefingFields(const MissionSummaryInput& in, BriefingFieldsRecord* r) {
  if (!r) return;
  // Each field left unfilled by a return or a failed lookup below then reads as an empty text.
  std::memset(r, 0, sizeof *r);
  strCopy(r->missionName, m_Data.m_Name, sizeof r->missionName);
  AircraftMissionClass* flight = in.playerFlight;
  strCopy(r->headerTexts[0], m_Data.m_Header.m_AircraftType, sizeof r->headerTexts[0]);
  strCopy(r->headerTexts[1], m_Data.m_Header.m_MissionMap, sizeof r->headerTexts[1]);
  strCopy(r->headerTexts[2], m_Data.m_Summary, sizeof r->headerTexts[2]);
  if (g_Mission.txt) g_Mission.txt->txtFormatDate(&m_Data.m_Header.m_StartDate, r->date, sizeof r->date, 6);
  // Without a flight the record still carries the mission name, header texts and date.
  if (!flight) return;
  const int position = m_Data.m_PlayerPosition;
  m_Names.msnGetPilotFullName(m_Data.m_PlayerFlight, position, r->pilotName, sizeof r->pilotName);
  PilotSkillClass* pilot = position >= 0 && position < MISSION_UNITS ? flight->m_Pilots[position] : nullptr;
  // The cast to PilotClass holds only after IsPilot has answered yes, and the rank is read through
  // it.
  if (pilot && pilot->IsPilot()) {
    auto* p = static_cast<PilotClass*>(pilot);
    char nation[64] = "";
    if (p->m_Nation) p->m_Nation->GetName(nation, sizeof nation);
    m_Names.msnGetRankFullName(nation, p->m_Info.rank, r->rankName, sizeof r->rankName);
  }
  void* list = nullptr;
  if (g_Mission.obj) g_Mission.obj->objGetTypeList(g_Mission.obj->objGetClassID("Jetbody"), &list);
  if (auto* types = static_cast<JetbodyTypeListClass*>(list)) {
    const char* name = types->GetFullName(flight->m_AircraftType);
    strCopy(r->aircraftName, name ? name : "", sizeof r->aircraftName);
  }
  // Both names start empty, and the comma is written even if they stay so. The joined text is cut
  // to the size of out.
  auto place = [&](int area, int flag, char* out, int size) {
    char name[256] = "", location[256] = "";
    m_Names.msnGetTargetAreaDisplayName(area, name, sizeof name, flag);
    m_Names.msnGetTargetAreaLocationName(area, location, sizeof location);
    std::snprintf(out, static_cast<size_t>(size), "%s, %s", name, location);
  };
  place(flight->m_HomeArea, 0, r->departure, sizeof r->departure);
  place(flight->m_TargetArea, 1, r->target, sizeof r->target);
  if (const SquadronNameClass* squadron = msnGetSquadron(m_SquadronNames, flight->m_Squadron))
    strCopy(r->squadron, squadron->displayName ? squadron->displayName : "", sizeof r->squadron);
}
