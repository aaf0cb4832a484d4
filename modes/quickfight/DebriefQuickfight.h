// The instant-action debrief: the result page (score, mission time, rating and the high-score
// list around the new entry) on page 6, the core's statistics and events on 7 and 8. The
// high-score table is read from the pilot folder when the screen opens and written back, only
// when it changed, when it closes.
#pragma once

#include <array>

#include "Debrief.h"
#include "HighScoreTable.h"

class QuickfightControlClass;

class DebriefQuickfightClass : public DebriefClass {
 public:
  // Without the mode (a test's plain manager) every opening enters the score.
  DebriefQuickfightClass(MissionControlClass* owner, QuickfightControlClass* mode);
  ~DebriefQuickfightClass() override;

  void Activate(int) override {}
  void HandleCommand(int) override {}
  int InputEvent(const DeviceEventClass* event) override;
  int InitMenuCode() override;
  int ExitMenuCode() override;
  void Refresh() override;

  const HighScoreTableClass& Table() const { return m_Table; }
  // The new entry's place, 0 when the score did not enter the table.
  int GetNewRank() const { return m_NewRank; }

 protected:
  void ShowResultPage();
  void ShowScoreColumn(std::array<int, 2> at, int first, int rows, int line);
  // The changed table saved while the screen still stands, so that a failure can be shown:
  // false the first time a save fails (the player is told and stays); the next leave goes.
  bool SavedBeforeLeaving();
  void SaveTable();

  QuickfightControlClass* m_Quickfight;
  HighScoreTableClass m_Table;
  int m_NewRank = 0;
  int m_ShowListSize = 0, m_ScoreOffset = 0, m_NameOffset = 0;
  std::array<int, 2> m_HighScoresAt{}, m_ScoresLeftAt{}, m_ScoresRightAt{};
  bool m_ScoreTextsLoaded = false;
  bool m_SaveFailureShown = false;
};
