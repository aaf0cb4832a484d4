// MissionManagerClass: the MMG service. Keeps the folders the host hands it, lends the pilot
// list, and loads the one mission-mode module (which registers MSN) and the network layer
// (which registers NET) by name through the DLL manager.
#pragma once
#include <string>
#include <vector>

#include "interfaces/mmg.h"
#include "interfaces/types.h"

class MissionManagerClass final : public MMGInterface {
 public:
  void mmgSetMissionControlDirectory(const char* path) override;
  void mmgSetMissionsDirectory(const char* path) override;
  void mmgSetCampaignsDirectory(const char* path) override;
  void mmgSetPilotDataDirectory(const char* path) override;
  void mmgSetNetworkLayerName(const char* moduleFile) override;
  void mmgLoad(const char* startupFile) override;
  void mmgSetPilotListFile(const char* path) override;
  void mmgUnload() override;
  void mmgLoadNetworkLayer() override;
  void mmgSelectMissionMode(const char* modeName) override;
  void mmgGetMissionControlDirectory(char* buffer, int size) override;
  void mmgGetMissionsDirectory(char* buffer, int size) override;
  void mmgGetCampaignsDirectory(char* buffer, int size) override;
  void mmgGetPilotDataDirectory(char* buffer, int size) override;
  void mmgGetPilotList(IniFileClass** out) override;
  void mmgReleasePilotList(IniFileClass** list) override;
  void mmgGetMissionMode(char* buffer, int size) override;

  // Module exit: everything mmgUnload frees, and the pilot list even while lent.
  void Shutdown();

  // For tests and reports: the mode loaded now ("" when none), the pilot list's lends.
  const char* GetCurrentMode() const { return m_CurrentMode.c_str(); }
  int GetPilotListLendCount() const { return m_PilotListLends; }

 private:
  struct ModeEntry {
    std::string name;  // one of the allowed mode names, as the file spells it
    std::string file;  // module file, e.g. "Solosortie.dll"
  };

  const ModeEntry* FindMode(const char* name) const;
  void ReadModeTable(const char* startupFile);
  void LoadDefaultMode();
  // 1 when the mode is the current one afterwards.
  int LoadMode(const char* name);
  // 1 when the current mode was freed; 0 when MSN is still held (the mode stays).
  int FreeCurrentMode();
  void FreeNetworkLayer();
  void DropPilotList(int evenWhileLent);

  std::string m_MissionControlDirectory;
  std::string m_MissionsDirectory;
  std::string m_CampaignsDirectory;
  std::string m_PilotDataDirectory;
  std::string m_NetworkLayerName = "Netlink.dll";
  std::string m_StartupFile;
  std::string m_PilotListFile;

  int m_Loaded = 0;
  std::vector<ModeEntry> m_Modes;
  std::string m_DefaultMode;
  int m_DefaultTried = 0;
  std::string m_CurrentMode;      // name of the loaded mode, "" when none
  std::string m_CurrentModeFile;  // its module file
  std::string m_LoadedNetworkLayer;  // "" until mmgLoadNetworkLayer succeeded

  IniFileClass* m_PilotList = nullptr;
  int m_PilotListLends = 0;
};
