// The pilot record screen: the current pilot's names, photo, rank, score and the statistics of
// one of the two blocks with their rating; choosing, renaming and deleting pilots.
#pragma once

#include <string>

#include "List.h"
#include "PagedScreen.h"
#include "PilotRecord.h"

// One statistics block of a career file.
struct PilotStatsBlock {
  int32_t score = 0;
  int missions = 0, successes = 0, secondAttempts = 0, secondSuccesses = 0;
  int hours = 0, minutes = 0, seconds = 0;
  int airKills = 0, groundKills = 0, losses = 0, targetKills = 0, friendlyKills = 0;
  char aircraft[64] = {};
};

// Block 0 is the career block (+336), block 1 the second one (+428).
PilotStatsBlock logbookStatsBlock(const PilotRecordClass& record, int block);
// The rating in percent, in single precision throughout.
float logbookRating(const PilotStatsBlock& s, int block);
// The kill-to-loss ratio's two numbers; false when neither kills nor losses count (n/a).
bool logbookRatio(int victories, int losses, std::string* x, std::string* y);

class LogbookPageClass : public PagedScreenClass {
 public:
  void Update() override;
  void Activate(int flag) override;
  void HandleCommand(int value) override;
  int InputEvent(const DeviceEventClass* event) override;
  int InitMenuCode() override;
  int ExitMenuCode() override;

  int ShownBlock() const { return m_Block; }
  const PilotRecordClass& Record() const { return m_Record; }

 private:
  void Refresh();
  void ShowStatistics();
  void ShowPhoto();
  void FillPilots();
  // Callsign and photo into the career file; nothing when the file did not load whole.
  void SaveEdits();
  void SaveNames();
  // Saves the record; a save that fails (a full disk, a folder that cannot be written) is told.
  void SaveOrTell(PilotRecordClass* record);
  void DeletePilot();
  void SetText(int id, const char* text);
  std::string EditText(int id);

  int m_Block = 0;
  char m_NoPhotoText[260] = {};
  char m_NoPhotoImage[260] = {};
  PilotRecordClass m_Record;
  ListClass m_PilotIds;
};
