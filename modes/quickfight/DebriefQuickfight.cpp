/*
 * Runs the debrief screen after an instant-action sortie and owns the high-score table while the
 * screen is open. InitMenuCode loads the table, enters the mission's score and ends with Refresh,
 * which fills the current page from the table and the mission status. The table's dirty flag links
 * the rest: Insert sets it, a successful save clears it, and both InputEvent and ExitMenuCode act
 * on it. The table is loaded and saved between enterPilotFolder and dirPop, and these two must
 * stay paired.
 */
#include "DebriefQuickfight.h"

#include <cstdio>

#include "Dir.h"
#include "IniFile.h"
#include "IniValues.h"
#include "MissionGlobals.h"
#include "PilotRecord.h"
#include "QuickfightControl.h"
#include "Shell.h"
#include "Text.h"
#include "TimeClass.h"
#include "interfaces/menuitems.h"
#include "interfaces/mmg.h"
#include "interfaces/txt.h"

namespace {

constexpr const char* kOutcome = "Outcomepage.str";
constexpr const char* kScores = "HighScores.str";
constexpr const char* kSection = "Debrief";

// The pilot folder becomes the current folder; the caller pops it.
void enterPilotFolder(char* folder, int size) {
  // The buffer starts empty, so without mmg the current folder stays as it is. dirPush still runs
  // then, which keeps the caller's dirPop matched.
  folder[0] = 0;
  if (g_Mission.mmg) g_Mission.mmg->mmgGetPilotDataDirectory(folder, size);
  dirPush();
  if (folder[0]) dirChange(folder);
}

std::string currentPilotName() {
  char first[64] = "", last[64] = "", full[KESH_MAX_PATH] = "";
  pltGetPilotName(first, last, nullptr, sizeof first);
  if (g_Mission.txt)
    g_Mission.txt->txtFormatFullName(last, first, full, sizeof full);
  else
    std::snprintf(full, sizeof full, "%s %s", first, last);
  return full;
}

}  // namespace

DebriefQuickfightClass::DebriefQuickfightClass(MissionControlClass* owner, QuickfightControlClass* mode)
    : DebriefClass(owner), m_Quickfight(mode) {}

// Covers a screen destroyed while still open. After a normal close this second run finds an empty
// table and no texts to unload.
DebriefQuickfightClass::~DebriefQuickfightClass() { DebriefQuickfightClass::ExitMenuCode(); }

int DebriefQuickfightClass::InitMenuCode() {
  int result = DebriefClass::InitMenuCode();
  char folder[KESH_MAX_PATH];
  enterPilotFolder(folder, sizeof folder);
  char file[KESH_MAX_PATH] = "";
  if (m_Ini) m_Ini->GetString(kSection, "HighScoresFile", "", file, sizeof file);
  m_Table.Load(folder, file, m_Ini ? m_Ini->GetInt(kSection, "MaxHighScores", 0) : 0);
  dirPop();
  m_ShowListSize = m_Ini ? m_Ini->GetInt(kSection, "ShowListSize", 0) : 0;
  m_HighScoresAt = iniGetIntPair(m_Ini, kSection, "HighScoresPosition");
  m_ScoresLeftAt = iniGetIntPair(m_Ini, kSection, "ScoresLeftPosition");
  m_ScoresRightAt = iniGetIntPair(m_Ini, kSection, "ScoresRightPosition");
  m_ScoreOffset = m_Ini ? m_Ini->GetInt(kSection, "ScorePositionOffset", 0) : 0;
  m_NameOffset = m_Ini ? m_Ini->GetInt(kSection, "NamePositionOffset", 0) : 0;
  m_Table.SetPilotName(currentPilotName().c_str());
  m_NewRank = 0;
  // A mission's score enters the table once, however often its debrief is opened.
  const int score = m_Status ? m_Status->m_Score : 0;
  // The mode is asked first, so its entry is taken even by a score that does not qualify.
  // Qualifies must come before Insert, because Insert overwrites the last entry of a full table
  // without comparing scores.
  if ((!m_Quickfight || m_Quickfight->TakeScoreEntry()) && m_Table.Qualifies(score))
    m_NewRank = m_Table.Insert(score, m_Table.GetPilotName());
  // The flag is set only by a successful load, so ExitMenuCode unloads only what was loaded here.
  if (g_Mission.txt && !m_ScoreTextsLoaded) m_ScoreTextsLoaded = g_Mission.txt->txtLoadTextFile(kScores) != 0;
  CreateStatsPanel();
  CreateEventPanel();
  Refresh();
  return result;
}

int DebriefQuickfightClass::ExitMenuCode() {
  if (m_ScoreTextsLoaded && g_Mission.txt) g_Mission.txt->txtUnloadTextFile(kScores);
  m_ScoreTextsLoaded = false;
  // Saving must come before Empty, which drops the entries and the dirty flag. If
  // SavedBeforeLeaving failed to save, the flag is still set and this tries once more.
  if (m_Table.IsDirty()) SaveTable();
  m_Table.Empty();
  m_SaveFailureShown = false;
  return DebriefClass::ExitMenuCode();
}

