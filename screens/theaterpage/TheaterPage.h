// The campaign screen: a new-campaign page (pilot, campaign, service, unit, difficulty and
// weapon supply, with the unit's description) and a saved-campaign page (the saves of the
// pilot folder, loaded or deleted). Start hands the choice to the campaign engine, which then
// makes the next mission. The choices live in the options file's [Campaign] section.
#pragma once

#include <string>

#include "List.h"
#include "PagedScreen.h"
#include "StringBuffer.h"
#include "interfaces/cpe.h"

class IniFileClass;

// The options' words: difficulty EASY, NORMAL, HARD and weapon supply LIMITED, NORMAL,
// UNLIMITED. A word is read by exact comparison (0 when unknown); an index is clamped.
enum CampaignWordTable { CAMP_DIFFICULTY = 0, CAMP_SUPPLY = 1 };
int campWordIndex(int table, const char* word);
const char* campWord(int table, int index);

// A typed save name made a plain file name: every character a path or a pattern would read
// (\ / : * ? " < > |) becomes '_'.
void campCleanSaveName(char* name);
// The first "<base> <n>" (n from 1) with no save of that name in the folder; base is the
// pattern used as a format with the pilot's first name ("%s" only, else as it stands).
std::string campDefaultSaveName(const char* pattern, const char* firstName, const char* folder);

class NewCampaignPageClass : public ScreenPageClass {
 public:
  explicit NewCampaignPageClass(IniFileClass* options) : m_Options(options) {}
  void Init(MNUInterface* mnu, int subMenuId) override;
  void Exit() override;
  void Activate() override;
  void Deactivate() override;
  void Suspend() override { Collect(); }
  void HandleCommand(int value) override;

  bool CanStart() const { return m_CanStart; }
  const CampaignHeader& Header() const { return m_Header; }
  int ServiceId() const { return m_ServiceId; }
  void ChooseMusic();

 private:
  void Collect();
  void FillCampaigns();
  void FillServices();
  void FillUnits();
  void ShowUnit();

  IniFileClass* m_Options;
  bool m_CampaignsExist = false, m_CanStart = false;
  CampaignHeader m_Header{};
  int m_Unit = 0;
  ListClass m_Nations;   // the listed services' nation ids
  ListClass m_PilotIds;  // the pilot list's ids
  int m_ServiceId = -1, m_PilotNation = -1;
};

class SavedCampaignPageClass : public ScreenPageClass {
 public:
  explicit SavedCampaignPageClass(IniFileClass* options) : m_Options(options) {}
  void Init(MNUInterface* mnu, int subMenuId) override;
  void Exit() override;
  void Activate() override;
  void Deactivate() override;
  void Suspend() override { Remember(); }
  void HandleCommand(int value) override;

  bool SavesExist() const { return m_SavesExist; }
  bool SaveShown() const { return m_Shown; }
  const char* Picked() const { return m_File; }
  void ChooseMusic();

 private:
  void Fill();
  void Remember();
  void ShowDetails();
  void EnableItems();

  IniFileClass* m_Options;
  bool m_SavesExist = false, m_Shown = false;
  int m_Nation = -1;
  CampaignHeader m_Header{};
  char m_File[260] = {};
  char m_Folder[260] = {};
};

class CampaignSelectScreenClass : public PagedScreenClass {
 public:
  int InitMenuCode() override;
  int ExitMenuCode() override;
  int InputEvent(const DeviceEventClass* event) override;
  void SetOptions(IniFileClass* options) { m_Options = options; }
  NewCampaignPageClass* NewPage() const { return m_New; }
  SavedCampaignPageClass* SavedPage() const { return m_Saved; }
  const char* DefaultMusic() const { return m_Music; }

 private:
  IniFileClass* m_Options = nullptr;
  NewCampaignPageClass* m_New = nullptr;
  SavedCampaignPageClass* m_Saved = nullptr;
  char m_Music[260] = {};
};

// The screen's default music (the Theaterpage section's BackgroundMusic), for the pages.
const char* campDefaultMusic();
