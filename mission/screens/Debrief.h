// The debrief screen: the pages are the items 6 to 9 and the focused one is shown in the text
// area. This class gives the page machinery and the blocks a page shows (the weapon statistics
// of the player's flight, its event log, the player's summary and the flight's objective); a
// mode or the campaign decides which page shows which block.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "ScreenHandlerBase.h"

class MissionControlClass;
class MissionDataClass;
class MissionStatusClass;
class TextAreaItemClass;
class StaticTextItemClass;
struct MissionEventRecord;

struct DebriefWeaponEntry {
  std::string name;
  bool gun = false;
  int key = -1;  // the weapon type id, + 65535 for gun ammunition; -1 when the list lacks it
  int fired = 0, hits = 0, kills = 0;
};
struct DebriefPilotEntry {
  std::string name;
  int objectId = -1;
  std::vector<DebriefWeaponEntry> weapons;
};
struct DebriefStatsPanel {
  int weaponOffset = 0, firedOffset = 0, hitOffset = 0, percentOffset = 0, killsOffset = 0;
  int firedTitle = 0, hitTitle = 0, percentTitle = 0, killsTitle = 0;
  std::vector<DebriefPilotEntry> pilots;
};
struct DebriefEventLine {
  const MissionEventRecord* event;
  std::string text;
  bool hasText = false;
};
struct DebriefEventPanel {
  int textOffset = 0;
  std::vector<DebriefEventLine> lines;
};

// The percent column: "%.1f%%" below 10, else "%.0f%%" (hits x 100 / fired).
std::string debriefPercent(int hits, int fired);

class DebriefClass : public ScreenHandlerBaseClass {
 public:
  explicit DebriefClass(MissionControlClass* owner) : m_Owner(owner) {}
  ~DebriefClass() override;

  void Update() override;
  int InitMenuCode() override;
  int ExitMenuCode() override;
  virtual int BuildObjectiveText(char* out, int size);
  virtual int BuildSummaryText(char* out, int size, int flag);
  // Redraws; derived pages show their block first.
  virtual void Refresh();

  // The column offsets come from that section of the screen definition.
  void CreateStatsPanel(const char* section = "DebriefText");
  void CreateEventPanel();
  // The statistics from that row of the area down (the left column's row by default).
  void ShowStatsPanel(int top = -1);
  void ShowEventPanel();
  // Page 6 of the single mission and the campaign: title entry 20, the mission's name and
  // summary, time, objectives, rating, score and BuildSummaryText (fallback 1) with their labels.
  void ShowResultsPage();
  // The same into that area, the player's summary (label 18) only with `remarks`.
  void ShowResultsPage(TextAreaItemClass* area, bool remarks);

  int GetPage() const { return m_Page; }
  const DebriefStatsPanel* GetStatsPanel() const { return m_Stats; }
  const DebriefEventPanel* GetEventPanel() const { return m_Events; }

 protected:
  // The flight's relevance to an event: 1 its own act, 2 done to it, 0 none.
  int Relevance(const MissionEventRecord& e, int entry);
  bool EventText(const MissionEventRecord& e, int relevance, std::string* out);
  // A weapon event (fired, hit, kill) counted into the pilot's line of that weapon.
  static void CountWeaponEvent(DebriefPilotEntry* pilot, const MissionEventRecord& ev);
  static bool IsWeaponEvent(const MissionEventRecord& ev);
  const char* TableText(const char* table, int index) const;
  // A message box with the debrief text of that define (Outcomepage.str), the English text
  // when the table has none.
  void TellPlayer(const char* define, const char* english);
  // The mission into the pilot record; 0 (the player told, so Continue tries again) when it
  // could not be saved.
  int RecordMission();
  // Leaving the debrief: the menus' history starts afresh from that screen.
  void RestartHistory(const char* root);
  // The screens the debrief leads to, from its [Navigation] section (each KESH_MAX_PATH long);
  // empty where the definition names none.
  struct NavigationName {
    const char* key;
    char* out;
  };
  void ReadNavigation(std::initializer_list<NavigationName> names);

  MissionControlClass* m_Owner;
  MissionDataClass* m_Data = nullptr;
  MissionStatusClass* m_Status = nullptr;
  IniFileClass* m_Ini = nullptr;
  TextAreaItemClass* m_Text = nullptr;
  StaticTextItemClass* m_Title = nullptr;
  char* m_TableName = nullptr;
  DebriefStatsPanel* m_Stats = nullptr;
  DebriefEventPanel* m_Events = nullptr;
  int m_Page = -1, m_FirstPage = 6, m_LastPage = 9;
  int m_Left[2] = {}, m_Right[2] = {};
  bool m_TextsLoaded = false;
};
