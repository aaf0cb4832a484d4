// The air forces a mission can hold: NationClass with its medals and list files, and
// NationListClass, the nation list file's main nations with the current terrain's theater
// nations, the theater's name, its location names and its limited list.
//
// Ids: in the main list the 1-based section number, in the theater list the NationID key.
// Chains: a nation whose AlternateDecal names another continues it in time; the chain head is
// the latest member, reached through the successors.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ListFile.h"
#include "common/DateClass.h"

class IniFileClass;
class FormationListClass;
class PilotRecordClass;

class MedalClass {
 public:
  int32_t m_NumMissions = 0, m_NumMissionsSuccess = 0, m_MissionScore = 0, m_MissionKills = 0;
  int32_t m_MissionRating = 0, m_PilotStatus = 0, m_ServiceScore = 0, m_TotalAirKills = 0;
  int16_t m_CanBeCombined = 0, m_CanBeMultiple = 0;
  std::string m_Name;
  std::string m_DisplayText;  // made on first use
  int m_HasDisplayText = 0;
  std::string m_Citation, m_AwardImage;
};

// The roles a nation names a formation for.
enum NationRole : int { NATION_ROLE_FIGHTER = 0, NATION_ROLE_ATTACK, NATION_ROLE_BOMBER, NATION_ROLE_TRANSPORT, NATION_ROLE_TANK,
                        NATION_ROLE_MOBILE_AD, NATION_ROLE_COUNT };

// What a mission gives the medal check: the mission's result and the player's statistics.
struct MedalMissionResult {
  int32_t rating = 0;   // 0 failed .. 3 outstanding
  int32_t score = 0;
  int32_t pilotState = 0;
  int32_t airKills = 0, groundKills = 0, targetKills = 0;
};

// What the medal check answers: the medals earned (bit n-1 for medal n) and the first one's
// texts.
struct MedalAward {
  uint32_t awarded = 0;
  std::string text, image, citation, background;
};

class NationClass {
 public:
  // Reads the section; role formations are resolved in the formation list (none when null).
  void Read(IniFileClass* ini, const char* section, const FormationListClass* formations);
  void GetName(char* out, int size) const;
  // The display text of the first medal in the mask, from the nation's medal text table.
  void GetMedalName(uint32_t mask, char* out, int size);
  void CheckMedalAwards(MedalAward* result, const MedalMissionResult& mission, const PilotRecordClass* record) const;
  int IsActiveAt(const DateClass& d) const { return d >= m_ActiveDate && d >= m_StartDate && d <= m_EndDate; }

  // The list files, read from the mission-control folder on first use.
  void LoadNameList();
  void LoadRankList();
  void LoadCallsignList();
  // 0, or -1 without a name list. The last name never equals the first (see the .cpp).
  int GeneratePilotName(int female, char* first, char* last, int size);
  int GetRankFullName(int n, char* out, int size);
  int GetRankShortName(int n, char* out, int size);
  // A random callsign of set number set (0-based), or of DefaultCallsign for a set out of range;
  // the entry index, -1 without a callsign list.
  int GetCallsign(int set, char* out, int size);
  int GetTACCCallsign(char* out, int size);
  int GetFACCallsign(char* out, int size);
  int GetGroundCallsign(char* out, int size);
  // The entry and set (-1 DefaultCallsign) of a callsign name; entry 0 and set -1 when none.
  void FindCallsign(const char* name, int* entry, int* set);

  int32_t m_Id = -1;
  int16_t m_PlayerFlyable = 0, m_Mercenary = 0;
  std::string m_Name, m_DisplayName, m_PilotNameList, m_RankList, m_CallsignList;
  std::unique_ptr<ListFileClass> m_Names, m_Ranks, m_Callsigns;
  std::string m_CampaignStartMusic, m_CampaignWinMusic, m_CampaignLoseMusic, m_DebriefSuccessMusic,
      m_DebriefFailMusic, m_DebriefKilledMusic, m_SpeechFile, m_SpeechTextFile, m_MedalTextFile, m_MedalBackground;
  int32_t m_CallsignSets = 0;
  int32_t m_Alignment = 0;  // as read; 0 without the key
  int32_t m_Formations[NATION_ROLE_COUNT] = {-1, -1, -1, -1, -1, -1};
  int16_t m_PilotTrainingStandard = -1;
  int16_t m_GenderRatio = 0;
  int32_t m_UseFAC = 0;
  DateClass m_StartDate, m_EndDate;
  int32_t m_Side = 0;  // the alignment, or the side the theater's limited list gives
  DateClass m_ActiveDate;
  int32_t m_HasActiveDate = 0;
  std::string m_AlternateDecal;
  int32_t m_Predecessor = -1, m_Successor = -1;
  std::vector<MedalClass> m_Medals;

 private:
  std::unique_ptr<ListFileClass> LoadList(const std::string& name, const char* what);
};

class NationListClass {
 public:
  NationListClass() = default;
  NationListClass(const NationListClass&) = delete;
  NationListClass& operator=(const NationListClass&) = delete;

  // The nation list file (in the current folder); formations resolve the role keys.
  void Load(const char* file, const FormationListClass* formations = nullptr);
  // The theater file of the current terrain (TER), after freeing the earlier theater.
  void LoadTheater(const FormationListClass* formations = nullptr);
  // The theater's own part from an open file (LoadTheater's work).
  void ReadTheater(IniFileClass* ini, const FormationListClass* formations);
  void FreeTheater();
  void Free();

  int GetCount() const { return static_cast<int>(m_Main.size()); }
  int FindNationID(const char* name) const;
  // As FindNationID, but a name not in the list gives the first main nation (-1 for an empty
  // list).
  int FindNation(const char* name) const;
  NationClass* FindNationRecord(const char* name) const;
  NationClass* GetNation(int id) const;
  void GetNationName(int id, char* out, int size) const;
  const char* GetDisplayNameAtDate(int id, const DateClass& date) const;
  int IsNationActive(int id, const DateClass& date) const;
  int IsPlayerFlyable(int id) const;
  int IsMercenary(int id) const;
  void GetLocationName(int n, char* out, int size) const;
  void GetTheaterName(char* out, int size) const;
  int IsGenericNationName(const char* text) const;
  // The chain's first member (through predecessors) and head (through successors); the id
  // itself when not found.
  int GetFirstNationID(int id) const;
  int GetRootNationID(int id) const;
  int GetNationIDAtDate(int id, const DateClass& date) const;
  int IsChainActiveAtDate(int id, const DateClass& date) const;
  int IsNationAvailable(int id, const DateClass& date) const;
  int IsNationNameAvailable(const char* name, const DateClass& date) const;
  int IsLimited() const { return m_Limited; }
  const std::vector<int>& GetLimitedIds() const { return m_LimitedIds; }
  int GetLocationCount() const { return static_cast<int>(m_Locations.size()); }

 private:
  void LinkChains();
  NationClass* Main(int id) const;

  std::vector<std::unique_ptr<NationClass>> m_Main;
  std::vector<std::unique_ptr<NationClass>> m_Theater;
  std::string m_GenericNationName;
  std::string m_TheaterName;
  std::vector<std::string> m_Locations;
  int32_t m_Limited = 0;
  std::vector<int> m_LimitedIds;
};