void DebriefQuickfightClass::SaveTable() {
  char folder[KESH_MAX_PATH];
  enterPilotFolder(folder, sizeof folder);
  m_Table.Save();
  dirPop();
}

bool DebriefQuickfightClass::SavedBeforeLeaving() {
  if (!m_Table.IsDirty() || m_SaveFailureShown) return true;
  // SaveTable returns nothing; a failed write shows only in the dirty flag that stays set.
  SaveTable();
  if (!m_Table.IsDirty()) return true;
  m_SaveFailureShown = true;
  TellPlayer("TXT_OUTCOME_SCORES_NOT_SAVED", "The high scores could not be saved.");
  return false;
}

// Buttons 4 and 5 post only when SavedBeforeLeaving agrees. On the first failed save they return 1
// without posting, so the screen stays up with the message.
int DebriefQuickfightClass::InputEvent(const DeviceEventClass* event) {
  const int button = GetPressedButton(event);
  switch (button) {
    case 1: return Post(2, 1);
    case 4: return SavedBeforeLeaving() ? Post(0, 1) : 1;
    case 5: return SavedBeforeLeaving() ? Post(3, 5) : 1;
    default: return button;
  }
}

void DebriefQuickfightClass::Refresh() {
  switch (GetPage()) {
    case 6: ShowResultPage(); break;
    case 7: ShowStatsPanel(); break;
    case 8: ShowEventPanel(); break;
    default: break;
  }
  DebriefClass::Refresh();
}

void DebriefQuickfightClass::ShowResultPage() {
  if (m_Title) m_Title->SetText(TableText(kOutcome, 20));
  if (!m_Text) return;
  const int line = m_Text->GetLineHeight();
  const int left = DSP_ALIGN_LEFT;
  const int score = m_Status ? m_Status->m_Score : 0;
  m_Text->AddTextAt(TableText(kOutcome, 17), m_Left[0], m_Left[1], left);
  m_Text->AddTextAt(TableText(kOutcome, 19), m_Left[0], m_Left[1] + line, left);
  m_Text->AddTextAt(TableText(kOutcome, 15), m_Left[0], m_Left[1] + 2 * line, left);
  char text[KESH_MAX_PATH];
  std::snprintf(text, sizeof text, "%d", score);
  m_Text->AddTextAt(text, m_Right[0], m_Right[1], left);
  TimeClass time;
  time.AddSeconds(m_Owner ? static_cast<int>(m_Owner->msnGetMissionTime()) : 0);
  text[0] = 0;
  if (g_Mission.txt) g_Mission.txt->txtFormatTime(&time, text, sizeof text, 4);
  m_Text->AddTextAt(text, m_Right[0], m_Right[1] + line, left);
  char define[64];
  // A score of 0 or less asks for the text ending in _0, any higher score for the one ending in
  // _2. If the text is not found, the define's name itself is shown.
  std::snprintf(define, sizeof define, "TXT_MENU_MISSION_RATING_%d", score < 1 ? 0 : 2);
  const char* rating = g_Mission.txt ? g_Mission.txt->txtGetText(kScores, define) : nullptr;
  m_Text->AddTextAt(rating ? rating : define, m_Right[0], m_Right[1] + 2 * line, left);

  m_Text->AddTextAt(TableText(kOutcome, 26), m_HighScoresAt[0], m_HighScoresAt[1], left);
  const int page = hsPageStart(m_NewRank, m_ShowListSize);
  if (page < 0) return;
  // The left column starts at the top of the table and the right one at the page from hsPageStart,
  // which is never below the list size, so no place appears twice.
  ShowScoreColumn(m_ScoresLeftAt, 0, m_ShowListSize, line);
  ShowScoreColumn(m_ScoresRightAt, page, m_ShowListSize, line);
}

// Draws all its rows even when the table is shorter: a place past the last entry keeps its number
// but gets a filler text instead of a name and score. The caller must have checked m_Text.
void DebriefQuickfightClass::ShowScoreColumn(std::array<int, 2> at, int first, int rows, int line) {
  char text[32];
  for (int i = 0; i < rows; ++i) {
    const int place = first + i;
    const int y = at[1] + i * line;
    std::snprintf(text, sizeof text, "%d", place + 1);
    m_Text->AddTextAt(text, at[0], y, DSP_ALIGN_RIGHT);
    if (place >= m_Table.GetCount()) {
      m_Text->AddTextAt(TableText(kOutcome, 27), at[0] + m_NameOffset, y, DSP_ALIGN_LEFT);
      continue;
    }
    std::snprintf(text, sizeof text, "%d", m_Table.GetScore(place));
    m_Text->AddTextAt(text, at[0] + m_ScoreOffset, y, DSP_ALIGN_RIGHT);
    m_Text->AddTextAt(m_Table.GetName(place), at[0] + m_NameOffset, y, DSP_ALIGN_LEFT);
  }
}
