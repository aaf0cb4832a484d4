// The single mission set-up screen: a new-mission page (aircraft, year, mission type, map,
// time of day, weather, the two activity levels) and a saved-mission page (a mission file of
// the missions folder). Start prepares or loads the mission in the single-mission mode; the
// choices live in the options file's [Solosortie] section.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "List.h"
#include "PagedScreen.h"
#include "StringBuffer.h"
#include "interfaces/missiondata.h"

class IniFileClass;

// The word tables of the options file; a word is read by exact comparison, 0 when unknown.
int soloWordIndex(int table, const char* word);
const char* soloWord(int table, int index);
enum SoloWordTable { SOLO_MISSION_TYPE = 0, SOLO_TIME = 1, SOLO_WEATHER = 2, SOLO_ACTIVITY = 3 };
// The types the screen offers (0..8 and 11).
bool soloOffersMissionType(int type);

// The year list's first and last year for a type's service (and export) years and the
// options' limits (0 none).
void soloYearRange(int serviceStart, int serviceEnd, int exportAvailability, int exportStart, int exportEnd,
                   int startLimit, int endLimit, int* first, int* last);

// The mode parameter block: the header, then the four choices.
struct SoloParameterBlock {
  MissionHeaderClass header;
  int32_t timeOfDay, weather, airActivity, airDefenseActivity;
};

class NewMissionPageClass : public ScreenPageClass {
 public:
  explicit NewMissionPageClass(IniFileClass* options) : m_Options(options) {}
  void Init(MNUInterface* mnu, int subMenuId) override;
  void Exit() override;
  void Activate() override;
  void Deactivate() override;
  void Suspend() override { ReadBack(); }
  void HandleCommand(int value) override;

  const SoloParameterBlock& Block() const { return m_Block; }
  int FirstYear() const { return m_First; }
  int LastYear() const { return m_Last; }
  // 1 when the mode was handed the block and gave a mission with a player flight.
  int Prepare();

 private:
  void ReadBack();
  void BuildYears();
  void BuildMissionTypes();
  int AircraftIndex() const;

  IniFileClass* m_Options;
  ListClass m_Aircraft, m_Types, m_Maps;
  int m_First = 0, m_Last = 0, m_Year = 0;
  SoloParameterBlock m_Block{};
};

class SavedMissionPageClass : public ScreenPageClass {
 public:
  explicit SavedMissionPageClass(IniFileClass* options) : m_Options(options) {}
  void Init(MNUInterface* mnu, int subMenuId) override;
  void Exit() override;
  void Activate() override;
  void Deactivate() override;
  void Suspend() override { StoreSelection(); }
  void HandleCommand(int value) override;

  bool Listed() const { return m_Listed; }
  bool HeaderShown() const { return m_HeaderShown; }
  const char* Picked() const { return m_Picked; }
  int Load();

 private:
  void StoreSelection();
  void ShowHeader();

  IniFileClass* m_Options;
  bool m_Listed = false, m_HeaderShown = false;
  char m_Picked[260] = {};
  // Missions listed as damaged: the text shown, and why they are not flown.
  std::vector<std::pair<std::string, std::string>> m_Damaged;
  std::string m_Problem;  // the picked one's, when it is damaged
  MissionHeaderClass m_Header{};
};

class SolosortieScreenClass : public PagedScreenClass {
 public:
  int InitMenuCode() override;
  int ExitMenuCode() override;
  int InputEvent(const DeviceEventClass* event) override;
  void SetOptions(IniFileClass* options) { m_Options = options; }
  NewMissionPageClass* NewPage() const { return m_New; }
  SavedMissionPageClass* SavedPage() const { return m_Saved; }

 private:
  IniFileClass* m_Options = nullptr;
  NewMissionPageClass* m_New = nullptr;
  SavedMissionPageClass* m_Saved = nullptr;
};
